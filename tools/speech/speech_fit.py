#!/usr/bin/env python3
"""How well a speech recogniser's acoustic models fit speech whose words are known.

    tools/speech/speech_fit.py [-j JOBS] WAVDIR

WAVDIR holds WAV files and a transcript.tsv of "file<TAB>text" lines, as the intelligibility tool
leaves them with -o DIR (DIR/wav). Each file is resampled to 16 kHz, brought to -3 dBFS, padded with
0.3 s of silence and given white noise 30 dB below its active level (a fixed seed per file), as the
tool does; pocketsphinx then aligns it to its own text (a grammar of just those words, silences
allowed between them) and the acoustic score of that path, per 10 ms frame, is averaged per set:
the files whose names start with s (sentences), w (words) and c (any further list). Every senone
is scored in every frame, so the score is how far the path stays below the best any sound of the
models could do there, comparable between files and runs.

A file of one word is also aligned to each of the other single words of the transcript (those
that do not sound the same) and the best of them is taken: its margin is how much better, per
frame, the right word fits than the closest wrong one. The margins are averaged through tanh(m/5),
so that words far on either side count little, and the words that lose are counted.

Last comes the figure to steer by: the sentences' score plus 20 times the words' and the further
words' mean margin. Higher is better. Unlike the word error rate it moves smoothly with small
changes of the sound, so it can steer element values a few dB or per cent at a time; confirm what
it finds with the word error rate, and compare only versions with the same element lengths (longer
sounds raise the score without being clearer).
Needs sox, pocketsphinx and pocketsphinx-en-us (Debian packages).
"""
import array
import concurrent.futures
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zlib

MODEL = os.environ.get("PS_MODEL", "/usr/share/pocketsphinx/model/en-us")
FLOOR_DB = 30


def write_grammar(path, name, alternatives):
    """A grammar from state 0 to the final state through any one of the word sequences."""
    transitions = []
    states = 1
    for words in alternatives:
        state = 0
        for i, w in enumerate(words):
            if i == len(words) - 1:
                transitions.append((state, None, w))
            else:
                transitions.append((state, states, w))
                state = states
                states += 1
    final = states
    with open(path, "w") as f:
        f.write("FSG_BEGIN %s\nNUM_STATES %d\nSTART_STATE 0\nFINAL_STATE %d\n" % (name, final + 1, final))
        for a, b, w in transitions:
            f.write("TRANSITION %d %d 1.0 %s\n" % (a, final if b is None else b, w))
        f.write("FSG_END\n")


def noisy_audio(wavdir, work, name):
    """The file as the intelligibility tool hears it, written to work/UID.raw; returns UID and its
    number of 10 ms frames. sox must not dither (-D), or no two runs would score the same."""
    uid = os.path.splitext(name)[0]
    clean = os.path.join(work, uid + ".clean")
    subprocess.run(["sox", "-D", os.path.join(wavdir, name), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
                    clean, "remix", "-", "rate", "16000", "gain", "-n", "-3", "pad", "0.3", "0.3"],
                   stderr=subprocess.DEVNULL, check=True)
    x = array.array("h")
    with open(clean, "rb") as f:
        x.frombytes(f.read())
    os.remove(clean)
    if sys.byteorder == "big":
        x.byteswap()
    # Active level: the mean power of the 20 ms frames within 30 dB of the loudest.
    powers = [sum(v * v for v in x[i:i + 320]) / 320.0 for i in range(0, len(x) - 319, 320)]
    loud = max(powers) if powers else 0.0
    active = [p for p in powers if p > loud * 1e-3]
    sigma = (sum(active) / len(active)) ** 0.5 * 10 ** (-FLOOR_DB / 20.0) if active else 0.0
    rnd = random.Random(zlib.crc32(uid.encode()))
    y = array.array("h", (max(-32768, min(32767, int(round(v + rnd.gauss(0.0, sigma))))) for v in x))
    if sys.byteorder == "big":
        y.byteswap()
    with open(os.path.join(work, uid + ".raw"), "wb") as f:
        f.write(y.tobytes())
    return uid, len(y) // 160


def prepare(wavdir, work, name, text, words, singles):
    uid, frames = noisy_audio(wavdir, work, name)
    known = [w for w in text.lower().split() if w in words]
    write_grammar(os.path.join(work, uid + ".fsg"), uid, [known])
    uids = [uid]
    word = text.strip().lower()
    if word in singles:
        # The same audio against every other single word that does not sound the same.
        rival = uid + ".rival"
        os.symlink(uid + ".raw", os.path.join(work, rival + ".raw"))
        write_grammar(os.path.join(work, rival + ".fsg"), rival,
                      [[v] for v in sorted(singles) if v != word and not (words[v] & words[word])])
        uids.append(rival)
    return uids, frames


def batch(work, part, k, options):
    """pocketsphinx_batch over the raw files of part (uids in work) with options added; returns the
    path of its segmentation, a line per file."""
    ctl = os.path.join(work, "part%d.ctl" % k)
    with open(ctl, "w") as f:
        f.write("".join(u + "\n" for u in part))
    seg = os.path.join(work, "part%d.seg" % k)
    subprocess.run(["pocketsphinx_batch", "-hmm", MODEL + "/en-us", "-adcin", "yes", "-adchdr", "0", "-samprate",
                    "16000", "-cepdir", work, "-cepext", ".raw", "-ctl", ctl, "-hypseg", seg,
                    "-logfn", os.path.join(work, "part%d.log" % k)] + options(ctl), check=True)
    return seg


def align(work, part, k):
    seg = batch(work, part, k, lambda ctl: ["-dict", MODEL + "/cmudict-en-us.dict", "-compallsen", "yes",
                                            "-fsgctl", ctl, "-fsgdir", work, "-fsgext", ".fsg"])
    scores = {}
    with open(seg) as f:
        for line in f:
            p = line.split()
            if len(p) > 6 and p[5] == "A":
                scores[p[0]] = int(p[6])
    return scores


def in_parts(jobs, uids, run):
    """run(part, k) on the uids dealt into up to jobs parts, all at once; their results merged."""
    parts = [uids[k::jobs] for k in range(jobs) if uids[k::jobs]]
    merged = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
        for result in ex.map(lambda k: run(parts[k], k), range(len(parts))):
            merged.update(result)
    return merged


def command_line(usage):
    """[-j JOBS] WAVDIR: the number of decoders, the folder and its transcript's (file, text) pairs."""
    args = sys.argv[1:]
    jobs = min(os.cpu_count() or 2, 14)
    if len(args) == 3 and args[0] == "-j":
        jobs = max(1, int(args[1]))
        args = args[2:]
    if len(args) != 1:
        sys.exit(usage)
    wavdir = args[0]
    with open(os.path.join(wavdir, "transcript.tsv")) as f:
        files = [l.rstrip("\n").split("\t") for l in f if "\t" in l]
    return jobs, wavdir, files


def main():
    jobs, wavdir, files = command_line(__doc__)
    words = {}  # word -> its pronunciations
    with open(MODEL + "/cmudict-en-us.dict") as f:
        for l in f:
            p = l.split()
            if p:
                words.setdefault(p[0].split("(")[0], set()).add(" ".join(p[1:]))
    singles = {t.strip().lower() for _, t in files if len(t.split()) == 1 and t.strip().lower() in words}
    work = tempfile.mkdtemp(prefix="speech_fit.")
    try:
        with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
            prepared = list(ex.map(lambda t: prepare(wavdir, work, t[0], t[1], words, singles), files))
        frames = {u: n for us, n in prepared for u in us}
        uids = sorted(frames)
        scores = in_parts(jobs, uids, lambda part, k: align(work, part, k))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = [u for u in uids if u not in scores]
    own = [u for u in uids if not u.endswith(".rival")]
    figure = 0.0
    for tag, label in (("s", "sentences"), ("w", "words"), ("c", "further")):
        per = [scores[u] / frames[u] for u in own if u.startswith(tag) and u in scores]
        if not per:
            continue
        line = "%-9s %4d  acoustic score per frame %8.3f" % (label, len(per), sum(per) / len(per))
        if tag == "s":
            figure += sum(per) / len(per)
        margins = [(scores[u] - scores[u + ".rival"]) / frames[u] for u in own
                   if u.startswith(tag) and u in scores and u + ".rival" in scores]
        if margins:
            mean = sum(math.tanh(m / 5.0) for m in margins) / len(margins)
            figure += 20.0 * mean
            line += "  margin %6.3f  lost to another word %d of %d" % (mean, sum(m < 0 for m in margins), len(margins))
        print(line)
    print("fit %.3f" % figure)
    if failed:
        print("not aligned: %s" % " ".join(failed))


if __name__ == "__main__":
    main()

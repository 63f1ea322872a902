#!/usr/bin/env python3
"""How well a speech recogniser's acoustic models fit speech whose words are known.

    scripts/speech_fit.py [-j JOBS] WAVDIR

WAVDIR holds WAV files and a transcript.tsv of "file<TAB>text" lines, as the intelligibility tool
leaves them with -o DIR (DIR/wav). Each file is resampled to 16 kHz, brought to -3 dBFS, padded with
0.3 s of silence and given white noise 30 dB below its active level (a fixed seed per file), as the
tool does; pocketsphinx then aligns it to its own text (a grammar of just those words, silences
allowed between them) and the acoustic score of that path, per 10 ms frame, is averaged per set:
the files whose names start with s (sentences), w (words) and c (any further list).

Higher is better. Unlike the word error rate it moves smoothly with small changes of the sound, so
it can steer element amplitudes a few dB at a time; confirm what it finds with the word error rate,
since a better fit to the right words is not always a wider margin over the wrong ones, and since
longer sounds raise it without being clearer (compare only versions with the same element lengths).
Needs sox, pocketsphinx and pocketsphinx-en-us (Debian packages).
"""
import array
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zlib

MODEL = os.environ.get("PS_MODEL", "/usr/share/pocketsphinx/model/en-us")
FLOOR_DB = 30


def prepare(wavdir, work, name, text, words):
    uid = os.path.splitext(name)[0]
    clean = os.path.join(work, uid + ".clean")
    subprocess.run(["sox", os.path.join(wavdir, name), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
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
    known = [w for w in text.lower().split() if w in words]
    with open(os.path.join(work, uid + ".fsg"), "w") as f:
        f.write("FSG_BEGIN %s\nNUM_STATES %d\nSTART_STATE 0\nFINAL_STATE %d\n" % (uid, len(known) + 1, len(known)))
        for i, w in enumerate(known):
            f.write("TRANSITION %d %d 1.0 %s\n" % (i, i + 1, w))
        f.write("FSG_END\n")
    return uid, len(y) // 160


def align(work, part, k):
    ctl = os.path.join(work, "part%d.ctl" % k)
    with open(ctl, "w") as f:
        f.write("".join(u + "\n" for u in part))
    seg = os.path.join(work, "part%d.seg" % k)
    subprocess.run(["pocketsphinx_batch", "-hmm", MODEL + "/en-us", "-dict", MODEL + "/cmudict-en-us.dict",
                    "-adcin", "yes", "-adchdr", "0", "-samprate", "16000", "-cepdir", work, "-cepext", ".raw",
                    "-ctl", ctl, "-fsgctl", ctl, "-fsgdir", work, "-fsgext", ".fsg", "-hypseg", seg,
                    "-logfn", os.path.join(work, "part%d.log" % k)], check=True)
    scores = {}
    with open(seg) as f:
        for line in f:
            p = line.split()
            if len(p) > 6 and p[5] == "A":
                scores[p[0]] = int(p[6])
    return scores


def main():
    args = sys.argv[1:]
    jobs = min(os.cpu_count() or 2, 14)
    if len(args) == 3 and args[0] == "-j":
        jobs = max(1, int(args[1]))
        args = args[2:]
    if len(args) != 1:
        sys.exit(__doc__)
    wavdir = args[0]
    with open(os.path.join(wavdir, "transcript.tsv")) as f:
        files = [l.rstrip("\n").split("\t") for l in f if "\t" in l]
    with open(MODEL + "/cmudict-en-us.dict") as f:
        words = {l.split()[0] for l in f if l.strip()}
    work = tempfile.mkdtemp(prefix="speech_fit.")
    try:
        with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
            frames = dict(ex.map(lambda t: prepare(wavdir, work, t[0], t[1], words), files))
        uids = sorted(frames)
        parts = [uids[k::jobs] for k in range(jobs) if uids[k::jobs]]
        scores = {}
        with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
            for s in ex.map(lambda k: align(work, parts[k], k), range(len(parts))):
                scores.update(s)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = [u for u in uids if u not in scores]
    for tag, label in (("s", "sentences"), ("w", "words"), ("c", "further")):
        per = [scores[u] / frames[u] for u in uids if u.startswith(tag) and u in scores]
        if per:
            print("%-9s %4d  acoustic score per frame %8.3f" % (label, len(per), sum(per) / len(per)))
    if failed:
        print("not aligned: %s" % " ".join(failed))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Which of the speech's sounds a speech recogniser hears, and what it hears instead.

    tools/speech/speech_phones.py [-j JOBS] WAVDIR

WAVDIR holds WAV files and a transcript.tsv of "file<TAB>text" lines, as the intelligibility tool
leaves them with -o DIR (DIR/wav). Each file is brought to the form the tool decodes (speech_fit.py's
noisy_audio) and pocketsphinx decodes it as a bare sequence of sounds (its phone models and phone
language model, no words). That sequence is aligned, by edit distance, with the phonemes the text
rules give for the file's text (tools/speech/say.sh speech_phonemes), and for each intended sound the
table counts how often it was heard as itself, as which other sounds, and as nothing (-).

The phone decoder errs on natural speech too, and a pair that English itself blurs (s and z, t
and the d of a flapped t) will always be confused, so compare sounds against each other and versions
against each other: a sound heard right a few per cent of the time (s with its first row, ch now) is
a sound the recogniser does not know. Needs sox, pocketsphinx and pocketsphinx-en-us (Debian packages).
"""
import collections
import concurrent.futures
import os
import shutil
import subprocess
import tempfile

from speech_fit import MODEL, batch, command_line, in_parts, noisy_audio

HERE = os.path.dirname(os.path.abspath(__file__))

# The engine's phoneme codes as the recogniser's phone set names them (R, the rolled r, and x, the
# velar fricative, have no phone of their own there and go to the nearest).
PHONES = {
    "tS": "CH", "dZ": "JH", "eI": "EY", "aI": "AY", "oI": "OY", "aU": "AW", "oU": "OW", "rr": "R",
    "i": "IY", "I": "IH", "e": "EH", "&": "AE", "V": "AH", "0": "AA", "U": "UH", "@": "AH", "3": "ER",
    "A": "AA", "O": "AO", "u": "UW", "o": "OW", "p": "P", "b": "B", "t": "T", "d": "D", "k": "K",
    "g": "G", "m": "M", "n": "N", "N": "NG", "f": "F", "v": "V", "T": "TH", "D": "DH", "s": "S",
    "z": "Z", "S": "SH", "Z": "ZH", "h": "HH", "l": "L", "r": "R", "R": "R", "w": "W", "j": "Y",
    "x": "HH",
}


def phones_of(phonemes):
    out = []
    i = 0
    while i < len(phonemes):
        if phonemes[i:i + 2] in PHONES:
            out.append(PHONES[phonemes[i:i + 2]])
            i += 2
        else:
            if phonemes[i] in PHONES:
                out.append(PHONES[phonemes[i]])
            i += 1
    return out


def intended(texts):
    lines = subprocess.run([os.path.join(HERE, "say.sh"), "speech_phonemes"], input="".join(t + "\n" for t in texts),
                           capture_output=True, text=True, check=True).stdout.splitlines()
    return [phones_of(l.split("\t", 1)[1]) for l in lines]


def decode(work, part, k):
    seg = batch(work, part, k, lambda ctl: ["-allphone", MODEL + "/en-us-phone.lm.bin", "-beam", "1e-20",
                                            "-pbeam", "1e-20", "-lw", "2.0"])
    heard = {}
    with open(seg) as f:
        for line in f:
            p = line.split()
            # uid S s T t A a L l, then (start, acoustic, language, phone) for each segment
            heard[p[0]] = [ph for ph in p[12::4] if ph != "SIL" and not ph.startswith("+")]
    return heard


def aligned(want, got):
    """The pairs (intended, heard or '-') of a shortest edit; sounds heard in excess are left out."""
    n, m = len(want), len(got)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (want[i - 1] != got[j - 1]))
    pairs = []
    i, j = n, m
    while i > 0 or j > 0:
        if i > 0 and j > 0 and d[i][j] == d[i - 1][j - 1] + (want[i - 1] != got[j - 1]):
            pairs.append((want[i - 1], got[j - 1]))
            i, j = i - 1, j - 1
        elif i > 0 and d[i][j] == d[i - 1][j] + 1:
            pairs.append((want[i - 1], "-"))
            i -= 1
        else:
            j -= 1
    return pairs


def main():
    jobs, wavdir, files = command_line(__doc__)
    want = dict(zip((os.path.splitext(n)[0] for n, _ in files), intended([t for _, t in files])))
    work = tempfile.mkdtemp(prefix="speech_phones.")
    try:
        with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
            uids = [u for u, _ in ex.map(lambda t: noisy_audio(wavdir, work, t[0]), files)]
        heard = in_parts(jobs, uids, lambda part, k: decode(work, part, k))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    confusions = collections.defaultdict(collections.Counter)
    for u in uids:
        for w, h in aligned(want[u], heard.get(u, [])):
            confusions[w][h] += 1
    print("sound  count  heard right  heard instead")
    for w in sorted(confusions, key=lambda w: -sum(confusions[w].values())):
        c = confusions[w]
        total = sum(c.values())
        print("%-5s %6d  %9d %%  %s" % (w, total, round(100.0 * c[w] / total),
                                         " ".join("%s %d" % (h, n) for h, n in c.most_common(7) if h != w)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""How far the letter-to-sound rules are from a pronouncing dictionary, weighted by word use.

    tools/speech/speech_rules_score.py [-B BUILD] [-n WORDS] [-w WORST] [WORDFILE...]

Takes the WORDS most used words (default 30000) of the speech recogniser's own language model
(pocketsphinx-en-us, or the model folder PS_MODEL names: its unigram probabilities and its
pronouncing dictionary), says each through the rules of the build's library
(tools/speech/speech_phonemes.cpp, built by tools/speech/say.sh) and prints:
the weighted phone error (dictionary-weighted edit distance per 100 running words of speech) and
the share of running words whose pronunciation is wrong by a whole phone or more, then the WORST
words (default 40) by their weight in that error. With WORDFILE, the words of those files instead,
each counted once.

The distance forgives what a listener forgives: s for z, t for d, a schwa for another unstressed
vowel cost a fraction of a phone. The dictionary does not tell the vowel of "but" from the schwa,
so the rules' V and @ count as one. Compare a changed rule table with the old by running this on
both builds: a rule whose context is chosen so that this figure falls says more of running speech
right.
"""
import argparse
import math
import os
import re
import struct
import subprocess
import sys

MODEL = os.environ.get("PS_MODEL", "/usr/share/pocketsphinx/model/en-us")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The dictionary's phones in the rules' alphabet (its AH is both V and @; stress is not marked).
VOWELS = {"AA": "0", "AE": "&", "AH": "@", "AO": "O", "AW": "aU", "AY": "aI", "EH": "e", "ER": "3",
          "EY": "eI", "IH": "I", "IY": "i", "OW": "oU", "OY": "oI", "UH": "U", "UW": "u"}
CONSONANTS = {"B": "b", "CH": "tS", "D": "d", "DH": "D", "F": "f", "G": "g", "HH": "h", "JH": "dZ",
              "K": "k", "L": "l", "M": "m", "N": "n", "NG": "N", "P": "p", "R": "r", "S": "s", "SH": "S",
              "T": "t", "TH": "T", "V": "v", "W": "w", "Y": "j", "Z": "z", "ZH": "Z"}
TOKEN = re.compile(r"tS|dZ|eI|aI|oI|aU|oU|\S")

CHEAP = {("s", "z"): 0.3, ("t", "d"): 0.5, ("f", "v"): 0.5, ("T", "D"): 0.4, ("S", "Z"): 0.4,
         ("tS", "dZ"): 0.5, ("I", "i"): 0.5, ("e", "eI"): 0.6, ("0", "O"): 0.4, ("O", "oU"): 0.7,
         ("u", "U"): 0.5, ("e", "I"): 0.6, ("&", "e"): 0.6}
for reduced in ("I", "e", "&", "0", "U", "i", "oU", "u", "3"):
    CHEAP[("@", reduced)] = 0.5


def substitution(a, b):
    if a == b:
        return 0.0
    return CHEAP.get((a, b), CHEAP.get((b, a), 1.0))


def distance(said, wanted):
    previous = [float(j) for j in range(len(wanted) + 1)]
    for i, x in enumerate(said, 1):
        current = [float(i)]
        for j, y in enumerate(wanted, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + substitution(x, y)))
        previous = current
    return previous[-1]


def tokens(phonemes):
    return ["@" if t == "V" else t for t in TOKEN.findall(phonemes) if t not in "'+,."]


def dictionary():
    prons = {}
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="latin-1") as f:
        for line in f:
            fields = line.split()
            word = fields[0].split("(")[0]
            prons.setdefault(word, []).append([VOWELS.get(p) or CONSONANTS[p] for p in fields[1:]])
    return prons


def unigrams():
    """Word and log10 probability of every unigram of the binary trie language model."""
    with open(os.path.join(MODEL, "en-us.lm.bin"), "rb") as f:
        data = f.read()
    magic = b"Trie Language Model"
    if not data.startswith(magic):
        sys.exit("en-us.lm.bin is not a trie language model")
    order = data[len(magic)]
    at = len(magic) + 1
    counts = struct.unpack_from("<%dI" % order, data, at)
    at += 4 * order
    (quant,) = struct.unpack_from("<I", data, at)
    at += 4
    if quant == 1:  # 16-bit quantisation: probability and back-off tables per middle order, then the last order's
        at += 4 * 65536 * (2 * (order - 2) + 1)
    elif quant != 0:
        sys.exit("unknown quantisation %d in en-us.lm.bin" % quant)
    # Unigrams: probability (natural log in units of log(1.0001)), back-off, next index.
    probs = [struct.unpack_from("<f", data, at + 12 * i)[0] for i in range(counts[0])]
    words = data.rstrip(b"\0").split(b"\0")[-counts[0]:]
    scale = math.log10(1.0001)
    return [(w.decode("latin-1"), p * scale) for w, p in zip(words, probs)]


def most_used(prons, count):
    """The count most used words of the language model that the dictionary has, as (word, weight)."""
    used = sorted(((p, w) for w, p in unigrams() if w.isalpha() and w in prons), reverse=True)
    return [(w, 10 ** p) for p, w in used[:count]]


def say_words(build, words):
    """The phonemes that the rules of a build's library give for each word."""
    tool = subprocess.run([os.path.join(ROOT, "tools", "speech", "say.sh"), "speech_phonemes", "-B", build],
                          input="".join(w + "\n" for w in words), capture_output=True, text=True, check=True)
    return [line.split("\t", 1)[1] for line in tool.stdout.splitlines()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-B", dest="build", default=os.path.join(ROOT, "build", "rel"))
    parser.add_argument("-n", dest="count", type=int, default=30000)
    parser.add_argument("-w", dest="worst", type=int, default=40)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()

    prons = dictionary()
    if args.files:
        listed = []
        for name in args.files:
            with open(name) as f:
                listed += re.findall(r"[a-z']+", f.read().lower())
        weighted = [(w, 1.0) for w in dict.fromkeys(listed) if w in prons]
    else:
        weighted = most_used(prons, args.count)

    said = say_words(args.build, [w for w, _ in weighted])

    total = sum(f for _, f in weighted)
    phone_error = wrong = 0.0
    losses = []
    for (word, weight), phonemes in zip(weighted, said):
        d = min(distance(tokens(phonemes), p) for p in prons[word])
        phone_error += weight * d
        wrong += weight if d >= 1 else 0.0
        if d > 0:
            losses.append((weight * d, word, phonemes.strip(), "".join(prons[word][0])))
    print("words %d  weighted phone error %.2f per 100 words  wrong by a phone or more %.2f %%"
          % (len(weighted), 100 * phone_error / total, 100 * wrong / total))
    for loss, word, phonemes, wanted in sorted(losses, reverse=True)[:args.worst]:
        print("%8.3f  %-16s %-18s %s" % (100 * loss / total, word, phonemes, wanted))


if __name__ == "__main__":
    main()

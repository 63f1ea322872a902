#!/usr/bin/env python3
"""Whether changed letter-to-sound rules are heard better, on words outside the developer set.

    tools/speech/speech_rules_heard.py -A BUILD_A [-B BUILD_B] [-n WORDS] [-o DIR] [speech_wer.sh options]

Says the 30,000 most used words of the recogniser's language model (as speech_rules_score.py takes
them) through the rules of two builds, A (the old rules: the build folder of a checkout that differs
from this one in its rules alone) and B (default build/rel of this checkout), and lists the WORDS
(default 100) most used words whose phonemes differ, leaving out the developer set's words
(words.txt beside the intelligibility tool). Each build then speaks that list, one word a file, and
the tool decodes it with a closed vocabulary of just those words; both summaries are printed, then
every word whose error count differs (A's errors, B's errors). speech_wer.sh options (default
-s 0,...,11 -j 3 -P 2) pass on; the tool is ../shared/tools/speech/speech_wer.sh beside the
checkout, or $SPEECH_WER. Some 2 minutes for 100 words on 3 cores.

The dictionary figure of speech_rules_score.py charges a schwa or a near vowel a fraction of a phone;
this is the check that the recogniser hears a change of rules as the dictionary scores it. The list
holds only words the change touches, so its error rate is no estimate of running speech: compare
A with B, and read the words that moved.
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import speech_rules_score  # noqa: E402 (the word list, the dictionary and the rules' phonemes)


def errors(folder):
    """Errors per reference word over every seed's words_s*.tsv of a speech_wer.sh -o folder."""
    counts = collections.Counter()
    for name in os.listdir(folder):
        if name.startswith("words_s") and name.endswith(".tsv"):
            with open(os.path.join(folder, name)) as f:
                for line in f.readlines()[1:]:
                    fields = line.rstrip("\n").split("\t")
                    if len(fields) >= 4 and fields[1].isdigit():
                        counts[fields[3]] += int(fields[1])
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-A", dest="old", required=True)
    parser.add_argument("-B", dest="new", default=os.path.join(ROOT, "build", "rel"))
    parser.add_argument("-n", dest="count", type=int, default=100)
    parser.add_argument("-o", dest="out", default=None)
    args, wer_options = parser.parse_known_args()
    wer = os.environ.get("SPEECH_WER", os.path.join(ROOT, "..", "shared", "tools", "speech", "speech_wer.sh"))
    with open(os.path.join(os.path.dirname(wer), "words.txt")) as f:
        developer_set = set(f.read().split())

    prons = speech_rules_score.dictionary()
    words = [w for w, _ in speech_rules_score.most_used(prons, 30000)]
    changed = [w for w, a, b in zip(words, speech_rules_score.say_words(args.old, words),
                                    speech_rules_score.say_words(args.new, words))
               if a != b and w not in developer_set]
    listed = changed[:args.count]
    print("%d of the %d words change their phonemes; %d listed" % (len(changed), len(words), len(listed)))
    if not listed:
        return

    out = args.out or tempfile.mkdtemp(prefix="speech_rules_heard.")
    os.makedirs(out, exist_ok=True)
    word_list = os.path.join(out, "words.txt")
    with open(word_list, "w") as f:
        f.write("".join(w + "\n" for w in listed))
    options = wer_options or ["-s", "0,1,2,3,4,5,6,7,8,9,10,11", "-j", "3", "-P", "2"]
    counts = {}
    for tag, build in (("A", args.old), ("B", args.new)):
        say = "%s -B %s {text} {wav}" % (os.path.join(HERE, "speech_say.sh"), build)
        folder = os.path.join(out, tag)
        run = subprocess.run([wer, "--say", say, "-o", folder] + options + [word_list],
                             capture_output=True, text=True, check=True)
        for line in run.stdout.splitlines():
            if line.startswith("words"):
                print("%s  %s" % (tag, line))
        counts[tag] = errors(folder)
    moved = [(counts["B"][w] - counts["A"][w], w) for w in listed if counts["A"][w] != counts["B"][w]]
    for _, word in sorted(moved):
        print("%-16s %3d -> %3d" % (word, counts["A"][word], counts["B"][word]))


if __name__ == "__main__":
    main()

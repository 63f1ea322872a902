#!/bin/sh
# Intelligibility of Speech's sounds alone, without the text rules: speaks each word of
# speech_pairs.tsv from its phonemes and lets the recogniser choose among all the words of the list
# (closed vocabulary), so that a wrong vowel or consonant shows as the word it was heard as:
#   tools/speech/speech_pairs.sh [-B BUILD] [speech_wer.sh options]
# The recogniser tool is ../shared/tools/speech/speech_wer.sh beside the checkout, or $SPEECH_WER.
# With -o DIR, DIR/words_s*.tsv lists what each word was heard as. Some 20 s on 6 cores.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/rel"
if [ "$1" = "-B" ]; then build=$2; shift 2; fi
wer=${SPEECH_WER:-"$root/../shared/tools/speech/speech_wer.sh"}
if [ "$1" = "--say-one" ]; then
	# Internal: speak one listed word ($2) into $3.
	phonemes=$(awk -F'\t' -v w="$2" '$1 == w { print $2 }' "$root/tools/speech/speech_pairs.tsv")
	exec "$root/tools/speech/speech_say.sh" -B "$build" "[$phonemes]" "$3"
fi
list=$(mktemp)
trap 'rm -f "$list"' EXIT
grep -v '^#' "$root/tools/speech/speech_pairs.tsv" | cut -f1 > "$list"
"$wer" --say "'$root/tools/speech/speech_pairs.sh' -B '$build' --say-one {text} {wav}" "$@" "$list"

#!/bin/sh
# A second set to check that a change to Speech is general, not fitted to the developer set of the
# intelligibility tool: 80 everyday sentences and 115 single words (check_lines.txt), written apart
# from that set and never tuned on. Scored the same way:
#   tools/speech/check_lines.sh [-o DIR] [-s SEEDS]      (default seeds 0-5)
# The intelligibility tool is taken from ../shared/tools/speech beside the checkout, or from $SPEECH_WER.
# Run it on the version before a change and after; a change that helps the developer set but not
# this one is probably fitted to the developer set's words.
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
seeds=0,1,2,3,4,5
out=""
while [ $# -gt 0 ]; do
	case $1 in
	-s) seeds=$2; shift 2 ;;
	-o) out=$2; shift 2 ;;
	*) echo "usage: $0 [-o DIR] [-s SEEDS]" >&2; exit 2 ;;
	esac
done
exec "${SPEECH_WER:-../shared/tools/speech/speech_wer.sh}" --say 'tools/speech/speech_say.sh {text} {wav}' \
	-s "$seeds" -j "${SPEECH_JOBS:-3}" -P 2 ${out:+-o "$out"} "$here/check_lines.txt"

#!/bin/sh
# Speaks one text with Vizsn into a WAV file (scripts/vizsn_say.cpp, built by scripts/say.sh):
#   scripts/vizsn_say.sh [-B BUILD] TEXT OUT.wav
# For the intelligibility tool: speech_wer.sh --say 'scripts/vizsn_say.sh {text} {wav}'
exec "$(dirname "$0")/say.sh" vizsn_say "$@"

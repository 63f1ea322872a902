#!/bin/sh
# Speaks one text with Speech into a WAV file (scripts/speech_say.cpp, built by scripts/say.sh):
#   scripts/speech_say.sh [-B BUILD] [speech_say options] TEXT OUT.wav
# For the intelligibility tool: speech_wer.sh --say 'scripts/speech_say.sh {text} {wav}'
exec "$(dirname "$0")/say.sh" speech_say "$@"

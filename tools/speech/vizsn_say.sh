#!/bin/sh
# Speaks one text with Vizsn into a WAV file (tools/speech/vizsn_say.cpp, built by tools/speech/say.sh):
#   tools/speech/vizsn_say.sh [-B BUILD] TEXT OUT.wav
# For the intelligibility tool: speech_wer.sh --say 'tools/speech/vizsn_say.sh {text} {wav}'
exec "$(dirname "$0")/say.sh" vizsn_say "$@"

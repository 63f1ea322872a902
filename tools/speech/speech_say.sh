#!/bin/sh
# Speaks one text with Speech into a WAV file (tools/speech/speech_say.cpp, built by tools/speech/say.sh):
#   tools/speech/speech_say.sh [-B BUILD] [speech_say options] TEXT OUT.wav
# For the intelligibility tool: speech_wer.sh --say 'tools/speech/speech_say.sh {text} {wav}'
exec "$(dirname "$0")/say.sh" speech_say "$@"

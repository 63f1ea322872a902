#!/bin/sh
# Builds scripts/speech_say.cpp against a build folder's library (default build/rel) and runs it:
#   scripts/speech_say.sh [-B BUILD] [speech_say options] TEXT OUT.wav
# For the intelligibility tool: speech_wer.sh --say 'scripts/speech_say.sh {text} {wav}'
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/rel"
if [ "$1" = "-B" ]; then build=$2; shift 2; fi
exe="$build/speech_say"
lib="$build/libcantabo_lib.a"
if [ ! -x "$exe" ] || [ "$lib" -nt "$exe" ] || [ "$root/scripts/speech_say.cpp" -nt "$exe" ]; then
	cmake --build "$build" --target cantabo_lib >/dev/null
	g++ -std=c++17 -O2 -Wall -Wextra -I"$root/src/core" -I"$root/src/sources" -I"$root/src/synth" \
		"$root/scripts/speech_say.cpp" "$lib" -lasound -lsndfile -lpthread -o "$exe.tmp.$$"
	mv "$exe.tmp.$$" "$exe"
fi
exec "$exe" "$@"

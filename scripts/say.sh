#!/bin/sh
# Builds one of this folder's say tools (TOOL.cpp, with say_wav.h) against a build folder's library
# (default build/rel) when it is older than them, and runs it:
#   scripts/say.sh TOOL [-B BUILD] [tool options] TEXT OUT.wav
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$1
shift
build="$root/build/rel"
if [ "$1" = "-B" ]; then build=$2; shift 2; fi
exe="$build/$tool"
lib="$build/libcantabo_lib.a"
src="$root/scripts/$tool.cpp"
if [ ! -x "$exe" ] || [ "$lib" -nt "$exe" ] || [ "$src" -nt "$exe" ] || [ "$root/scripts/say_wav.h" -nt "$exe" ]; then
	cmake --build "$build" --target cantabo_lib >/dev/null
	g++ -std=c++17 -O2 -Wall -Wextra -I"$root/src/core" -I"$root/src/sources" -I"$root/src/synth" \
		"$src" "$lib" -lasound -lsndfile -lpthread -o "$exe.tmp.$$"
	mv "$exe.tmp.$$" "$exe"
fi
exec "$exe" "$@"

#!/bin/sh
# Builds one of this folder's say tools (TOOL.cpp, with say_wav.h) against a build folder's library
# (default build/rel, configured here if it does not exist yet) and runs it:
#   tools/speech/say.sh TOOL [-B BUILD] [tool options] TEXT OUT.wav
# The library is rebuilt first whenever a source of the build's checkout is newer than it, so an
# edited element or rule table is always what is heard; a lock lets parallel calls share one build.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=$1
shift
build="$root/build/rel"
if [ "$1" = "-B" ]; then build=$2; shift 2; fi
exe="$build/$tool"
lib="$build/libcantabo_lib.a"
src="$root/tools/speech/$tool.cpp"
mkdir -p "$build"
(
	flock 9
	if [ ! -f "$build/CMakeCache.txt" ]; then
		cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANTABO_TESTS=OFF -DCANTABO_BENCH=OFF >/dev/null
	fi
	sources=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
	if [ ! -f "$lib" ] || [ -n "$(find "${sources:-$root}/src" -newer "$lib" \( -name '*.cpp' -o -name '*.h' \) -print | head -n 1)" ]; then
		cmake --build "$build" --target cantabo_lib -j "$(nproc)" >/dev/null
	fi
	if [ ! -x "$exe" ] || [ "$lib" -nt "$exe" ] || [ "$src" -nt "$exe" ] || [ "$root/tools/speech/say_wav.h" -nt "$exe" ]; then
		g++ -std=c++17 -O2 -Wall -Wextra -I"$root/src/dsp" -I"$root/src/core" -I"$root/src/io" -I"$root/src/sources" -I"$root/src/speech" -I"$root/src/synth" \
			"$src" "$lib" -lasound -lsndfile -lpthread -o "$exe.tmp.$$"
		mv "$exe.tmp.$$" "$exe"
	fi
) 9>"$build/.say.lock"
exec "$exe" "$@"

#!/bin/sh
# Installs the build tree into a scratch prefix and uses it as a user would: every public header
# compiles on its own (the C header as C99 and as C++), the examples build with find_package and
# with pkg-config, and the C example plays a tone that arrives on the (file-capturing) ALSA device.
#   test_install.sh BUILD_DIR SOURCE_DIR
set -e
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cantabo_install_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
include=$prefix/include/cantabo
[ -f "$include/cantabo_c.h" ] || fail "no cantabo_c.h in $include"
# Exactly the listed headers, and nothing of the engine's insides whatever the list says.
(cd "$prefix/include" && find . -type f | sed 's|^\./cantabo/||' | sort) >"$scratch/installed.txt"
diff "$build/public_headers.txt" "$scratch/installed.txt" ||
  fail "the installed headers differ from the list (< listed, > installed)"
if grep -E 'thread|simd|kernel|sidsound|tedchip|aychip|chiptune\.h|klatt|speech_|decoder|stb_|sndfile|mp3|backend|flat' \
  "$scratch/installed.txt"; then
  fail "internal headers installed"
fi
if grep -h '^[[:space:]]*#[[:space:]]*define' "$include"/*.h | grep -v '#[[:space:]]*define[[:space:]]*CANTABO_'; then
  fail "a public header defines a macro without the CANTABO_ prefix"
fi
echo "headers: the $(wc -l <"$scratch/installed.txt") listed ones, none of the engine's own"
# The documentation: the manual page, and the reference with a page per object and the examples.
[ -f "$prefix/share/man/man1/cantabo.1" ] || fail "no manual page in share/man/man1"
for page in index.html constants.html Cantabo.html Wav.html examples/play_wav.c.html; do
  [ -f "$prefix/share/doc/cantabo/$page" ] || fail "no $page in share/doc/cantabo"
done
echo "documentation: the manual page and the reference are installed"
for header in "$include"/*.h; do
  name=$(basename "$header")
  printf '#include <cantabo/%s>\n' "$name" |
    c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" -x c++ - ||
    fail "$name does not compile on its own as C++"
done
printf '#include <cantabo/cantabo_c.h>\n' |
  cc -std=c99 -pedantic -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" -x c - ||
  fail "cantabo_c.h does not compile as C99"
echo "headers: each compiles on its own"
# A program with RELEASE, REQUIRES, GUARDED_BY, min, max and Vec4 of its own includes them all.
for header in "$include"/*.h; do printf '#include <cantabo/%s>\n' "$(basename "$header")"; done >"$scratch/all.h"
c++ -std=c++17 -Wall -Wextra -Werror -c -o "$scratch/collision.o" -I"$prefix/include" \
  -DCANTABO_ALL_PUBLIC_HEADERS="\"$scratch/all.h\"" "$source/tests/install/collision.cpp" ||
  fail "a program's own names collide with the public headers (C++17)"
cc -std=c99 -pedantic -Wall -Wextra -Werror -c -o "$scratch/collision_c.o" -I"$prefix/include" \
  "$source/tests/install/collision.c" || fail "a program's own names collide with cantabo_c.h (C99)"
echo "headers: a program's own RELEASE, REQUIRES, GUARDED_BY, min, max and Vec4 stay its own"

# find_package
cmake -S "$source/tests/install/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLES_DIR="$source/examples" -DCMAKE_BUILD_TYPE=Release >/dev/null || fail "find_package(Cantabo)"
cmake --build "$scratch/consumer" >/dev/null || fail "building the examples with find_package"
echo "find_package: the examples build (shared and static)"

# pkg-config and a plain cc line
pcdir=$(dirname "$(find "$prefix" -name cantabo.pc | head -1)")
export PKG_CONFIG_PATH="$pcdir"
cc -std=c99 -o "$scratch/play_wav_pc" "$source/examples/play_wav.c" $(pkg-config --cflags --libs cantabo) ||
  fail "cc with pkg-config"
cc -std=c99 -o "$scratch/play_wav_pc_static" "$source/examples/play_wav.c" \
  $(pkg-config --cflags --libs cantabo-static) || fail "cc with pkg-config cantabo-static"
# Linked from the archive: the program needs no libcantabo at run time.
if readelf -d "$scratch/play_wav_pc_static" | grep -q 'NEEDED.*libcantabo'; then
  fail "the static link took the shared library"
fi
echo "pkg-config: the C example builds (shared and static)"

# Heard: the tone goes through ALSA's default device into a WAV file.
home=$scratch/home
mkdir -p "$home"
out=$scratch/heard.wav
printf 'pcm.!default { type file  slave.pcm "null"  file "%s"  format "wav" }\n' "$out" >"$home/.asoundrc"
sox -n -r 44100 -c 1 -b 16 "$scratch/tone.wav" synth 0.5 sine 440 vol 0.5 || fail "sox"
libdir=$(pkg-config --variable=libdir cantabo)
for program in "$scratch/consumer/play_wav" "$scratch/consumer/play_wav_static" "$scratch/play_wav_pc" \
  "$scratch/play_wav_pc_static"; do
  rm -f "$out"
  HOME=$home LD_LIBRARY_PATH=$libdir timeout 60 "$program" "$scratch/tone.wav" || fail "$program did not play"
  peak=$(sox "$out" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
  awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' || fail "$program: nothing heard (peak ${peak:-none})"
  echo "heard: $(basename "$program") plays the tone (peak $peak)"
done

# The C header declares exactly the functions the console lists.
objects=$(printf 'help\nquit\n' | "$prefix/bin/cantabo" | sed -n '/^Objects/{n;p}')
[ -n "$objects" ] || fail "the console lists no objects"
for object in $objects; do printf 'help %s\n' "$object"; done >"$scratch/help.txt"
echo quit >>"$scratch/help.txt"
"$prefix/bin/cantabo" <"$scratch/help.txt" | awk '
  /has the following functions:$/ { split($0, q, "\""); object = q[2]; getline; n = split($0, f, " ");
    for (i = 1; i <= n; i++) print object "_" f[i] }' | sort >"$scratch/registry.txt"
printf '#include <cantabo/cantabo_c.h>\n' | cc -std=c99 -E -P -I"$prefix/include" -x c - |
  tr ';' '\n' | sed -n 's/^.*[^A-Za-z0-9_]\([A-Z][A-Za-z0-9]*_[A-Za-z0-9]*\) *(.*$/\1/p' |
  grep -v '^Cantabo_resultText$' | sort >"$scratch/header.txt" # returns text, which the console does not store
[ -s "$scratch/registry.txt" ] || fail "no functions in the console's registry"
diff "$scratch/registry.txt" "$scratch/header.txt" >"$scratch/diff.txt" ||
  { cat "$scratch/diff.txt"; fail "the C header and the console's registry differ"; }
echo "C header: the $(wc -l <"$scratch/registry.txt") functions of the console's registry"

#!/bin/sh
# The generated manual page renders without a warning and names every object and function the
# console knows; the HTML reference has a page per object holding each of its functions.
# Every example has its page, linked from the index.
#   test_docs_output.sh DOC_DIR CANTABO_EXE EXAMPLES_DIR
set -e
doc=$1
exe=$2
examples=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cantabo_docs_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# What the console's registry holds: OBJECT_FUNCTION lines, read from its help.
objects=$(printf 'help\nquit\n' | "$exe" -q | sed -n '/^Objects/{n;p}')
[ -n "$objects" ] || fail "the console lists no objects"
for object in $objects; do printf 'help %s\n' "$object"; done >"$scratch/help.txt"
echo quit >>"$scratch/help.txt"
"$exe" -q <"$scratch/help.txt" | awk '
  /has the following functions:$/ { split($0, q, "\""); object = q[2]; getline; n = split($0, f, " ");
    for (i = 1; i <= n; i++) print object " " f[i] }' >"$scratch/functions.txt"
[ -s "$scratch/functions.txt" ] || fail "no functions in the registry"

# The manual page: no warning from man or from groff at its strictest, every name in the text.
LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$doc/man/cantabo.1" >"$scratch/man.txt" 2>"$scratch/man.err" ||
  fail "man -l failed"
groff -man -ww -z "$doc/man/cantabo.1" 2>>"$scratch/man.err"
[ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err"; fail "the manual page renders with warnings"; }
for section in OPTIONS "LINE GRAMMAR" VARIABLES "GLOBAL COMMANDS" "RESULT CODES" OBJECTS; do
  grep -q "^$section" "$scratch/man.txt" || fail "the manual page has no $section section"
done
missing=0
while read -r object function; do
  grep -q "^ *$object\$" "$scratch/man.txt" || { echo "man: no object $object"; missing=1; }
  grep -q "\<${object}_${function}\>" "$scratch/man.txt" || { echo "man: no ${object}_${function}"; missing=1; }
  page=$doc/html/$object.html
  grep -q "id=\"$function\"><code>${object}_${function}</code>" "$page" 2>/dev/null ||
    { echo "html: no ${object}_${function} in $object.html"; missing=1; }
  grep -q "href=\"$object.html#$function\"" "$doc/html/index.html" || { echo "html: index lacks ${object}_${function}"; missing=1; }
done <"$scratch/functions.txt"
for example in "$examples"/*.c "$examples"/*.cpp; do
  name=$(basename "$example")
  [ -f "$doc/html/examples/$name.html" ] || { echo "html: no page for the example $name"; missing=1; }
  grep -q "href=\"examples/$name.html\"" "$doc/html/index.html" || { echo "html: index lacks $name"; missing=1; }
done
[ "$missing" = 0 ] || fail "the documentation lacks functions of the registry or examples"
echo "documentation: $(wc -l <"$scratch/functions.txt") functions in the manual page and the reference"

#!/bin/sh
# Installs the build tree into a scratch prefix and runs the Python module's tests against it, as a
# user would after cmake --install: the package found through PYTHONPATH, the library by its SONAME
# from the installed tree. ALSA's "default" is a null device here, so engines open without a sound
# card; the tests that listen set up their own.
#   run_pytest.sh BUILD_DIR SOURCE_DIR PYTHON [PYTEST ARGUMENTS...]
set -e
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
python=$3
shift 3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cantabo_python_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
site=$(cd "$prefix" && find . -type d -name cantabo -path '*-packages/*' | head -1)
[ -n "$site" ] || { echo "FAILED: no cantabo package under $prefix"; exit 1; }
mkdir -p "$scratch/home"
printf 'pcm.!default { type null }\n' >"$scratch/home/.asoundrc"
export HOME="$scratch/home"
export PYTHONPATH="$prefix/$(dirname "$site")"
export CANTABO_TEST_PREFIX="$prefix"
export CANTABO_TEST_BUILD="$build"
export PYTHONDONTWRITEBYTECODE=1
cd "$scratch"
exec "$python" -m pytest -q -p no:cacheprovider "$@"

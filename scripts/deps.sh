#!/bin/sh
# Installs the Debian packages Cantabo needs, but only the missing ones.
#   scripts/deps.sh console   what building and hearing the console needs
#   scripts/deps.sh [test]    that, and what the test suite, the benchmarks and the fuzzers need
# Without root and without sudo it names the missing packages and stops.
set -e
set_name=${1:-test}

# One package a line, so that each subject adds its own.
CONSOLE_PACKAGES="
cmake g++ make pkg-config
libasound2-dev
libsndfile1-dev
libedit-dev
libmpg123-dev
libstb-dev
libopenmpt-dev
"
TEST_PACKAGES="
googletest libgtest-dev libbenchmark-dev
clang libclang-rt-dev
pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
sox
groff-base man-db
valgrind
libfftw3-dev
python3 python3-pytest python3-numpy
"
case "$set_name" in
  console) packages=$CONSOLE_PACKAGES ;;
  test) packages="$CONSOLE_PACKAGES $TEST_PACKAGES" ;;
  *) echo "usage: $0 [console|test]" >&2; exit 2 ;;
esac

# Installed, also when a package is there for more than one architecture (dpkg -s then refuses).
installed() { dpkg-query -W -f='${db:Status-Abbrev}\n' "$1" 2>/dev/null | grep -q '^ii'; }
missing=""
for p in $packages; do
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO=sudo
else
  echo "Cantabo needs these Debian packages:$missing" >&2
  echo "Install them as root (apt-get install$missing) and run this again." >&2
  exit 1
fi
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing

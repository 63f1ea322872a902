#!/bin/sh
# Installs the Debian packages Cantabo needs to build, test and be heard, but only the missing ones.
set -e
# One package a line, so that each subject adds its own.
PACKAGES="
cmake g++ make pkg-config
googletest libgtest-dev libbenchmark-dev
libasound2-dev
libsndfile1-dev
libstb-dev
libopenmpt-dev
clang libclang-rt-14-dev
pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
sox
valgrind
"
missing=""
for p in $PACKAGES; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing

#!/bin/sh
# Cross-builds Cantabo for the target board (32-bit ARM, hard float, NEON) with its tests and runs the
# whole suite under qemu-arm. Installs what is missing (the armhf architecture, the cross compiler,
# the emulator, the armhf -dev packages); registers qemu-arm with binfmt_misc where no handler is
# registered (the console tests exec the ARM console, death tests re-exec the test program), and
# undoes exactly that on exit. Paced-capture tests are skipped (CANTABO_TEST_PACED=0): the ARM
# programs have no PulseAudio plugin of their architecture; the ALSA file device tests run.
# CANTABO_JOBS sets the number of parallel jobs.
set -e
cd "$(dirname "$0")/.."
jobs=${CANTABO_JOBS:-$(nproc)}

# The armhf libraries: the native ones, one a line, with ":armhf".
ARMHF_PACKAGES="
libasound2-dev:armhf
libsndfile1-dev:armhf
libstb-dev:armhf
libopenmpt-dev:armhf
libgtest-dev:armhf
libedit-dev:armhf
libmpg123-dev:armhf
"
HOST_PACKAGES="g++-arm-linux-gnueabihf qemu-user"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "The ARM run needs root or sudo (packages, binfmt_misc)." >&2; exit 1; }
  SUDO=sudo
fi
./scripts/deps.sh
# Installed, also when a package is there for more than one architecture (dpkg -s then refuses).
installed() { dpkg-query -W -f='${db:Status-Abbrev}\n' "$1" 2>/dev/null | grep -q '^ii'; }
missing=""
for p in $HOST_PACKAGES $ARMHF_PACKAGES; do
  installed "$p" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  dpkg --print-foreign-architectures | grep -qx armhf || $SUDO dpkg --add-architecture armhf
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi

# binfmt_misc: mount it and register qemu-arm only where that is not done already.
binfmt=/proc/sys/fs/binfmt_misc
mounted_binfmt=0
registered_arm=0
cleanup() {
  [ "$registered_arm" = 1 ] && echo -1 | $SUDO tee "$binfmt/qemu-arm" >/dev/null || true
  [ "$mounted_binfmt" = 1 ] && $SUDO umount "$binfmt" || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# Without binfmt_misc (a container that may not mount it) ARM programs cannot run directly, and the
# run says so and stops without failing the native results.
if [ ! -e "$binfmt/register" ]; then
  if $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
    mounted_binfmt=1
  else
    echo "armhf run skipped: binfmt_misc cannot be mounted here, so ARM programs cannot be started"
    exit 0
  fi
fi
if [ ! -e "$binfmt/qemu-arm" ]; then
  if $SUDO sh -c "cat /usr/lib/binfmt.d/qemu-arm.conf > $binfmt/register" 2>/dev/null; then
    registered_arm=1
  else
    echo "armhf run skipped: qemu-arm cannot be registered with binfmt_misc here"
    exit 0
  fi
fi

# ALSA's configuration is shared by every architecture, but the host's plugin hooks (PulseAudio's
# among them) are host libraries an ARM program cannot load: the ARM run reads ALSA's own
# configuration without them.
mkdir -p build
alsa_conf=$PWD/build/alsa-without-host-plugins.conf
grep -v 'alsa/conf.d"' /usr/share/alsa/alsa.conf >"$alsa_conf"

# Temporary files go to a tmpfs where there is one: on ext4, directory positions are 64-bit hashes,
# which a 32-bit program under the emulator (running on a 64-bit kernel) cannot always be given, so
# listing a folder may fail there as it never does on the board itself.
scratch=""
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  scratch=$(mktemp -d /dev/shm/cantabo-armhf.XXXXXX)
fi
cleanup_scratch() { [ -n "$scratch" ] && rm -rf "$scratch"; cleanup; }
trap cleanup_scratch EXIT

# Both kinds of board: with NEON (the mixer's kernels must then be NEON) and without.
for variant in neon-vfpv4 vfpv3-d16; do
  dir=build/armhf-$variant
  echo "== armhf ($variant) build"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/armhf-toolchain.cmake -DCANTABO_ARM_FPU=$variant \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANTABO_BENCH=OFF -DCANTABO_WERROR=ON >/dev/null
  cmake --build "$dir" -j"$jobs"
  if [ "$variant" = neon-vfpv4 ]; then
    echo "== armhf ($variant): the mixer's kernels are NEON"
    ./scripts/check-neon.sh "$dir"
  fi
  echo "== armhf ($variant) tests (qemu-arm)"
  (cd "$dir" && TMPDIR=${scratch:-${TMPDIR:-/tmp}} CANTABO_TEST_PACED=0 ALSA_CONFIG_PATH="$alsa_conf" \
    ctest --output-on-failure -j"$jobs" --timeout 900 --repeat until-pass:2)
done
echo "All armhf tests passed."

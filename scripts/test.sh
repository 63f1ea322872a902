#!/bin/sh
# Builds Cantabo and runs the whole test suite: a plain build, AddressSanitizer with
# UndefinedBehaviorSanitizer, ThreadSanitizer for the threading tests, and short fuzz runs.
set -e
cd "$(dirname "$0")/.."
./scripts/deps.sh
# CANTABO_JOBS sets the number of parallel build and test jobs (default: one per core).
jobs=${CANTABO_JOBS:-$(nproc)}

run_suite() { # name, cmake options..., then -- ctest options...
  name=$1; shift
  cmake_opts=""
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do cmake_opts="$cmake_opts $1"; shift; done
  [ "$1" = "--" ] && shift
  echo "== $name build"
  cmake -S . -B "build/$name" -DCANTABO_WERROR=ON $cmake_opts >/dev/null
  cmake --build "build/$name" -j"$jobs"
  echo "== $name tests"
  # Every test passes the first time, except those that play through the paced sound server (label
  # paced, see tests/CMakeLists.txt): on a loaded machine the server itself can fall behind, so a
  # paced test that fails runs once more (its first failure stays in the log).
  (cd "build/$name" && ctest --output-on-failure -j"$jobs" --timeout 600 -LE paced "$@")
  echo "== $name paced tests"
  (cd "build/$name" && ctest --output-on-failure -j"$jobs" --timeout 600 -L paced --repeat until-pass:2 "$@")
}

# clang's thread-safety analysis checks the locking annotations over the library and the test
# programs; it needs only the build (Debug, so it is quick), the tests are not run.
echo "== thread-safety analysis build (clang)"
CC=clang CXX=clang++ cmake -S . -B build/threadsafety -DCMAKE_BUILD_TYPE=Debug -DCANTABO_BENCH=OFF \
  -DCANTABO_WERROR=ON "-DCMAKE_CXX_FLAGS=-Wthread-safety -Werror=thread-safety" >/dev/null
cmake --build build/threadsafety -j"$jobs"

run_suite release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite asan -DCMAKE_BUILD_TYPE=Debug -DCANTABO_BENCH=OFF "-DCANTABO_SANITIZE=address,undefined"
TSAN_OPTIONS=halt_on_error=1 \
  run_suite tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANTABO_BENCH=OFF -DCANTABO_SANITIZE=thread -- -L thread
if [ -x scripts/fuzz.sh ]; then ./scripts/fuzz.sh; fi
echo "All tests passed."

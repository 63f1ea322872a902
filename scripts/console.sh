#!/bin/sh
# Builds Cantabo and starts its console.
set -e
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANTABO_TESTS=OFF -DCANTABO_BENCH=OFF >/dev/null
cmake --build build/release --target cantabo -j"$(nproc)"
exec ./build/release/cantabo "$@"

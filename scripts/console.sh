#!/bin/sh
# Builds Cantabo and starts its console. CANTABO_JOBS sets the number of parallel build jobs.
set -e
cd "$(dirname "$0")/.."
./scripts/deps.sh console
cmake -S . -B build/console -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANTABO_TESTS=OFF -DCANTABO_BENCH=OFF >/dev/null
cmake --build build/console --target cantabo -j"${CANTABO_JOBS:-$(nproc)}"
exec ./build/console/cantabo "$@"

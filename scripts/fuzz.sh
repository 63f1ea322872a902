#!/bin/sh
# Builds the sound-file loader fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build/fuzz and runs each for a short, bounded time on a seed set
# of small files written for the occasion. Each target's corpus is kept in the build tree between runs. FUZZ_SECONDS sets the time per target (default 8).
set -e
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-8}
out=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANTABO_TESTS=OFF \
  -DCANTABO_BENCH=OFF -DCANTABO_FUZZ=ON "-DCANTABO_SANITIZE=address,undefined" \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$out" -j"${CANTABO_JOBS:-$(nproc)}" --target fuzz_all
seeds="$out/seeds"
rm -rf "$seeds" && mkdir -p "$seeds"
"$out/fuzz/fuzz_make_seeds" "$seeds"
cp tests/fixtures/* "$seeds"/ # damaged files found before, so that every run tries them again
# What matters is that nothing crashes, leaks or hangs (the decoders never print; the log holds
# libFuzzer's reports).
for target in $(cat "$out/fuzz/targets.txt"); do
  corpus="$out/corpus_$target"
  mkdir -p "$corpus" # kept between runs, so that each run starts where the last one stopped
  # A target's own seeds (console sessions, say) live in fuzz/seeds/<target>.
  own_seeds=""
  [ -d "fuzz/seeds/$target" ] && own_seeds="fuzz/seeds/$target"
  echo "== fuzzing $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$out/$target-" "$corpus" "$seeds" $own_seeds 2>"$out/$target.log" ||
    { tail -60 "$out/$target.log"; echo "fuzzing $target found a fault"; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$out/$target.log" || true
done
echo "Fuzzing found nothing."

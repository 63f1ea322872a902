#!/bin/sh
# Instructions per output sample of each chip player mixed by the engine at 44.1 kHz (one voice,
# stereo, 2048-frame blocks), beside a WavStream decoding Ogg Vorbis, and two Sfxr effects.
# Usage: bench/callgrind_chips.sh [path to cantabo_bench]
set -e
bench=${1:-build/rel/bench/cantabo_bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for player in 0 1 2 3 4 5 6; do
	valgrind --tool=callgrind --toggle-collect='chipCallgrindBlock*' --callgrind-out-file="$out/cg" \
		"$bench" --benchmark_filter="BM_ChipMixFixed/$player/" >"$out/log" 2>&1
	instructions=$(sed -n 's/.*Collected : //p' "$out/log")
	frames=$(sed -n 's/.*chipCallgrindBlock: //p' "$out/log")
	label=$(sed -n "s/^BM_ChipMixFixed\/$player\/.* \([A-Za-z_]*\)\$/\1/p" "$out/log" | head -1)
	awk -v i="$instructions" -v f="$frames" -v l="$label" 'BEGIN { printf "%-18s %8.0f instructions per output sample\n", l, i / f }'
done

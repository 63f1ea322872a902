#!/bin/sh
# Instruction counts of the mixer against the plain reference loop (same job: looping 48 kHz mono
# voices, linear resampling, stereo output, 2048-frame blocks), per output frame and voice.
# Usage: bench/callgrind_mix.sh [path to cantabo_bench] [blocks]
set -e
bench=${1:-build/release/bench/cantabo_bench}
blocks=${2:-10}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() { # job voices
	valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' --callgrind-out-file="$out/cg" \
		"$bench" --callgrind="$1" --voices="$2" --blocks="$blocks" 2>&1 | sed -n 's/.*Collected : //p'
}
for voices in 16 255; do
	mix=$(count mix "$voices")
	plain=$(count plain "$voices")
	awk -v m="$mix" -v p="$plain" -v n="$voices" -v b="$blocks" 'BEGIN {
		fv = n * b * 2048
		printf "%3d voices: mixer %.1f, plain loop %.1f instructions per frame and voice (ratio %.2f)\n",
			n, m / fv, p / fv, m / p }'
done

#!/bin/sh
# Instruction counts of the mixer against the plain reference loop, per output frame and voice.
# The reference job: looping 48 kHz mono voices, linear resampling, stereo output, 2048-frame blocks;
# each row changes one thing about the mixer's job (the plain loop's stays the same).
# Usage: bench/callgrind_mix.sh [path to cantabo_bench] [blocks]
set -e
bench=${1:-build/rel/bench/cantabo_bench}
blocks=${2:-10}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() { # job voices [mixer options]
	job=$1
	voices=$2
	shift 2
	valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' --callgrind-out-file="$out/cg" \
		"$bench" --callgrind="$job" --voices="$voices" --blocks="$blocks" "$@" 2>&1 | sed -n 's/.*Collected : //p'
}
row() { # label voices [mixer options]
	label=$1
	voices=$2
	shift 2
	mix=$(count mix "$voices" "$@")
	plain=$(count plain "$voices")
	awk -v m="$mix" -v p="$plain" -v n="$voices" -v b="$blocks" -v l="$label" 'BEGIN {
		fv = n * b * 2048
		printf "%-36s mixer %5.1f, plain loop %5.1f instructions per frame and voice (ratio %.2f)\n",
			l, m / fv, p / fv, m / p }'
}
row "1 voice" 1
row "16 voices" 16
row "255 voices" 255
row "16 voices, no rate change" 16 --rate=44100
row "16 stereo sources" 16 --channels=2
row "16 voices, Catmull-Rom" 16 --resampler=2
row "16 voices, 8 output channels" 16 --outputs=8
row "16 voices, fade running" 16 --fade=1

# Ogg Vorbis from disk: a WavStream voice against stb_vorbis reading the file itself, per frame.
"$bench" --callgrind=oggwrite --file="$out/stream.ogg"
ogg() { # job
	valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' --callgrind-out-file="$out/cg" \
		"$bench" --callgrind="$1" --file="$out/stream.ogg" 2>&1 | sed -n 's/.*Collected : //p'
}
frames=$("$bench" --callgrind=oggstb --file="$out/stream.ogg" | sed -n 's/.*: \([0-9]*\) frames/\1/p')
stream=$(ogg oggstream)
stb=$(ogg oggstb)
awk -v s="$stream" -v r="$stb" -v f="$frames" 'BEGIN {
	printf "%-36s WavStream %5.1f, stb_vorbis itself %5.1f instructions per frame (ratio %.2f)\n",
		"Ogg Vorbis from disk", s / f, r / f, s / r }'

# WAV, FLAC and MP3 from disk: a WavStream voice against the decoding library reading the file itself.
stream() { # job file
	valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' --callgrind-out-file="$out/cg" \
		"$bench" --callgrind="$1" --file="$2" 2>&1 | sed -n 's/.*Collected : //p'
}
for format in wav flac mp3; do
	file="$out/stream.$format"
	"$bench" --callgrind=streamwrite --file="$file" --format="$format" || continue
	frames=$("$bench" --callgrind=decoder --file="$file" | sed -n 's/.*: \([0-9]*\) frames/\1/p')
	s=$(stream stream "$file")
	d=$(stream decoder "$file")
	awk -v s="$s" -v d="$d" -v f="$frames" -v l="$format from disk" 'BEGIN {
		printf "%-36s WavStream %5.1f, the decoder itself %5.1f instructions per frame (ratio %.2f)\n",
			l, s / f, d / f, s / d }'
done

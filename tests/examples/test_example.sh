#!/bin/sh
# Runs one example with ALSA's default device writing into a WAV file, and hears it: the example
# must end well and its sound must reach a peak above the threshold.
#   test_example.sh INPUTS_MAKER PEAK PROGRAM [ARGUMENT...]
# An argument @NAME stands for the input file NAME (tone.wav, tone.dump, song.mod); an argument
# %NAME for a WAV file NAME that the program writes itself, which is heard instead of the device
# (and the device must then stay unused).
set -e
maker=$1
threshold=$2
shift 2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cantabo_example_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

"$maker" "$scratch" || fail "cannot make the inputs"
sox -n -r 44100 -c 1 -b 16 "$scratch/tone.wav" synth 3 sine 440 vol 0.5 || fail "sox"
program=$1
shift
device=$scratch/heard.wav
out=$device
for argument in "$@"; do
  case $argument in
    @*) set -- "$@" "$scratch/${argument#@}" ;;
    %*) out=$scratch/${argument#%}; set -- "$@" "$out" ;;
    *) set -- "$@" "$argument" ;;
  esac
  shift
done

mkdir -p "$scratch/home"
printf 'pcm.!default { type file  slave.pcm "null"  file "%s"  format "wav" }\n' "$device" >"$scratch/home/.asoundrc"
HOME=$scratch/home timeout 60 "$program" "$@" || fail "$(basename "$program") ended with $?"
[ -s "$out" ] || fail "$(basename "$program") wrote nothing to $(basename "$out")"
if [ "$out" != "$device" ] && [ -e "$device" ]; then
  fail "$(basename "$program") opened the sound device"
fi
peak=$(sox "$out" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
seconds=$(sox "$out" -n stat 2>&1 | sed -n 's/^Length (seconds): *//p')
awk -v p="$peak" -v t="$threshold" 'BEGIN { exit !(p > t) }' ||
  fail "$(basename "$program"): nothing heard (peak ${peak:-none}, $seconds s)"
echo "heard: $(basename "$program") (peak $peak over $seconds s)"

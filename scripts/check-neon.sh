#!/bin/sh
# Fails when the mixer's kernels in an armhf build hold no 4-lane float instructions (NEON q-register
# arithmetic), so the vector path cannot fall back to scalar code unnoticed.
#   check-neon.sh BUILD_DIR
set -e
build=${1:-build/armhf}
status=0
for entry in core/cantabo_resample core/cantabo_pan core/cantabo_core_mixer dsp/cantabo_fft; do
  layer=${entry%%/*}
  object=${entry#*/}
  file=$(find "$build" -name "$object.cpp.o" -path "*cantabo_$layer.dir*" | head -1)
  [ -n "$file" ] || { echo "no $object object in $build"; exit 1; }
  count=$(arm-linux-gnueabihf-objdump -d "$file" | grep -cE 'v(add|sub|mul|mla|mls|fma|max|min|cvt|abs|neg)\.f32[[:space:]]+q' || true)
  echo "$object: $count four-lane float instructions"
  [ "$count" -gt 0 ] || status=1
done
[ "$status" = 0 ] || echo "the mixer's kernels fell back to scalar code"
exit $status

// Fixed values and small conversions of the mixer's output stage.
#pragma once

#include "cantabo_types.h"

#include <cmath>

namespace Cantabo
{
namespace Mixer
{
constexpr unsigned int STRIDE_GRANULE = 16; // channel strides of the engine's blocks are multiples of this

// Soft clipping: y = SOFT_LINEAR y - SOFT_CUBIC y^3 inside +-SOFT_KNEE, +-SOFT_LIMIT outside
// (the cubic part reaches SOFT_LIMIT exactly at the knee).
constexpr float SOFT_KNEE = 1.65f;
constexpr float SOFT_LIMIT = 0.9862875f;
constexpr float SOFT_LINEAR = 0.87f;
constexpr float SOFT_CUBIC = 0.1f;
constexpr float HARD_LIMIT = 1.0f;

constexpr float SIGNED16_SCALE = 32767.0f; // float full scale to signed 16-bit
constexpr float SIGNED16_MAX = 32767.0f;
constexpr float SIGNED16_MIN = -32768.0f;

// The stride of an engine block of aSamples frames.
inline unsigned int strideFor(unsigned int aSamples)
{
	return (aSamples + STRIDE_GRANULE - 1) & ~(STRIDE_GRANULE - 1);
}

// A clipped float sample as signed 16 bits, truncated towards zero; values beyond the 16-bit range
// saturate and a NaN gives 0.
inline short toSigned16(float aSample)
{
	float v = aSample * SIGNED16_SCALE;
	v = v > SIGNED16_MAX ? SIGNED16_MAX : v;
	v = v < SIGNED16_MIN ? SIGNED16_MIN : v;
	v = v == v ? v : 0.0f;
	return (short)(int)v;
}

// Visualization data of a block (the engine's output or a bus's sub-mix): aPeak[c] (8 entries) becomes
// the largest magnitude of channel c, for c below aChannels, 0 beyond; aWave (VISUALIZATION_SAMPLES
// entries) the sum of the channels at each of the block's first VISUALIZATION_SAMPLES samples, a block
// shorter than that being repeated. Channel c of the block starts at aBlock + c * aStride. A block of
// 0 samples records nothing.
void recordVisualization(const float *aBlock, unsigned int aSamples, unsigned int aStride, unsigned int aChannels,
	float *aPeak, float *aWave);

// The input of the spectrum transform made from a recorded wave: aBuffer (SPECTRUM_FFT_FLOATS floats)
// receives the VISUALIZATION_SAMPLES wave samples as complex points (sample, 0), then complex zeros.
void spectrumInput(const float *aWave, float *aBuffer);
// Transforms that input in place and stores the magnitudes of its first VISUALIZATION_SAMPLES bins in
// aSpectrum.
void spectrumMagnitudes(float *aBuffer, float *aSpectrum);
} // namespace Mixer
} // namespace Cantabo

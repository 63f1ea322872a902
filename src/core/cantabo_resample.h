// Resampling kernels: one channel of one source block to output samples.
#pragma once

#include "cantabo_types.h"

namespace Cantabo
{
namespace Resample
{
// Samples per channel in one source block (also the length of one resample buffer channel).
constexpr unsigned int BLOCK = SAMPLE_GRANULARITY;
// One source block in fixed point (512 samples with 20 fraction bits).
constexpr uint64_t BLOCK_FIXED = (uint64_t)BLOCK << FIXPOINT_FRAC_BITS;
// Converts the fraction bits of a position to a float factor in [0, 1).
constexpr float FRACTION_SCALE = 1.0f / (float)FIXPOINT_FRAC_MUL;

// A kernel writes aCount output samples to aOut. Output m reads the source at the fixed-point position
// aPos + m * aStep (20 fraction bits), which lies inside the current block aSrc (512 samples);
// aPrev is the previous block of the same channel, read where the interpolation reaches back past the
// start of aSrc. Every position must be below BLOCK_FIXED. aStep is ignored when aCount is 1.
typedef void (*Kernel)(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep,
	unsigned int aCount);

// src[i]
void nearest(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep,
	unsigned int aCount);
// a + (b - a) f between the sample before the position (a) and the sample at it (b).
void linear(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep,
	unsigned int aCount);
// Catmull-Rom spline through the four samples at i - 3 .. i, interpolating between i - 2 and i - 1.
void catmullRom(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep,
	unsigned int aCount);

// The kernel of a resampler id (RESAMPLE_NEAREST, RESAMPLE_LINEAR, RESAMPLE_CATMULL_ROM); unknown ids
// get the linear one.
Kernel kernelFor(unsigned int aResampler);

// Number of output positions aPos + m * aStep (m = 0, 1, ...) that lie inside one block:
// ceil((BLOCK_FIXED - aPos) / aStep), or 0 when aPos is already past the block. aStep must not be 0.
inline unsigned int positionsInBlock(uint64_t aPos, uint64_t aStep)
{
	if (aPos >= BLOCK_FIXED)
		return 0;
	uint64_t room = BLOCK_FIXED - aPos;
	uint64_t n = room / aStep;
	if (n * aStep < room)
		n++;
	return (unsigned int)n;
}

// Fixed-point step of a voice whose rate is aVoiceRate for an output rate aOutputRate: 0 (silence)
// when the ratio is above MAX_RESAMPLE_STEP, not above 0 or not a number.
inline uint64_t stepFixed(float aVoiceRate, float aOutputRate)
{
	float step = aVoiceRate / aOutputRate;
	if (!(step > 0.0f) || !(step <= MAX_RESAMPLE_STEP))
		return 0;
	return (uint64_t)((double)step * (double)FIXPOINT_FRAC_MUL);
}
} // namespace Resample
} // namespace Cantabo

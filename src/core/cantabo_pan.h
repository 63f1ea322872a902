// Channel matrix: how the channels of a voice are spread over the output channels, and the
// gain-ramped kernels that add them in.
#pragma once

#include "cantabo_types.h"

namespace Cantabo
{
namespace Pan
{
constexpr unsigned int MAX_TERM_SOURCES = 5; // most voice channels summed into one output channel

// What one output channel receives at every sample j, with p_j its ramped gain:
// out += mCoef * (sum of the mSourceCount voice channels mSource) * p_j
//        + mExtraCoef * (sum of the mExtraCount voice channels mExtra)   (no gain)
struct OutputTerm
{
	unsigned char mSourceCount;
	unsigned char mSource[MAX_TERM_SOURCES];
	float mCoef;
	unsigned char mExtraCount;
	unsigned char mExtra[2];
	float mExtraCoef;
};

struct Matrix
{
	OutputTerm mOutput[MAX_CHANNELS];
};

// The matrix for aOutputs output channels (2, 4, 6 or 8) and a voice of aVoiceChannels channels
// (1, 2, 4, 6 or 8); null for every other pair, which receives nothing. A mono output is not
// described by a matrix: every voice channel is added to it with the full ramp.
const Matrix *matrixFor(unsigned int aOutputs, unsigned int aVoiceChannels);

// Gain ramp of one output channel over a block: sample j (from 0) uses mStart + (j + 1) * mStep,
// so the last sample of an n-sample block reaches mStart + n * mStep, the target.
struct Ramp
{
	float mStart;
	float mStep;
};

// aOut[j] += aCoef * (aSources[0][j] + ... + aSources[aCount - 1][j]) * gain_j for j below aSamples;
// aCount is 1 to MAX_TERM_SOURCES.
void addTerm(float *aOut, const float *const *aSources, unsigned int aCount, float aCoef, Ramp aRamp,
	unsigned int aSamples);
// aOut[j] += aExtraCoef * (aExtra[0][j] + aExtra[1][j]) + aSource[j] * gain_j for j below aSamples.
void addTermWithExtra(float *aOut, const float *aSource, const float *aExtra0, const float *aExtra1,
	float aExtraCoef, Ramp aRamp, unsigned int aSamples);
} // namespace Pan
} // namespace Cantabo

// Channel matrix data and the kernels that add voice channels into output channels. The kernel is
// chosen once per output channel and block; the loops themselves are branch-free so that they
// vectorise.
#include "cantabo_pan.h"
#include "cantabo_simd.h"

namespace Cantabo
{
namespace Pan
{
namespace
{
constexpr OutputTerm one(unsigned char aSource)
{
	return OutputTerm{1, {aSource, 0, 0, 0, 0}, 1.0f, 0, {0, 0}, 0.0f};
}
// The leading count says how many entries of the source list are in use; the zeros after them are
// padding. At 0.5 two equal channels keep their level: 0.5 * (1 + 1) = 1.
constexpr OutputTerm sum2(float aCoef, unsigned char aA, unsigned char aB)
{
	return OutputTerm{2, {aA, aB, 0, 0, 0}, aCoef, 0, {0, 0}, 0.0f};
}
// At 0.25 four full-scale sources add up to 1.0, at 0.3 to 1.2, so the 0.3 rows can exceed full
// scale before any gain.
constexpr OutputTerm sum4(float aCoef, unsigned char aA, unsigned char aB, unsigned char aC, unsigned char aD)
{
	return OutputTerm{4, {aA, aB, aC, aD, 0}, aCoef, 0, {0, 0}, 0.0f};
}
constexpr OutputTerm sum5(float aCoef, unsigned char aA, unsigned char aB, unsigned char aC, unsigned char aD,
	unsigned char aE)
{
	return OutputTerm{5, {aA, aB, aC, aD, aE}, aCoef, 0, {0, 0}, 0.0f};
}
// aSource with its gain, plus centre and low-frequency channels 2 and 3 at CENTRE_LFE_GAIN without gain.
constexpr float CENTRE_LFE_GAIN = 0.7f;
constexpr OutputTerm withCentre(unsigned char aSource)
{
	return OutputTerm{1, {aSource, 0, 0, 0, 0}, 1.0f, 2, {2, 3}, CENTRE_LFE_GAIN};
}
constexpr OutputTerm NONE{0, {0, 0, 0, 0, 0}, 0.0f, 0, {0, 0}, 0.0f};

// Output layouts that have a matrix, and voice layouts that a matrix covers.
constexpr unsigned int MATRIX_OUTPUTS[] = {2, 4, 6, 8};
// The position of a value here is the second index into MATRICES, so a new layout needs its row at
// the same position in every output block.
constexpr unsigned int MATRIX_VOICES[] = {1, 2, 4, 6, 8};
constexpr unsigned int OUTPUT_KINDS = sizeof(MATRIX_OUTPUTS) / sizeof(MATRIX_OUTPUTS[0]);
constexpr unsigned int VOICE_KINDS = sizeof(MATRIX_VOICES) / sizeof(MATRIX_VOICES[0]);

// MATRICES[output kind][voice kind]; unused output entries are NONE.
constexpr Matrix MATRICES[OUTPUT_KINDS][VOICE_KINDS] = {
	// 2 outputs
	{
		{{one(0), one(0), NONE, NONE, NONE, NONE, NONE, NONE}},
		{{one(0), one(1), NONE, NONE, NONE, NONE, NONE, NONE}},
		{{sum2(0.5f, 0, 2), sum2(0.5f, 1, 3), NONE, NONE, NONE, NONE, NONE, NONE}},
		{{sum4(0.3f, 0, 2, 3, 4), sum4(0.3f, 1, 2, 3, 5), NONE, NONE, NONE, NONE, NONE, NONE}},
		{{sum5(0.2f, 0, 2, 3, 4, 6), sum5(0.2f, 1, 2, 3, 5, 7), NONE, NONE, NONE, NONE, NONE, NONE}},
	},
	// 4 outputs
	{
		{{one(0), one(0), one(0), one(0), NONE, NONE, NONE, NONE}},
		{{one(0), one(1), one(0), one(1), NONE, NONE, NONE, NONE}},
		{{one(0), one(1), one(2), one(3), NONE, NONE, NONE, NONE}},
		{{withCentre(0), withCentre(1), one(4), one(5), NONE, NONE, NONE, NONE}},
		{{withCentre(0), withCentre(1), sum2(0.5f, 4, 6), sum2(0.5f, 5, 7), NONE, NONE, NONE, NONE}},
	},
	// 6 outputs
	{
		{{one(0), one(0), one(0), one(0), one(0), one(0), NONE, NONE}},
		{{one(0), one(1), sum2(0.5f, 0, 1), sum2(0.5f, 0, 1), one(0), one(1), NONE, NONE}},
		{{one(0), one(1), sum2(0.5f, 0, 1), sum4(0.25f, 0, 1, 2, 3), one(2), one(3), NONE, NONE}},
		{{one(0), one(1), one(2), one(3), one(4), one(5), NONE, NONE}},
		{{one(0), one(1), one(2), one(3), sum2(0.5f, 4, 6), sum2(0.5f, 5, 7), NONE, NONE}},
	},
	// 8 outputs
	{
		{{one(0), one(0), one(0), one(0), one(0), one(0), one(0), one(0)}},
		{{one(0), one(1), sum2(0.5f, 0, 1), sum2(0.5f, 0, 1), one(0), one(1), one(0), one(1)}},
		{{one(0), one(1), sum2(0.5f, 0, 1), sum4(0.25f, 0, 1, 2, 3), sum2(0.5f, 0, 2), sum2(0.5f, 1, 3), one(2),
			one(3)}},
		{{one(0), one(1), one(2), one(3), sum2(0.5f, 0, 4), sum2(0.5f, 1, 5), one(4), one(5)}},
		{{one(0), one(1), one(2), one(3), one(4), one(5), one(6), one(7)}},
	},
};

// Position of aValue in the list, or -1 when it is not there: 6 gives 2 in MATRIX_OUTPUTS but 3 in
// MATRIX_VOICES.
int kindOf(const unsigned int *aKinds, unsigned int aCount, unsigned int aValue)
{
	for (unsigned int i = 0; i < aCount; i++)
		if (aKinds[i] == aValue)
			return (int)i;
	return -1;
}

using Simd::load;
using Simd::overBlock;
using Simd::splat;
using Simd::store;

// Gain of sample aSample (and the lanes after it): start + (j + 1) * step, exactly as one at a time.
template <bool RAMP, class T> inline T gainAt(Ramp aRamp, int aSample, T aTag)
{
	// Right only for a zero step, since the step is ignored here; addTerm and addTermWithExtra
	// choose RAMP by that test.
	if (!RAMP)
		return splat(aRamp.mStart, aTag);
	// The first sample already carries one step and the last of n reaches start + n * step: from
	// 0.5 with a step of 0.125, four samples get 0.625, 0.75, 0.875 and 1.0. Working from the
	// index rather than a running sum keeps rounding errors from piling up.
	return aRamp.mStart + ((float)(aSample + 1) + Simd::laneIndex(aTag)) * aRamp.mStep;
}

// One source at unit coefficient: the common case of every mono and stereo voice.
template <bool RAMP>
void addOne(float *__restrict aOut, const float *__restrict aSource, Ramp aRamp, int aSamples)
{
	// The type of aTag selects the load and splat overloads, so one body serves every width. The
	// __restrict pointers require that the output does not overlap the source.
	overBlock(aSamples, [&](auto aTag, int j) {
		auto g = gainAt<RAMP>(aRamp, j, aTag);
		store(aOut + j, load(aOut + j, aTag) + load(aSource + j, aTag) * g);
	});
}

template <unsigned int N, bool RAMP>
void addSum(float *__restrict aOut, const float *const *aSources, float aCoef, Ramp aRamp, int aSamples)
{
	const float *__restrict s0 = aSources[0];
	// Slots from N up fall back to source 0, so aSources needs only N valid entries; the tests on
	// N below keep these stand-by pointers from being loaded.
	const float *__restrict s1 = aSources[N > 1 ? 1 : 0];
	const float *__restrict s2 = aSources[N > 2 ? 2 : 0];
	const float *__restrict s3 = aSources[N > 3 ? 3 : 0];
	const float *__restrict s4 = aSources[N > 4 ? 4 : 0];
	overBlock(aSamples, [&](auto aTag, int j) {
		auto sum = load(s0 + j, aTag);
		if (N > 1)
			sum += load(s1 + j, aTag);
		if (N > 2)
			sum += load(s2 + j, aTag);
		if (N > 3)
			sum += load(s3 + j, aTag);
		if (N > 4)
			sum += load(s4 + j, aTag);
		auto g = gainAt<RAMP>(aRamp, j, aTag);
		// Summing first shares one coefficient and gain among all sources: 0.4 and 0.2 at
		// coefficient 0.5 and gain 0.5 add 0.15.
		store(aOut + j, load(aOut + j, aTag) + aCoef * sum * g);
	});
}

template <bool RAMP>
void addWithExtra(float *__restrict aOut, const float *__restrict aSource, const float *__restrict aExtra0,
	const float *__restrict aExtra1, float aExtraCoef, Ramp aRamp, int aSamples)
{
	overBlock(aSamples, [&](auto aTag, int j) {
		auto g = gainAt<RAMP>(aRamp, j, aTag);
		auto extra = aExtraCoef * (load(aExtra0 + j, aTag) + load(aExtra1 + j, aTag));
		// The gain scales aSource alone. With source 1.0, gain 0.5, extras of 0.2 each and
		// coefficient 0.7, the output grows by 0.28 + 0.5 = 0.78.
		store(aOut + j, load(aOut + j, aTag) + (extra + load(aSource + j, aTag) * g));
	});
}

// Turns the run-time count into a template argument, so that the sample loop is compiled for a
// fixed number of sources.
template <bool RAMP>
void addTermOf(float *aOut, const float *const *aSources, unsigned int aCount, float aCoef, Ramp aRamp,
	int aSamples)
{
	switch (aCount)
	{
	case 1:
		// An exact comparison is enough, as one() stores the literal 1.0f; any other coefficient
		// takes the general kernel with the same formula.
		if (aCoef == 1.0f)
			addOne<RAMP>(aOut, aSources[0], aRamp, aSamples);
		else
			addSum<1, RAMP>(aOut, aSources, aCoef, aRamp, aSamples);
		break;
	case 2:
		addSum<2, RAMP>(aOut, aSources, aCoef, aRamp, aSamples);
		break;
	case 3:
		addSum<3, RAMP>(aOut, aSources, aCoef, aRamp, aSamples);
		break;
	case 4:
		addSum<4, RAMP>(aOut, aSources, aCoef, aRamp, aSamples);
		break;
	case 5:
		addSum<5, RAMP>(aOut, aSources, aCoef, aRamp, aSamples);
		break;
	// A count of 0, as in NONE, or one above 5 leaves the output as it was.
	default:
		break;
	}
}
} // namespace

// The result points into the constant table, so it stays valid and must not be freed. It is null
// if either layout is not listed, such as 3 voice channels. For 6 outputs and 2 voice channels it
// is MATRICES[2][1].
const Matrix *matrixFor(unsigned int aOutputs, unsigned int aVoiceChannels)
{
	int out = kindOf(MATRIX_OUTPUTS, OUTPUT_KINDS, aOutputs);
	int voice = kindOf(MATRIX_VOICES, VOICE_KINDS, aVoiceChannels);
	if (out < 0 || voice < 0)
		return nullptr;
	return &MATRICES[out][voice];
}

// Adds to what aOut already holds, so several voices can share a block and its starting content
// matters. The ramp test is made once per call, outside the loop.
void addTerm(float *aOut, const float *const *aSources, unsigned int aCount, float aCoef, Ramp aRamp,
	unsigned int aSamples)
{
	if (aRamp.mStep == 0.0f)
		addTermOf<false>(aOut, aSources, aCount, aCoef, aRamp, (int)aSamples);
	else
		addTermOf<true>(aOut, aSources, aCount, aCoef, aRamp, (int)aSamples);
}

// Both extra channels are read whatever aExtraCoef is, so neither pointer may be null when there
// are samples to add.
void addTermWithExtra(float *aOut, const float *aSource, const float *aExtra0, const float *aExtra1,
	float aExtraCoef, Ramp aRamp, unsigned int aSamples)
{
	if (aRamp.mStep == 0.0f)
		addWithExtra<false>(aOut, aSource, aExtra0, aExtra1, aExtraCoef, aRamp, (int)aSamples);
	else
		addWithExtra<true>(aOut, aSource, aExtra0, aExtra1, aExtraCoef, aRamp, (int)aSamples);
}
} // namespace Pan
} // namespace Cantabo

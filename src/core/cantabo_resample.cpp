// Resampling kernels. Each one first handles the few outputs whose interpolation reaches back into
// the previous block, then runs a branch-free loop over the rest, where every index it reads lies
// inside the current block.
#include "cantabo_resample.h"
#include "cantabo_simd.h"

#include <cstring>

namespace Cantabo
{
namespace Resample
{
namespace
{
typedef Simd::Vec4 VecF;
typedef Simd::Vec4u VecU;
using Simd::LANES;

// Number of outputs, starting at aPos, whose integer position is below aIndex (at most aCount).
inline unsigned int outputsBelow(uint32_t aPos, uint32_t aStep, unsigned int aCount, uint32_t aIndex)
{
	uint32_t limit = aIndex << FIXPOINT_FRAC_BITS;
	if (aPos >= limit)
		return 0;
	if (aCount <= 1 || aStep == 0)
		return aCount;
	uint32_t room = limit - aPos;
	uint32_t n = (room + aStep - 1) / aStep;
	return n < aCount ? n : aCount;
}

// Sample at index aIndex (-3 .. 511) of the current block, reading the previous block for negative ones.
inline float sampleAt(const float *aSrc, const float *aPrev, int aIndex)
{
	return aIndex < 0 ? aPrev[(int)BLOCK + aIndex] : aSrc[aIndex];
}

inline float fraction(uint32_t aPos)
{
	return (float)(int32_t)(aPos & FIXPOINT_FRAC_MASK);
}

// For one float or a vector of four.
template <class T> inline T catmullRomAt(T aA, T aB, T aC, T aD, T aT)
{
	return 0.5f * (2.0f * aB + (aC - aA) * aT + (2.0f * aA - 5.0f * aB + 4.0f * aC - aD) * (aT * aT) +
					  (-aA + 3.0f * aB - 3.0f * aC + aD) * (aT * aT * aT));
}
} // namespace

void nearest(const float *aSrc, const float *, float *aOut, uint32_t aPos, uint32_t aStep, unsigned int aCount)
{
	if (aCount == 1)
		aStep = 0;
	for (unsigned int m = 0; m < aCount; m++)
		aOut[m] = aSrc[(aPos + m * aStep) >> FIXPOINT_FRAC_BITS];
}

void linear(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep, unsigned int aCount)
{
	if (aCount == 1)
		aStep = 0;
	unsigned int head = outputsBelow(aPos, aStep, aCount, 1);
	float a0 = aPrev[BLOCK - 1];
	float b0 = aSrc[0];
	for (unsigned int m = 0; m < head; m++)
	{
		float f = fraction(aPos + m * aStep);
		aOut[m] = a0 + (b0 - a0) * f * FRACTION_SCALE;
	}
	unsigned int m = head;
	// Four outputs at a time: positions, fractions and the interpolation run in vector lanes, only
	// the sample reads are done lane by lane.
	const VecU lanes = VecU{0, 1, 2, 3} * aStep;
	for (; m + LANES <= aCount; m += LANES)
	{
		VecU p = (aPos + m * aStep) + lanes;
		VecU i = p >> FIXPOINT_FRAC_BITS;
		VecF f = Simd::toFloat(p & FIXPOINT_FRAC_MASK);
		VecF a = {aSrc[i[0] - 1], aSrc[i[1] - 1], aSrc[i[2] - 1], aSrc[i[3] - 1]};
		VecF b = {aSrc[i[0]], aSrc[i[1]], aSrc[i[2]], aSrc[i[3]]};
		VecF out = a + (b - a) * f * FRACTION_SCALE;
		Simd::store(aOut + m, out);
	}
	for (; m < aCount; m++)
	{
		uint32_t p = aPos + m * aStep;
		uint32_t i = p >> FIXPOINT_FRAC_BITS;
		float a = aSrc[i - 1];
		float b = aSrc[i];
		aOut[m] = a + (b - a) * fraction(p) * FRACTION_SCALE;
	}
}

void catmullRom(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep,
	unsigned int aCount)
{
	if (aCount == 1)
		aStep = 0;
	unsigned int head = outputsBelow(aPos, aStep, aCount, 3);
	for (unsigned int m = 0; m < head; m++)
	{
		uint32_t p = aPos + m * aStep;
		int i = (int)(p >> FIXPOINT_FRAC_BITS);
		float t = fraction(p) * FRACTION_SCALE;
		aOut[m] = catmullRomAt(sampleAt(aSrc, aPrev, i - 3), sampleAt(aSrc, aPrev, i - 2),
			sampleAt(aSrc, aPrev, i - 1), sampleAt(aSrc, aPrev, i), t);
	}
	unsigned int m = head;
	const VecU lanes = VecU{0, 1, 2, 3} * aStep;
	for (; m + LANES <= aCount; m += LANES)
	{
		VecU p = (aPos + m * aStep) + lanes;
		VecU i = p >> FIXPOINT_FRAC_BITS;
		VecF t = Simd::toFloat(p & FIXPOINT_FRAC_MASK) * FRACTION_SCALE;
		VecF a = {aSrc[i[0] - 3], aSrc[i[1] - 3], aSrc[i[2] - 3], aSrc[i[3] - 3]};
		VecF b = {aSrc[i[0] - 2], aSrc[i[1] - 2], aSrc[i[2] - 2], aSrc[i[3] - 2]};
		VecF c = {aSrc[i[0] - 1], aSrc[i[1] - 1], aSrc[i[2] - 1], aSrc[i[3] - 1]};
		VecF d = {aSrc[i[0]], aSrc[i[1]], aSrc[i[2]], aSrc[i[3]]};
		VecF out = catmullRomAt(a, b, c, d, t);
		Simd::store(aOut + m, out);
	}
	for (; m < aCount; m++)
	{
		uint32_t p = aPos + m * aStep;
		uint32_t i = p >> FIXPOINT_FRAC_BITS;
		float t = fraction(p) * FRACTION_SCALE;
		aOut[m] = catmullRomAt(aSrc[i - 3], aSrc[i - 2], aSrc[i - 1], aSrc[i], t);
	}
}

namespace
{
// Indexed by resampler id.
constexpr Kernel KERNELS[] = {nearest, linear, catmullRom};
} // namespace

Kernel kernelFor(unsigned int aResampler)
{
	if (aResampler < sizeof(KERNELS) / sizeof(KERNELS[0]))
		return KERNELS[aResampler];
	return linear;
}
} // namespace Resample
} // namespace Cantabo

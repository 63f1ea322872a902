// The resampling kernels, written once over a sink: a kernel works out output m of a run and hands
// it to aSink(tag, m, value) with a float tag for one output, and outputs m .. m + 3 to
// aSink(tag, m, value, frames) with a Vec4 tag, frames holding the sink's own numbers of those outputs
// as floats: aSink.frameOrigin() + m .. + 3 (a gain ramp counts its steps from them, so the kernel's
// running count serves it with no arithmetic of its own).
// The sink decides where the sound goes: a scratch channel (Resample::linear and the others store
// it), or straight into output channels with their gains (the mixer's direct path), so that the same
// arithmetic gives the same samples either way.
//
// Positions follow Resample::Kernel: output m reads the block at aPos + m * aStep (20 fraction bits),
// reaching back into aPrev where the interpolation needs samples before the block.
#pragma once

#include "cantabo_resample.h"
#include "cantabo_simd.h"

namespace Cantabo
{
namespace Resample
{
namespace Detail
{
typedef Simd::Vec4 VecF;
typedef Simd::Vec4u VecU;
using Simd::LANES;

constexpr uint32_t UNIT_STEP = FIXPOINT_FRAC_MUL; // one source sample per output: no rate change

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

// The sink's numbers of outputs m .. m + 3 of a group as floats, stepped by LANES along a loop (exact:
// blocks are far below 2^24 frames); sinks that need them (gain ramps) get them with each group.
template <class Sink> inline VecF framesFrom(unsigned int aM, const Sink &aSink)
{
	return ((float)aM + Simd::laneIndex(VecF{})) + aSink.frameOrigin();
}

template <class T> inline T linearAt(T aA, T aB, T aF)
{
	return aA + (aB - aA) * aF * FRACTION_SCALE;
}

// For one float or a vector of four.
template <class T> inline T catmullRomAt(T aA, T aB, T aC, T aD, T aT)
{
	return 0.5f * (2.0f * aB + (aC - aA) * aT + (2.0f * aA - 5.0f * aB + 4.0f * aC - aD) * (aT * aT) +
					  (-aA + 3.0f * aB - 3.0f * aC + aD) * (aT * aT * aT));
}

// Hands the samples aSrc[aFirst + m] for m in [aFrom, aCount) to the sink: every position sits exactly
// on a sample, so the interpolation gives the sample itself.
template <class Sink>
inline void copyRun(const float *aSrc, int aFirst, unsigned int aFrom, unsigned int aCount, Sink aSink)
{
	unsigned int m = aFrom;
	for (VecF frames = framesFrom(m, aSink); m + LANES <= aCount; m += LANES, frames = frames + (float)LANES)
		aSink(VecF{}, m, Simd::load(aSrc + aFirst + (int)m, VecF{}), frames);
	for (; m < aCount; m++)
		aSink(0.0f, m, aSrc[aFirst + (int)m]);
}
} // namespace Detail

template <class Sink>
void nearestInto(const float *aSrc, const float *, uint32_t aPos, uint32_t aStep, unsigned int aCount, Sink aSink)
{
	if (aCount == 1)
		aStep = 0;
	if (aStep == Detail::UNIT_STEP)
	{
		Detail::copyRun(aSrc, (int)(aPos >> FIXPOINT_FRAC_BITS), 0, aCount, aSink);
		return;
	}
	// Four outputs at a time: each picks its sample by its own index, the sink takes them as a vector.
	using namespace Detail;
	unsigned int m = 0;
	uint32_t p = aPos;
	const uint32_t groupStep = LANES * aStep;
	for (VecF frames = framesFrom(m, aSink); m + LANES <= aCount; m += LANES, p += groupStep, frames = frames + (float)LANES)
	{
		VecF v = {aSrc[p >> FIXPOINT_FRAC_BITS], aSrc[(p + aStep) >> FIXPOINT_FRAC_BITS],
			aSrc[(p + 2 * aStep) >> FIXPOINT_FRAC_BITS], aSrc[(p + 3 * aStep) >> FIXPOINT_FRAC_BITS]};
		aSink(VecF{}, m, v, frames);
	}
	for (; m < aCount; m++)
		aSink(0.0f, m, aSrc[(aPos + m * aStep) >> FIXPOINT_FRAC_BITS]);
}

template <class Sink>
void linearInto(const float *aSrc, const float *aPrev, uint32_t aPos, uint32_t aStep, unsigned int aCount, Sink aSink)
{
	using namespace Detail;
	if (aCount == 1)
		aStep = 0;
	unsigned int head = outputsBelow(aPos, aStep, aCount, 1);
	const float a0 = aPrev[BLOCK - 1];
	const float b0 = aSrc[0];
	for (unsigned int m = 0; m < head; m++)
		aSink(0.0f, m, linearAt(a0, b0, fraction(aPos + m * aStep)));
	unsigned int m = head;
	if (aStep == UNIT_STEP)
	{
		// Every output has the same fraction and reads the next pair of samples.
		const int first = (int)((aPos + m * aStep) >> FIXPOINT_FRAC_BITS) - (int)m;
		const float f = fraction(aPos);
		if (f == 0.0f)
		{
			copyRun(aSrc, first - 1, m, aCount, aSink);
			return;
		}
		for (VecF frames = framesFrom(m, aSink); m + LANES <= aCount; m += LANES, frames = frames + (float)LANES)
		{
			VecF a = Simd::load(aSrc + first + (int)m - 1, VecF{});
			VecF b = Simd::load(aSrc + first + (int)m, VecF{});
			aSink(VecF{}, m, linearAt(a, b, Simd::splat(f, VecF{})), frames);
		}
		for (; m < aCount; m++)
			aSink(0.0f, m, linearAt(aSrc[first + (int)m - 1], aSrc[first + (int)m], f));
		return;
	}
	// Four outputs at a time: the indices are worked out one by one (each reads a neighbouring pair of
	// samples in one go), the fractions and the interpolation run in vector lanes.
	uint32_t p = aPos + m * aStep;
	VecU lanePos = p + VecU{0, 1, 2, 3} * aStep;
	const uint32_t groupStep = LANES * aStep;
	for (VecF frames = framesFrom(m, aSink); m + LANES <= aCount;
		 m += LANES, p += groupStep, lanePos = groupStep + lanePos, frames = frames + (float)LANES)
	{
		const float *s0 = aSrc + (p >> FIXPOINT_FRAC_BITS);
		const float *s1 = aSrc + ((p + aStep) >> FIXPOINT_FRAC_BITS);
		const float *s2 = aSrc + ((p + 2 * aStep) >> FIXPOINT_FRAC_BITS);
		const float *s3 = aSrc + ((p + 3 * aStep) >> FIXPOINT_FRAC_BITS);
		VecF a, b;
		Simd::gatherPairs(s0 - 1, s1 - 1, s2 - 1, s3 - 1, a, b);
		VecF f = Simd::toFloat(lanePos & FIXPOINT_FRAC_MASK);
		aSink(VecF{}, m, linearAt(a, b, f), frames);
	}
	for (; m < aCount; m++)
	{
		uint32_t p = aPos + m * aStep;
		uint32_t i = p >> FIXPOINT_FRAC_BITS;
		aSink(0.0f, m, linearAt(aSrc[i - 1], aSrc[i], fraction(p)));
	}
}

template <class Sink>
void catmullRomInto(const float *aSrc, const float *aPrev, uint32_t aPos, uint32_t aStep, unsigned int aCount,
	Sink aSink)
{
	using namespace Detail;
	if (aCount == 1)
		aStep = 0;
	unsigned int head = outputsBelow(aPos, aStep, aCount, 3);
	for (unsigned int m = 0; m < head; m++)
	{
		uint32_t p = aPos + m * aStep;
		int i = (int)(p >> FIXPOINT_FRAC_BITS);
		float t = fraction(p) * FRACTION_SCALE;
		aSink(0.0f, m,
			catmullRomAt(sampleAt(aSrc, aPrev, i - 3), sampleAt(aSrc, aPrev, i - 2), sampleAt(aSrc, aPrev, i - 1),
				sampleAt(aSrc, aPrev, i), t));
	}
	unsigned int m = head;
	if (aStep == UNIT_STEP)
	{
		const int first = (int)((aPos + m * aStep) >> FIXPOINT_FRAC_BITS) - (int)m;
		const VecF t = Simd::splat(fraction(aPos) * FRACTION_SCALE, VecF{});
		for (VecF frames = framesFrom(m, aSink); m + LANES <= aCount; m += LANES, frames = frames + (float)LANES)
		{
			const float *s = aSrc + first + (int)m;
			aSink(VecF{}, m,
				catmullRomAt(Simd::load(s - 3, VecF{}), Simd::load(s - 2, VecF{}), Simd::load(s - 1, VecF{}),
					Simd::load(s, VecF{}), t),
				frames);
		}
	}
	else
	{
		uint32_t p = aPos + m * aStep;
		VecU lanePos = p + VecU{0, 1, 2, 3} * aStep;
		const uint32_t groupStep = LANES * aStep;
		for (VecF frames = framesFrom(m, aSink); m + LANES <= aCount;
			 m += LANES, p += groupStep, lanePos = groupStep + lanePos, frames = frames + (float)LANES)
		{
			const float *s0 = aSrc + (p >> FIXPOINT_FRAC_BITS);
			const float *s1 = aSrc + ((p + aStep) >> FIXPOINT_FRAC_BITS);
			const float *s2 = aSrc + ((p + 2 * aStep) >> FIXPOINT_FRAC_BITS);
			const float *s3 = aSrc + ((p + 3 * aStep) >> FIXPOINT_FRAC_BITS);
			VecF t = Simd::toFloat(lanePos & FIXPOINT_FRAC_MASK) * FRACTION_SCALE;
			VecF a = {s0[-3], s1[-3], s2[-3], s3[-3]};
			VecF b = {s0[-2], s1[-2], s2[-2], s3[-2]};
			VecF c = {s0[-1], s1[-1], s2[-1], s3[-1]};
			VecF d = {s0[0], s1[0], s2[0], s3[0]};
			aSink(VecF{}, m, catmullRomAt(a, b, c, d, t), frames);
		}
	}
	for (; m < aCount; m++)
	{
		uint32_t p = aPos + m * aStep;
		uint32_t i = p >> FIXPOINT_FRAC_BITS;
		float t = fraction(p) * FRACTION_SCALE;
		aSink(0.0f, m, catmullRomAt(aSrc[i - 3], aSrc[i - 2], aSrc[i - 1], aSrc[i], t));
	}
}

// Runs the kernel of resampler id aResampler (unknown ids: linear) with aSink.
template <class Sink>
inline void resampleInto(unsigned int aResampler, const float *aSrc, const float *aPrev, uint32_t aPos,
	uint32_t aStep, unsigned int aCount, Sink aSink)
{
	if (aResampler == RESAMPLE_NEAREST)
		nearestInto(aSrc, aPrev, aPos, aStep, aCount, aSink);
	else if (aResampler == RESAMPLE_CATMULL_ROM)
		catmullRomInto(aSrc, aPrev, aPos, aStep, aCount, aSink);
	else
		linearInto(aSrc, aPrev, aPos, aStep, aCount, aSink);
}
} // namespace Resample
} // namespace Cantabo

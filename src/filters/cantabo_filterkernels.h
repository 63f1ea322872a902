// The filters' own block helpers: lane-wise arithmetic and the guard that keeps a filter's output and
// memory finite.
#pragma once

#include "cantabo_simd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Cantabo
{
// |x| for a single float or for each lane of a Vec4.
inline float absLanes(float aValue)
{
	return fabsf(aValue);
}
inline Simd::Vec4 absLanes(Simd::Vec4 aValue)
{
	return Simd::select(aValue < 0.0f, -aValue, aValue);
}

// a / b lane by lane. NEON on the target board has no vector division, so there each lane is
// divided on its own: every target gives the same quotients.
inline float divideLanes(float aA, float aB)
{
	return aA / aB;
}
inline Simd::Vec4 divideLanes(Simd::Vec4 aA, Simd::Vec4 aB)
{
#if CANTABO_SIMD_NEON
	return Simd::Vec4{aA[0] / aB[0], aA[1] / aB[1], aA[2] / aB[2], aA[3] / aB[3]};
#else
	return aA / aB;
#endif
}

// True when every one of the aSamples floats is finite: branch-free integer work on four lanes at a
// time, so it costs little per block.
inline bool allFinite(const float *aData, unsigned int aSamples)
{
	constexpr uint32_t EXPONENT = 0x7F800000u; // all ones for infinities and NaNs only
	constexpr uint32_t EXPONENT_ONE = 0x00800000u;
	// (bits & EXPONENT) + EXPONENT_ONE reaches bit 31 only from an all-ones exponent; the lanes
	// count how often that happened.
	Simd::Vec4u bad4{0, 0, 0, 0};
	uint32_t bad = 0;
	unsigned int i = 0;
	for (; i + Simd::LANES <= aSamples; i += Simd::LANES)
	{
		uint32_t lanes[Simd::LANES];
		memcpy(lanes, aData + i, sizeof lanes);
		Simd::Vec4u bits{lanes[0], lanes[1], lanes[2], lanes[3]};
		bad4 = bad4 + ((EXPONENT_ONE + (bits & EXPONENT)) >> 31);
	}
	for (; i < aSamples; i++)
	{
		uint32_t bits;
		memcpy(&bits, aData + i, sizeof bits);
		bad += (EXPONENT_ONE + (bits & EXPONENT)) >> 31;
	}
	return (bad | bad4[0] | bad4[1] | bad4[2] | bad4[3]) == 0;
}

// Replaces every sample that is not finite by silence.
inline void silenceNonFinite(float *aData, unsigned int aSamples)
{
	for (unsigned int i = 0; i < aSamples; i++)
		if (!std::isfinite(aData[i]))
			aData[i] = 0.0f;
}

// Checks one processed channel: when it holds a sample that is not finite (the input carried one,
// or was so large that it overflowed) those samples become silence and the function returns false,
// so that the caller can clear the channel's memory before it spreads.
inline bool keepFinite(float *aData, unsigned int aSamples)
{
	if (allFinite(aData, aSamples))
		return true;
	silenceNonFinite(aData, aSamples);
	return false;
}
} // namespace Cantabo

// A memoryless distortion curve whose steepness follows an amount from -1 to 1: positive amounts
// saturate, 0 passes the sound unchanged, negative amounts flatten it.
#pragma once

#include "cantabo_filterparams.h"

namespace Cantabo
{
class WaveShaperFilter;

constexpr float WAVESHAPER_DEFAULT_AMOUNT = 0.0f;
constexpr float WAVESHAPER_FULL_STEEPNESS = 200.0f; // the curve's steepness at amount 1

constexpr FilterParamInfo WAVESHAPER_PARAMS[] = {
	WET_PARAM,
	{"Amount", Filter::PARAM_FLOAT, -1.0f, 1.0f},
};
constexpr FilterParamTable WAVESHAPER_TABLE = {WAVESHAPER_PARAMS, 2, WET_PARAM};

class WaveShaperFilterInstance : public FilterInstance
{
public:
	enum PARAMS
	{
		WET = 0,
		AMOUNT = 1
	};
	WaveShaperFilter *mParent;

	explicit WaveShaperFilterInstance(WaveShaperFilter *aParent);
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
};

class WaveShaperFilter : public Filter
{
public:
	float mAmount = WAVESHAPER_DEFAULT_AMOUNT;

	WaveShaperFilter() = default;
	int getParamCount() override;
	const char *getParamLabel(unsigned int aParamIndex) override;
	unsigned int getParamType(unsigned int aParamIndex) override;
	float getParamMax(unsigned int aParamIndex) override;
	float getParamMin(unsigned int aParamIndex) override;
	// INVALID_PARAMETER, changing nothing, unless -1 <= aAmount <= 1.
	result setParams(float aAmount);
	FilterInstance *makeInstance() override;
};

// The curve: (k + 1) x / (1 + k |x|) with k = 2a / (1 - a) (WAVESHAPER_FULL_STEEPNESS at a = 1). For
// a negative amount the curve has a pole at |x| = -1/k >= 1; samples of magnitude 1 or more pass
// unchanged there, which continues the curve (it reaches exactly +-1 at |x| = 1).
inline float waveShaperSteepness(float aAmount)
{
	return aAmount >= 1.0f ? WAVESHAPER_FULL_STEEPNESS : 2.0f * aAmount / (1.0f - aAmount);
}
// The curve for k >= 0, and for k < 0 with the samples beyond the pole passed unchanged.
template <class V> inline V waveShapeRising(V aX, float aK)
{
	return (aK + 1.0f) * aX / (1.0f + aK * absLanes(aX));
}
template <class V> inline V waveShapeFlattening(V aX, float aK)
{
	V magnitude = absLanes(aX);
	V shaped = (aK + 1.0f) * aX / (1.0f + aK * magnitude);
	return magnitude >= 1.0f ? aX : shaped;
}
template <class V> inline V waveShape(V aX, float aK)
{
	return aK >= 0 ? waveShapeRising(aX, aK) : waveShapeFlattening(aX, aK);
}
} // namespace Cantabo

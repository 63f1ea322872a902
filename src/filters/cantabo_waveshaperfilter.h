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

class WaveShaperFilter : public TableFilter<Filter>
{
public:
	float mAmount = WAVESHAPER_DEFAULT_AMOUNT;

	WaveShaperFilter() : TableFilter(WAVESHAPER_TABLE) {}
	// INVALID_PARAMETER, changing nothing, unless -1 <= aAmount <= 1.
	result setParams(float aAmount);
	FilterInstance *makeInstance() override;
};

} // namespace Cantabo

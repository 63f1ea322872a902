// A memoryless distortion curve whose steepness follows an amount from -1 to 1: positive amounts
// saturate, 0 passes the sound unchanged, negative amounts flatten it.
#pragma once

#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class WaveShaperFilter;

constexpr float WAVESHAPER_DEFAULT_AMOUNT = 0.0f;
constexpr float WAVESHAPER_FULL_STEEPNESS = 200.0f; // the curve's steepness at amount 1

constexpr FilterParamInfo WAVESHAPER_PARAMS[] = {
	WET_PARAM,
	{"Amount", Filter::PARAM_FLOAT, -1.0f, 1.0f},
};
constexpr FilterParamTable WAVESHAPER_TABLE = {WAVESHAPER_PARAMS, std::size(WAVESHAPER_PARAMS), WET_PARAM};

// The parameter indices, named on the filter and on its instance.
struct WaveShaperFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		AMOUNT,
		PARAM_COUNT
	};
};
static_assert(WaveShaperFilterParams::PARAM_COUNT == std::size(WAVESHAPER_PARAMS), "a name for every parameter");

class WaveShaperFilterInstance : public FilterInstance, public WaveShaperFilterParams
{
public:

	explicit WaveShaperFilterInstance(WaveShaperFilter *aParent);
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
};

class WaveShaperFilter : public TableFilter<Filter>, public WaveShaperFilterParams
{
public:
	float mAmount = WAVESHAPER_DEFAULT_AMOUNT;

	WaveShaperFilter() : TableFilter(WAVESHAPER_TABLE) {}
	~WaveShaperFilter() override { detach_internal(); }
	// INVALID_PARAMETER, changing nothing, unless -1 <= aAmount <= 1.
	result setParams(float aAmount);
	FilterInstance *makeInstance() override;
};

} // namespace Cantabo

// A low-quality converter: each channel is held at a lower sample rate and every held sample is
// quantised to a number of bits.
#pragma once

#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class LofiFilter;

constexpr float LOFI_DEFAULT_SAMPLERATE = 4000.0f; // Hz
constexpr float LOFI_DEFAULT_BITDEPTH = 3.0f;      // bits, fractions allowed
constexpr float LOFI_MIN_LIVE_BITDEPTH = 0.5f;     // bit depths in use are kept within these
constexpr float LOFI_MAX_LIVE_BITDEPTH = 24.0f;

constexpr FilterParamInfo LOFI_PARAMS[] = {
	WET_PARAM,
	{"Samplerate", Filter::PARAM_FLOAT, 100.0f, 22000.0f},
	{"Bitdepth", Filter::PARAM_FLOAT, 0.5f, 16.0f},
};
constexpr FilterParamTable LOFI_TABLE = {LOFI_PARAMS, std::size(LOFI_PARAMS), NO_PARAM};

// The parameter indices, named on the filter and on its instance.
struct LofiFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		SAMPLERATE,
		BITDEPTH,
		PARAM_COUNT
	};
};
static_assert(LofiFilterParams::PARAM_COUNT == std::size(LOFI_PARAMS), "a name for every parameter");

class LofiFilterInstance : public FilterInstance, public LofiFilterParams
{
public:
	struct ChannelState
	{
		float mSample;        // the held sample
		float mFramesToHold;  // frames left to hold it, with a fraction
	};

	ChannelState mChannelData[MAX_CHANNELS];

	explicit LofiFilterInstance(LofiFilter *aParent);
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
};

class LofiFilter : public TableFilter<Filter>, public LofiFilterParams
{
public:
	float mSampleRate = LOFI_DEFAULT_SAMPLERATE;
	float mBitdepth = LOFI_DEFAULT_BITDEPTH;

	LofiFilter() : TableFilter(LOFI_TABLE) {}
	~LofiFilter() override { detach_internal(); }
	// INVALID_PARAMETER, changing nothing, unless both values are within their parameters' ranges.
	result setParams(float aSampleRate, float aBitdepth);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

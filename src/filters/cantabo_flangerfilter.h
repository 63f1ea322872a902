// A flanger: each channel is mixed with a copy of itself read from a delay line at a delay that
// sweeps up and down with a cosine; all channels sweep together.
#pragma once

#include "cantabo_filterparams.h"

namespace Cantabo
{
class FlangerFilter;

constexpr float FLANGER_DEFAULT_DELAY = 0.005f; // seconds, the deepest point of the sweep
constexpr float FLANGER_DEFAULT_FREQ = 10.0f;   // sweeps per second
constexpr unsigned int FLANGER_MAX_LINE_SAMPLES = 1u << 20; // per channel, whatever the block's rate
constexpr unsigned int FLANGER_CHUNK = 256;     // samples whose delays are worked out together

constexpr FilterParamInfo FLANGER_PARAMS[] = {
	WET_PARAM,
	{"Delay", Filter::PARAM_FLOAT, 0.001f, 0.1f},
	{"Freq", Filter::PARAM_FLOAT, 0.001f, 100.0f},
};
constexpr FilterParamTable FLANGER_TABLE = {FLANGER_PARAMS, 3, {nullptr, Filter::PARAM_FLOAT, 0.001f, 1.0f}};

class FlangerFilterInstance : public FilterInstance
{
public:
	enum PARAMS
	{
		WET = 0,
		DELAY = 1,
		FREQ = 2
	};

	float *mBuffer = nullptr;      // one line of mBufferLength samples per channel
	unsigned int mBufferLength = 0; // samples per channel: the longest delay the filter offers
	FlangerFilter *mParent;
	unsigned int mOffset = 0;      // write position, shared by all channels
	double mIndex = 0;             // sweep phase in radians, kept within one turn
	unsigned int mBufferChannels = 0;
	bool mAllocationFailed = false;

	explicit FlangerFilterInstance(FlangerFilter *aParent);
	~FlangerFilterInstance() override;
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class FlangerFilter : public TableFilter<Filter>
{
public:
	float mDelay = FLANGER_DEFAULT_DELAY;
	float mFreq = FLANGER_DEFAULT_FREQ;

	FlangerFilter() : TableFilter(FLANGER_TABLE) {}
	// INVALID_PARAMETER, changing nothing, unless both values are within their parameters' ranges.
	result setParams(float aDelay, float aFreq);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

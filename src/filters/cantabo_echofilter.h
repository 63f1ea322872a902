// A feedback echo: every channel runs through a delay line whose content comes back with a decay
// factor, optionally smoothed by a one-pole low-pass.
#pragma once

#include "cantabo_filterparams.h"

namespace Cantabo
{
class EchoFilter;

constexpr float ECHO_DEFAULT_DELAY = 0.3f;  // seconds
constexpr float ECHO_DEFAULT_DECAY = 0.7f;  // feedback gain
constexpr float ECHO_DEFAULT_FILTER = 0.0f; // smoothing of the fed-back signal
constexpr float ECHO_MAX_DELAY = 10.0f;     // longest delay line, in seconds
constexpr unsigned int ECHO_MAX_LINE_SAMPLES = 1u << 22; // per channel, whatever the block's rate
constexpr float ECHO_MAX_LIVE_DECAY = 0.999f; // feedback in use stays below 1, so echoes always die away

constexpr FilterParamInfo ECHO_PARAMS[] = {
	WET_PARAM,
	{"Delay", Filter::PARAM_FLOAT, 0.0f, ECHO_MAX_DELAY}, // the maximum reported is the filter's delay
	{"Decay", Filter::PARAM_FLOAT, 0.0f, 1.0f},
	{"Filter", Filter::PARAM_FLOAT, 0.0f, 1.0f},
};
constexpr FilterParamTable ECHO_TABLE = {ECHO_PARAMS, 4, {nullptr, Filter::PARAM_FLOAT, 0.0f, 1.0f}};

class EchoFilterInstance : public FilterInstance
{
public:
	enum PARAMS
	{
		WET = 0,
		DELAY = 1,
		DECAY = 2,
		FILTER = 3
	};

	float *mBuffer = nullptr;     // one region of mAllocatedLength samples per channel
	int mBufferLength = 0;        // delay in samples for the current block
	int mAllocatedLength = 0;     // samples per channel region, fixed at the first block
	int mOffset = 0;              // write position, shared by all channels
	unsigned int mBufferChannels = 0; // channels the line was allocated for
	bool mAllocationFailed = false;
	EchoFilter *mParent;

	explicit EchoFilterInstance(EchoFilter *aParent);
	~EchoFilterInstance() override;
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class EchoFilter : public TableFilter<Filter>
{
public:
	float mDelay = ECHO_DEFAULT_DELAY;
	float mDecay = ECHO_DEFAULT_DECAY;
	float mFilterFactor = ECHO_DEFAULT_FILTER;

	EchoFilter() : TableFilter(ECHO_TABLE) {}
	// The delay's maximum is the filter's current delay: a live instance cannot lengthen its line.
	float getParamMax(unsigned int aParamIndex) override;
	// INVALID_PARAMETER, changing nothing, unless 0 < aDelay <= ECHO_MAX_DELAY, 0 < aDecay < 1 and
	// 0 <= aFilter < 1.
	result setParams(float aDelay, float aDecay = ECHO_DEFAULT_DECAY, float aFilter = ECHO_DEFAULT_FILTER);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

// A feedback echo: every channel runs through a delay line whose content comes back with a decay
// factor, optionally smoothed by a one-pole low-pass.
#pragma once

#include "cantabo_filterlines.h"
#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class EchoFilter;

constexpr float ECHO_DEFAULT_DELAY = 0.3f;  // seconds
constexpr float ECHO_DEFAULT_DECAY = 0.7f;  // feedback gain
constexpr float ECHO_DEFAULT_FILTER = 0.0f; // smoothing of the fed-back signal
constexpr float ECHO_MAX_DELAY = 10.0f;     // longest delay line, in seconds
constexpr unsigned int ECHO_MAX_LINE_FRAMES = 1u << 22; // per channel, whatever the block's rate
constexpr float ECHO_MAX_LIVE_DECAY = 0.999f; // feedback in use stays below 1, so echoes always die away

constexpr FilterParamInfo ECHO_PARAMS[] = {
	WET_PARAM,
	{"Delay", Filter::PARAM_FLOAT, 0.0f, ECHO_MAX_DELAY}, // the maximum reported is the filter's delay
	{"Decay", Filter::PARAM_FLOAT, 0.0f, 1.0f},
	{"Filter", Filter::PARAM_FLOAT, 0.0f, 1.0f},
};
constexpr FilterParamTable ECHO_TABLE = {ECHO_PARAMS, std::size(ECHO_PARAMS), NO_PARAM};

// The parameter indices, named on the filter and on its instance.
struct EchoFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		DELAY,
		DECAY,
		FILTER,
		PARAM_COUNT
	};
};
static_assert(EchoFilterParams::PARAM_COUNT == std::size(ECHO_PARAMS), "a name for every parameter");

class EchoFilterInstance : public FilterInstance, public EchoFilterParams
{
public:
	FilterLines mLines;               // per channel a line as long as the delay it was made for
	unsigned int mDelayFrames = 0;    // delay of the current block, at most the lines' length
	unsigned int mOffset = 0;         // write position, shared by all channels

	explicit EchoFilterInstance(EchoFilter *aParent);
	// Sizes the lines for the delay the instance starts with.
	void prepare_internal(float aSamplerate, unsigned int aChannels) override;
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class EchoFilter : public TableFilter<Filter>, public EchoFilterParams
{
public:
	float mDelay = ECHO_DEFAULT_DELAY;
	float mDecay = ECHO_DEFAULT_DECAY;
	float mFilterFactor = ECHO_DEFAULT_FILTER;

	EchoFilter() : TableFilter(ECHO_TABLE) {}
	~EchoFilter() override { detach_internal(); }
	// The delay's maximum is the filter's current delay: a live instance cannot lengthen its line.
	float getParamMax(unsigned int aParamIndex) override;
	// INVALID_PARAMETER, changing nothing, unless 0 < aDelay <= ECHO_MAX_DELAY, 0 < aDecay < 1 and
	// 0 <= aFilter < 1.
	result setParams(float aDelay, float aDecay = ECHO_DEFAULT_DECAY, float aFilter = ECHO_DEFAULT_FILTER);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

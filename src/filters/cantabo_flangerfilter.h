// A flanger: each channel is mixed with a copy of itself read from a delay line at a delay that
// sweeps up and down with a cosine; all channels sweep together.
#pragma once

#include "cantabo_filterlines.h"
#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class FlangerFilter;

constexpr float FLANGER_DEFAULT_DELAY = 0.005f; // seconds, the deepest point of the sweep
constexpr float FLANGER_DEFAULT_FREQ = 10.0f;   // sweeps per second
constexpr unsigned int FLANGER_MAX_LINE_FRAMES = 1u << 20; // per channel, whatever the block's rate
constexpr unsigned int FLANGER_CHUNK_FRAMES = 256; // frames whose delays are worked out together

constexpr FilterParamInfo FLANGER_PARAMS[] = {
	WET_PARAM,
	{"Delay", Filter::PARAM_FLOAT, 0.001f, 0.1f},
	{"Freq", Filter::PARAM_FLOAT, 0.001f, 100.0f},
};
constexpr FilterParamTable FLANGER_TABLE = {
	FLANGER_PARAMS, std::size(FLANGER_PARAMS), {nullptr, Filter::PARAM_FLOAT, 0.001f, 1.0f}};

// The parameter indices, named on the filter and on its instance.
struct FlangerFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		DELAY,
		FREQ,
		PARAM_COUNT
	};
};
static_assert(FlangerFilterParams::PARAM_COUNT == std::size(FLANGER_PARAMS), "a name for every parameter");

class FlangerFilterInstance : public FilterInstance, public FlangerFilterParams
{
public:
	FilterLines mLines;             // per channel a line for the longest delay the filter offers
	unsigned int mOffset = 0;      // write position, shared by all channels
	double mIndex = 0;             // sweep phase in radians, kept within one turn

	explicit FlangerFilterInstance(FlangerFilter *aParent);
	void prepare_internal(float aSamplerate, unsigned int aChannels) override;
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class FlangerFilter : public TableFilter<Filter>, public FlangerFilterParams
{
public:
	float mDelay = FLANGER_DEFAULT_DELAY;
	float mFreq = FLANGER_DEFAULT_FREQ;

	FlangerFilter() : TableFilter(FLANGER_TABLE) {}
	~FlangerFilter() override { detach_internal(); }
	// INVALID_PARAMETER, changing nothing, unless both values are within their parameters' ranges.
	result setParams(float aDelay, float aFreq);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

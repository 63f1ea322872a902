// Removes a slowly varying offset from each channel by subtracting the average of the channel's
// last frames, taken over a fixed window.
#pragma once

#include "cantabo_filterlines.h"
#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class DCRemovalFilter;

constexpr float DCREMOVAL_DEFAULT_LENGTH = 0.1f; // window in seconds
constexpr float DCREMOVAL_MAX_LENGTH = 10.0f;    // longest window, in seconds
constexpr unsigned int DCREMOVAL_MAX_WINDOW_FRAMES = 1u << 22; // per channel, whatever the block's rate

constexpr FilterParamInfo DCREMOVAL_PARAMS[] = {WET_PARAM};
constexpr FilterParamTable DCREMOVAL_TABLE = {DCREMOVAL_PARAMS, std::size(DCREMOVAL_PARAMS), WET_PARAM};

// The parameter indices, named on the filter and on its instance.
struct DCRemovalFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		PARAM_COUNT
	};
};
static_assert(DCRemovalFilterParams::PARAM_COUNT == std::size(DCREMOVAL_PARAMS), "a name for every parameter");

class DCRemovalFilterInstance : public FilterInstance, public DCRemovalFilterParams
{
public:
	FilterLines mWindow; // per channel the last input frames, sized once from mLengthSeconds
	// Per channel the sum of the frames in mWindow, kept in double precision so that rounding does
	// not build up into an offset of its own over hours of play.
	double mRunningSum[MAX_CHANNELS] = {};
	float mLengthSeconds;        // the filter's window when the instance was made
	unsigned int mOffset = 0;    // write position, shared by all channels

	explicit DCRemovalFilterInstance(DCRemovalFilter *aParent);
	void prepare_internal(float aSamplerate, unsigned int aChannels) override;
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class DCRemovalFilter : public Filter, public DCRemovalFilterParams
{
public:
	float mLength = DCREMOVAL_DEFAULT_LENGTH;

	DCRemovalFilter() = default;
	~DCRemovalFilter() override { detach_internal(); }
	// INVALID_PARAMETER, changing nothing, unless 0 < aLength <= DCREMOVAL_MAX_LENGTH. Instances
	// made from then on use the new length; the playing ones keep theirs.
	result setParams(float aLength = DCREMOVAL_DEFAULT_LENGTH);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

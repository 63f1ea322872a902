// Removes a slowly varying offset from each channel by subtracting the average of the channel's
// last samples, taken over a fixed window.
#pragma once

#include "cantabo_filterparams.h"

namespace Cantabo
{
class DCRemovalFilter;

constexpr float DCREMOVAL_DEFAULT_LENGTH = 0.1f; // window in seconds
constexpr float DCREMOVAL_MAX_LENGTH = 10.0f;    // longest window, in seconds
constexpr unsigned int DCREMOVAL_MAX_WINDOW_SAMPLES = 1u << 22; // per channel, whatever the block's rate

constexpr FilterParamInfo DCREMOVAL_PARAMS[] = {WET_PARAM};
constexpr FilterParamTable DCREMOVAL_TABLE = {DCREMOVAL_PARAMS, 1, WET_PARAM};

class DCRemovalFilterInstance : public FilterInstance
{
public:
	float *mBuffer = nullptr;      // per channel the last mBufferLength input samples
	// Per channel the sum of the samples in mBuffer, kept in double precision so that rounding
	// does not build up into an offset of its own over hours of play.
	double *mRunningSum = nullptr;
	int mBufferLength = 0;          // window in samples, fixed at the first block
	DCRemovalFilter *mParent;      // read for the window length at the first block
	int mOffset = 0;               // write position, shared by all channels
	unsigned int mBufferChannels = 0;
	bool mAllocationFailed = false;

	explicit DCRemovalFilterInstance(DCRemovalFilter *aParent);
	~DCRemovalFilterInstance() override;
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class DCRemovalFilter : public Filter
{
public:
	float mLength = DCREMOVAL_DEFAULT_LENGTH;

	DCRemovalFilter() = default;
	// INVALID_PARAMETER, changing nothing, unless 0 < aLength <= DCREMOVAL_MAX_LENGTH. Instances that
	// have not processed a block yet pick the new length up.
	result setParams(float aLength = DCREMOVAL_DEFAULT_LENGTH);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

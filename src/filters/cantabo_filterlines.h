// The memory of the filters that remember their input per channel (delay lines, averaging windows):
// one zeroed block of equal lines, one per channel, made once before the sound reaches it.
#pragma once

#include "cantabo_types.h"

#include <cstddef>

namespace Cantabo
{
// ceil(aSeconds x aSamplerate) in single precision as whole frames within [1, aMostFrames].
unsigned int framesOfSeconds(float aSeconds, float aSamplerate, unsigned int aMostFrames);

// True for a block rate a filter can work at.
bool usableSamplerate(float aSamplerate);

class FilterLines
{
public:
	FilterLines() = default;
	~FilterLines();
	FilterLines(const FilterLines &) = delete;
	FilterLines &operator=(const FilterLines &) = delete;

	// Makes aChannels lines (at most MAX_CHANNELS) of aFrames frames each, all silent. Only the
	// first call does anything: the lines keep their size, and after a failed allocation the
	// filter passes the sound unchanged for good. False when there are no lines.
	bool make(unsigned int aFrames, unsigned int aChannels);
	// The lines were made, or making them was given up (no memory): nothing more to try.
	bool settled() const { return mData || mFailed; }
	bool ready() const { return mData != nullptr; }
	unsigned int frames() const { return mFrames; }
	unsigned int channels() const { return mChannels; }
	// Of aChannels channels in a block, how many have a line.
	unsigned int channelsOf(unsigned int aChannels) const { return aChannels < mChannels ? aChannels : mChannels; }
	float *line(unsigned int aChannel) const { return mData + (size_t)aChannel * mFrames; }
	// Silences one line (what it held was not finite).
	void clear(unsigned int aChannel);

private:
	float *mData = nullptr;
	unsigned int mFrames = 0;
	unsigned int mChannels = 0;
	bool mFailed = false;
};
} // namespace Cantabo

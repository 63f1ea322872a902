// Per-channel filter memory, made on the caller's thread where the engine prepares an instance.
#include "cantabo_filterlines.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Cantabo
{
unsigned int framesOfSeconds(float aSeconds, float aSamplerate, unsigned int aMostFrames)
{
	const float frames = ceilf(aSeconds * aSamplerate);
	// Written as a negation so that a NaN also ends up at 1. For ordinary input, 0.005 s at 44100
	// Hz is 220.5 frames, which ceilf has made 221.
	if (!(frames >= 1.0f))
		return 1;
	// Compared before the cast, because converting a float beyond the unsigned range is undefined;
	// infinity stops here too.
	if (frames >= (float)aMostFrames)
		return aMostFrames;
	return (unsigned int)frames;
}

bool usableSamplerate(float aSamplerate)
{
	return std::isfinite(aSamplerate) && aSamplerate > 0;
}

FilterLines::~FilterLines()
{
	delete[] mData;
}

bool FilterLines::make(unsigned int aFrames, unsigned int aChannels)
{
	if (settled())
		return ready();
	const unsigned int channels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
	// mFailed stays unset here, so a later call with usable sizes can still make the lines.
	if (channels == 0 || aFrames == 0)
		return false;
	const size_t floats = (size_t)aFrames * channels;
	mData = new (std::nothrow) float[floats];
	if (!mData)
	{
		mFailed = true;
		return false;
	}
	memset(mData, 0, floats * sizeof(float));
	mFrames = aFrames;
	mChannels = channels;
	return true;
}

void FilterLines::clear(unsigned int aChannel)
{
	memset(line(aChannel), 0, (size_t)mFrames * sizeof(float));
}
} // namespace Cantabo

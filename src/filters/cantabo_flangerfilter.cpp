// Flanger. The line is allocated once, before the first block, for the longest delay the filter
// offers, so sweeping the delay live never allocates on the audio path. The sweep phase advances once per
// frame and every channel reads at the same delay, so stereo stays in phase and the sweep runs at
// its set rate.
#include "cantabo_flangerfilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>

namespace Cantabo
{
namespace
{
constexpr double TWO_PI = 6.283185307179586476925;
} // namespace

FlangerFilterInstance::FlangerFilterInstance(FlangerFilter *aParent)
{
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
	{
		mParamValue[WET] = 1.0f;
		mParamValue[DELAY] = aParent->mDelay;
		mParamValue[FREQ] = aParent->mFreq;
	}
}

void FlangerFilterInstance::prepare_internal(float aSamplerate, unsigned int aChannels)
{
	if (usableSamplerate(aSamplerate))
		mLines.make(framesOfSeconds(FLANGER_TABLE.at(DELAY).mMax, aSamplerate, FLANGER_MAX_LINE_FRAMES), aChannels);
}

void FlangerFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float aSamplerate, time aTime)
{
	advanceParams(aTime);
	if (mNumParams == 0 || !usableSamplerate(aSamplerate))
		return;
	if (!mLines.settled())
		prepare_internal(aSamplerate, aChannels); // run without the engine, which prepares it
	if (!mLines.ready())
		return; // the sound passes unchanged
	const float d = liveParam(*this, FLANGER_TABLE, DELAY);
	const float f = liveParam(*this, FLANGER_TABLE, FREQ);
	const float w = liveParam(*this, FLANGER_TABLE, WET);
	const unsigned int maxDelay = framesOfSeconds(d, aSamplerate, mLines.frames());
	const double step = (double)f * TWO_PI / (double)aSamplerate;
	const double cosStep = cos(step), sinStep = sin(step);
	const unsigned int length = mLines.frames();
	const unsigned int channels = mLines.channelsOf(aChannels);

	unsigned int back[FLANGER_CHUNK_FRAMES]; // per frame: how far back the copy is read
	for (unsigned int start = 0; start < aSamples; start += FLANGER_CHUNK_FRAMES)
	{
		unsigned int count = aSamples - start < FLANGER_CHUNK_FRAMES ? aSamples - start : FLANGER_CHUNK_FRAMES;
		// The cosine by rotation, restarted from the exact phase at every chunk.
		double c = cos(mIndex), s = sin(mIndex);
		for (unsigned int n = 0; n < count; n++)
		{
			double delay = floor((double)maxDelay * (c + 1.0));
			unsigned int half = (unsigned int)(delay > 0 ? delay : 0) / 2;
			back[n] = half < maxDelay ? half : maxDelay;
			double nc = c * cosStep - s * sinStep;
			s = s * cosStep + c * sinStep;
			c = nc;
		}
		mIndex = fmod(mIndex + step * count, TWO_PI);

		for (unsigned int j = 0; j < channels; j++)
		{
			float *line = mLines.line(j);
			float *x = aBuffer + (size_t)j * aBufferSize + start;
			unsigned int offset = mOffset;
			for (unsigned int n = 0; n < count; n++)
			{
				float in = x[n];
				line[offset] = in;
				unsigned int read = offset >= back[n] ? offset - back[n] : offset + length - back[n];
				float y = line[read];
				x[n] = in + ((in + y) * 0.5f - in) * w;
				offset = offset + 1 == length ? 0 : offset + 1;
			}
		}
		mOffset = (unsigned int)(((uint64_t)mOffset + count) % length);
	}
	for (unsigned int j = 0; j < channels; j++)
		if (!keepFinite(aBuffer + (size_t)j * aBufferSize, aSamples))
			mLines.clear(j);
}

result FlangerFilter::setParams(float aDelay, float aFreq)
{
	if (!paramAccepts(FLANGER_TABLE.at(FlangerFilterInstance::DELAY), aDelay) ||
	    !paramAccepts(FLANGER_TABLE.at(FlangerFilterInstance::FREQ), aFreq))
		return INVALID_PARAMETER;
	mDelay = aDelay;
	mFreq = aFreq;
	return NO_ERROR;
}

FilterInstance *FlangerFilter::makeInstance()
{
	return new FlangerFilterInstance(this);
}
} // namespace Cantabo

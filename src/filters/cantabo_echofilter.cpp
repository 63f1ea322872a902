// Echo. The delay lines are sized once, from the delay the instance starts with and the rate of its
// blocks; later blocks may shorten the delay (down to one frame) but never lengthen it past that size.
#include "cantabo_echofilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>

namespace Cantabo
{
EchoFilterInstance::EchoFilterInstance(EchoFilter *aParent)
{
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
	{
		mParamValue[DELAY] = aParent->mDelay;
		mParamValue[DECAY] = aParent->mDecay;
		mParamValue[FILTER] = aParent->mFilterFactor;
	}
}

void EchoFilterInstance::prepare_internal(float aSamplerate, unsigned int aChannels)
{
	if (usableSamplerate(aSamplerate) && mNumParams > 0)
		mLines.make(framesOfSeconds(liveParam(*this, ECHO_TABLE, DELAY), aSamplerate, ECHO_MAX_LINE_FRAMES), aChannels);
}

void EchoFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float aSamplerate, time aTime)
{
	advanceParams(aTime);
	if (mNumParams == 0 || !usableSamplerate(aSamplerate))
		return;
	if (!mLines.settled())
		prepare_internal(aSamplerate, aChannels); // run without the engine, which prepares it
	if (!mLines.ready())
		return; // without a line the sound passes unchanged
	mDelayFrames = framesOfSeconds(liveParam(*this, ECHO_TABLE, DELAY), aSamplerate, mLines.frames());
	const float g = clampParam(mParamValue[DECAY], 0.0f, ECHO_MAX_LIVE_DECAY);
	const float f = liveParam(*this, ECHO_TABLE, FILTER);
	const float w = liveParam(*this, ECHO_TABLE, WET);
	const unsigned int length = mDelayFrames;
	if (mOffset >= length)
		mOffset %= length;
	const unsigned int channels = mLines.channelsOf(aChannels);

	for (unsigned int j = 0; j < channels; j++)
	{
		float *line = mLines.line(j);
		float *x = aBuffer + (size_t)j * aBufferSize;
		unsigned int offset = mOffset;
		float last = line[(offset + length - 1) % length]; // the frame written just before this one
		for (unsigned int i = 0; i < aSamples;)
		{
			// A run up to the end of the line, so that the inner loop has no wrap.
			unsigned int run = length - offset;
			if (run > aSamples - i)
				run = aSamples - i;
			float *p = line + offset;
			for (unsigned int n = 0; n < run; n++)
			{
				float in = x[i + n];
				float echo = (1.0f - f) * p[n] + f * last;
				float v = in + echo * g;
				p[n] = v;
				last = v;
				x[i + n] = in + (v - in) * w;
			}
			i += run;
			offset += run;
			if (offset >= length)
				offset = 0;
		}
		// Every value written to the line also reaches the output, so checking the output suffices.
		if (!keepFinite(x, aSamples))
			mLines.clear(j);
	}
	mOffset = (mOffset + aSamples) % length;
}

float EchoFilter::getParamMax(unsigned int aParamIndex)
{
	if (aParamIndex == EchoFilterInstance::DELAY)
		return mDelay;
	return TableFilter::getParamMax(aParamIndex);
}

result EchoFilter::setParams(float aDelay, float aDecay, float aFilter)
{
	if (!std::isfinite(aDelay) || !(aDelay > 0) || aDelay > ECHO_MAX_DELAY || !std::isfinite(aDecay) ||
	    !(aDecay > 0) || !(aDecay < 1.0f) || !std::isfinite(aFilter) || !(aFilter >= 0) || !(aFilter < 1.0f))
		return INVALID_PARAMETER;
	mDelay = aDelay;
	mDecay = aDecay;
	mFilterFactor = aFilter;
	return NO_ERROR;
}

FilterInstance *EchoFilter::makeInstance()
{
	return new EchoFilterInstance(this);
}
} // namespace Cantabo

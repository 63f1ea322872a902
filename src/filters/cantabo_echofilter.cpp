// Echo. The delay lines are sized on the first block from the delay and the block's rate; later
// blocks may shorten the delay (down to one sample) but never lengthen it past that size.
#include "cantabo_echofilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Cantabo
{
namespace
{
// ceil(aSeconds x aSamplerate) in single precision, as a whole number of samples within [1, aMost].
int delaySamples(float aSeconds, float aSamplerate, int aMost)
{
	float samples = ceilf(aSeconds * aSamplerate);
	if (!(samples >= 1.0f))
		return 1;
	if (samples >= (float)aMost)
		return aMost;
	return (int)samples;
}
} // namespace

EchoFilterInstance::EchoFilterInstance(EchoFilter *aParent) : mParent(aParent)
{
	allocateParams(4);
	if (mNumParams == 4)
	{
		mParamValue[DELAY] = aParent->mDelay;
		mParamValue[DECAY] = aParent->mDecay;
		mParamValue[FILTER] = aParent->mFilterFactor;
	}
}

EchoFilterInstance::~EchoFilterInstance()
{
	delete[] mBuffer;
}

void EchoFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float aSamplerate, time aTime)
{
	advanceParams(aTime);
	if (mNumParams == 0 || mAllocationFailed || !std::isfinite(aSamplerate) || !(aSamplerate > 0))
		return;
	const float d = liveParam(*this, ECHO_TABLE, DELAY);
	if (!mBuffer)
	{
		unsigned int channels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
		if (channels == 0)
			return;
		mAllocatedLength = delaySamples(d, aSamplerate, (int)ECHO_MAX_LINE_SAMPLES);
		size_t floats = (size_t)mAllocatedLength * channels;
		mBuffer = new (std::nothrow) float[floats];
		if (!mBuffer)
		{
			// Without a line the sound passes unchanged.
			mAllocationFailed = true;
			return;
		}
		memset(mBuffer, 0, floats * sizeof(float));
		mBufferChannels = channels;
	}
	mBufferLength = delaySamples(d, aSamplerate, mAllocatedLength);
	const float g = clampParam(mParamValue[DECAY], 0.0f, ECHO_MAX_LIVE_DECAY);
	const float f = liveParam(*this, ECHO_TABLE, FILTER);
	const float w = liveParam(*this, ECHO_TABLE, WET);
	const int length = mBufferLength;
	if (mOffset >= length)
		mOffset %= length;
	const unsigned int channels = aChannels < mBufferChannels ? aChannels : mBufferChannels;

	for (unsigned int j = 0; j < channels; j++)
	{
		float *line = mBuffer + (size_t)j * mAllocatedLength;
		float *x = aBuffer + (size_t)j * aBufferSize;
		int offset = mOffset;
		float last = line[(offset + length - 1) % length]; // the sample written just before this one
		for (unsigned int i = 0; i < aSamples;)
		{
			// A run up to the end of the line, so that the inner loop has no wrap.
			unsigned int run = (unsigned int)(length - offset);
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
			memset(line, 0, (size_t)mAllocatedLength * sizeof(float));
	}
	mOffset = (int)(((unsigned int)mOffset + aSamples) % (unsigned int)length);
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

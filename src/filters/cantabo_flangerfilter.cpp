// Flanger. The line is allocated once, on the first block, for the longest delay the filter offers,
// so sweeping the delay live never allocates on the audio path. The sweep phase advances once per
// sample and every channel reads at the same delay, so stereo stays in phase and the sweep runs at
// its set rate.
#include "cantabo_flangerfilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Cantabo
{
namespace
{
constexpr double TWO_PI = 6.283185307179586476925;

unsigned int lineSamples(float aSeconds, float aSamplerate)
{
	float samples = ceilf(aSeconds * aSamplerate);
	if (!(samples >= 1.0f))
		return 1;
	if (samples >= (float)FLANGER_MAX_LINE_SAMPLES)
		return FLANGER_MAX_LINE_SAMPLES;
	return (unsigned int)samples;
}
} // namespace

FlangerFilterInstance::FlangerFilterInstance(FlangerFilter *aParent) : mParent(aParent)
{
	allocateParams(3);
	if (mNumParams == 3)
	{
		mParamValue[WET] = 1.0f;
		mParamValue[DELAY] = aParent->mDelay;
		mParamValue[FREQ] = aParent->mFreq;
	}
}

FlangerFilterInstance::~FlangerFilterInstance()
{
	delete[] mBuffer;
}

void FlangerFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float aSamplerate, time aTime)
{
	advanceParams(aTime);
	if (mNumParams == 0 || mAllocationFailed || !std::isfinite(aSamplerate) || !(aSamplerate > 0))
		return;
	if (!mBuffer)
	{
		unsigned int channels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
		if (channels == 0)
			return;
		unsigned int length = lineSamples(FLANGER_TABLE.at(DELAY).mMax, aSamplerate);
		mBuffer = new (std::nothrow) float[(size_t)length * channels];
		if (!mBuffer)
		{
			mAllocationFailed = true; // the sound passes unchanged
			return;
		}
		memset(mBuffer, 0, (size_t)length * channels * sizeof(float));
		mBufferLength = length;
		mBufferChannels = channels;
	}
	const float d = liveParam(*this, FLANGER_TABLE, DELAY);
	const float f = liveParam(*this, FLANGER_TABLE, FREQ);
	const float w = liveParam(*this, FLANGER_TABLE, WET);
	unsigned int maxDelay = lineSamples(d, aSamplerate);
	if (maxDelay > mBufferLength)
		maxDelay = mBufferLength;
	const double step = (double)f * TWO_PI / (double)aSamplerate;
	const double cosStep = cos(step), sinStep = sin(step);
	const unsigned int length = mBufferLength;
	const unsigned int channels = aChannels < mBufferChannels ? aChannels : mBufferChannels;

	unsigned int back[FLANGER_CHUNK]; // per sample: how far back the copy is read
	for (unsigned int start = 0; start < aSamples; start += FLANGER_CHUNK)
	{
		unsigned int count = aSamples - start < FLANGER_CHUNK ? aSamples - start : FLANGER_CHUNK;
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
			float *line = mBuffer + (size_t)j * length;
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
			memset(mBuffer + (size_t)j * length, 0, (size_t)length * sizeof(float));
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

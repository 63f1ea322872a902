// DC removal: a moving average over the window, updated frame by frame and subtracted.
#include "cantabo_dcremovalfilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>

namespace Cantabo
{
DCRemovalFilterInstance::DCRemovalFilterInstance(DCRemovalFilter *aParent) : mLengthSeconds(aParent->mLength)
{
	allocateParams(PARAM_COUNT);
}

void DCRemovalFilterInstance::prepare_internal(float aSamplerate, unsigned int aChannels)
{
	if (usableSamplerate(aSamplerate))
		mWindow.make(framesOfSeconds(mLengthSeconds, aSamplerate, DCREMOVAL_MAX_WINDOW_FRAMES), aChannels);
}

void DCRemovalFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float aSamplerate, time aTime)
{
	advanceParams(aTime);
	if (mNumParams == 0 || !usableSamplerate(aSamplerate))
		return;
	if (!mWindow.settled())
		prepare_internal(aSamplerate, aChannels); // run without the engine, which prepares it
	if (!mWindow.ready())
		return; // the sound passes unchanged
	const float w = liveParam(*this, DCREMOVAL_TABLE, WET);
	const unsigned int length = mWindow.frames();
	// The divisor is the full length even while the window fills: with 4 zeroed frames and a
	// constant input of 1, the averages run 0.25, 0.5, 0.75, 1.
	const double scale = 1.0 / length;
	const unsigned int channels = mWindow.channelsOf(aChannels);
	for (unsigned int j = 0; j < channels; j++)
	{
		float *window = mWindow.line(j);
		float *x = aBuffer + (size_t)j * aBufferSize;
		double sum = mRunningSum[j];
		unsigned int offset = mOffset;
		for (unsigned int i = 0; i < aSamples;)
		{
			// Stops each run at the window's end, so the inner loop needs no wrap: length 4800,
			// offset 4700 and 512 samples give runs of 100 and 412.
			unsigned int run = length - offset;
			if (run > aSamples - i)
				run = aSamples - i;
			float *p = window + offset;
			for (unsigned int n = 0; n < run; n++)
			{
				float in = x[i + n];
				// p[n] still holds the input from length frames ago, so it must leave the sum
				// before the next line overwrites it.
				sum += (double)in - (double)p[n];
				p[n] = in;
				float average = (float)(sum * scale);
				x[i + n] = in + ((in - average) - in) * w;
			}
			i += run;
			offset += run;
			if (offset >= length)
				offset = 0;
		}
		mRunningSum[j] = sum;
		// A NaN or infinity in the sum would never subtract out again, so window and sum are
		// zeroed together and stay in agreement.
		if (!keepFinite(x, aSamples) || !std::isfinite(sum))
		{
			mWindow.clear(j);
			mRunningSum[j] = 0;
		}
	}
	// Moves on only after the loop, since every channel starts from the same offset.
	mOffset = (mOffset + aSamples) % length;
}

result DCRemovalFilter::setParams(float aLength)
{
	// Written as !(aLength > 0), the comparison also rejects NaN.
	if (!std::isfinite(aLength) || !(aLength > 0) || aLength > DCREMOVAL_MAX_LENGTH)
		return INVALID_PARAMETER;
	mLength = aLength;
	return NO_ERROR;
}

FilterInstance *DCRemovalFilter::makeInstance()
{
	return new DCRemovalFilterInstance(this);
}
} // namespace Cantabo

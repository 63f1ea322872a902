// DC removal: a moving average over the window, updated sample by sample and subtracted.
#include "cantabo_dcremovalfilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Cantabo
{
DCRemovalFilterInstance::DCRemovalFilterInstance(DCRemovalFilter *aParent) : mParent(aParent)
{
	allocateParams(1);
}

DCRemovalFilterInstance::~DCRemovalFilterInstance()
{
	delete[] mBuffer;
	delete[] mRunningSum;
}

void DCRemovalFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float aSamplerate, time aTime)
{
	advanceParams(aTime);
	if (mNumParams == 0 || mAllocationFailed || !std::isfinite(aSamplerate) || !(aSamplerate > 0))
		return;
	// The window is sized once, from the first block's rate and the parent's length at that
	// moment; a later rate change keeps the same number of samples.
	if (!mBuffer)
	{
		unsigned int channels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
		if (channels == 0)
			return;
		float samples = ceilf(mParent->mLength * aSamplerate);
		// 0.1 s at 44100 Hz gives 4410 samples; the negated test also turns NaN into 1.
		unsigned int length = !(samples >= 1.0f) ? 1u
			: (samples >= (float)DCREMOVAL_MAX_WINDOW_SAMPLES ? DCREMOVAL_MAX_WINDOW_SAMPLES : (unsigned int)samples);
		mBuffer = new (std::nothrow) float[(size_t)length * channels];
		mRunningSum = new (std::nothrow) double[channels];
		if (!mBuffer || !mRunningSum)
		{
			// Either array may be the one that was allocated, so both are released.
			delete[] mBuffer;
			delete[] mRunningSum;
			mBuffer = nullptr;
			mRunningSum = nullptr;
			mAllocationFailed = true; // the sound passes unchanged
			return;
		}
		memset(mBuffer, 0, (size_t)length * channels * sizeof(float));
		for (unsigned int j = 0; j < channels; j++)
			mRunningSum[j] = 0;
		mBufferLength = (int)length;
		mBufferChannels = channels;
	}
	const float w = liveParam(*this, DCREMOVAL_TABLE, 0);
	const int length = mBufferLength;
	const double scale = 1.0 / length;
	const unsigned int channels = aChannels < mBufferChannels ? aChannels : mBufferChannels;
	for (unsigned int j = 0; j < channels; j++)
	{
		float *window = mBuffer + (size_t)j * length;
		float *x = aBuffer + (size_t)j * aBufferSize;
		double sum = mRunningSum[j];
		int offset = mOffset;
		for (unsigned int i = 0; i < aSamples;)
		{
			unsigned int run = (unsigned int)(length - offset);
			if (run > aSamples - i)
				run = aSamples - i;
			float *p = window + offset;
			for (unsigned int n = 0; n < run; n++)
			{
				float in = x[i + n];
				// The new sample replaces the oldest, so the sum moves by their difference instead
				// of being added up afresh. With a length of 4 and a zeroed window, a constant
				// input of 1 averages 0.25, 0.5, 0.75, then 1.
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
		// A NaN or infinity in the sum would never subtract away again, so window and sum are
		// cleared together, which keeps them in agreement.
		if (!keepFinite(x, aSamples) || !std::isfinite(sum))
		{
			memset(window, 0, (size_t)length * sizeof(float));
			mRunningSum[j] = 0;
		}
	}
	// Moved once, after the loop, because each channel starts from the same offset: 4000 plus 1024
	// samples in a window of 4410 gives 614.
	mOffset = (int)(((unsigned int)mOffset + aSamples) % (unsigned int)length);
}

result DCRemovalFilter::setParams(float aLength)
{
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

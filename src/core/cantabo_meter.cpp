#include "cantabo_meter.h"

#include <cmath>

namespace Cantabo
{
void OutputMeter::reset(unsigned int aSamplerate, unsigned int aChannels)
{
	mChannels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
	const double window = std::ceil(METER_WINDOW_SECONDS * aSamplerate);
	mWindowFrames = window >= 1 ? (unsigned int)window : 1;
	mFrames = 0;
	for (unsigned int c = 0; c < MAX_CHANNELS; c++)
	{
		mPeakSum[c] = 0;
		mSquareSum[c] = 0;
		mPeak[c].store(0, std::memory_order_relaxed);
		mRms[c].store(0, std::memory_order_relaxed);
	}
	mClips.store(0, std::memory_order_relaxed);
	mSilentFrames.store(0, std::memory_order_relaxed);
	mSounded.store(false, std::memory_order_relaxed);
	mLoad.store(0, std::memory_order_relaxed);
	mWorstLoad.store(0, std::memory_order_relaxed);
	mSamplerate.store(aSamplerate, std::memory_order_relaxed);
}

void OutputMeter::addBlock(const float *aOutput, const float *aMix, unsigned int aFrames, unsigned int aStride,
	float aVolume0, float aVolumeStep)
{
	if (aFrames == 0)
		return;
	unsigned int clips = 0;
	int lastLoud = -1; // the block's last frame at or above the silence level
	for (unsigned int c = 0; c < mChannels; c++)
	{
		const float *out = aOutput + c * aStride;
		const float *mix = aMix + c * aStride;
		float peak = mPeakSum[c];
		double squares = 0;
		for (unsigned int j = 0; j < aFrames; j++)
		{
			const float s = std::fabs(out[j]);
			peak = s > peak ? s : peak;
			squares += (double)out[j] * out[j];
			if (s >= METER_SILENCE_LEVEL && (int)j > lastLoud)
				lastLoud = (int)j;
			// Beyond full scale before clipping, the same product the clip stage forms.
			clips += std::fabs(mix[j] * (aVolume0 + (float)j * aVolumeStep)) > 1.0f ? 1u : 0u;
		}
		mPeakSum[c] = peak;
		mSquareSum[c] += squares;
	}
	mClips.fetch_add(clips, std::memory_order_relaxed);
	const unsigned int quiet = lastLoud < 0 ? aFrames : aFrames - 1 - (unsigned int)lastLoud;
	const unsigned int before = lastLoud < 0 ? mSilentFrames.load(std::memory_order_relaxed) : 0;
	mSilentFrames.store(before + quiet < before ? 0xFFFFFFFFu : before + quiet, std::memory_order_relaxed);
	if (lastLoud >= 0)
		mSounded.store(true, std::memory_order_relaxed);

	mFrames += aFrames;
	if (mFrames < mWindowFrames)
		return;
	for (unsigned int c = 0; c < mChannels; c++)
	{
		mPeak[c].store(mPeakSum[c], std::memory_order_relaxed);
		mRms[c].store((float)std::sqrt(mSquareSum[c] / mFrames), std::memory_order_relaxed);
		mPeakSum[c] = 0;
		mSquareSum[c] = 0;
	}
	mFrames = 0;
}

void OutputMeter::addLoad(double aMixSeconds, double aAudioSeconds)
{
	if (!(aAudioSeconds > 0))
		return;
	const float load = (float)(aMixSeconds / aAudioSeconds);
	mLoad.store(load, std::memory_order_relaxed);
	if (load > mWorstLoad.load(std::memory_order_relaxed))
		mWorstLoad.store(load, std::memory_order_relaxed);
}

float OutputMeter::peak(unsigned int aChannel) const
{
	return aChannel < MAX_CHANNELS ? mPeak[aChannel].load(std::memory_order_relaxed) : 0.0f;
}

float OutputMeter::rms(unsigned int aChannel) const
{
	return aChannel < MAX_CHANNELS ? mRms[aChannel].load(std::memory_order_relaxed) : 0.0f;
}

double OutputMeter::silentSeconds() const
{
	if (!mSounded.load(std::memory_order_relaxed))
		return INFINITY;
	const unsigned int rate = mSamplerate.load(std::memory_order_relaxed);
	return rate ? (double)mSilentFrames.load(std::memory_order_relaxed) / rate : 0.0;
}
} // namespace Cantabo

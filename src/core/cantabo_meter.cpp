/*
 * Gathers output levels block by block on the mixing thread and publishes them for other threads
 * to read. addBlock accumulates peaks and squares in plain fields and copies them to atomics once
 * a window is full, while clip and silence counts are updated with each block. Readers touch only
 * the atomics, with relaxed order, so values read together may come from different moments. reset
 * writes the plain fields too, so it must not overlap mixing.
 */
#include "cantabo_meter.h"

#include <cmath>

namespace Cantabo
{
void OutputMeter::reset(unsigned int aSamplerate, unsigned int aChannels)
{
	mChannels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
	// Rounds up to whole frames: 11025 Hz gives 1102.5, so 1103. A rate of 0 falls back to one
	// frame.
	const double window = std::ceil(METER_WINDOW_SECONDS * aSamplerate);
	mWindowFrames = window >= 1 ? (unsigned int)window : 1;
	mFrames = 0;
	// Clears every channel, not just those in use, so channels the output lacks read 0.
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

void OutputMeter::addBlock(const float *aOutput, const float *aMix, const ChannelLevels *aLevels,
	unsigned int aFrames, unsigned int aStride, float aVolume0, float aVolumeStep)
{
	if (aFrames == 0)
		return;
	float blockPeak = 0;
	float mixPeak = 0;
	for (unsigned int c = 0; c < mChannels; c++)
	{
		const float peak = aLevels[c].mOutputPeak;
		mPeakSum[c] = peak > mPeakSum[c] ? peak : mPeakSum[c];
		mSquareSum[c] += aLevels[c].mOutputSquares;
		blockPeak = peak > blockPeak ? peak : blockPeak;
		const float mix = aLevels[c].mMixPeak;
		mixPeak = mix > mixPeak ? mix : mixPeak;
	}

	// Beyond full scale before clipping, the same product the clip stage forms; counted sample by
	// sample only in a block that may hold such samples.
	const float loudestVolume = std::fmax(std::fabs(aVolume0), std::fabs(aVolume0 + (float)aStride * aVolumeStep));
	// A linear ramp is largest in magnitude at one of its ends, so this product bounds every
	// sample. A mix peak of 0.8 with volume going from 1.0 to 1.5 gives 1.2, so the block is
	// scanned.
	if (mixPeak * loudestVolume > 1.0f)
	{
		unsigned int clips = 0;
		for (unsigned int c = 0; c < mChannels; c++)
			for (unsigned int j = 0; j < aFrames; j++)
				clips += std::fabs(aMix[c * aStride + j] * (aVolume0 + (float)j * aVolumeStep)) > 1.0f ? 1u : 0u;
		mClips.fetch_add(clips, std::memory_order_relaxed);
	}

	// The block's last frame at or above the silence level, looked for only in a block that has one.
	int lastLoud = -1;
	if (blockPeak >= METER_SILENCE_LEVEL)
		for (int j = (int)aFrames - 1; j >= 0 && lastLoud < 0; j--)
			for (unsigned int c = 0; c < mChannels; c++)
				if (std::fabs(aOutput[c * aStride + j]) >= METER_SILENCE_LEVEL)
					lastLoud = j;
	// With 512 frames and the last loud one at index 499, 12 quiet frames remain and the count
	// restarts at 12; a wholly quiet block adds 512 to the running count.
	const unsigned int quiet = lastLoud < 0 ? aFrames : aFrames - 1 - (unsigned int)lastLoud;
	const unsigned int before = lastLoud < 0 ? mSilentFrames.load(std::memory_order_relaxed) : 0;
	// An unsigned sum smaller than its first term has wrapped, so the count sticks at its maximum.
	mSilentFrames.store(before + quiet < before ? 0xFFFFFFFFu : before + quiet, std::memory_order_relaxed);
	if (lastLoud >= 0)
		mSounded.store(true, std::memory_order_relaxed);

	mFrames += aFrames;
	// Windows end on block boundaries: with 512-frame blocks, a 4410-frame window closes after
	// nine blocks, at 4608 frames. The RMS therefore divides by mFrames, not mWindowFrames.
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
	// Written as a negation so that NaN is turned away along with zero and negative lengths.
	if (!(aAudioSeconds > 0))
		return;
	const float load = (float)(aMixSeconds / aAudioSeconds);
	mLoad.store(load, std::memory_order_relaxed);
	// A separate load and store is enough because the mixing thread alone raises this value.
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
	// Without this, an output that never sounded would report only the time since reset.
	if (!mSounded.load(std::memory_order_relaxed))
		return INFINITY;
	const unsigned int rate = mSamplerate.load(std::memory_order_relaxed);
	return rate ? (double)mSilentFrames.load(std::memory_order_relaxed) / rate : 0.0;
}
} // namespace Cantabo

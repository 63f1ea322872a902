// What the output plays, measured on the mixing thread and read from any other: the level of each
// channel (peak and RMS over the last metering window), how many samples were beyond full scale
// before clipping, how long the output has been silent, and the share of real time spent mixing.
#pragma once

#include "cantabo_thread.h"
#include "cantabo_types.h"

#include <atomic>
#include <cstdint>

namespace Cantabo
{
// Levels are published once per window of this length (or once per block, for longer blocks): long
// enough for a steady RMS of low tones, short enough for a live meter.
constexpr double METER_WINDOW_SECONDS = 0.1;
// Output quieter than -90 dBFS counts as silence: below what a 16-bit device can play (-90.3 dBFS is
// its least step).
constexpr float METER_SILENCE_LEVEL = 3.16227766e-5f;

// What the clip stage measures of one output channel as it goes, for the meter: the largest magnitude
// going in (before the global volume) and coming out, and the sum of the squares coming out.
struct ChannelLevels
{
	float mMixPeak = 0;
	float mOutputPeak = 0;
	float mOutputSquares = 0;
};

class OutputMeter
{
public:
	// Starts afresh for output at aSamplerate Hz with aChannels channels. Called while nothing mixes.
	void reset(unsigned int aSamplerate, unsigned int aChannels);

	// The mixing thread, once per block of aFrames frames: aOutput is the finished block and aMix the
	// block before the global volume and clipping (channel c at + c * aStride, both blocks silent past
	// aFrames), aLevels what the clip stage measured of each channel over the whole stride; the global
	// volume ramps from aVolume0 by aVolumeStep per frame. Allocates nothing and takes no lock.
	CANTABO_AUDIO_THREAD void addBlock(const float *aOutput, const float *aMix, const ChannelLevels *aLevels,
		unsigned int aFrames, unsigned int aStride, float aVolume0, float aVolumeStep);
	// The mixing thread, once per mix call: aMixSeconds of real time spent on aAudioSeconds of sound.
	void addLoad(double aMixSeconds, double aAudioSeconds);

	// Any thread: the last window's peak and RMS of channel aChannel (linear, 1 is full scale; 0 for
	// a channel the output does not have), the clipped samples and the silence since reset, and the
	// mixer's load of the last mix call and its worst since reset (a share of real time).
	float peak(unsigned int aChannel) const;
	float rms(unsigned int aChannel) const;
	unsigned int clipCount() const { return mClips.load(std::memory_order_relaxed); }
	float load(bool aWorst) const { return (aWorst ? mWorstLoad : mLoad).load(std::memory_order_relaxed); }
	// Seconds since the output was last at or above METER_SILENCE_LEVEL; infinite when it never was
	// since reset.
	double silentSeconds() const;

private:
	// The mixing thread's own.
	unsigned int mChannels = 0;
	unsigned int mWindowFrames = 1;
	unsigned int mFrames = 0;
	float mPeakSum[MAX_CHANNELS] = {};
	double mSquareSum[MAX_CHANNELS] = {};

	// Published.
	std::atomic<unsigned int> mSamplerate{0};
	std::atomic<float> mPeak[MAX_CHANNELS] = {};
	std::atomic<float> mRms[MAX_CHANNELS] = {};
	std::atomic<unsigned int> mClips{0};
	std::atomic<unsigned int> mSilentFrames{0}; // saturates
	std::atomic<bool> mSounded{false};
	std::atomic<float> mLoad{0};
	std::atomic<float> mWorstLoad{0};
};
} // namespace Cantabo

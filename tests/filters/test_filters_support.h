// Shared by the filter tests: running one filter instance over a signal block by block, and
// measuring levels of the result.
#pragma once

#include "cantabo_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace FilterTest
{
constexpr double PI = 3.14159265358979323846;

// Non-interleaved channels of equal length.
struct Signal
{
	unsigned int mChannels = 1;
	std::vector<float> mData; // channel c at c * frames()

	Signal(unsigned int aChannels, size_t aFrames) : mChannels(aChannels), mData(aChannels * aFrames, 0.0f) {}
	size_t frames() const { return mData.size() / mChannels; }
	float *channel(unsigned int aChannel) { return mData.data() + aChannel * frames(); }
	const float *channel(unsigned int aChannel) const { return mData.data() + aChannel * frames(); }
	float &at(size_t aFrame, unsigned int aChannel = 0) { return mData[aChannel * frames() + aFrame]; }
	float at(size_t aFrame, unsigned int aChannel = 0) const { return mData[aChannel * frames() + aFrame]; }
};

inline Signal sine(double aFrequency, double aRate, size_t aFrames, unsigned int aChannels = 1, double aLevel = 0.5)
{
	Signal s(aChannels, aFrames);
	for (unsigned int c = 0; c < aChannels; c++)
		for (size_t i = 0; i < aFrames; i++)
			s.at(i, c) = (float)(aLevel * sin(2.0 * PI * aFrequency * (double)i / aRate));
	return s;
}

inline Signal noise(size_t aFrames, unsigned int aChannels = 1, unsigned int aSeed = 1, float aLevel = 0.5f)
{
	std::mt19937 random(aSeed);
	std::uniform_real_distribution<float> uniform(-aLevel, aLevel);
	Signal s(aChannels, aFrames);
	for (float &v : s.mData)
		v = uniform(random);
	return s;
}

// Runs aSignal through aInstance in place, in blocks of aBlock frames (the last may be shorter),
// with the stream time of each block's start. The block is copied into a buffer whose channel
// stride is larger than the block, as the engine's buffers are.
inline void run(Cantabo::FilterInstance &aInstance, Signal &aSignal, float aRate, unsigned int aBlock = 512,
	double aStartTime = 0.0)
{
	const unsigned int stride = aBlock + 7;
	std::vector<float> block((size_t)stride * aSignal.mChannels);
	for (size_t start = 0; start < aSignal.frames(); start += aBlock)
	{
		unsigned int n = (unsigned int)std::min<size_t>(aBlock, aSignal.frames() - start);
		for (unsigned int c = 0; c < aSignal.mChannels; c++)
			std::copy(aSignal.channel(c) + start, aSignal.channel(c) + start + n, block.data() + c * stride);
		aInstance.filter(block.data(), n, stride, aSignal.mChannels, aRate, aStartTime + (double)start / aRate);
		for (unsigned int c = 0; c < aSignal.mChannels; c++)
			std::copy(block.data() + c * stride, block.data() + c * stride + n, aSignal.channel(c) + start);
	}
}

// A new instance of aFilter, owned by the caller.
inline std::unique_ptr<Cantabo::FilterInstance> instance(Cantabo::Filter &aFilter)
{
	return std::unique_ptr<Cantabo::FilterInstance>(aFilter.makeInstance());
}

// Amplitude of the aFrequency component of aCount samples (a single-bin DFT); exact for a sine
// with a whole number of periods in the stretch.
inline double amplitudeAt(const float *aData, size_t aCount, double aFrequency, double aRate)
{
	double re = 0, im = 0;
	for (size_t i = 0; i < aCount; i++)
	{
		double phase = 2.0 * PI * aFrequency * (double)i / aRate;
		re += aData[i] * cos(phase);
		im -= aData[i] * sin(phase);
	}
	return 2.0 * sqrt(re * re + im * im) / (double)aCount;
}

inline double rms(const float *aData, size_t aCount)
{
	double sum = 0;
	for (size_t i = 0; i < aCount; i++)
		sum += (double)aData[i] * aData[i];
	return aCount ? sqrt(sum / (double)aCount) : 0.0;
}

inline double dB(double aRatio)
{
	return 20.0 * log10(aRatio);
}

inline bool allFinite(const Signal &aSignal)
{
	for (float v : aSignal.mData)
		if (!std::isfinite(v))
			return false;
	return true;
}
} // namespace FilterTest

// Shared set-up of the mixer and attribute tests: an offline engine and a few formula sources.
#pragma once

#include "cantabo_test_engine.h"
#include "cantabo_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace MixerTest
{
using Cantabo::handle;

// An engine with buffers and a mutex but no audio thread; post-clip scaler and global volume at 1
// unless a test sets them, so that outputs can be compared with source values directly.
class OfflineEngine : public ::testing::Test
{
protected:
	std::unique_ptr<Cantabo::Cantabo> mEngine{new Cantabo::Cantabo};

	Cantabo::Cantabo &engine() { return *mEngine; }

	void start(unsigned int aChannels = 2, unsigned int aFlags = 0, unsigned int aRate = 44100,
		unsigned int aResampler = Cantabo::RESAMPLE_NEAREST)
	{
		CantaboTest::initOffline(*mEngine, aRate, 2048, aChannels, aFlags);
		mEngine->setPostClipScaler(1.0f);
		mEngine->setMainResampler(aResampler);
	}

	std::vector<float> mix(unsigned int aFrames) { return CantaboTest::mixFrames(*mEngine, aFrames); }

	Cantabo::AudioSourceInstance *voice(handle aHandle) { return CantaboTest::voiceOf(*mEngine, aHandle); }

	// Sets every output gain of the voice to aGains without a ramp from the old ones.
	void setGains(handle aHandle, const std::vector<float> &aGains)
	{
		Cantabo::AudioSourceInstance *v = voice(aHandle);
		for (unsigned int c = 0; c < aGains.size(); c++)
		{
			v->mChannelVolume[c] = aGains[c];
			v->mRampChannelVolume[c] = aGains[c] * v->mOverallVolume;
		}
	}
};

inline CantaboTest::TestSource::Generator constant(float aValue)
{
	return [aValue](unsigned long long, unsigned int) { return aValue; };
}

// A smooth, non-repeating test signal; channel c is shifted in phase.
inline float smooth(unsigned long long aSample, unsigned int aChannel)
{
	double n = (double)aSample;
	return (float)(0.5 * sin(0.013 * n + aChannel) + 0.25 * sin(0.0021 * n * (1 + aChannel)));
}

// Sample value n + 1, so that every sample is distinct and none is 0.
inline float ramp(unsigned long long aSample, unsigned int)
{
	return (float)(aSample + 1) / 65536.0f;
}
// A filter that multiplies every sample by a fixed gain.
class Scale : public Cantabo::Filter
{
public:
	float mGain;
	explicit Scale(float aGain) : mGain(aGain) {}
	class Instance : public Cantabo::FilterInstance
	{
	public:
		float mGain;
		explicit Instance(float aGain) : mGain(aGain) { allocateParams(1); }
		void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels, float,
			Cantabo::time) override
		{
			for (unsigned int c = 0; c < aChannels; c++)
				for (unsigned int i = 0; i < aSamples; i++)
					aBuffer[c * aBufferSize + i] *= mGain;
		}
	};
	Cantabo::FilterInstance *makeInstance() override { return new Instance(mGain); }
};
} // namespace MixerTest

// Engines and sources for tests that mix by hand, without a sound device.
#pragma once

#include "cantabo_engine.h"
#include "cantabo_audiosource.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace CantaboTest
{
// The value of aExpression, read with aEngine's audio mutex held: how a test looks at the engine's
// guarded state between blocks.
#define CANTABO_LOCKED(aEngine, aExpression) \
	([&]() { \
		::Cantabo::AudioMutexLock lockedRead_(&(aEngine)); \
		return (aExpression); \
	}())

// Initialises an engine on the offline backend: buffers sized for aFrames-frame blocks and no audio
// thread, so that the test drives the mixer itself with mix(). Like initEx it may be called again
// on the same engine (the voices of the previous initialisation stop).
inline Cantabo::result initOffline(Cantabo::Cantabo &aEngine, unsigned int aSamplerate = 44100,
	unsigned int aFrames = 2048, unsigned int aChannels = 2, unsigned int aFlags = 0)
{
	return aEngine.initOffline_internal(aFlags, aSamplerate, aFrames, aChannels);
}

// The audio mutex taken and let go of as a faulty caller would, for the tests of the invariant
// checks: the analysis refuses such calls, which is their point.
inline void lockUnchecked(const Cantabo::Cantabo &aEngine) CANTABO_NO_THREAD_SAFETY_ANALYSIS
{
	aEngine.lockAudioMutex_internal();
}
inline void unlockUnchecked(const Cantabo::Cantabo &aEngine) CANTABO_NO_THREAD_SAFETY_ANALYSIS
{
	aEngine.unlockAudioMutex_internal();
}

// The instance playing in the voice a handle names (a group handle names its first member), or null
// for a stale handle.
inline Cantabo::AudioSourceInstance *voiceOf(Cantabo::Cantabo &aEngine, Cantabo::handle aHandle)
{
	Cantabo::AudioMutexLock lock(&aEngine);
	return aEngine.voiceOfHandle_internal(aHandle);
}

// A source whose sample n of channel c is aGenerator(n, c); it ends after aLength samples
// (never, when aLength is 0). Seeking backwards restarts it.
class TestSource : public Cantabo::AudioSource
{
public:
	typedef std::function<float(unsigned long long aSample, unsigned int aChannel)> Generator;
	Generator mGenerator;
	unsigned long long mLength;

	explicit TestSource(Generator aGenerator, unsigned long long aLength = 0, unsigned int aChannels = 1,
		float aRate = 44100.0f)
		: mGenerator(aGenerator), mLength(aLength)
	{
		mChannels = aChannels;
		mNativeRate = aRate;
	}
	~TestSource() override { stop(); }
	Cantabo::AudioSourceInstance *makeInstance() override;
};

class TestSourceInstance : public Cantabo::AudioSourceInstance
{
public:
	TestSource *mParent;
	unsigned long long mPosition = 0;
	explicit TestSourceInstance(TestSource *aParent) : mParent(aParent) {}
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override
	{
		unsigned int count = aSamplesToRead;
		if (mParent->mLength)
		{
			unsigned long long left = mParent->mLength > mPosition ? mParent->mLength - mPosition : 0;
			if (left < count)
				count = (unsigned int)left;
		}
		for (unsigned int c = 0; c < mChannels; c++)
			for (unsigned int i = 0; i < count; i++)
				aBuffer[c * aBufferSize + i] = mParent->mGenerator(mPosition + i, c);
		mPosition += count;
		return count;
	}
	bool hasFinished() override { return mParent->mLength && mPosition >= mParent->mLength; }
	Cantabo::result restart() override
	{
		mPosition = 0;
		mStreamPosition = 0;
		return Cantabo::NO_ERROR;
	}
};

inline Cantabo::AudioSourceInstance *TestSource::makeInstance() { return new TestSourceInstance(this); }

// Mixes aFrames interleaved frames from the engine.
inline std::vector<float> mixFrames(Cantabo::Cantabo &aEngine, unsigned int aFrames)
{
	std::vector<float> out(aFrames * aEngine.mChannels);
	aEngine.mix(out.data(), aFrames);
	return out;
}
// Mixes blocks of aFrames frames on a thread of its own, as a backend would, until it is stopped
// or destroyed. With aPauseMicroseconds it rests that long after each block, as a thread waiting
// for its device does; without the rest it retakes the audio mutex at once, and since the mutex is
// not fair, a thread that changes the engine may then wait long for it.
class MixingThread
{
public:
	explicit MixingThread(Cantabo::Cantabo &aEngine, unsigned int aFrames = 256, unsigned int aPauseMicroseconds = 0)
		: mThread([this, &aEngine, aFrames, aPauseMicroseconds] {
			  std::vector<float> out((size_t)aFrames * aEngine.mChannels);
			  while (!mDone.load())
			  {
				  aEngine.mix(out.data(), aFrames);
				  mBlocks++;
				  if (aPauseMicroseconds)
					  std::this_thread::sleep_for(std::chrono::microseconds(aPauseMicroseconds));
			  }
		  })
	{
	}
	// Returns once aCount more blocks have been mixed.
	void waitBlocks(unsigned long aCount)
	{
		const unsigned long target = mBlocks.load() + aCount;
		while (mBlocks.load() < target)
			std::this_thread::yield();
	}
	~MixingThread() { stop(); }
	void stop()
	{
		mDone = true;
		if (mThread.joinable())
			mThread.join();
	}
	unsigned long blocks() const { return mBlocks.load(); }
	MixingThread(const MixingThread &) = delete;
	MixingThread &operator=(const MixingThread &) = delete;

private:
	std::atomic<bool> mDone{false};
	std::atomic<unsigned long> mBlocks{0};
	std::thread mThread;
};
} // namespace CantaboTest

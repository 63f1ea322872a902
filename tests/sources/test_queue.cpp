// Queues: sources played back to back in one voice, with no gap and no overlap, and queued
// instances that never outlive their sources.
#include "cantabo_queue.h"
#include "cantabo_bus.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
constexpr float POST_CLIP = 0.95f;

// Sample n of queued sound k: distinct for every sound and every sample.
float tagged(unsigned int aSound, unsigned long long aSample)
{
	return 0.1f * (float)(aSound + 1) + 0.00001f * (float)aSample;
}

// An offline mono-friendly engine where the queue voice reaches channel 0 at full gain, sample for
// sample.
struct QueueRig
{
	::Cantabo::Cantabo mEngine;
	Queue mQueue;
	handle mVoice = 0;
	QueueRig()
	{
		CantaboTest::initOffline(mEngine);
		mEngine.setMainResampler(RESAMPLE_NEAREST);
		mQueue.setParams(44100, 1);
	}
	void start()
	{
		mVoice = mEngine.play(mQueue, 1.0f, -1.0f); // the left speaker at gain 1
	}
	// Channel 0 of the next aFrames frames, without the output scaler.
	std::vector<float> left(unsigned int aFrames)
	{
		std::vector<float> out = CantaboTest::mixFrames(mEngine, aFrames);
		std::vector<float> channel(aFrames);
		for (unsigned int i = 0; i < aFrames; i++)
			channel[i] = out[2 * i] / POST_CLIP;
		return channel;
	}
};

// A sound that has nothing to give and never finishes, like a looping sound whose data ran out.
class StalledSource : public AudioSource
{
public:
	~StalledSource() override { stop(); }
	AudioSourceInstance *makeInstance() override;
};
class StalledInstance : public AudioSourceInstance
{
public:
	unsigned int getAudio(float *, unsigned int, unsigned int) override { return 0; }
	bool hasFinished() override { return false; }
};
AudioSourceInstance *StalledSource::makeInstance()
{
	return new StalledInstance;
}
} // namespace

// Queued sounds follow each other sample for sample, whatever their lengths against the 512-sample
// blocks the mixer reads; the count drops as each one ends and the voice ends after the last.
TEST(Queue, PlaysInOrderWithoutGapOrOverlap)
{
	const std::vector<std::vector<unsigned long long>> cases = {
	    {300, 700, 1000}, // shorter than a block, across a block edge, several blocks
	    {512, 512, 1},    // exactly a block, and a single sample
	    {5, 7, 11, 13},   // several sounds inside one block
	};
	for (const std::vector<unsigned long long> &lengths : cases)
	{
		SCOPED_TRACE(testing::Message() << lengths.size() << " sounds, the first " << lengths[0] << " long");
		QueueRig rig;
		rig.start();
		std::vector<std::unique_ptr<TestSource>> sounds;
		std::vector<float> expected;
		for (unsigned int k = 0; k < lengths.size(); k++)
		{
			sounds.emplace_back(
			    new TestSource([k](unsigned long long n, unsigned int) { return tagged(k, n); }, lengths[k]));
			ASSERT_EQ(rig.mQueue.play(*sounds.back()), NO_ERROR);
			for (unsigned long long n = 0; n < lengths[k]; n++)
				expected.push_back(tagged(k, n));
		}
		EXPECT_EQ(rig.mQueue.getQueueCount(), lengths.size());
		const size_t total = expected.size();
		expected.resize(total + 600, 0.0f); // then silence
		std::vector<float> heard = rig.left((unsigned int)expected.size());
		for (size_t i = 0; i < expected.size(); i++)
			ASSERT_NEAR(heard[i], expected[i], 1e-6f) << "sample " << i;
		EXPECT_EQ(rig.mQueue.getQueueCount(), 0u);
		rig.left(512);
		EXPECT_FALSE(rig.mEngine.isValidVoiceHandle(rig.mVoice)) << "the queue's voice ends after its last sound";
	}
}

// A queue at a low rate stretches one 512-sample block over many output blocks: the last queued
// sound is heard to its last sample before the queue's voice ends, whatever the output block size.
TEST(Queue, LowRateQueueIsHeardToTheEndOfItsLastSound)
{
	const float rate = 4410.0f;
	const unsigned long long lengths[] = {100, 150};
	// Output m plays source position m x step (point resampler): sample n is heard at every m with
	// floor(m x step / 2^20) = n.
	const unsigned long long step = (unsigned long long)floor((rate / 44100.0f) * 1048576.0);
	std::vector<float> expected;
	for (unsigned long long m = 0;; m++)
	{
		unsigned long long n = (m * step) >> 20;
		if (n >= lengths[0] + lengths[1])
			break;
		expected.push_back(n < lengths[0] ? tagged(0, n) : tagged(1, n - lengths[0]));
	}
	for (unsigned int blockFrames : {64u, 1000u, 4096u})
	{
		SCOPED_TRACE(testing::Message() << "blocks of " << blockFrames);
		QueueRig rig;
		rig.mQueue.setParams(rate, 1);
		rig.start();
		TestSource first([](unsigned long long n, unsigned int) { return tagged(0, n); }, lengths[0], 1, rate);
		TestSource second([](unsigned long long n, unsigned int) { return tagged(1, n); }, lengths[1], 1, rate);
		ASSERT_EQ(rig.mQueue.play(first), NO_ERROR);
		ASSERT_EQ(rig.mQueue.play(second), NO_ERROR);
		std::vector<float> heard;
		while (heard.size() < expected.size() + 2 * 4096)
		{
			std::vector<float> part = rig.left(blockFrames);
			heard.insert(heard.end(), part.begin(), part.end());
		}
		for (size_t i = 0; i < heard.size(); i++)
			ASSERT_NEAR(heard[i], i < expected.size() ? expected[i] : 0.0f, 1e-6f) << "output " << i;
		EXPECT_FALSE(rig.mEngine.isValidVoiceHandle(rig.mVoice)) << "the queue's voice ends after its last sound";
	}
}

// A forward seek of the queue's voice runs on through the queued sounds, dropping those it passes;
// a queue cannot go back, so a backward seek is refused and changes nothing.
TEST(Queue, SeeksForwardThroughItsSoundsButNotBack)
{
	QueueRig rig;
	rig.start();
	TestSource first([](unsigned long long n, unsigned int) { return tagged(0, n); }, 200);
	TestSource second([](unsigned long long n, unsigned int) { return tagged(1, n); }, 1000);
	ASSERT_EQ(rig.mQueue.play(first), NO_ERROR);
	ASSERT_EQ(rig.mQueue.play(second), NO_ERROR);
	ASSERT_EQ(rig.mEngine.seek(rig.mVoice, 441.0 / 44100.0), NO_ERROR); // 200 + 241 samples
	EXPECT_EQ(rig.mQueue.getQueueCount(), 1u);
	EXPECT_TRUE(rig.mQueue.isCurrentlyPlaying(second));
	std::vector<float> heard = rig.left(100);
	for (unsigned int i = 0; i < 100; i++)
		ASSERT_NEAR(heard[i], tagged(1, 241 + i), 1e-6f) << "sample " << i;

	EXPECT_EQ(rig.mEngine.seek(rig.mVoice, 0.0), NOT_IMPLEMENTED);
	EXPECT_EQ(rig.mQueue.getQueueCount(), 1u);
	heard = rig.left(500); // on into the next 512-sample block the voice reads
	for (unsigned int i = 0; i < 500; i++)
		ASSERT_NEAR(heard[i], tagged(1, 341 + i), 1e-6f) << "after the refused seek, sample " << i;
}

TEST(Queue, CountDropsAsEachSoundEnds)
{
	QueueRig rig;
	rig.start();
	TestSource a([](unsigned long long, unsigned int) { return 0.1f; }, 1000);
	TestSource b([](unsigned long long, unsigned int) { return 0.2f; }, 1000);
	TestSource c([](unsigned long long, unsigned int) { return 0.3f; }, 1000);
	for (TestSource *s : {&a, &b, &c})
		ASSERT_EQ(rig.mQueue.play(*s), NO_ERROR);
	EXPECT_TRUE(rig.mQueue.isCurrentlyPlaying(a));
	// The mixer reads the queue in blocks of 512 samples: after 1024 the first sound is done.
	const struct
	{
		unsigned int mFrames;
		unsigned int mCount;
		TestSource *mPlaying;
	} steps[] = {{1024, 2, &b}, {1024, 1, &c}, {1024, 0, nullptr}};
	for (const auto &step : steps)
	{
		rig.left(step.mFrames);
		EXPECT_EQ(rig.mQueue.getQueueCount(), step.mCount);
		for (TestSource *s : {&a, &b, &c})
			EXPECT_EQ(rig.mQueue.isCurrentlyPlaying(*s), s == step.mPlaying);
	}
	EXPECT_EQ(rig.mEngine.getLoopCount(rig.mVoice), 0u) << "the voice has ended";
}

TEST(Queue, RefusedPlays)
{
	QueueRig rig;
	TestSource sound([](unsigned long long, unsigned int) { return 0.1f; });
	EXPECT_EQ(rig.mQueue.play(sound), INVALID_PARAMETER) << "the queue is not playing";
	EXPECT_EQ(rig.mQueue.getQueueCount(), 0u);
	rig.start();
	EXPECT_EQ(rig.mQueue.play(rig.mQueue), INVALID_PARAMETER) << "a queue inside itself";
	for (unsigned int i = 0; i < QUEUE_CAPACITY; i++)
		ASSERT_EQ(rig.mQueue.play(sound), NO_ERROR) << i;
	EXPECT_EQ(rig.mQueue.play(sound), OUT_OF_MEMORY) << "the 33rd";
	EXPECT_EQ(rig.mQueue.getQueueCount(), QUEUE_CAPACITY);

	class Silent : public AudioSource
	{
	public:
		AudioSourceInstance *makeInstance() override { return nullptr; }
	} cannotPlay;
	rig.mEngine.stop(rig.mVoice);
	rig.start();
	EXPECT_EQ(rig.mQueue.play(cannotPlay), OUT_OF_MEMORY);
	EXPECT_EQ(rig.mQueue.getQueueCount(), 0u);
	TestSource neverQueued([](unsigned long long, unsigned int) { return 0.1f; });
	EXPECT_FALSE(rig.mQueue.isCurrentlyPlaying(neverQueued));
}

TEST(Queue, Params)
{
	Queue queue;
	TestSource source([](unsigned long long, unsigned int) { return 0.0f; }, 0, 6, 22050);
	EXPECT_EQ(queue.setParamsFromAudioSource(source), NO_ERROR);
	EXPECT_EQ(queue.mChannels, 6u);
	EXPECT_EQ(queue.mNativeRate, 22050.0f);
	const struct
	{
		float mRate;
		unsigned int mChannels;
		result mResult;
	} cases[] = {
	    {48000, 9, INVALID_PARAMETER}, {48000, 0, INVALID_PARAMETER}, {NAN, 2, INVALID_PARAMETER},
	    {-8000, 2, INVALID_PARAMETER}, {48000, 8, NO_ERROR},          {11025, 1, NO_ERROR},
	};
	for (const auto &c : cases)
	{
		const float rate = queue.mNativeRate;
		const unsigned int channels = queue.mChannels;
		EXPECT_EQ(queue.setParams(c.mRate, c.mChannels), c.mResult) << c.mRate << " Hz, " << c.mChannels;
		EXPECT_EQ(queue.mNativeRate, c.mResult == NO_ERROR ? c.mRate : rate);
		EXPECT_EQ(queue.mChannels, c.mResult == NO_ERROR ? c.mChannels : channels);
	}
	EXPECT_EQ(queue.setParams(44100), NO_ERROR);
	EXPECT_EQ(queue.mChannels, 2u);
}

// A queued sound that is destroyed or stopped leaves the ring at once; the queue goes on with the
// others as if it had never been queued.
TEST(Queue, StoppedSourcesLeaveTheRing)
{
	for (bool destroy : {true, false})
	{
		SCOPED_TRACE(destroy ? "destroyed" : "stopped");
		QueueRig rig;
		rig.start();
		TestSource first([](unsigned long long n, unsigned int) { return tagged(0, n); }, 400);
		std::unique_ptr<TestSource> middle(
		    new TestSource([](unsigned long long n, unsigned int) { return tagged(1, n); }, 400));
		TestSource last([](unsigned long long n, unsigned int) { return tagged(2, n); }, 400);
		// None of them was ever played as a voice: only the queue ties them to the engine.
		ASSERT_EQ(rig.mQueue.play(first), NO_ERROR);
		ASSERT_EQ(rig.mQueue.play(*middle), NO_ERROR);
		ASSERT_EQ(rig.mQueue.play(last), NO_ERROR);
		ASSERT_EQ(rig.mQueue.play(*middle), NO_ERROR);
		EXPECT_EQ(rig.mQueue.getQueueCount(), 4u);
		if (destroy)
			middle.reset();
		else
			middle->stop();
		EXPECT_EQ(rig.mQueue.getQueueCount(), 2u);
		std::vector<float> heard = rig.left(1000);
		for (unsigned int i = 0; i < 800; i++)
			ASSERT_NEAR(heard[i], i < 400 ? tagged(0, i) : tagged(2, i - 400), 1e-6f) << i;
		EXPECT_NEAR(heard[900], 0.0f, 1e-6f);
	}
}

// When the queue's voice ends, the queue forgets it: nothing more can be queued until the queue is
// played again, even if another voice now holds the slot.
TEST(Queue, EndedVoiceIsForgotten)
{
	QueueRig rig;
	rig.start();
	TestSource sound([](unsigned long long, unsigned int) { return 0.1f; }, 100);
	ASSERT_EQ(rig.mQueue.play(sound), NO_ERROR);
	ASSERT_EQ(rig.mQueue.play(sound), NO_ERROR);
	rig.mEngine.stop(rig.mVoice);
	EXPECT_EQ(CANTABO_LOCKED(*rig.mQueue.mEngine, rig.mQueue.mLiveInstance), nullptr);
	EXPECT_EQ(CANTABO_LOCKED(*rig.mQueue.mEngine, rig.mQueue.mQueueVoice), 0u);
	EXPECT_EQ(rig.mQueue.getQueueCount(), 0u) << "what was queued ended with the voice";
	TestSource other([](unsigned long long, unsigned int) { return 0.2f; });
	rig.mEngine.play(other); // takes the queue's old slot
	EXPECT_EQ(rig.mQueue.play(sound), INVALID_PARAMETER);

	rig.start();
	EXPECT_EQ(rig.mQueue.play(sound), NO_ERROR);
	rig.start(); // a second play of the queue ends its first voice and what it held
	EXPECT_EQ(rig.mEngine.countAudioSource(rig.mQueue), 1);
	EXPECT_EQ(rig.mQueue.getQueueCount(), 0u);
	EXPECT_EQ(rig.mQueue.play(sound), NO_ERROR);
}

// A new queue with nothing in it plays silence and waits; it does not end.
TEST(Queue, EmptyQueueWaits)
{
	QueueRig rig;
	rig.start();
	std::vector<float> heard = rig.left(2048);
	EXPECT_NEAR(heard[100], 0.0f, 1e-9f);
	EXPECT_TRUE(rig.mEngine.isValidVoiceHandle(rig.mVoice));
	TestSource late([](unsigned long long, unsigned int) { return 0.3f; }, 100);
	ASSERT_EQ(rig.mQueue.play(late), NO_ERROR);
	heard = rig.left(512);
	EXPECT_NEAR(heard[50], 0.3f, 1e-6f);
}

// A queued sound that gives nothing without finishing ends the block early instead of holding the
// mixer; the queue stays on it, silent, until it is stopped.
TEST(Queue, StalledSourceDoesNotHoldTheMixer)
{
	QueueRig rig;
	rig.start();
	TestSource before([](unsigned long long, unsigned int) { return 0.25f; }, 100);
	StalledSource stalled;
	TestSource after([](unsigned long long, unsigned int) { return 0.5f; }, 100);
	ASSERT_EQ(rig.mQueue.play(before), NO_ERROR);
	ASSERT_EQ(rig.mQueue.play(stalled), NO_ERROR);
	ASSERT_EQ(rig.mQueue.play(after), NO_ERROR);
	std::vector<float> heard = rig.left(2048);
	EXPECT_NEAR(heard[50], 0.25f, 1e-6f);
	EXPECT_NEAR(heard[150], 0.0f, 1e-6f);
	EXPECT_EQ(rig.mQueue.getQueueCount(), 2u);
	stalled.stop();
	heard = rig.left(1024);
	EXPECT_NEAR(heard[50], 0.5f, 1e-6f) << "after the stalled sound is stopped the next one plays";
}

// Queued sounds with fewer channels than the queue leave the missing channels silent, rather than
// repeating what an earlier sound left in the voice's buffers.
TEST(Queue, MissingChannelsAreSilent)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	engine.setMainResampler(RESAMPLE_NEAREST);
	Queue queue;
	queue.setParams(44100, 2);
	handle voice = engine.play(queue);
	engine.setPanAbsolute(voice, 1.0f, 1.0f);
	TestSource stereo([](unsigned long long, unsigned int c) { return c == 0 ? 0.2f : 0.4f; }, 1024, 2);
	TestSource mono([](unsigned long long, unsigned int) { return 0.3f; }, 600, 1);
	queue.play(stereo);
	queue.play(mono);
	CantaboTest::mixFrames(engine, 1024); // the stereo sound fills both of the voice's buffers
	std::vector<float> out = CantaboTest::mixFrames(engine, 512);
	for (unsigned int j : {0u, 100u, 511u})
	{
		EXPECT_NEAR(out[2 * j], 0.3f * POST_CLIP, 1e-6f) << j;
		EXPECT_NEAR(out[2 * j + 1], 0.0f, 1e-6f) << j;
	}
}

// Sounds are queued and destroyed on one thread while another mixes.
TEST(Queue, QueueWhileMixingThread)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	Queue queue;
	queue.setParams(44100, 1);
	queue.setAutoStop(false); // the voice stays while the ring is empty between sounds
	engine.play(queue);
	CantaboTest::MixingThread mixer(engine);
	unsigned int queued = 0;
	for (unsigned int round = 0; round < 200; round++)
	{
		TestSource sound([](unsigned long long n, unsigned int) { return 0.001f * (float)(n % 7); }, 97);
		if (queue.play(sound) == NO_ERROR)
			queued++;
		if (round % 3 == 0)
			queue.getQueueCount();
		// The sound is destroyed here, usually while still queued.
	}
	mixer.stop();
	EXPECT_EQ(queued, 200u);
	EXPECT_EQ(queue.getQueueCount(), 0u) << "every destroyed sound left the ring";
}

// A queue played on a second engine ends its voice on the first, with what it held.
TEST(Queue, PlayedOnAnotherEngine)
{
	::Cantabo::Cantabo first, second;
	CantaboTest::initOffline(first);
	CantaboTest::initOffline(second);
	TestSource sound([](unsigned long long, unsigned int) { return 0.1f; }, 1000);
	Queue queue;
	first.play(queue);
	ASSERT_EQ(queue.play(sound), NO_ERROR);
	ASSERT_NE(second.play(queue), 0u);
	EXPECT_EQ(first.getVoiceCount(), 0u);
	EXPECT_EQ(queue.getQueueCount(), 0u);
	ASSERT_EQ(queue.play(sound), NO_ERROR);
	EXPECT_EQ(sound.mEngine, &second) << "the queued sound follows the queue's engine";
	CantaboTest::mixFrames(second, 256);
	EXPECT_TRUE(queue.isCurrentlyPlaying(sound));
}

// One thread plays, changes and stops voices as fast as it can while another drives the block
// loop: no race, no deadlock, and every voice is accounted for.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"
#include "cantabo_bus.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
// A device blocks between buffers: the mixing thread rests as long after each block.
constexpr unsigned int DEVICE_PAUSE_US = 20;

class GainInstance : public FilterInstance
{
public:
	GainInstance() { allocateParams(1); }
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels, float,
	            ::Cantabo::time aTime) override
	{
		advanceParams(aTime);
		for (unsigned int c = 0; c < aChannels; c++)
			for (unsigned int i = 0; i < aSamples; i++)
				aBuffer[c * aBufferSize + i] *= mParamValue[0];
	}
};
class GainFilter : public Filter
{
public:
	FilterInstance *makeInstance() override { return new GainInstance; }
};
} // namespace

TEST(VoicesThread, PlayStopAndChangeWhileTheMixerRuns)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	GainFilter gain;
	TestSource endless([](unsigned long long n, unsigned int) { return (float)(n % 100) * 0.001f; });
	TestSource shortOne([](unsigned long long, unsigned int) { return 0.1f; }, 300);
	endless.setFilter(0, &gain);

	CantaboTest::MixingThread mixer(engine, 256, DEVICE_PAUSE_US);

	const handle group = engine.createVoiceGroup();
	std::vector<handle> kept;
	unsigned int stoppedOwn = 0;
	// At least 2000 rounds, and as many as it takes for the mixer to run 200 blocks meanwhile.
	for (int round = 0; round < 2000 || mixer.blocks() < 200; round++)
	{
		const handle h = engine.play(endless, 0.5f, (float)(round % 3) - 1.0f);
		ASSERT_NE(h, 0u);
		engine.addVoiceToGroup(group, h);
		if (round % 4 == 1)
			engine.play(shortOne); // ends by itself in the mixer
		engine.setFilterParameter(h, 0, 0, 0.5f);
		engine.fadeVolume(h, 0.1f, 0.01);
		engine.setRelativePlaySpeed(h, 1.5f);
		engine.setPause(h, round % 4 == 0);
		if (round % 2 == 0)
		{
			engine.stop(h);
			stoppedOwn++;
			EXPECT_FALSE(engine.isValidVoiceHandle(h));
		}
		else if (kept.size() < 100)
		{
			engine.setProtectVoice(h, true); // so that no steal can take it
			kept.push_back(h);
		}
		else
		{
			engine.stop(h);
			stoppedOwn++;
		}
		engine.getActiveVoiceCount();
		if (round % 50 == 0)
			engine.isVoiceGroupEmpty(group);
	}
	// The short voices end as the mixer reaches them; one that never does is a lost voice.
	while (engine.countAudioSource(shortOne) != 0)
		std::this_thread::yield();
	mixer.waitBlocks(4);
	mixer.stop();

	EXPECT_EQ(engine.countAudioSource(endless), (int)kept.size()) << "no voice lost or left over";
	for (handle h : kept)
		EXPECT_TRUE(engine.isValidVoiceHandle(h));
	EXPECT_GT(stoppedOwn, 0u);
}

TEST(VoicesThread, DestroyingSourcesAndFiltersWhileTheMixerRuns)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	CantaboTest::MixingThread mixer(engine, 256, DEVICE_PAUSE_US);
	for (int round = 0; round < 300; round++)
	{
		auto filter = std::make_unique<GainFilter>();
		auto source = std::make_unique<TestSource>([](unsigned long long, unsigned int) { return 0.2f; });
		source->setFilter(1, filter.get());
		for (int i = 0; i < 5; i++)
			engine.play(*source);
		engine.setGlobalFilter(round % 8, filter.get());
		// Each round's objects are mixed at least once before they go.
		mixer.waitBlocks(2);
		if (round % 2)
		{
			filter.reset(); // the voices and the global slot let go of it
			source.reset();
		}
		else
		{
			source.reset();
			filter.reset();
		}
	}
	mixer.stop();
	EXPECT_EQ(engine.getVoiceCount(), 0u);
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
		EXPECT_EQ(CANTABO_LOCKED(engine, engine.mFilterSlotInstance[i]), nullptr);
}

TEST(VoicesThread, PlaysIntoBusesThatComeAndGoWhileTheMixerRuns)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	Bus bus;
	TestSource tone([](unsigned long long, unsigned int) { return 0.3f; });
	CantaboTest::MixingThread mixer(engine, 256, DEVICE_PAUSE_US);
	for (int round = 0; round < 60; round++)
	{
		const handle busVoice = engine.play(bus);
		ASSERT_NE(busVoice, 0u);
		std::vector<handle> inside;
		for (int i = 0; i < 10; i++)
		{
			inside.push_back(engine.play(tone, 0.5f, 0.0f, false, busVoice));
			ASSERT_NE(inside.back(), 0u);
		}
		mixer.waitBlocks(1);
		EXPECT_EQ(engine.countAudioSource(tone), 10);
		if (round % 2)
			engine.stop(busVoice); // ends the voices inside with it
		// Playing the bus again also ends its previous voice with everything in it.
		const handle again = engine.play(bus);
		for (handle h : inside)
			EXPECT_FALSE(engine.isValidVoiceHandle(h));
		EXPECT_EQ(engine.play(tone, 0.5f, 0.0f, false, busVoice), 0u) << "the old bus voice is gone";
		EXPECT_EQ(engine.countAudioSource(tone), 0);
		engine.stop(again);
	}
	mixer.stop();
	EXPECT_EQ(engine.getVoiceCount(), 0u);
}

namespace
{
// A sound whose instances note, as they are destroyed, on which thread and whether the engine's
// audio mutex was held.
class DeathNotingSource : public AudioSource
{
public:
	struct Death
	{
		std::thread::id mThread;
		bool mUnderMutex;
	};
	::Cantabo::Cantabo &mEngine;
	unsigned long long mLength;
	std::vector<Death> mDeaths;
	DeathNotingSource(::Cantabo::Cantabo &aEngine, unsigned long long aLength) : mEngine(aEngine), mLength(aLength) {}
	~DeathNotingSource() override { stop(); }
	AudioSourceInstance *makeInstance() override;
};

class DeathNotingInstance : public AudioSourceInstance
{
public:
	DeathNotingSource &mSource;
	unsigned long long mPosition = 0;
	explicit DeathNotingInstance(DeathNotingSource &aSource) : mSource(aSource) {}
	~DeathNotingInstance() override
	{
		mSource.mDeaths.push_back({std::this_thread::get_id(), mSource.mEngine.holdsAudioMutex_internal()});
	}
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int) override
	{
		// A length of 0 plays without end.
		const unsigned long long left = mSource.mLength == 0 ? aSamplesToRead : mSource.mLength - mPosition;
		const unsigned int count = left < aSamplesToRead ? (unsigned int)left : aSamplesToRead;
		for (unsigned int i = 0; i < count; i++)
			aBuffer[i] = 0.1f;
		mPosition += count;
		return count;
	}
	bool hasFinished() override { return mSource.mLength != 0 && mPosition >= mSource.mLength; }
};

AudioSourceInstance *DeathNotingSource::makeInstance()
{
	return new DeathNotingInstance(*this);
}
} // namespace

// However a voice ends, on the user's thread or in a block on the mixing thread, its instance is
// destroyed on the user's thread and without the audio mutex: the audio thread frees nothing and
// no destructor makes it wait.
TEST(VoicesThread, EndedVoicesAreDestroyedOnTheUsersThreadWithoutTheMutex)
{
	struct Way
	{
		const char *mName;
		unsigned long long mLength; // 0: endless
		std::function<void(::Cantabo::Cantabo &, DeathNotingSource &, handle, std::function<void()>)> mEnd;
	};
	const auto mixOnAnotherThread = [](::Cantabo::Cantabo &aEngine) {
		std::thread mixer([&aEngine] { CantaboTest::mixFrames(aEngine, 2048); });
		mixer.join();
	};
	const Way ways[] = {
		{"stop", 0, [](::Cantabo::Cantabo &e, DeathNotingSource &, handle h, std::function<void()>) { e.stop(h); }},
		{"stopAll", 0, [](::Cantabo::Cantabo &e, DeathNotingSource &, handle, std::function<void()>) { e.stopAll(); }},
		{"the source stops", 0, [](::Cantabo::Cantabo &, DeathNotingSource &s, handle, std::function<void()>) { s.stop(); }},
		{"it finishes in a block, then a play", 100,
			[](::Cantabo::Cantabo &e, DeathNotingSource &s, handle, std::function<void()> aMix) {
				aMix();
				e.stop(e.play(s));
			}},
		{"a scheduled stop in a block, then the source stops", 0,
			[](::Cantabo::Cantabo &e, DeathNotingSource &s, handle h, std::function<void()> aMix) {
				e.scheduleStop(h, 0.001);
				aMix();
				s.stop();
			}},
		{"stolen by a play", 0,
			[](::Cantabo::Cantabo &e, DeathNotingSource &s, handle, std::function<void()>) {
				for (unsigned int i = 0; i < ::Cantabo::VOICE_COUNT; i++)
					e.play(s);
				e.stopAll();
			}},
	};
	for (const Way &way : ways)
	{
		SCOPED_TRACE(way.mName);
		::Cantabo::Cantabo engine;
		CantaboTest::initOffline(engine, 44100, 2048);
		DeathNotingSource source(engine, way.mLength);
		const handle h = engine.play(source);
		ASSERT_NE(h, 0u);
		way.mEnd(engine, source, h, [&] { mixOnAnotherThread(engine); });
		EXPECT_FALSE(engine.isValidVoiceHandle(h));
		ASSERT_FALSE(source.mDeaths.empty());
		for (const DeathNotingSource::Death &death : source.mDeaths)
		{
			EXPECT_EQ(death.mThread, std::this_thread::get_id());
			EXPECT_FALSE(death.mUnderMutex);
		}
	}
}

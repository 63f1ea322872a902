// One thread plays, changes and stops voices as fast as it can while another drives the block
// loop: no race, no deadlock, and every voice is accounted for.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
// A device blocks between buffers; without a pause the mixer would retake the mutex at once and
// starve the other thread (the mutex is not fair).
void paceLikeADevice()
{
	std::this_thread::sleep_for(std::chrono::microseconds(20));
}

class GainInstance : public FilterInstance
{
public:
	GainInstance() { allocateParams(1); }
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels, float,
		Cantabo::time aTime) override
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
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	GainFilter gain;
	TestSource endless([](unsigned long long n, unsigned int) { return (float)(n % 100) * 0.001f; });
	TestSource shortOne([](unsigned long long, unsigned int) { return 0.1f; }, 300);
	endless.setFilter(0, &gain);

	std::atomic<bool> done{false};
	std::atomic<unsigned int> blocks{0};
	std::thread mixer([&] {
		std::vector<float> out(256 * 2);
		while (!done.load())
		{
			engine.mix(out.data(), 256);
			blocks++;
			paceLikeADevice();
		}
	});

	const handle group = engine.createVoiceGroup();
	std::vector<handle> kept;
	unsigned int stoppedOwn = 0;
	// At least 2000 rounds, and as many as it takes for the mixer to run 200 blocks meanwhile.
	for (int round = 0; round < 2000 || blocks.load() < 200; round++)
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
	const unsigned int seen = blocks.load();
	while (blocks.load() < seen + 4)
		std::this_thread::yield();
	done = true;
	mixer.join();

	EXPECT_EQ(engine.countAudioSource(endless), (int)kept.size()) << "no voice lost or left over";
	for (handle h : kept)
		EXPECT_TRUE(engine.isValidVoiceHandle(h));
	EXPECT_GT(stoppedOwn, 0u);
}

TEST(VoicesThread, DestroyingSourcesAndFiltersWhileTheMixerRuns)
{
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	std::atomic<bool> done{false};
	std::atomic<unsigned int> blocks{0};
	std::thread mixer([&] {
		std::vector<float> out(256 * 2);
		while (!done.load())
		{
			engine.mix(out.data(), 256);
			blocks++;
			paceLikeADevice();
		}
	});
	for (int round = 0; round < 300; round++)
	{
		auto filter = std::make_unique<GainFilter>();
		auto source = std::make_unique<TestSource>([](unsigned long long, unsigned int) { return 0.2f; });
		source->setFilter(1, filter.get());
		for (int i = 0; i < 5; i++)
			engine.play(*source);
		engine.setGlobalFilter(round % 8, filter.get());
		// Each round's objects are mixed at least once before they go.
		const unsigned int seen = blocks.load();
		while (blocks.load() < seen + 2)
			std::this_thread::yield();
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
	done = true;
	mixer.join();
	EXPECT_EQ(engine.getVoiceCount(), 0u);
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
		EXPECT_EQ(engine.mFilterSlotInstance[i], nullptr);
}

// Ducking on an offline engine: a voice on the main mix falls to the ducked level while a bus plays
// and comes back once the bus falls quiet.
#include "test_filters_support.h"
#include "cantabo_bus.h"
#include "cantabo_duckfilter.h"
#include "cantabo_engine.h"
#include "cantabo_test_engine.h"

using namespace FilterTest;
using Cantabo::DuckFilter;
using Cantabo::DuckFilterInstance;
using CantaboTest::TestSource;

namespace
{
constexpr unsigned int RATE = 44100;
constexpr unsigned int BLOCK = 512;

class Ducking : public ::testing::Test
{
protected:
	Cantabo::Cantabo mEngine;
	void SetUp() override
	{
		CantaboTest::initOffline(mEngine, RATE, 2048, 2);
		mEngine.setPostClipScaler(1.0f);
		mEngine.setGlobalVolume(1.0f);
	}
	DuckFilterInstance *duckOf(Cantabo::handle aVoice)
	{
		Cantabo::AudioSourceInstance *v = CantaboTest::voiceOf(mEngine, aVoice);
		return static_cast<DuckFilterInstance *>(v->mFilter[0]);
	}
	// Mean of the left channel over one block: the music's level (the speech is a sine with a
	// whole number of periods per block).
	double mixBlock()
	{
		std::vector<float> out = CantaboTest::mixFrames(mEngine, BLOCK);
		double sum = 0;
		for (unsigned int i = 0; i < BLOCK; i++)
			sum += out[2 * i];
		return sum / BLOCK;
	}
};
} // namespace

TEST_F(Ducking, AVoiceDucksWhileTheBusPlaysAndComesBackAfter)
{
	struct Case
	{
		float mOn, mOff, mLevel;
	} cases[] = {{0.1f, 0.5f, 0.5f}, {0.05f, 0.2f, 0.2f}, {0.0f, 0.0f, 0.3f}};
	for (const Case &c : cases)
	{
		mEngine.stopAll();
		Cantabo::Bus bus;
		bus.setVisualizationEnable(true);
		Cantabo::handle busVoice = mEngine.play(bus);
		ASSERT_NE(busVoice, 0u);
		TestSource music([](unsigned long long, unsigned int) { return 0.4f; });
		TestSource speech([](unsigned long long n, unsigned int) { return (float)(0.3 * sin(2 * PI * (double)n / 64)); });
		DuckFilter duck;
		ASSERT_EQ(duck.setParams(&mEngine, busVoice, c.mOn, c.mOff, c.mLevel), Cantabo::NO_ERROR);
		music.setFilter(0, &duck);
		Cantabo::handle musicVoice = mEngine.play(music, 1.0f);
		for (int b = 0; b < 4; b++)
			mixBlock();
		const double full = mixBlock();
		ASSERT_GT(full, 0.1);
		EXPECT_EQ(duckOf(musicVoice)->mCurrentLevel, 1.0f);

		Cantabo::handle speechVoice = bus.play(speech, 1.0f);
		ASSERT_NE(speechVoice, 0u);
		// The bus's level is read from its previous block, and the ramp takes the on-ramp.
		const unsigned int onBlocks = (unsigned int)ceil(c.mOn * RATE / BLOCK) + 2;
		double level = 0;
		for (unsigned int b = 0; b < onBlocks; b++)
		{
			level = mixBlock();
			EXPECT_GE(duckOf(musicVoice)->mCurrentLevel, c.mLevel);
		}
		EXPECT_FLOAT_EQ(duckOf(musicVoice)->mCurrentLevel, c.mLevel) << "on ramp " << c.mOn;
		level = mixBlock();
		EXPECT_NEAR(level / full, c.mLevel, 0.02) << "heard ducked";

		mEngine.stop(speechVoice);
		const unsigned int offBlocks = (unsigned int)ceil(c.mOff * RATE / BLOCK) + 2;
		for (unsigned int b = 0; b < offBlocks; b++)
			mixBlock();
		EXPECT_FLOAT_EQ(duckOf(musicVoice)->mCurrentLevel, 1.0f) << "off ramp " << c.mOff;
		EXPECT_NEAR(mixBlock() / full, 1.0, 0.01) << "heard at full level again";
		mEngine.stopAll();
	}
}

TEST_F(Ducking, TheRampsTakeTheirSetTimes)
{
	Cantabo::Bus bus;
	bus.setVisualizationEnable(true);
	Cantabo::handle busVoice = mEngine.play(bus);
	TestSource music([](unsigned long long, unsigned int) { return 0.4f; });
	TestSource speech([](unsigned long long n, unsigned int) { return (float)(0.3 * sin(2 * PI * (double)n / 64)); });
	DuckFilter duck;
	ASSERT_EQ(duck.setParams(&mEngine, busVoice), Cantabo::NO_ERROR); // 0.1 s down, 0.5 s up, level 0.5
	music.setFilter(0, &duck);
	Cantabo::handle musicVoice = mEngine.play(music, 1.0f);
	mixBlock();
	Cantabo::handle speechVoice = bus.play(speech, 1.0f);
	// The bus is mixed before the music (it took the earlier voice slot), so the music hears the
	// bus's level of the same block: one block of falling at 0.5 / 4410 per sample.
	mixBlock();
	EXPECT_NEAR(duckOf(musicVoice)->mCurrentLevel, 1.0f - BLOCK * 0.5f / 4410, 1e-4);
	for (int b = 0; b < 12; b++)
		mixBlock();
	mEngine.stop(speechVoice);
	mixBlock();
	EXPECT_NEAR(duckOf(musicVoice)->mCurrentLevel, 0.5f + BLOCK * 0.5f / 22050, 1e-4);
}

TEST_F(Ducking, SetParamsNeedsAnEnginePlayingTheVoiceAndRampsInRange)
{
	Cantabo::Bus bus;
	Cantabo::handle busVoice = mEngine.play(bus);
	struct Case
	{
		bool mEngine;
		Cantabo::handle mVoice;
		float mOn, mOff, mLevel;
		Cantabo::result mResult;
	} cases[] = {{true, busVoice, 0.2f, 0.3f, 0.4f, Cantabo::NO_ERROR}, {false, busVoice, 0.1f, 0.5f, 0.5f, Cantabo::INVALID_PARAMETER},
		{true, busVoice + 0x1000, 0.1f, 0.5f, 0.5f, Cantabo::INVALID_PARAMETER}, {true, 0, 0.1f, 0.5f, 0.5f, Cantabo::INVALID_PARAMETER},
		{true, busVoice, -0.1f, 0.5f, 0.5f, Cantabo::INVALID_PARAMETER}, {true, busVoice, 0.1f, 1.5f, 0.5f, Cantabo::INVALID_PARAMETER},
		{true, busVoice, 0.1f, 0.5f, NAN, Cantabo::INVALID_PARAMETER}};
	for (const auto &c : cases)
	{
		DuckFilter duck;
		EXPECT_EQ(duck.setParams(c.mEngine ? &mEngine : nullptr, c.mVoice, c.mOn, c.mOff, c.mLevel), c.mResult);
		if (c.mResult != Cantabo::NO_ERROR)
		{
			EXPECT_TRUE(duck.mEngine == nullptr && duck.mListenedBus == 0 && duck.mOnRamp == 0.1f &&
				duck.mOffRamp == 0.5f && duck.mLevel == 0.5f);
		}
	}
	// A listened voice that is not a bus never ducks.
	TestSource tone([](unsigned long long n, unsigned int) { return (float)(0.5 * sin(0.1 * (double)n)); });
	TestSource music([](unsigned long long, unsigned int) { return 0.4f; });
	Cantabo::handle toneVoice = mEngine.play(tone);
	DuckFilter duck;
	ASSERT_EQ(duck.setParams(&mEngine, toneVoice, 0, 0, 0), Cantabo::NO_ERROR);
	music.setFilter(0, &duck);
	Cantabo::handle musicVoice = mEngine.play(music);
	for (int b = 0; b < 4; b++)
		mixBlock();
	EXPECT_EQ(duckOf(musicVoice)->mCurrentLevel, 1.0f);
	mEngine.stopAll();
}

// A voice on engine B whose filter listens to a bus on engine A: B's mixing thread holds B's mutex,
// not A's, so the filter leaves A's voices alone (it does not duck) while A's thread mixes the bus.
TEST(DuckingThread, ListeningToABusOfAnotherEngineLeavesItAlone)
{
	Cantabo::Cantabo a, b;
	CantaboTest::initOffline(a, RATE, 256, 2);
	CantaboTest::initOffline(b, RATE, 256, 2);
	Cantabo::Bus bus;
	bus.setVisualizationEnable(true);
	const Cantabo::handle busVoice = a.play(bus);
	ASSERT_NE(busVoice, 0u);
	TestSource loud([](unsigned long long, unsigned int) { return 0.9f; });
	ASSERT_NE(bus.play(loud), 0u);
	DuckFilter duck;
	ASSERT_EQ(duck.setParams(&a, busVoice, 0.0f, 0.0f, 0.1f), Cantabo::NO_ERROR);
	TestSource music([](unsigned long long, unsigned int) { return 0.4f; });
	music.setFilter(0, &duck);
	const Cantabo::handle musicVoice = b.play(music, 1.0f);
	ASSERT_NE(musicVoice, 0u);
	{
		CantaboTest::MixingThread mixerA(a, 256, 100);
		CantaboTest::MixingThread mixerB(b, 256, 100);
		mixerA.waitBlocks(50);
		mixerB.waitBlocks(50);
	}
	Cantabo::AudioSourceInstance *v = CantaboTest::voiceOf(b, musicVoice);
	ASSERT_NE(v, nullptr);
	EXPECT_EQ(static_cast<DuckFilterInstance *>(v->mFilter[0])->mCurrentLevel, 1.0f);
}

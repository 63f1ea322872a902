// Voice attributes, their fades, oscillations and timers against the voices' own clocks, the global
// volume fader, and the filter parameter operations.
#include "test_mixer_support.h"
#include "cantabo_fftfilter.h"

#include <limits>
#include <thread>

using namespace MixerTest;
using CantaboTest::TestSource;
using Cantabo::AudioSourceInstance;
using Cantabo::Fader;

namespace
{
// The faders are evaluated once per block, so a one-second fade over a range of 1 moves by 0.01 a
// block. That is why the halfway checks below allow 0.011.
constexpr unsigned int BLOCK = 441; // a hundredth of a second at 44100 Hz
constexpr double PI = 3.14159265358979323846;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Fixture with one voice of constant output, already playing at volume 1, pan 0 and speed 1. Tests
// set an attribute, advance the voice with playFor or mix, then read it back through the getters
// or straight from the voice's faders.
class Attributes : public OfflineEngine
{
protected:
	std::unique_ptr<TestSource> mSource;
	handle mVoice = 0;

	void SetUp() override
	{
		start(2, 0, 44100, Cantabo::RESAMPLE_LINEAR);
		mSource.reset(new TestSource(constant(0.1f)));
		mVoice = engine().play(*mSource);
	}
	void TearDown() override { mSource.reset(); }

	// Mixes blocks until the voice has played aSeconds (or stopped); returns its stream time.
	double playFor(double aSeconds, handle aVoice = 0)
	{
		// Zero stands for the fixture's own voice.
		handle h = aVoice ? aVoice : mVoice;
		// The target is relative to the voice's present clock, so successive calls add up: 0.3 and
		// then 0.2 end at about 0.5 s.
		double target = engine().getStreamTime(h) + aSeconds;
		// The small slack absorbs rounding in the summed block times; without it a clock a hair
		// below the target would cost a whole extra block. The voice must not be paused here,
		// since its clock would stand still and the loop would not end.
		while (engine().isValidVoiceHandle(h) && engine().getStreamTime(h) < target - 1e-9)
			mix(BLOCK);
		// If the voice stopped on the way, its handle is stale and this gives 0, not the time it
		// reached.
		return engine().getStreamTime(h);
	}
};

TEST_F(Attributes, VolumeFadeIsHalfwayAtHalfTimeAndExactlyZeroOneBlockAfterItsEnd)
{
	engine().fadeVolume(mVoice, 0.0f, 1.0);
	playFor(0.5);
	EXPECT_NEAR(engine().getVolume(mVoice), 0.5f, 0.011f);
	// Steps block by block through the second half of the fade. The loop leaves on the first block
	// whose end lies past 1.0 s, so the checks after it see the very block that finishes the fade.
	for (;;)
	{
		mix(BLOCK);
		double t = engine().getStreamTime(mVoice);
		if (t > 1.0)
			break;
		// A clock standing exactly at the end still counts as fading; the fader finishes only once
		// the time is past it.
		ASSERT_EQ(voice(mVoice)->mVolumeFader.mActive, Fader::FADING);
		// The value belongs to the end of the block just mixed, not its start: with the clock at
		// 0.75 s the volume is 0.25.
		ASSERT_NEAR(engine().getVolume(mVoice), 1.0 - t, 1e-5);
	}
	// Exact comparison on purpose: the finished fade must land on its target and leave no rounding
	// residue.
	EXPECT_EQ(engine().getVolume(mVoice), 0.0f);
	EXPECT_EQ(voice(mVoice)->mVolumeFader.mActive, Fader::FINISHED);
	EXPECT_EQ(engine().getOverallVolume(mVoice), 0.0f);
}

TEST_F(Attributes, FadeOfAPausedVoiceWaitsForItsClock)
{
	engine().fadeVolume(mVoice, 0.0f, 1.0);
	playFor(0.3);
	float before = engine().getVolume(mVoice);
	engine().setPause(mVoice, true);
	// A full second of mixing, longer than the 0.7 s the fade has left, so a fade tied to the
	// engine's clock would have ended by now.
	for (int i = 0; i < 100; i++)
		mix(BLOCK);
	EXPECT_EQ(engine().getVolume(mVoice), before);
	engine().setPause(mVoice, false);
	// The voice's clock goes on from 0.3 s to about 0.5 s, so the volume is about 0.5, as if the
	// pause had not happened.
	double t = playFor(0.2);
	EXPECT_NEAR(engine().getVolume(mVoice), 1.0 - t, 1e-5);
}

TEST_F(Attributes, ImmediateFadesSetTheValue)
{
	engine().fadeVolume(mVoice, 0.25f, 0.0);
	EXPECT_EQ(engine().getVolume(mVoice), 0.25f);
	// No fader is left running, so later blocks have nothing that could change the value.
	EXPECT_EQ(voice(mVoice)->mVolumeFader.mActive, Fader::IDLE);
	// A negative duration counts as zero.
	engine().fadePan(mVoice, 0.5f, -1.0);
	EXPECT_EQ(engine().getPan(mVoice), 0.5f);
	// With equal ends there is nothing to swing between, so the value is set at once in spite of
	// the valid period.
	engine().oscillateVolume(mVoice, 0.3f, 0.3f, 2.0);
	EXPECT_EQ(engine().getVolume(mVoice), 0.3f);
	engine().fadeRelativePlaySpeed(mVoice, 1.5f, 0.0);
	EXPECT_EQ(engine().getRelativePlaySpeed(mVoice), 1.5f);
}

struct OscillationCase
{
	const char *mName;
	// The order of the two ends does not matter: VolumeDown goes from 1 to 0, yet expects the same
	// swing as VolumeUp, rising first.
	float mFrom, mTo;
	float mLow, mHigh; // the swing
	int mAttribute;    // 0 volume, 1 pan, 2 speed
};

class AttributeOscillation : public Attributes, public ::testing::WithParamInterface<OscillationCase>
{
};

// Starts at the middle, rises first, and swings between the two values with the given period.
TEST_P(AttributeOscillation, SwingsBetweenTheValues)
{
	const OscillationCase &c = GetParam();
	const double period = 2.0;
	auto read = [&]() {
		return c.mAttribute == 0 ? engine().getVolume(mVoice)
								 : (c.mAttribute == 1 ? engine().getPan(mVoice) : engine().getRelativePlaySpeed(mVoice));
	};
	if (c.mAttribute == 0)
		engine().oscillateVolume(mVoice, c.mFrom, c.mTo, period);
	else if (c.mAttribute == 1)
		engine().oscillatePan(mVoice, c.mFrom, c.mTo, period);
	else
		engine().oscillateRelativePlaySpeed(mVoice, c.mFrom, c.mTo, period);
	// For the speed case, 0.5 to 2.0, the middle is 1.25 and half the swing is 0.75, so the peak
	// at a quarter period is 1.25 + 0.75 = 2.0.
	float middle = 0.5f * (c.mLow + c.mHigh), half = 0.5f * (c.mHigh - c.mLow);
	float low = 1e9f, high = -1e9f;
	// 300 blocks make 3 s, one and a half periods. The peak falls at 0.5 s and the trough at 1.5
	// s, so both extremes are met.
	for (int i = 0; i < 300; i++)
	{
		mix(BLOCK);
		double t = engine().getStreamTime(mVoice);
		float v = read();
		ASSERT_NEAR(v, middle + half * sin(2 * PI * t / period), 1e-4) << t;
		low = std::min(low, v);
		high = std::max(high, v);
	}
	EXPECT_NEAR(low, c.mLow, 1e-3);
	EXPECT_NEAR(high, c.mHigh, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, AttributeOscillation,
	::testing::Values(OscillationCase{"VolumeUp", 0, 1, 0, 1, 0}, OscillationCase{"VolumeDown", 1, 0, 0, 1, 0},
		OscillationCase{"Pan", -1, 1, -1, 1, 1}, OscillationCase{"Speed", 0.5f, 2.0f, 0.5f, 2.0f, 2}),
	[](const ::testing::TestParamInfo<OscillationCase> &aInfo) { return std::string(aInfo.param.mName); });

TEST_F(Attributes, SchedulersFireAtTheFirstBlockEndingAfterTheirTime)
{
	// Both voices start before any mixing, so their clocks run together and both timers come due
	// in the same block.
	handle second = engine().play(*mSource);
	engine().scheduleStop(mVoice, 0.5);
	engine().schedulePause(second, 0.5);
	const unsigned int frames = 1000; // block k ends at k * 1000 / 44100 s; k = 23 is the first past 0.5
	for (int k = 1; k <= 22; k++)
		mix(frames);
	// After 22 blocks the clocks stand at 22000 / 44100 = 0.4989 s, so neither timer may have
	// fired yet; the next block ends at 0.5215 s.
	EXPECT_TRUE(engine().isValidVoiceHandle(mVoice));
	EXPECT_FALSE(engine().getPause(second));
	mix(frames);
	EXPECT_FALSE(engine().isValidVoiceHandle(mVoice));
	EXPECT_TRUE(engine().getPause(second));
	// A timer that has fired is disarmed, so the voice would not be paused by it again after being
	// resumed.
	EXPECT_EQ(voice(second)->mPauseTimer.mActive, Fader::IDLE);
}

// A delay of zero or less takes effect inside the call itself; no block is mixed before the
// checks.
TEST_F(Attributes, ZeroDelaySchedulersActAtOnce)
{
	handle second = engine().play(*mSource);
	engine().schedulePause(mVoice, 0.0);
	EXPECT_TRUE(engine().getPause(mVoice));
	engine().scheduleStop(second, -1.0);
	EXPECT_FALSE(engine().isValidVoiceHandle(second));
}

TEST_F(Attributes, PausingCancelsAPendingPauseTimer)
{
	engine().schedulePause(mVoice, 0.2);
	// Pausing by hand disarms the timer, and resuming does not arm it again.
	engine().setPause(mVoice, true);
	engine().setPause(mVoice, false);
	// Runs well past the 0.2 s at which the cancelled timer was due.
	playFor(0.5);
	EXPECT_FALSE(engine().getPause(mVoice));
}

struct GainCase
{
	const char *mName;
	unsigned int mChannels;
	std::function<void(Cantabo::Cantabo &, handle)> mApply;
	// Expected gains from channel 0 on. Only as many entries as are listed get compared, and the
	// list may be longer than the voice's channel count.
	std::vector<float> mGains;
};

class AttributeGains : public OfflineEngine, public ::testing::WithParamInterface<GainCase>
{
};

TEST_P(AttributeGains, SetTheChannelGains)
{
	const GainCase &c = GetParam();
	// This fixture has no set-up of its own, so each case starts the engine here.
	start(2);
	TestSource source(constant(0.0f), 0, c.mChannels);
	handle h = engine().play(source);
	c.mApply(engine(), h);
	for (unsigned int k = 0; k < c.mGains.size(); k++)
		EXPECT_NEAR(voice(h)->mChannelVolume[k], c.mGains[k], 1e-7) << k;
}

// A voice starts centred with 0.70710677, the square root of one half, on its first two channels,
// so cases that expect this value show that a gain was left alone. Full left gives 1 and 0. With
// absolute gains 1 and 0 on eight channels, channels 2 and 3 get 0.5, halfway between the two.
// Setting channel 2 of a two-channel voice leaves entries 2 and 3 at 1.
INSTANTIATE_TEST_SUITE_P(Cases, AttributeGains,
	::testing::Values(
		GainCase{"PanLeftMono", 1, [](Cantabo::Cantabo &e, handle h) { e.setPan(h, -1); }, {1, 0}},
		GainCase{"PanRightStereo", 2, [](Cantabo::Cantabo &e, handle h) { e.setPan(h, 1); }, {0, 1}},
		GainCase{"PanLeftSix", 6, [](Cantabo::Cantabo &e, handle h) { e.setPan(h, -1); },
			{1, 0, 0.70710677f, 1, 1, 0}},
		GainCase{"AbsoluteEight", 8, [](Cantabo::Cantabo &e, handle h) { e.setPanAbsolute(h, 1, 0); },
			{1, 0, 0.5f, 0.5f, 1, 0, 1, 0}},
		GainCase{"AbsoluteQuad", 4, [](Cantabo::Cantabo &e, handle h) { e.setPanAbsolute(h, 0.25f, 0.75f); },
			{0.25f, 0.75f, 0.25f, 0.75f}},
		GainCase{"ChannelBeyondTheVoiceIgnored", 2,
			[](Cantabo::Cantabo &e, handle h) { e.setChannelVolume(h, 2, 0.5f); },
			{0.70710677f, 0.70710677f, 1, 1}},
		GainCase{"ChannelVolume", 4, [](Cantabo::Cantabo &e, handle h) { e.setChannelVolume(h, 3, 0.5f); },
			{0.70710677f, 0.70710677f, 0.70710677f, 0.5f}},
		GainCase{"NotFiniteIgnored", 2,
			[](Cantabo::Cantabo &e, handle h) {
				// Each call names a valid voice and a valid channel, so the value alone is the
				// reason it is ignored.
				e.setPan(h, NaN);
				e.setPanAbsolute(h, INF, 0);
				e.setChannelVolume(h, 0, NaN);
			},
			{0.70710677f, 0.70710677f}}),
	[](const ::testing::TestParamInfo<GainCase> &aInfo) { return std::string(aInfo.param.mName); });

TEST_F(Attributes, PanAbsoluteStopsAPanFadeButSetPanDoesNot)
{
	engine().fadePan(mVoice, 1.0f, 1.0);
	// The running fade overwrites this in the next block. It also keeps its original start of 0,
	// so halfway it gives 0.5; a fade restarted from -1 would give 0.
	engine().setPan(mVoice, -1.0f);
	playFor(0.5);
	EXPECT_NEAR(engine().getPan(mVoice), 0.5f, 0.011f);
	engine().setPanAbsolute(mVoice, 1.0f, 1.0f);
	// Gives a surviving fade time to overwrite the gains; with the fader idle they stay as set.
	playFor(0.2);
	EXPECT_EQ(voice(mVoice)->mChannelVolume[0], 1.0f);
	EXPECT_EQ(voice(mVoice)->mPanFader.mActive, Fader::IDLE);
}

TEST_F(Attributes, RelativePlaySpeed)
{
	// The base rate differs from the engine's, so the product of rate and speed can be told apart
	// from either factor.
	TestSource slow(constant(0.1f), 0, 1, 22050.0f);
	handle h = engine().play(slow);
	EXPECT_EQ(engine().setRelativePlaySpeed(h, 0.0f), Cantabo::INVALID_PARAMETER);
	EXPECT_EQ(engine().setRelativePlaySpeed(h, -2.0f), Cantabo::INVALID_PARAMETER);
	EXPECT_EQ(engine().setRelativePlaySpeed(h, NaN), Cantabo::INVALID_PARAMETER);
	EXPECT_EQ(engine().setRelativePlaySpeed(h, INF), Cantabo::INVALID_PARAMETER);
	EXPECT_EQ(engine().getRelativePlaySpeed(h), 1.0f);
	EXPECT_EQ(engine().setRelativePlaySpeed(h, 2.0f), Cantabo::NO_ERROR);
	// The voice holds the effective rate, 22050 * 2 = 44100, while getSamplerate reports the base
	// rate without the speed.
	EXPECT_EQ(voice(h)->mSamplerate, 44100.0f);
	EXPECT_EQ(engine().getSamplerate(h), 22050.0f);
	engine().setSamplerate(h, 11025.0f);
	// A new base rate is multiplied by the speed in force: 11025 * 2 = 22050.
	EXPECT_EQ(voice(h)->mSamplerate, 22050.0f);
	EXPECT_EQ(engine().setRelativePlaySpeed(0x7FFFF, 2.0f), Cantabo::NO_ERROR); // no voice handled
}

TEST_F(Attributes, RefusedSpeedStillEndsASpeedFade)
{
	for (float refused : {0.0f, -2.0f})
	{
		SCOPED_TRACE(refused);
		// Puts the speed back to 1 for the second pass, which would otherwise start from where the
		// first one stopped.
		engine().setRelativePlaySpeed(mVoice, 1.0f);
		engine().fadeRelativePlaySpeed(mVoice, 2.0f, 1.0);
		playFor(0.1);
		const float reached = engine().getRelativePlaySpeed(mVoice);
		// Makes sure the fade has moved, to about 1.1, so that the value kept later is neither the
		// start nor the target.
		ASSERT_GT(reached, 1.0f);
		EXPECT_EQ(engine().setRelativePlaySpeed(mVoice, refused), Cantabo::INVALID_PARAMETER);
		EXPECT_EQ(voice(mVoice)->mSpeedFader.mActive, Fader::IDLE);
		// A fade still running would reach about 1.3 in this time.
		playFor(0.2);
		EXPECT_EQ(engine().getRelativePlaySpeed(mVoice), reached) << "the speed stays where the fade was";
	}
}

TEST_F(Attributes, SpeedFadeThroughZeroStopsAtTheLastPositiveSpeed)
{
	// The speed follows 1 - 2t and would reach zero at 0.5 s. The 200 blocks last 2 s, so they
	// cover the crossing, the negative half and the time after the fade's end.
	engine().fadeRelativePlaySpeed(mVoice, -1.0f, 1.0);
	for (int i = 0; i < 200; i++)
	{
		std::vector<float> out = mix(BLOCK);
		ASSERT_GT(engine().getRelativePlaySpeed(mVoice), 0.0f);
		ASSERT_GT(voice(mVoice)->mSamplerate, 0.0f);
		for (float v : out)
			ASSERT_TRUE(std::isfinite(v));
	}
	// One block lowers the speed by 0.02, so the last positive value before the crossing lies
	// within one such step of zero.
	EXPECT_LT(engine().getRelativePlaySpeed(mVoice), 0.02f);
}

TEST_F(Attributes, ValuesThatAreNotFiniteAreIgnored)
{
	engine().setVolume(mVoice, NaN);
	engine().setSamplerate(mVoice, NaN);
	// Rates that are finite but not positive are ignored just like NaN.
	engine().setSamplerate(mVoice, -8000.0f);
	engine().setSamplerate(mVoice, 0.0f);
	engine().setLoopPoint(mVoice, INF);
	engine().fadeVolume(mVoice, NaN, 1.0);
	// A NaN duration must not be taken for the immediate case, which would set the volume to 0
	// here.
	engine().fadeVolume(mVoice, 0.0f, NaN);
	engine().fadePan(mVoice, 1.0f, INF);
	engine().oscillateVolume(mVoice, 0.0f, 1.0f, INF);
	engine().oscillateRelativePlaySpeed(mVoice, NaN, 1.0f, 1.0);
	engine().schedulePause(mVoice, NaN);
	engine().scheduleStop(mVoice, INF);
	engine().fadeGlobalVolume(NaN, 1.0);
	engine().oscillateGlobalVolume(0.0f, 1.0f, NaN);
	EXPECT_EQ(engine().seek(mVoice, NaN), Cantabo::INVALID_PARAMETER);
	EXPECT_EQ(engine().seek(mVoice, -INF), Cantabo::INVALID_PARAMETER);
	// Lets time pass, so that any fader or timer armed by mistake would show in the values below.
	playFor(0.2);
	AudioSourceInstance *v = voice(mVoice);
	// Shows too that the infinite stop delay did not end the voice.
	ASSERT_NE(v, nullptr);
	EXPECT_EQ(engine().getVolume(mVoice), 1.0f);
	EXPECT_EQ(engine().getSamplerate(mVoice), 44100.0f);
	EXPECT_EQ(engine().getLoopPoint(mVoice), 0.0);
	EXPECT_EQ(engine().getPan(mVoice), 0.0f);
	EXPECT_FALSE(engine().getPause(mVoice));
	EXPECT_EQ(v->mVolumeFader.mActive, Fader::IDLE);
	EXPECT_EQ(v->mSpeedFader.mActive, Fader::IDLE);
	EXPECT_EQ(v->mStopTimer.mActive, Fader::IDLE);
	EXPECT_EQ(engine().getGlobalVolume(), 1.0f);
}

struct StaleCase
{
	const char *mName;
	// Returns double so that getters of float, bool and integer type share one table; a bool
	// compares as 0 or 1.
	std::function<double(Cantabo::Cantabo &, handle)> mRead;
	double mDefault;
};

class AttributeStale : public OfflineEngine, public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(AttributeStale, GetterOfAHandleWithoutVoiceGivesItsDefault)
{
	start(2);
	TestSource source(constant(0.1f));
	// A looping source cannot run out, so the voice ends through stop alone.
	source.setLooping(true);
	handle h = engine().play(source);
	// Differs from the default of 0, so a getter that still read the stopped voice would be
	// noticed.
	engine().setVolume(h, 0.5f);
	engine().stop(h);
	// Three kinds of handle without a voice: one whose voice was stopped, zero, and a made-up
	// number.
	for (handle stale : {h, (handle)0, (handle)0x5003})
		EXPECT_EQ(GetParam().mRead(engine(), stale), GetParam().mDefault) << stale;
}

// Speed and filter parameter default to 1, the others to 0. The filter case replaces handle 0 with
// 1, because 0 addresses the global filters there and not a voice.
INSTANTIATE_TEST_SUITE_P(Getters, AttributeStale,
	::testing::Values(StaleCase{"Volume", [](Cantabo::Cantabo &e, handle h) { return e.getVolume(h); }, 0},
		StaleCase{"OverallVolume", [](Cantabo::Cantabo &e, handle h) { return e.getOverallVolume(h); }, 0},
		StaleCase{"Pan", [](Cantabo::Cantabo &e, handle h) { return e.getPan(h); }, 0},
		StaleCase{"Samplerate", [](Cantabo::Cantabo &e, handle h) { return e.getSamplerate(h); }, 0},
		StaleCase{"Speed", [](Cantabo::Cantabo &e, handle h) { return e.getRelativePlaySpeed(h); }, 1},
		StaleCase{"Pause", [](Cantabo::Cantabo &e, handle h) { return e.getPause(h); }, 0},
		StaleCase{"Protect", [](Cantabo::Cantabo &e, handle h) { return e.getProtectVoice(h); }, 0},
		StaleCase{"Looping", [](Cantabo::Cantabo &e, handle h) { return e.getLooping(h); }, 0},
		StaleCase{"AutoStop", [](Cantabo::Cantabo &e, handle h) { return e.getAutoStop(h); }, 0},
		StaleCase{"LoopPoint", [](Cantabo::Cantabo &e, handle h) { return e.getLoopPoint(h); }, 0},
		StaleCase{"StreamTime", [](Cantabo::Cantabo &e, handle h) { return e.getStreamTime(h); }, 0},
		StaleCase{"StreamPosition", [](Cantabo::Cantabo &e, handle h) { return e.getStreamPosition(h); }, 0},
		StaleCase{"LoopCount", [](Cantabo::Cantabo &e, handle h) { return e.getLoopCount(h); }, 0},
		StaleCase{"Info", [](Cantabo::Cantabo &e, handle h) { return e.getInfo(h, 1); }, 0},
		StaleCase{"FilterParameter", [](Cantabo::Cantabo &e, handle h) { return e.getFilterParameter(h ? h : 1, 0, 0); },
			1}),
	[](const ::testing::TestParamInfo<StaleCase> &aInfo) { return std::string(aInfo.param.mName); });

TEST_F(Attributes, FlagsAndTheirGetters)
{
	engine().setLooping(mVoice, true);
	engine().setProtectVoice(mVoice, true);
	engine().setAutoStop(mVoice, false);
	engine().setInaudibleBehavior(mVoice, true, true);
	engine().setLoopPoint(mVoice, 1.25);
	EXPECT_TRUE(engine().getLooping(mVoice));
	EXPECT_TRUE(engine().getProtectVoice(mVoice));
	EXPECT_FALSE(engine().getAutoStop(mVoice));
	EXPECT_EQ(engine().getLoopPoint(mVoice), 1.25);
	unsigned int flags = voice(mVoice)->mFlags;
	EXPECT_TRUE(flags & AudioSourceInstance::TICK_WHEN_INAUDIBLE);
	EXPECT_TRUE(flags & AudioSourceInstance::KILL_WHEN_INAUDIBLE);
	// Each call writes both flags, so passing false clears the first while the second stays set.
	engine().setInaudibleBehavior(mVoice, false, true);
	flags = voice(mVoice)->mFlags;
	EXPECT_FALSE(flags & AudioSourceInstance::TICK_WHEN_INAUDIBLE);
	EXPECT_TRUE(flags & AudioSourceInstance::KILL_WHEN_INAUDIBLE);
	engine().setLooping(mVoice, false);
	engine().setAutoStop(mVoice, true);
	EXPECT_FALSE(engine().getLooping(mVoice));
	EXPECT_TRUE(engine().getAutoStop(mVoice));
}

TEST_F(Attributes, StreamPositionFollowsTheSpeedAndStreamTimeDoesNot)
{
	engine().setRelativePlaySpeed(mVoice, 2.0f);
	double t = playFor(0.5);
	// At double speed, half a second of stream time moves the position by a whole second.
	EXPECT_NEAR(engine().getStreamPosition(mVoice), 2 * t, 1e-6);
}

TEST_F(Attributes, GroupFadeStartsEveryMemberFromTheFirstMembersValue)
{
	// Starts at half volume so that the two members differ. A fade from its own value would bring
	// it to 0.25 at half time, while the shared start of 1 gives 0.5.
	handle second = engine().play(*mSource, 0.5f);
	handle group = engine().createVoiceGroup();
	// The fixture's voice joins first, which makes its volume of 1 the start of the group's fade.
	engine().addVoiceToGroup(group, mVoice);
	engine().addVoiceToGroup(group, second);
	engine().fadeVolume(group, 0.0f, 1.0);
	playFor(0.5);
	EXPECT_NEAR(engine().getVolume(mVoice), 0.5f, 0.011f);
	EXPECT_NEAR(engine().getVolume(second), 0.5f, 0.011f);
	engine().setPause(group, true);
	EXPECT_TRUE(engine().getPause(second));
	// Resumes the members without going through the group.
	engine().setPauseAll(false);
	EXPECT_FALSE(engine().getPause(mVoice));
	EXPECT_FALSE(engine().getPause(second));
}

TEST_F(Attributes, UserSeekDiscardsIntoItsOwnScratchNotTheOutputBlock)
{
	mix(BLOCK);
	double position = engine().getStreamPosition(mVoice);
	float *work = engine().mWorkBuffer.mData;
	// Fills the whole work buffer with a marker the source cannot produce, so any write during the
	// seek shows up.
	for (unsigned int i = 0; i < engine().mWorkBuffer.mFloats; i++)
		work[i] = 12345.0f;
	EXPECT_EQ(engine().seek(mVoice, 0.5), Cantabo::NO_ERROR);
	for (unsigned int i = 0; i < engine().mWorkBuffer.mFloats; i++)
		ASSERT_EQ(work[i], 12345.0f) << i;
	auto *instance = static_cast<CantaboTest::TestSourceInstance *>(voice(mVoice));
	// One block was already fetched; the seek discards from where the voice's position stands.
	EXPECT_EQ(instance->mPosition, 512 + (unsigned long long)floor(44100.0 * (0.5 - position)));
	EXPECT_EQ(engine().getStreamPosition(mVoice), 0.5);
}

TEST_F(Attributes, GlobalVolumeOscillatesOnTheEngineClock)
{
	engine().oscillateGlobalVolume(0.0f, 1.0f, 2.0);
	// Half a second is a quarter of the period, where the swing from 0.5 upwards reaches its peak
	// of 1.
	for (int i = 0; i < 50; i++)
		mix(BLOCK);
	EXPECT_NEAR(engine().getGlobalVolume(), 1.0f, 1e-3);
	engine().fadeGlobalVolume(0.5f, 0.0);
	EXPECT_EQ(engine().getGlobalVolume(), 0.5f);
	// One more block shows that the immediate fade also ended the oscillation, which would
	// otherwise overwrite the value.
	mix(BLOCK);
	EXPECT_EQ(engine().getGlobalVolume(), 0.5f);
}

TEST_F(Attributes, FilterParameters)
{
	Cantabo::FFTFilter filter;
	// A slot out of range, an empty slot and a voice without a filter all read as 1.
	EXPECT_EQ(engine().getFilterParameter(0, 8, 0), 1.0f);
	EXPECT_EQ(engine().getFilterParameter(0, 0, 0), 1.0f);
	EXPECT_EQ(engine().getFilterParameter(mVoice, 0, 0), 1.0f);
	engine().setGlobalFilter(2, &filter);
	EXPECT_EQ(engine().getFilterParameter(0, 2, 0), 1.0f);
	engine().setFilterParameter(0, 2, 0, 0.25f);
	EXPECT_EQ(engine().getFilterParameter(0, 2, 0), 0.25f);
	engine().setFilterParameter(0, 2, 0, NaN);
	EXPECT_EQ(engine().getFilterParameter(0, 2, 0), 0.25f);
	EXPECT_EQ(engine().getFilterParameter(0, 2, 5), 0.0f); // beyond the filter's parameters

	engine().fadeFilterParameter(0, 2, 0, 0.75f, 1.0);
	for (int i = 0; i < 50; i++)
		mix(BLOCK);
	// Halfway from 0.25 to 0.75 is 0.5. One block moves the value by 0.005, within the tolerance.
	EXPECT_NEAR(engine().getFilterParameter(0, 2, 0), 0.5f, 0.01f);
	// Takes over from the unfinished fade. It starts from its own middle of 0.5 and peaks at 1
	// after a quarter of its period.
	engine().oscillateFilterParameter(0, 2, 0, 0.0f, 1.0f, 2.0);
	for (int i = 0; i < 50; i++)
		mix(BLOCK);
	EXPECT_NEAR(engine().getFilterParameter(0, 2, 0), 1.0f, 1e-3);
	engine().setGlobalFilter(2, nullptr);
	EXPECT_EQ(engine().getFilterParameter(0, 2, 0), 1.0f);
}

TEST_F(Attributes, VoiceFilterParametersAreAddressedThroughTheHandle)
{
	Cantabo::FFTFilter filter;
	TestSource filtered(constant(0.1f));
	// The filter must be on the source before play, because the voice gets its own filter instance
	// from it.
	filtered.setFilter(1, &filter);
	handle h = engine().play(filtered);
	engine().setFilterParameter(h, 1, 0, 0.5f);
	EXPECT_EQ(engine().getFilterParameter(h, 1, 0), 0.5f);
	EXPECT_EQ(engine().getFilterParameter(0, 1, 0), 1.0f); // the global slot is another instance
	// A slot out of range is ignored and does not spill into the voice's real slot.
	engine().setFilterParameter(h, 9, 0, 0.1f);
	EXPECT_EQ(engine().getFilterParameter(h, 1, 0), 0.5f);
}

TEST_F(Attributes, SettingAGlobalFilterAgainStartsAFreshInstance)
{
	Cantabo::FFTFilter filter;
	engine().setGlobalFilter(0, &filter);
	// Gives the first instance some state: its input position moves on by one block, so a reused
	// instance could be told from a fresh one.
	mix(BLOCK);
	auto *first = static_cast<Cantabo::FFTFilterInstance *>(CANTABO_LOCKED(engine(), engine().mFilterSlotInstance[0]));
	EXPECT_EQ(first->mInputPos[0], Cantabo::FFT_INPUT_START + BLOCK);
	engine().setGlobalFilter(0, &filter);
	auto *second = static_cast<Cantabo::FFTFilterInstance *>(CANTABO_LOCKED(engine(), engine().mFilterSlotInstance[0]));
	// State is compared, not pointers, since a new object may be placed at the address of the old
	// one.
	EXPECT_EQ(second->mInputPos[0], Cantabo::FFT_INPUT_START);
	ASSERT_NE(second->mInputRing, nullptr) << "made before its first block, for the engine's channels";
	EXPECT_EQ(second->mRingChannels, 2u);
	// The ring holds FFT_RING samples for each of the two channels, so the loop covers all of it.
	for (unsigned int i = 0; i < 2 * Cantabo::FFT_RING; i++)
		ASSERT_EQ(second->mInputRing[i], 0.0f) << "a fresh ring, at " << i;
	engine().setGlobalFilter(8, &filter); // no such slot
	EXPECT_EQ(CANTABO_LOCKED(engine(), engine().mFilter[0]), &filter);
}

// Runs without the fixture because it needs a second thread that mixes while this one changes
// faders and volumes.
TEST(AttributesThread, GlobalVolumeChangesWhileTheMixerRuns)
{
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 2048, 2, 0);
	TestSource source(constant(0.1f));
	engine.play(source);
	std::thread mixer([&]() {
		// 256 frames of two channels.
		std::vector<float> out(256 * 2);
		for (int i = 0; i < 300; i++)
			engine.mix(out.data(), 256);
	});
	for (int i = 0; i < 300; i++)
	{
		engine.fadeGlobalVolume(0.0f, 0.5);
		engine.oscillateGlobalVolume(0.2f, 0.8f, 0.3);
		// Last global call of each round, so it decides the final value. It must also end the fade
		// and oscillation started just before, or blocks mixed later would move the volume off
		// 0.7.
		engine.setGlobalVolume(0.7f);
		engine.fadeVolume(1, 0.5f, 0.1);
	}
	// The thread uses the engine by reference, so it has to finish before the final read and
	// before the locals go out of scope.
	mixer.join();
	EXPECT_EQ(engine.getGlobalVolume(), 0.7f);
}
} // namespace

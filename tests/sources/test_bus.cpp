// Buses: a bus voice carries the mix of the voices playing into it, and its bookkeeping never
// reaches voices that are not its own.
#include "cantabo_bus.h"
#include "cantabo_filter.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
constexpr float POST_CLIP = 0.95f; // the engine's default scaler after clipping
constexpr float EQUAL_POWER = 0.70710677f;

// Distinct, low-level waveforms, so that sums never clip and a misplaced sample shows.
float waveA(unsigned long long aSample, unsigned int aChannel)
{
	return 0.2f * sinf(0.031f * (float)aSample + (float)aChannel) + 0.01f * (float)aChannel;
}
float waveB(unsigned long long aSample, unsigned int aChannel)
{
	return 0.15f * cosf(0.0127f * (float)aSample) - 0.05f * (float)aChannel;
}
float constantHalf(unsigned long long, unsigned int)
{
	return 0.5f;
}

// An offline engine whose resamplers copy samples exactly, so outputs can be compared sample by sample.
struct ExactEngine
{
	// Plays aBus at aVolume on every speaker at full gain, without the ramp that the change from
	// the centred pan would otherwise put on its first block.
	handle playFlat(Bus &aBus, float aVolume = 1.0f)
	{
		handle voice = mEngine.play(aBus, aVolume, 0.0f, true);
		mEngine.setPanAbsolute(voice, 1.0f, 1.0f);
		mEngine.setVolume(voice, aVolume); // a paused voice takes its new gains without a ramp
		mEngine.setPause(voice, false);
		return voice;
	}

	::Cantabo::Cantabo mEngine;
	explicit ExactEngine(unsigned int aChannels = 2)
	{
		CantaboTest::initOffline(mEngine, 44100, 2048, aChannels);
		mEngine.setMainResampler(RESAMPLE_NEAREST);
	}
	std::vector<float> mix(unsigned int aFrames) { return CantaboTest::mixFrames(mEngine, aFrames); }
};

void expectNear(const std::vector<float> &aActual, const std::vector<float> &aExpected, float aTolerance,
                const char *aWhat)
{
	ASSERT_EQ(aActual.size(), aExpected.size()) << aWhat;
	for (size_t i = 0; i < aActual.size(); i++)
		ASSERT_NEAR(aActual[i], aExpected[i], aTolerance) << aWhat << " at float " << i;
}

float peakOf(const std::vector<float> &aSamples)
{
	float peak = 0;
	for (float s : aSamples)
		peak = std::max(peak, fabsf(s));
	return peak;
}

// Multiplies every sample by a gain: enough to hear whether a bus's filter slot is in use.
class GainFilter;
class GainFilterInstance : public FilterInstance
{
public:
	float mGain;
	explicit GainFilterInstance(float aGain) : mGain(aGain) {}
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels, float,
	            ::Cantabo::time) override
	{
		for (unsigned int c = 0; c < aChannels; c++)
			for (unsigned int i = 0; i < aSamples; i++)
				aBuffer[c * aBufferSize + i] *= mGain;
	}
};
class GainFilter : public Filter
{
public:
	float mGain;
	explicit GainFilter(float aGain) : mGain(aGain) {}
	FilterInstance *makeInstance() override { return new GainFilterInstance(mGain); }
};
} // namespace

// The same voices, played once on the main mix and once into a bus that plays at full gain on
// both speakers (or at a lower volume), give the same output, sample for sample.
TEST(Bus, OutputEqualsTheMixOfItsVoices)
{
	struct Case
	{
		float mBusVolume;
		unsigned int mSourceChannels;
	};
	const Case cases[] = {{1.0f, 1}, {1.0f, 2}, {0.5f, 2}, {0.25f, 1}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "bus volume " << c.mBusVolume << ", " << c.mSourceChannels << " channels");
		ExactEngine direct;
		TestSource a1(waveA, 0, c.mSourceChannels), b1(waveB, 3000, c.mSourceChannels);
		direct.mEngine.play(a1, 0.8f, -0.4f);
		direct.mEngine.play(b1, 0.6f, 0.9f);

		ExactEngine bussed;
		TestSource a2(waveA, 0, c.mSourceChannels), b2(waveB, 3000, c.mSourceChannels);
		Bus bus;
		bus.setResampler(RESAMPLE_NEAREST);
		ASSERT_NE(bussed.playFlat(bus, c.mBusVolume), 0u);
		ASSERT_NE(bus.play(a2, 0.8f, -0.4f), 0u);
		ASSERT_NE(bus.play(b2, 0.6f, 0.9f), 0u);
		EXPECT_EQ(bus.getActiveVoiceCount(), 2u);

		// Several blocks, one of them across the end of the shorter sound.
		for (unsigned int block = 0; block < 4; block++)
		{
			std::vector<float> expected = direct.mix(1000);
			for (float &s : expected)
				s *= c.mBusVolume;
			expectNear(bussed.mix(1000), expected, 1e-6f, "bus block");
		}
		EXPECT_EQ(bus.getActiveVoiceCount(), 1u); // the 3000-sample sound has ended
	}
}

// A short sound at a low rate in a bus spans many of the bus's 512-sample blocks from one source
// block: it is heard to its last sample before its voice ends, whatever the output block size, and
// the bus plays on.
TEST(Bus, ShortLowRateSoundInABusIsHeardToItsEnd)
{
	const float rate = 4410.0f;
	const unsigned long long length = 441;
	const unsigned long long step = (unsigned long long)floor((rate / 44100.0f) * 1048576.0);
	std::vector<float> expected; // left output m plays source sample floor(m x step / 2^20)
	for (unsigned long long m = 0; (m * step) >> 20 < length; m++)
		expected.push_back(waveB((m * step) >> 20, 0) * POST_CLIP);
	for (unsigned int blockFrames : {100u, 2048u})
	{
		SCOPED_TRACE(testing::Message() << "blocks of " << blockFrames);
		ExactEngine engine;
		Bus bus;
		bus.setResampler(RESAMPLE_NEAREST);
		const handle busVoice = engine.playFlat(bus);
		TestSource sound(waveB, length, 1, rate);
		const handle voice = bus.play(sound, 1.0f, -1.0f); // the bus's left channel at gain 1
		ASSERT_NE(voice, 0u);
		std::vector<float> left;
		while (left.size() < expected.size() + 2048)
		{
			std::vector<float> out = engine.mix(blockFrames);
			for (size_t i = 0; i < out.size(); i += 2)
				left.push_back(out[i]);
		}
		for (size_t i = 0; i < left.size(); i++)
			ASSERT_NEAR(left[i], i < expected.size() ? expected[i] : 0.0f, 1e-6f) << "output " << i;
		EXPECT_FALSE(engine.mEngine.isValidVoiceHandle(voice)) << "the sound's voice ends after its last sample";
		EXPECT_TRUE(engine.mEngine.isValidVoiceHandle(busVoice));
	}
}

// A mono bus sums the channels of a stereo sound (each with the sound's channel-0 gain), and the
// outer mixer then places that one channel on both speakers.
TEST(Bus, MonoBusSumsAStereoSound)
{
	ExactEngine engine;
	Bus bus;
	bus.setResampler(RESAMPLE_NEAREST);
	ASSERT_EQ(bus.setChannels(1), NO_ERROR);
	ASSERT_NE(engine.playFlat(bus), 0u);
	TestSource stereo(waveA, 0, 2);
	ASSERT_NE(bus.play(stereo), 0u);
	std::vector<float> out = engine.mix(700);
	for (unsigned int n = 0; n < 700; n++)
	{
		const float expected = EQUAL_POWER * (waveA(n, 0) + waveA(n, 1)) * POST_CLIP;
		ASSERT_NEAR(out[2 * n], expected, 1e-5f) << n;
		ASSERT_NEAR(out[2 * n + 1], expected, 1e-5f) << n;
	}
}

TEST(Bus, ChannelCounts)
{
	Bus bus;
	EXPECT_EQ(bus.mChannels, 2u);
	const unsigned int good[] = {1, 2, 4, 6, 8};
	for (unsigned int channels : good)
	{
		EXPECT_EQ(bus.setChannels(channels), NO_ERROR) << channels;
		EXPECT_EQ(bus.mChannels, channels);
	}
	const unsigned int bad[] = {0, 3, 5, 7, 9, 1000};
	for (unsigned int channels : bad)
	{
		EXPECT_EQ(bus.setChannels(channels), INVALID_PARAMETER) << channels;
		EXPECT_EQ(bus.mChannels, 8u) << "a refused count changes nothing";
	}
	EXPECT_EQ(bus.getResampler(), (unsigned int)RESAMPLE_LINEAR);
	bus.setResampler(RESAMPLE_CATMULL_ROM);
	bus.setResampler(3);
	EXPECT_EQ(bus.getResampler(), (unsigned int)RESAMPLE_CATMULL_ROM);
}

// Until the bus itself plays, nothing can be played into it and its queries answer 0.
TEST(Bus, NotPlayingAnswersZero)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	TestSource sound(waveA);
	Bus bus;
	EXPECT_EQ(bus.play(sound), 0u);
	EXPECT_EQ(bus.play3d(sound, 1, 0, 0), 0u);
	EXPECT_EQ(bus.getActiveVoiceCount(), 0u);
	EXPECT_EQ(bus.getApproximateVolume(0), 0.0f);

	handle busVoice = engine.play(bus);
	ASSERT_NE(busVoice, 0u);
	EXPECT_NE(bus.play(sound), 0u);
	engine.stop(busVoice);
	EXPECT_EQ(CANTABO_LOCKED(*bus.mEngine, bus.mLiveInstance), nullptr);
	EXPECT_EQ(CANTABO_LOCKED(*bus.mEngine, bus.mBusVoice), 0u);
	EXPECT_EQ(bus.play(sound), 0u) << "a stopped bus takes no more sounds";
	EXPECT_EQ(bus.getActiveVoiceCount(), 0u);
	EXPECT_EQ(engine.getVoiceCount(), 0u) << "stopping the bus stopped the sound playing into it";
}

// Every way of ending a bus voice ends the voices playing into it, and only those.
TEST(Bus, EndingTheBusEndsItsVoicesOnly)
{
	enum End
	{
		STOP_HANDLE,
		STOP_SOURCE,
		PLAY_AGAIN,
		DESTROY,
		STOP_ALL
	};
	const End ends[] = {STOP_HANDLE, STOP_SOURCE, PLAY_AGAIN, DESTROY, STOP_ALL};
	for (End end : ends)
	{
		SCOPED_TRACE(testing::Message() << "end " << end);
		::Cantabo::Cantabo engine;
		CantaboTest::initOffline(engine);
		TestSource onMain(waveA), intoBus(waveB), direct(waveA);
		handle mainVoice = engine.play(onMain);
		std::unique_ptr<Bus> bus(new Bus);
		handle busVoice = engine.play(*bus);
		handle child = bus->play(intoBus);
		// Played straight through the engine, so the bus has not looked its handle up for it.
		handle directChild = engine.play(direct, 1.0f, 0.0f, false, busVoice);
		ASSERT_NE(child, 0u);
		ASSERT_NE(directChild, 0u);
		CantaboTest::mixFrames(engine, 256);

		switch (end)
		{
		case STOP_HANDLE:
			engine.stop(busVoice);
			break;
		case STOP_SOURCE:
			bus->stop();
			break;
		case PLAY_AGAIN:
			EXPECT_NE(engine.play(*bus), 0u);
			break;
		case DESTROY:
			bus.reset();
			break;
		case STOP_ALL:
			engine.stopAll();
			break;
		}
		EXPECT_FALSE(engine.isValidVoiceHandle(busVoice));
		EXPECT_FALSE(engine.isValidVoiceHandle(child));
		EXPECT_FALSE(engine.isValidVoiceHandle(directChild));
		EXPECT_EQ(engine.isValidVoiceHandle(mainVoice), end != STOP_ALL);
		if (bus)
		{
			EXPECT_EQ(bus->getActiveVoiceCount(), 0u);
		}
		CantaboTest::mixFrames(engine, 256);
	}
}

// A bus that nothing was played into does not know its handle yet; ending it must still leave the
// main mix alone (its voices play into bus 0).
TEST(Bus, UnusedBusLeavesMainMixAlone)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	TestSource a(waveA), b(waveB);
	handle first = engine.play(a);
	{
		Bus bus;
		handle busVoice = engine.play(bus);
		handle second = engine.play(b);
		EXPECT_EQ(CANTABO_LOCKED(*bus.mEngine, bus.mBusVoice), 0u);
		engine.stop(busVoice);
		EXPECT_TRUE(engine.isValidVoiceHandle(first));
		EXPECT_TRUE(engine.isValidVoiceHandle(second));
		engine.play(bus);
		engine.play(bus); // played again while its handle is still unknown: the old voice ends
		EXPECT_EQ(engine.countAudioSource(bus), 1);
		EXPECT_TRUE(engine.isValidVoiceHandle(second));
	}
	EXPECT_TRUE(engine.isValidVoiceHandle(first));
	EXPECT_EQ(engine.getVoiceCount(), 2u);
}

// Sounds played straight into a bus voice through the engine are mixed by the bus from its first
// block, exactly like sounds played with the bus's own play.
TEST(Bus, EnginePlayIntoBusVoiceIsHeard)
{
	ExactEngine viaBus, viaEngine;
	TestSource s1(waveA), s2(waveA);
	Bus bus1, bus2;
	bus1.setResampler(RESAMPLE_NEAREST);
	bus2.setResampler(RESAMPLE_NEAREST);
	viaBus.playFlat(bus1);
	bus1.play(s1, 0.7f, 0.3f);
	handle busVoice = viaEngine.playFlat(bus2);
	ASSERT_NE(viaEngine.mEngine.play(s2, 0.7f, 0.3f, false, busVoice), 0u);
	std::vector<float> expected = viaBus.mix(600);
	EXPECT_GT(peakOf(expected), 0.05f);
	expectNear(viaEngine.mix(600), expected, 0.0f, "played through the engine");
}

// A play into a handle that is not a live bus voice starts nothing.
TEST(Bus, PlayIntoSomethingThatIsNotABusStartsNothing)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	TestSource plain(waveA), sound(waveB);
	Bus bus;
	handle plainVoice = engine.play(plain);
	handle busVoice = engine.play(bus);
	engine.stop(busVoice);
	const handle targets[] = {plainVoice, busVoice, 0xFFFFF000u, 0x12345u};
	for (handle target : targets)
	{
		EXPECT_EQ(engine.play(sound, 1.0f, 0.0f, false, target), 0u) << std::hex << target;
		EXPECT_EQ(engine.countAudioSource(sound), 0) << std::hex << target;
	}
}

// annexSound moves a main-mix voice into the bus: from the next block it is heard at the bus's
// volume. The bus's own voice and the voices of buses it plays into stay where they are.
TEST(Bus, AnnexSound)
{
	ExactEngine engine;
	TestSource tone(constantHalf);
	Bus outer, inner;
	outer.setResampler(RESAMPLE_NEAREST);
	inner.setResampler(RESAMPLE_NEAREST);
	handle outerVoice = engine.playFlat(outer, 0.5f);
	handle innerVoice = outer.play(inner);
	ASSERT_NE(innerVoice, 0u);
	handle voice = engine.mEngine.play(tone, 1.0f, -1.0f); // left speaker only
	std::vector<float> before = engine.mix(512);
	EXPECT_NEAR(before[2 * 500], 0.5f * POST_CLIP, 1e-6f);

	outer.annexSound(voice);
	EXPECT_EQ(outer.getActiveVoiceCount(), 2u);
	std::vector<float> after = engine.mix(512);
	EXPECT_NEAR(after[2 * 500], 0.25f * POST_CLIP, 1e-6f);
	EXPECT_NEAR(after[2 * 500 + 1], 0.0f, 1e-6f);

	// Neither the bus itself nor the bus it feeds can be moved into it, or into the inner bus.
	outer.annexSound(outerVoice);
	inner.annexSound(outerVoice);
	inner.annexSound(innerVoice);
	engine.mEngine.lockAudioMutex_internal();
	EXPECT_EQ(engine.mEngine.voiceOfHandle_internal(outerVoice)->mOwnerBus, 0u);
	EXPECT_EQ(engine.mEngine.voiceOfHandle_internal(innerVoice)->mOwnerBus, outerVoice);
	engine.mEngine.unlockAudioMutex_internal();
	EXPECT_NEAR(engine.mix(512)[2 * 500], 0.25f * POST_CLIP, 1e-6f) << "still heard through the bus";

	// A group handle moves every member.
	TestSource other(constantHalf);
	handle second = engine.mEngine.play(other, 1.0f, 1.0f);
	handle group = engine.mEngine.createVoiceGroup();
	engine.mEngine.addVoiceToGroup(group, second);
	inner.annexSound(group);
	EXPECT_EQ(inner.getActiveVoiceCount(), 1u);
}

// Buses nest: a bus playing into a bus is mixed inside it, and ending the outer one ends both.
TEST(Bus, NestedBuses)
{
	ExactEngine engine;
	Bus outer, inner;
	outer.setResampler(RESAMPLE_NEAREST);
	inner.setResampler(RESAMPLE_NEAREST);
	handle outerVoice = engine.playFlat(outer);
	handle innerVoice = outer.play(inner); // centred: equal-power gains on both channels
	TestSource tone(constantHalf);
	handle toneVoice = inner.play(tone, 1.0f, -1.0f);
	ASSERT_NE(toneVoice, 0u);
	std::vector<float> out = engine.mix(300);
	EXPECT_NEAR(out[2 * 100], 0.5f * EQUAL_POWER * POST_CLIP, 1e-6f);
	EXPECT_NEAR(out[2 * 100 + 1], 0.0f, 1e-6f);
	EXPECT_EQ(outer.getActiveVoiceCount(), 1u);
	EXPECT_EQ(inner.getActiveVoiceCount(), 1u);

	engine.mEngine.stop(outerVoice);
	EXPECT_FALSE(engine.mEngine.isValidVoiceHandle(innerVoice));
	EXPECT_FALSE(engine.mEngine.isValidVoiceHandle(toneVoice));
	EXPECT_EQ(engine.mEngine.getVoiceCount(), 0u);
}

// With visualization on, the bus records the peak of each of its channels and the mono sum.
TEST(Bus, VisualizationOfTheBusBlock)
{
	ExactEngine engine;
	Bus bus;
	bus.setVisualizationEnable(true);
	engine.playFlat(bus);
	TestSource tone(constantHalf);
	bus.play(tone, 1.0f, -1.0f);
	engine.mix(1024);
	EXPECT_NEAR(bus.getApproximateVolume(0), 0.5f, 1e-6f);
	EXPECT_NEAR(bus.getApproximateVolume(1), 0.0f, 1e-6f);
	EXPECT_EQ(bus.getApproximateVolume(2), 0.0f) << "a stereo bus has no channel 2";
	float *wave = bus.waveSnapshot();
	EXPECT_NEAR(wave[0], 0.5f, 1e-6f);
	EXPECT_NEAR(wave[255], 0.5f, 1e-6f);
	float *spectrum = bus.computeSpectrum();
	EXPECT_NEAR(spectrum[0], 0.5f * 256, 1e-3f) << "a constant wave is all in bin 0";
	EXPECT_NEAR(spectrum[64], 0.0f, 1e-3f);

	Bus quiet; // visualization off: nothing recorded
	engine.playFlat(quiet);
	TestSource other(constantHalf);
	quiet.play(other);
	engine.mix(1024);
	EXPECT_EQ(quiet.getApproximateVolume(0), 0.0f);
}

// A filter set on a playing bus works on the bus voice from the next block; removing it, likewise.
TEST(Bus, SetFilterReachesThePlayingVoice)
{
	ExactEngine engine;
	GainFilter half(0.5f);
	Bus bus;
	bus.setResampler(RESAMPLE_NEAREST);
	engine.playFlat(bus);
	TestSource tone(constantHalf);
	bus.play(tone, 1.0f, -1.0f);
	EXPECT_NEAR(engine.mix(1024)[2 * 1000], 0.5f * POST_CLIP, 1e-6f);
	bus.setFilter(0, &half);
	EXPECT_EQ(bus.mFilter[0], &half);
	// Every source block the bus voice fetches from now on is filtered.
	std::vector<float> out = engine.mix(2048);
	EXPECT_NEAR(out[2 * 2000], 0.25f * POST_CLIP, 1e-6f);
	bus.setFilter(0, nullptr);
	out = engine.mix(2048);
	EXPECT_NEAR(out[2 * 2000], 0.5f * POST_CLIP, 1e-6f);
	bus.setFilter(8, &half); // ignored
	EXPECT_NEAR(engine.mix(1024)[2 * 1000], 0.5f * POST_CLIP, 1e-6f);
}

// A user seek on a bus voice asks it for blocks of at most 512 samples, which its scratch holds for
// voices of up to eight channels; the voices in the bus advance.
TEST(Bus, SeekingTheBusVoiceAdvancesItsVoices)
{
	ExactEngine engine;
	Bus bus;
	handle busVoice = engine.playFlat(bus);
	TestSource sound(waveA, 10000, 8); // eight channels fill the bus scratch at the largest block
	handle child = bus.play(sound);
	engine.mix(512);
	EXPECT_EQ(engine.mEngine.seek(busVoice, 0.5), NO_ERROR); // 22050 samples: past the sound's end
	engine.mix(1024);
	EXPECT_FALSE(engine.mEngine.isValidVoiceHandle(child));
	EXPECT_TRUE(engine.mEngine.isValidVoiceHandle(busVoice));
}

// The bus's own play variants start their voices on the bus: a 3D play gets its speaker gains, a
// clocked one its delay.
TEST(Bus, PlayVariantsPlayIntoTheBus)
{
	ExactEngine engine;
	Bus bus;
	handle busVoice = engine.playFlat(bus);
	TestSource a(constantHalf), b(constantHalf), c(constantHalf), d(constantHalf);
	handle positioned = bus.play3d(a, 1, 0, 0);
	handle clocked = bus.playClocked(1.0, b);
	handle later = bus.playClocked(1.01, c, 0.5f, 1.0f);
	handle both = bus.play3dClocked(1.02, d, -1, 0, 0);
	{
		AudioMutexLock lock(&engine.mEngine);
		for (handle h : {positioned, clocked, later, both})
		{
			ASSERT_NE(h, 0u);
			EXPECT_EQ(engine.mEngine.voiceOfHandle_internal(h)->mOwnerBus, busVoice) << std::hex << h;
		}
		AudioSourceInstance *v = engine.mEngine.voiceOfHandle_internal(positioned);
		EXPECT_NEAR(v->mChannelVolume[0], 0.052786f, 1e-5f);
		EXPECT_NEAR(v->mChannelVolume[1], 0.947214f, 1e-5f);
		EXPECT_EQ(engine.mEngine.voiceOfHandle_internal(clocked)->mDelaySamples, 0u);
		EXPECT_EQ(engine.mEngine.voiceOfHandle_internal(later)->mDelaySamples, 441u);
		EXPECT_EQ(engine.mEngine.voiceOfHandle_internal(both)->mDelaySamples, 882u);
		EXPECT_NEAR(engine.mEngine.voiceOfHandle_internal(later)->mUserVolume, 0.5f, 1e-6f);
	}
	EXPECT_EQ(bus.getActiveVoiceCount(), 4u);
}

// A bus is played, filled, changed and replayed on one thread while another mixes.
TEST(Bus, ReplayWhileMixingThread)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	Bus bus;
	TestSource a(waveA), b(waveB), onMain(waveA);
	CantaboTest::MixingThread mixer(engine);
	for (unsigned int round = 0; round < 100; round++)
	{
		engine.play(bus); // ends the previous bus voice and what played into it
		bus.play(a);
		bus.play3d(b, (float)round, 0, 0);
		bus.annexSound(engine.play(onMain));
		bus.setResampler(round % 3);
		bus.setVisualizationEnable(round % 2 == 0);
		// Flags for future voices change while the bus voice mixes.
		bus.setLooping(round % 2 == 1);
		bus.setInaudibleBehavior(round % 2 == 0, false);
		bus.getApproximateVolume(0);
		bus.waveSnapshot();
	}
	mixer.stop();
	EXPECT_EQ(bus.getActiveVoiceCount(), 3u);
	EXPECT_EQ(engine.getVoiceCount(), 4u) << "every earlier bus voice took its voices with it";
}

// A bus played on a second engine leaves the first: its old voice and the voices in it end there.
TEST(Bus, PlayedOnAnotherEngine)
{
	::Cantabo::Cantabo first, second;
	CantaboTest::initOffline(first);
	CantaboTest::initOffline(second);
	TestSource sound(waveA);
	{
		Bus bus;
		first.play(bus);
		ASSERT_NE(bus.play(sound), 0u);
		ASSERT_NE(second.play(bus), 0u);
		EXPECT_EQ(first.getVoiceCount(), 0u);
		EXPECT_EQ(bus.mEngine, &second);
		EXPECT_NE(bus.play(sound), 0u);
		EXPECT_EQ(second.getVoiceCount(), 2u);
		CantaboTest::mixFrames(first, 256);
		CantaboTest::mixFrames(second, 256);
	}
	EXPECT_EQ(second.getVoiceCount(), 0u) << "destroying the bus ended its voices";
}

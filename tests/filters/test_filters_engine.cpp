// Every filter in a voice's slots, on a bus and in the engine's global slots, for any channel count
// and rate, with live parameters set, faded and oscillated to any value while it plays.
#include "test_filters_support.h"
#include "cantabo_bus.h"
#include "cantabo_engine.h"
#include "cantabo_every_filter.h"
#include "cantabo_test_engine.h"

using namespace FilterTest;
using CantaboTest::TestSource;

namespace
{
// The value depends only on position and channel, so separate runs can be compared sample by
// sample. Slow and fast sines give filters something to act on at both ends of the spectrum, and
// the first sine runs twice as fast in channel 1.
float program(unsigned long long aSample, unsigned int aChannel)
{
	double n = (double)aSample;
	return (float)(0.4 * sin(0.031 * n * (1 + aChannel)) + 0.2 * sin(0.0007 * n) + 0.1 * sin(1.3 * n));
}

enum Place
{
	IN_VOICE,
	ON_BUS,
	ON_MAIN_MIX
};

// What the main mix gives over aBlocks blocks with aFilter in aPlace (none when null).
std::vector<float> mixWith(Cantabo::Filter *aFilter, Place aPlace, unsigned int aBlocks)
{
	// A new engine for each call keeps one run's state out of the next. The sound goes through the
	// bus even without a filter, so runs differ only in the filter and its place.
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 2048, 2);
	engine.setPostClipScaler(1.0f);
	TestSource sound(program, 0, 2);
	Cantabo::Bus bus;
	if (aFilter && aPlace == IN_VOICE)
		sound.setFilter(2, aFilter);
	if (aFilter && aPlace == ON_BUS)
		bus.setFilter(1, aFilter);
	if (aFilter && aPlace == ON_MAIN_MIX)
		engine.setGlobalFilter(5, aFilter);
	engine.play(bus);
	bus.play(sound, 0.5f);
	std::vector<float> all;
	for (unsigned int b = 0; b < aBlocks; b++)
	{
		std::vector<float> out = CantaboTest::mixFrames(engine, 2048);
		all.insert(all.end(), out.begin(), out.end());
	}
	engine.stopAll();
	return all;
}
} // namespace

TEST(EveryFilter, ChangesTheSoundInAVoiceOnABusAndOnTheMainMix)
{
	const std::vector<float> plain = mixWith(nullptr, IN_VOICE, 8);
	double plainLevel = rms(plain.data(), plain.size());
	// The threshold below is relative to this level; with a silent mix it would be zero and a
	// negligible difference would pass.
	ASSERT_GT(plainLevel, 0.05);
	auto filters = CantaboTest::makeEveryFilter();
	for (auto &f : filters)
	{
		if (f.mName == "DuckFilter")
			continue; // it needs a bus to listen to: see the ducking tests
		for (Place place : {IN_VOICE, ON_BUS, ON_MAIN_MIX})
		{
			std::vector<float> out = mixWith(f.mFilter.get(), place, 8);
			// The sizes must match before the loop indexes both mixes with the same i.
			ASSERT_EQ(out.size(), plain.size());
			double difference = 0;
			for (size_t i = 0; i < out.size(); i++)
			{
				ASSERT_TRUE(std::isfinite(out[i])) << f.mName;
				difference += ((double)out[i] - plain[i]) * ((double)out[i] - plain[i]);
			}
			// The RMS of the difference must exceed 1% of the plain level: for a level of 0.2,
			// more than 0.002.
			EXPECT_GT(sqrt(difference / (double)out.size()), 0.01 * plainLevel) << f.mName << " in place " << place;
		}
	}
}

TEST(EveryFilter, StaysFiniteForAnyChannelsRatesAndLiveValues)
{
	struct Setup
	{
		unsigned int mRate, mChannels;
		float mSourceRate;
		unsigned int mSourceChannels;
	} setups[] = {{8000, 1, 8000, 1}, {44100, 2, 22050, 2}, {48000, 6, 192000, 8}, {192000, 8, 8000, 2}, {22050, 4, 44100, 1}};
	const float values[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -1.0f, 0.5f, 3.0f, 1e-30f, 7.0f, 100.0f};
	for (const Setup &s : setups)
	{
		Cantabo::Cantabo engine;
		CantaboTest::initOffline(engine, s.mRate, 1024, s.mChannels);
		Cantabo::Bus bus;
		ASSERT_EQ(bus.setChannels(s.mSourceChannels == 1 ? 1 : 2), Cantabo::NO_ERROR);
		bus.setVisualizationEnable(true);
		Cantabo::handle busVoice = engine.play(bus);
		CantaboTest::FiniteProbe probe;
		engine.setGlobalFilter(7, &probe);
		auto filters = CantaboTest::makeEveryFilter(&engine, busVoice);
		// The peak can reach 4 x 0.7 = 2.8, so filters are also driven far beyond full scale.
		TestSource loud([](unsigned long long n, unsigned int c) { return 4.0f * program(n, c); }, 0, s.mSourceChannels,
			s.mSourceRate);
		for (auto &f : filters)
		{
			loud.setFilter(2, f.mFilter.get());
			bus.setFilter(1, f.mFilter.get());
			engine.setGlobalFilter(5, f.mFilter.get());
			Cantabo::handle direct = engine.play(loud, 0.5f);
			Cantabo::handle viaBus = bus.play(loud, 0.5f);
			// Handle 0 addresses the global filters below, so a failed play must end the test
			// before its handle is used for parameters.
			ASSERT_NE(direct, 0u);
			ASSERT_NE(viaBus, 0u);
			const unsigned int count = (unsigned int)f.mFilter->getParamCount();
			for (unsigned int round = 0; round < 12; round++)
			{
				// The loop goes one index past the last parameter, so an attribute that doesn't
				// exist is tried too.
				for (unsigned int attr = 0; attr <= count; attr++)
				{
					// Over 12 rounds each attribute meets all 12 values in both v and w, since 5
					// and 12 share no factor. For attribute 0, round 0 gives NAN and 1e30, round 1
					// gives INFINITY and 3.
					float v = values[(round + attr) % 12], w = values[(round * 5 + attr + 3) % 12];
					engine.setFilterParameter(direct, 2, attr, v);
					engine.setFilterParameter(0, 5, attr, w);
					engine.fadeFilterParameter(busVoice, 1, attr, v, 0.001 + 0.01 * round);
					// The index is shifted by one and wrapped, so a plain set and an oscillation
					// reach the same parameter within a round.
					engine.oscillateFilterParameter(direct, 2, (attr + 1) % (count + 1), v, w, 0.003 * (round + 1));
					engine.oscillateFilterParameter(0, 5, (attr + 2) % (count + 1), -1e30f, 1e30f, 0.002);
				}
				for (unsigned int b = 0; b < 3; b++)
				{
					// Requests of 700, 811 and 922 frames don't line up with the 1024 given to
					// initOffline.
					std::vector<float> out = CantaboTest::mixFrames(engine, 700 + 111 * b);
					for (float x : out)
						ASSERT_TRUE(std::isfinite(x)) << f.mName << " at " << s.mRate << " Hz, " << s.mChannels
									      << " channels, round " << round;
				}
			}
			engine.stop(direct);
			engine.stop(viaBus);
			EXPECT_EQ(probe.mNonFinite, 0ul) << f.mName << " at " << s.mRate << " Hz, " << s.mChannels << " channels";
		}
		// Without this, a probe that was never called would also report zero bad values.
		EXPECT_GT(probe.mSamples, 0ul);
		engine.setGlobalFilter(5, nullptr);
		// The probe is destroyed before the engine, being declared after it, so the slot must let
		// go of it first.
		engine.setGlobalFilter(7, nullptr);
		engine.stopAll();
	}
}

// Live filter parameters changed from one thread while another mixes, as the console does while the
// audio thread plays.
#include "test_filters_support.h"
#include "cantabo_bus.h"
#include "cantabo_engine.h"
#include "cantabo_every_filter.h"
#include "cantabo_test_engine.h"

using CantaboTest::TestSource;

TEST(FiltersThread, LiveParametersChangeWhileTheMixerRuns)
{
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 512, 2);
	Cantabo::Bus bus;
	bus.setVisualizationEnable(true);
	Cantabo::handle busVoice = engine.play(bus);
	CantaboTest::FiniteProbe probe;
	auto filters = CantaboTest::makeEveryFilter(&engine, busVoice);
	TestSource sound([](unsigned long long n, unsigned int c) { return (float)(0.3 * sin(0.02 * (double)n * (c + 1))); }, 0,
		2);
	for (unsigned int i = 0; i < Cantabo::FILTERS_PER_STREAM; i++)
		sound.setFilter(i, filters[i].mFilter.get());
	// Fixed positions 8 to 11 are used here and below, so makeEveryFilter must return at least
	// twelve entries.
	bus.setFilter(0, filters[8].mFilter.get());
	bus.setFilter(1, filters[9].mFilter.get());
	engine.setGlobalFilter(0, filters[10].mFilter.get());
	engine.setGlobalFilter(1, filters[11].mFilter.get());
	engine.setGlobalFilter(7, &probe);
	// The same sound plays twice, directly and through the bus. The final 0 addresses the global
	// filters.
	std::vector<Cantabo::handle> voices = {engine.play(sound, 0.5f), bus.play(sound, 0.5f), busVoice, 0};
	{
		// The inner scope destroys the mixer object before the probe's counters are read.
		CantaboTest::MixingThread mixer(engine, 256, 200);
		for (unsigned int round = 0; round < 200; round++)
		{
			Cantabo::handle voice = voices[round % voices.size()];
			unsigned int slot = round % Cantabo::FILTERS_PER_STREAM, attribute = round % 5;
			// Values run from 0 to 1.0 in steps of 0.1; the fade and the oscillation go to the
			// next two attributes, wrapped at 5.
			engine.setFilterParameter(voice, slot, attribute, 0.1f * (float)(round % 11));
			engine.fadeFilterParameter(voice, slot, (attribute + 1) % 5, 0.05f * (float)(round % 7), 0.01);
			engine.oscillateFilterParameter(voice, slot, (attribute + 2) % 5, 0.0f, 1.0f, 0.02);
			// The result is dropped; the call is here to read a parameter while the other thread
			// mixes.
			engine.getFilterParameter(voice, slot, attribute);
			// Waiting in 10 of the 200 rounds keeps this loop from finishing before much has been
			// mixed.
			if (round % 20 == 0)
				mixer.waitBlocks(1);
		}
		// Lets the last changes reach some mixed blocks before the thread goes away.
		mixer.waitBlocks(4);
	}
	EXPECT_EQ(probe.mNonFinite, 0ul);
	EXPECT_GT(probe.mSamples, 0ul);
	engine.stopAll();
	engine.setGlobalFilter(7, nullptr);
}

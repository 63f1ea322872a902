// A module voice's seek runs with the audio mutex held, so it only posts the move: the fresh module
// it plays is decoded on the source's worker, and the calling thread makes no heap call.
#include "cantabo_heap_counter.h"
#include "cantabo_mod_fixture.h"
#include "cantabo_openmpt.h"
#include "cantabo_synth_support.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace ModFixture;
namespace HeapCounter = CantaboTest::HeapCounter;

// Seeks and restarts of a voice that has played into its song, each heard where it lands.
TEST(OpenmptSeekAlloc, ASeekUnderTheAudioMutexMakesNoHeapCall)
{
	constexpr unsigned int RATE = 44100, FRAMES = 512;
	::Cantabo::Cantabo engine;
	ASSERT_EQ(CantaboTest::initOffline(engine, RATE, FRAMES), ::Cantabo::NO_ERROR);
	const std::vector<unsigned char> module = makeModule();
	::Cantabo::Openmpt song;
	ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), ::Cantabo::NO_ERROR);
	song.setLooping(true);
	const ::Cantabo::handle voice = engine.play(song);
	ASSERT_NE(voice, 0u);
	std::vector<float> out(2 * FRAMES);
	for (int block = 0; block < 10; block++)
		engine.mix(out.data(), FRAMES);

	struct Move
	{
		double mSeconds;
		unsigned int mPeriod; // of the note heard there
	};
	for (const Move &move : {Move{SECOND_ROW * ROW_SECONDS + 0.05, SECOND_PERIOD}, Move{0.05, FIRST_PERIOD},
	                         Move{SECOND_ROW * ROW_SECONDS + 0.1, SECOND_PERIOD}})
	{
		SCOPED_TRACE(move.mSeconds);
		HeapCounter::start();
		const ::Cantabo::result res = engine.seek(voice, move.mSeconds);
		EXPECT_EQ(HeapCounter::stop(), 0u);
		EXPECT_EQ(HeapCounter::frees(), 0u);
		ASSERT_EQ(res, ::Cantabo::NO_ERROR);
		// The offline mixer waits for the worker, so the first block is already the new place.
		std::vector<float> left;
		for (int block = 0; block < 8; block++)
		{
			engine.mix(out.data(), FRAMES);
			for (unsigned int i = 0; i < FRAMES; i++)
				left.push_back(out[2 * i]);
		}
		EXPECT_NEAR(SynthTest::cents(SynthTest::crossingFrequency(left, 0, left.size(), RATE), notePitch(move.mPeriod)),
			0.0, 5.0);
	}
}
} // namespace

// Loading, playing and destroying sound files on the user's thread while another thread mixes, as
// the audio thread does (run under ThreadSanitizer as well).
#include "cantabo_engine.h"
#include "cantabo_test_engine.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>

using namespace Cantabo;
using namespace CantaboTest;

// The mixer thread mixes without pause while this thread loads, plays and deletes over 40 rounds.
// Besides the engine they share three atomics: the stop flag, the block counter and the heard
// flag.
TEST(WavStreamThread, LoadsAndDestructionWhileAnotherThreadMixes)
{
	TempDir dir;
	std::string wavPath = dir.file("a.wav");
	std::string oggPath = dir.file("b.ogg");
	std::string flacPath = dir.file("c.flac");
	Fixture wavFx = makeFixture(wavPath, FIX_WAV16, 2, 44100, 3000);
	Fixture oggFx = makeFixture(oggPath, FIX_OGG, 1, 22050, 3000);
	makeFixture(flacPath, FIX_FLAC16, 1, 48000, 2000);
	Fixture mp3Fx = makeFixture(dir.file("d.mp3"), FIX_MP3, 2, 32000, 3000);
	// Rounds 2, 8, 14 and so on all load from this one open file. It is declared before the
	// engine, so it is destroyed after it.
	DiskFile userFile;
	ASSERT_EQ(userFile.open(flacPath.c_str()), NO_ERROR);

	::Cantabo::Cantabo engine;
	initOffline(engine, 44100, 512, 2);
	std::atomic<bool> stop(false);
	std::atomic<unsigned long> blocks(0);
	std::atomic<bool> heard(false);
	std::thread mixer([&]() {
		std::vector<float> out(512 * 2);
		while (!stop.load())
		{
			engine.mix(out.data(), 512);
			// One sample above 0.05 in any block sets the flag for good, so silence in other
			// rounds does not matter.
			for (float v : out)
				if (std::fabs(v) > 0.05f)
					heard.store(true);
			blocks++;
		}
	});

	WavStream *stream = new WavStream;
	Wav *wav = new Wav;
	for (int round = 0; round < 40; round++)
	{
		switch (round % 6)
		{
		case 0: ASSERT_EQ(stream->load(wavPath.c_str()), NO_ERROR); break;
		case 1: ASSERT_EQ(stream->loadMem(oggFx.mBytes.data(), (unsigned int)oggFx.mBytes.size(), true, false), NO_ERROR); break;
		case 2: ASSERT_EQ(stream->loadFile(&userFile), NO_ERROR); break;
		case 3: ASSERT_EQ(stream->loadToMem(oggPath.c_str()), NO_ERROR); break;
		case 4: ASSERT_EQ(stream->loadMem(wavFx.mBytes.data(), (unsigned int)wavFx.mBytes.size(), false, false), NO_ERROR); break;
		case 5: ASSERT_EQ(stream->loadMem(mp3Fx.mBytes.data(), (unsigned int)mp3Fx.mBytes.size(), false, false), NO_ERROR); break;
		}
		// Paired with the switch above, round 2 streams FLAC beside a decoded MP3, and round 4
		// streams WAV beside a decoded Ogg.
		const Fixture &decoded = round % 3 == 0 ? wavFx : round % 3 == 1 ? oggFx : mp3Fx;
		ASSERT_EQ(wav->loadMem(decoded.mBytes.data(), (unsigned int)decoded.mBytes.size(), false, false), NO_ERROR);
		stream->setLooping(round % 3 == 0);
		for (int v = 0; v < 3; v++)
		{
			engine.play(*stream);
			engine.play(*wav);
		}
		// Let the mixer run a few blocks over the new voices.
		unsigned long until = blocks.load() + 3;
		// The counter rises only after a mix returns, so the first of the three may have begun
		// before the voices were played; the other two start after.
		while (blocks.load() < until)
			std::this_thread::yield();
		// Holds in rounds 6, 13, 20, 27 and 34, looping and non-looping ones among them.
		if (round % 7 == 6)
		{
			delete stream;
			stream = new WavStream;
			delete wav;
			wav = new Wav;
		}
	}
	// Both sources go while the mixer still runs; stopping it first would leave this last deletion
	// without a concurrent mix.
	delete stream;
	delete wav;
	stop.store(true);
	mixer.join();
	EXPECT_EQ(engine.getVoiceCount(), 0u);
	EXPECT_TRUE(heard.load());
}

// Playing a stream never allocates: every buffer a voice needs is made when the voice is made,
// outside the audio thread. The program's heap calls are counted (it is built as a program of its
// own, so no other test runs on the counting heap).
#include "cantabo_heap_counter.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>

using namespace Cantabo;
using namespace CantaboTest;

TEST(WavStream, PlayingSeekingAndRestartingNeverAllocate)
{
	TempDir dir;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_WAV24, FIX_WAVFLOAT, FIX_FLAC16, FIX_OGG, FIX_MP3};
	for (FixtureFormat f : formats)
		for (unsigned int channels = 1; channels <= 2; channels++)
		{
			Fixture fx = makeFixture(dir.file("s"), f, channels, 44100, 44100);
			WavStream stream;
			ASSERT_EQ(stream.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), true, false), NO_ERROR);
			Wav wav;
			ASSERT_EQ(wav.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), true, false), NO_ERROR);
			AudioSource *sources[] = {&stream, &wav};
			for (AudioSource *source : sources)
			{
				std::unique_ptr<AudioSourceInstance> voice(source->makeInstance());
				voice->init(*source, 0);
				static float block[512 * 2];
				static float scratch[4096];
				HeapCounter::start();
				unsigned long delivered = 0;
				for (int i = 0; i < 40; i++)
				{
					delivered += voice->getAudio(block, i % 3 ? 512 : 37, 512);
					if (i == 10)
						voice->seek(0.5, scratch, 4096);
					if (i == 20)
						voice->seek(0.1, scratch, 4096);
					if (i == 30)
						voice->restart();
				}
				const unsigned long calls = HeapCounter::stop();
				EXPECT_EQ(calls, 0u) << fixtureName(f) << " " << channels << " channels"
									 << (source == &wav ? " Wav" : " WavStream");
				EXPECT_GT(delivered, 10000u); // the voice really played
			}
		}
}

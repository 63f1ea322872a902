// Playing a stream never allocates: every buffer a voice needs is made when the voice is made,
// outside the audio thread. The program's heap calls are counted here by standing in for the C
// library's malloc family (which operator new uses too); sanitizer builds keep their own. The file
// is built as a program of its own, so no other test runs on the replaced heap.
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "test_wav_fixture.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CANTABO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CANTABO_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef CANTABO_COUNT_ALLOCATIONS
#define CANTABO_COUNT_ALLOCATIONS 1
#endif

namespace
{
std::atomic<unsigned long> gHeapCalls(0);
}

#if CANTABO_COUNT_ALLOCATIONS
extern "C"
{
	void *__libc_malloc(size_t);
	void *__libc_calloc(size_t, size_t);
	void *__libc_realloc(void *, size_t);
	void __libc_free(void *);

	void *malloc(size_t aSize)
	{
		gHeapCalls.fetch_add(1, std::memory_order_relaxed);
		return __libc_malloc(aSize);
	}
	void *calloc(size_t aCount, size_t aSize)
	{
		gHeapCalls.fetch_add(1, std::memory_order_relaxed);
		return __libc_calloc(aCount, aSize);
	}
	void *realloc(void *aPointer, size_t aSize)
	{
		gHeapCalls.fetch_add(1, std::memory_order_relaxed);
		return __libc_realloc(aPointer, aSize);
	}
	void free(void *aPointer) { __libc_free(aPointer); }
}
#endif

using namespace Cantabo;
using namespace CantaboTest;

TEST(WavStream, PlayingSeekingAndRestartingNeverAllocate)
{
	if (!CANTABO_COUNT_ALLOCATIONS)
		GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";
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
				unsigned long before = gHeapCalls.load();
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
				unsigned long calls = gHeapCalls.load() - before;
				EXPECT_EQ(calls, 0u) << fixtureName(f) << " " << channels << " channels"
									 << (source == &wav ? " Wav" : " WavStream");
				EXPECT_GT(delivered, 10000u); // the voice really played
			}
		}
}

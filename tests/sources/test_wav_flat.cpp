// The flat functions of Wav and WavStream: the short variants pass their fixed rate, channel count
// and memory flags, the full ones pass theirs with any non-zero flag taken as true.
#include "cantabo_flat.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <functional>

using namespace Cantabo;
using namespace CantaboTest;

// One Wav serves the whole table, so each load must also replace the samples, rate and channel
// count left by the case before. Each array holds 4 values, which makes 4 / channels frames: 4 for
// mono, 2 for stereo, 1 for four channels.
TEST(WavFlat, RawLoadsPassTheirRateChannelsAndFlags)
{
	Wav *wav = Wav_create();
	ASSERT_NE(wav, nullptr);
	// The first value is the lowest of its type: 0 as unsigned 8-bit and -32768 as 16-bit must
	// both become -1.0, which mFirst checks.
	unsigned char bytes[4] = {0, 128, 255, 64};
	short words[4] = {-32768, 16384, 0, 8192};
	float borrowed[4] = {0.25f, -0.5f, 0.75f, 1.0f};
	// The array last given away by handOver, which runs only inside a load. It is cleared before
	// each case and compared with mData after the load.
	float *adopted = nullptr;
	enum Storage
	{
		COPIED,
		ADOPTED
	};
	struct Case
	{
		const char *mWhat;
		std::function<int()> mLoad;
		float mFirst;
		float mRate;
		unsigned int mChannels;
		// COPIED means here that the Wav reads some array other than borrowed. The case with both
		// flags 0 is listed so too: a raw load keeps samples of its own even when asked for
		// neither a copy nor ownership.
		Storage mStorage;
	};
	// Adopted arrays are freed by the Wav at its next load (AddressSanitizer checks that).
	auto handOver = [&]() { return adopted = new float[4]{0.25f, -0.5f, 0.75f, 1.0f}; };
	const Case cases[] = {
		{"8-bit", [&]() { return Wav_loadRawWave8(wav, bytes, 4); }, -1.0f, 44100, 1, COPIED},
		{"8-bit full", [&]() { return Wav_loadRawWave8Ex(wav, bytes, 4, 8000, 2); }, -1.0f, 8000, 2, COPIED},
		{"16-bit", [&]() { return Wav_loadRawWave16(wav, words, 4); }, -1.0f, 44100, 1, COPIED},
		{"16-bit full", [&]() { return Wav_loadRawWave16Ex(wav, words, 4, 22050, 4); }, -1.0f, 22050, 4, COPIED},
		{"float", [&]() { return Wav_loadRawWave(wav, handOver(), 4); }, 0.25f, 44100, 1, ADOPTED},
		{"float copied", [&]() { return Wav_loadRawWaveEx(wav, borrowed, 4, 11025, 2, 3, 0); }, 0.25f, 11025, 2, COPIED},
		{"float borrowed", [&]() { return Wav_loadRawWaveEx(wav, borrowed, 4, 11025, 1, 0, 0); }, 0.25f, 11025, 1, COPIED},
		{"float handed over", [&]() { return Wav_loadRawWaveEx(wav, handOver(), 4, 48000, 4, 0, -1); }, 0.25f, 48000, 4,
			ADOPTED},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mWhat);
		adopted = nullptr;
		ASSERT_EQ(c.mLoad(), 0);
		EXPECT_EQ(wav->mNativeRate, c.mRate);
		EXPECT_EQ(wav->mChannels, c.mChannels);
		EXPECT_EQ(wav->mSampleCount, 4u / c.mChannels);
		EXPECT_EQ(wav->mData[0], c.mFirst);
		if (c.mStorage == ADOPTED)
			EXPECT_EQ(wav->mData, adopted);
		else
			EXPECT_NE(wav->mData, borrowed);
		// The expected length is divided in float and then widened, because the comparison is
		// exact: for 2 frames at 11025 Hz a division in double could differ in the last digits.
		EXPECT_EQ(Wav_getLength(wav), (double)((float)(4u / c.mChannels) / c.mRate));
	}
	Wav_destroy(wav);
}

// Which block a stream reads after each memory load tells copy, adoption and borrowing apart.
TEST(WavFlat, MemoryLoadsPassTheirFlags)
{
	TempDir dir;
	Fixture fx = makeFixture(dir.file("a.wav"), FIX_WAV16, 1, 22050, 500);
	const unsigned int size = (unsigned int)fx.mBytes.size();
	enum Storage
	{
		COPIED,
		ADOPTED,
		BORROWED
	};
	struct Case
	{
		const char *mWhat;
		// Takes the stream and the block as arguments because both are made anew for each case;
		// size is captured, being the same throughout.
		std::function<int(WavStream *, const unsigned char *)> mLoad;
		Storage mStorage;
	};
	const Case cases[] = {
		{"short", [&](WavStream *s, const unsigned char *b) { return WavStream_loadMem(s, b, size); }, ADOPTED},
		{"copy", [&](WavStream *s, const unsigned char *b) { return WavStream_loadMemEx(s, b, size, 2, 0); }, COPIED},
		{"copy and own", [&](WavStream *s, const unsigned char *b) { return WavStream_loadMemEx(s, b, size, 1, 1); },
			COPIED},
		{"own", [&](WavStream *s, const unsigned char *b) { return WavStream_loadMemEx(s, b, size, 0, 9); }, ADOPTED},
		{"borrow", [&](WavStream *s, const unsigned char *b) { return WavStream_loadMemEx(s, b, size, 0, 0); },
			BORROWED},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mWhat);
		unsigned char *block = newBlock(fx.mBytes);
		WavStream *stream = WavStream_create();
		ASSERT_NE(stream, nullptr);
		ASSERT_EQ(c.mLoad(stream, block), 0);
		ASSERT_NE(stream->mMemoryData, nullptr);
		// The two checks together name the outcome: a copy is another block and owned, an adopted
		// block is the same one and owned, a borrowed block is the same one and not owned.
		EXPECT_EQ(stream->mMemoryData->getMemory() == block, c.mStorage != COPIED);
		EXPECT_EQ(stream->mMemoryData->mOwnsBlock, c.mStorage != BORROWED);
		EXPECT_EQ(WavStream_getLength(stream), (double)(500.0f / 22050.0f));
		WavStream_destroy(stream);
		// After COPIED and BORROWED the block is still the test's to free, also for "copy and
		// own", where the copy flag wins over ownership. This has to wait until the stream is
		// destroyed, which uses a borrowed block until then.
		if (c.mStorage != ADOPTED)
			delete[] block;
	}

	// A Wav decodes during the call: the short variant frees the block (AddressSanitizer reports a
	// leak otherwise), the full one frees it only when handed over without a copy.
	Wav *wav = Wav_create();
	ASSERT_EQ(Wav_loadMem(wav, newBlock(fx.mBytes), size), 0);
	EXPECT_EQ(wav->mSampleCount, 500u);
	ASSERT_EQ(Wav_loadMemEx(wav, newBlock(fx.mBytes), size, 0, 4), 0);
	// One block goes through two loads: with 5, 1 the copy flag wins and it stays with the caller,
	// with 0, 0 it is merely read. Its first byte, the R of RIFF, must still be there, and the
	// single delete fits only if neither load freed it.
	unsigned char *mine = newBlock(fx.mBytes);
	ASSERT_EQ(Wav_loadMemEx(wav, mine, size, 5, 1), 0);
	ASSERT_EQ(Wav_loadMemEx(wav, mine, size, 0, 0), 0);
	EXPECT_EQ(mine[0], 'R');
	delete[] mine;
	EXPECT_EQ(Wav_getLength(wav), (double)(500.0f / 22050.0f));
	Wav_destroy(wav);
}

TEST(WavFlat, FileLoadsForwardTheirResults)
{
	TempDir dir;
	std::string good = dir.file("a.flac");
	makeFixture(good, FIX_FLAC16, 2, 48000, 960);
	std::string missing = dir.file("missing.flac");
	Wav *wav = Wav_create();
	WavStream *stream = WavStream_create();
	// Results come back as plain integers: 2 where the named file cannot be opened, 1 where the
	// argument is null.
	EXPECT_EQ(Wav_load(wav, missing.c_str()), 2);
	EXPECT_EQ(WavStream_load(stream, missing.c_str()), 2);
	EXPECT_EQ(WavStream_loadToMem(stream, missing.c_str()), 2);
	EXPECT_EQ(Wav_loadFile(wav, nullptr), 1);
	EXPECT_EQ(WavStream_loadFile(stream, nullptr), 1);
	EXPECT_EQ(WavStream_loadFileToMem(stream, nullptr), 1);
	ASSERT_EQ(Wav_load(wav, good.c_str()), 0);
	EXPECT_EQ(wav->mChannels, 2u);
	EXPECT_EQ(Wav_getLength(wav), (double)(960.0f / 48000.0f));
	ASSERT_EQ(WavStream_loadToMem(stream, good.c_str()), 0);
	EXPECT_EQ(WavStream_getLength(stream), (double)(960.0f / 48000.0f));
	ASSERT_EQ(WavStream_load(stream, good.c_str()), 0);
	EXPECT_NE(stream->mFilename, nullptr);
	DiskFile file;
	ASSERT_EQ(file.open(good.c_str()), NO_ERROR);
	// The stream keeps a pointer to the caller's file, so the file must live as long as the stream
	// reads from it.
	ASSERT_EQ(WavStream_loadFile(stream, &file), 0);
	EXPECT_EQ(stream->mUserFile, &file);
	file.seek(0); // the rest of the file from its position is read into memory
	ASSERT_EQ(WavStream_loadFileToMem(stream, &file), 0);
	EXPECT_NE(stream->mMemoryData, nullptr);
	// Reading the rest of the file into memory moved its position to the end, so it goes back
	// before the Wav decodes from it.
	file.seek(0);
	ASSERT_EQ(Wav_loadFile(wav, &file), 0);
	EXPECT_EQ(wav->mSampleCount, 960u);
	WavStream_destroy(stream);
	Wav_destroy(wav);
	Wav_destroy(nullptr);
	WavStream_destroy(nullptr);
}

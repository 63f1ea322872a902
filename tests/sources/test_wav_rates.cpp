// Sample rates no sound can have are refused by every loader alike: Wav and WavStream, WAV, FLAC
// and Ogg Vorbis headers, and the raw loaders.
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_ogg_pages.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace Cantabo;
using namespace CantaboTest;

namespace
{
// aFx's bytes with the sample rate its header states replaced by aRate.
std::vector<unsigned char> withRate(const Fixture &aFx, FixtureFormat aFormat, uint32_t aRate)
{
	std::vector<unsigned char> bytes = aFx.mBytes;
	auto putLe32 = [&](size_t aAt, uint32_t aValue) {
		for (int k = 0; k < 4; k++)
			bytes[aAt + k] = (unsigned char)(aValue >> (8 * k));
	};
	if (aFormat == FIX_WAV16)
	{
		// The first chunk is "fmt ": rate at 24, bytes per second at 28.
		EXPECT_EQ(memcmp(&bytes[12], "fmt ", 4), 0);
		putLe32(24, aRate);
		putLe32(28, (uint32_t)((uint64_t)aRate * aFx.mChannels * 2));
	}
	else if (aFormat == FIX_FLAC16)
	{
		// STREAMINFO: a 20-bit rate from byte 18 on, highest bits first.
		bytes[18] = (unsigned char)(aRate >> 12);
		bytes[19] = (unsigned char)(aRate >> 4);
		bytes[20] = (unsigned char)((bytes[20] & 0x0F) | ((aRate & 0x0F) << 4));
	}
	else
	{
		// The identification packet alone on the first page: type, "vorbis", version, channels,
		// then the rate.
		const size_t packet = OGG_PAGE_HEADER_BYTES + bytes[26];
		EXPECT_EQ(memcmp(&bytes[packet], "\x01vorbis", 7), 0);
		putLe32(packet + 12, aRate);
		oggFixCrc(bytes, 0);
	}
	return bytes;
}
} // namespace

TEST(WavRates, HeadersStatingRatesNoSoundHasAreRefused)
{
	TempDir dir;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_FLAC16, FIX_OGG};
	struct Case
	{
		uint32_t mRate;
		bool mAccepted;
	};
	const Case cases[] = {{1, false}, {999, false}, {1000, true}, {8000, true}, {768000, true}, {768001, false},
		{1048575, false}, {4294967295u, false}};
	for (FixtureFormat f : formats)
	{
		Fixture fx = makeFixture(dir.file("r"), f, 2, 22050, 5000);
		for (const Case &c : cases)
		{
			if (f == FIX_FLAC16 && c.mRate > 1048575)
				continue; // more than FLAC's 20 bits can state
			SCOPED_TRACE(testing::Message() << fixtureName(f) << " at " << c.mRate << " Hz");
			std::vector<unsigned char> bytes = withRate(fx, f, c.mRate);
			const result expected = c.mAccepted ? NO_ERROR : FILE_LOAD_FAILED;
			Wav wav;
			EXPECT_EQ(wav.loadMem(bytes.data(), (unsigned int)bytes.size(), false, false), expected);
			EXPECT_EQ(wav.mSampleCount, c.mAccepted ? 5000u : 0u);
			WavStream stream;
			EXPECT_EQ(stream.loadMem(bytes.data(), (unsigned int)bytes.size(), false, false), expected);
			MemoryFile file;
			ASSERT_EQ(file.useMemory(bytes.data(), (unsigned int)bytes.size()), NO_ERROR);
			WavStream fromFile;
			EXPECT_EQ(fromFile.loadFile(&file), expected);
			if (c.mAccepted)
			{
				EXPECT_EQ(wav.mNativeRate, (float)c.mRate);
				EXPECT_EQ(stream.mNativeRate, (float)c.mRate);
				EXPECT_EQ(stream.getLength(), wav.getLength());
			}
			else
			{
				EXPECT_EQ(stream.getLength(), 0.0);
				EXPECT_EQ(fromFile.mUserFile, nullptr);
			}
		}
	}
}

TEST(WavRates, RawLoadsTakeTheSameRates)
{
	short words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	const float inf = std::numeric_limits<float>::infinity();
	struct Case
	{
		float mRate;
		bool mAccepted;
	};
	const Case cases[] = {{1, false}, {999.9f, false}, {1000, true}, {44100.5f, true}, {768000, true},
		{768001, false}, {4294967295.0f, false}, {1e30f, false}, {inf, false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mRate << " Hz");
		Wav wav;
		ASSERT_EQ(wav.loadRawWave16(words, 8), NO_ERROR);
		const result expected = c.mAccepted ? NO_ERROR : INVALID_PARAMETER;
		EXPECT_EQ(wav.loadRawWave16(words, 8, c.mRate, 2), expected);
		EXPECT_EQ(wav.mNativeRate, c.mAccepted ? c.mRate : 44100.0f); // refused: unchanged
		unsigned char bytes[4] = {0, 64, 128, 255};
		EXPECT_EQ(wav.loadRawWave8(bytes, 4, c.mRate, 1), expected);
		float floats[4] = {0, 0.25f, 0.5f, 1};
		EXPECT_EQ(wav.loadRawWave(floats, 4, c.mRate, 1, true, false), expected);
	}
}

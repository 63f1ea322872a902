/*
 * Loads sounds into a Wav from encoded fixtures, raw sample arrays and damaged bytes, then checks
 * the result codes, the public fields and the samples. No engine is created: instances are made,
 * given init and read with getAudio by hand, and the test deletes them. Samples lie channel after
 * channel, both in mData and in getAudio's output, so the expected indices are channel times
 * length plus position. The two flags at the end of loadMem and loadRawWave, copy and hand over,
 * decide who frees a block, and many checks turn on them.
 */
#include "cantabo_wav.h"
#include "cantabo_engine.h"
#include "cantabo_test_engine.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>

using namespace Cantabo;
using namespace CantaboTest;

namespace
{
struct FormatCase
{
	FixtureFormat mFormat;
	unsigned int mChannels;
	unsigned int mRate;
};

// Crosses 6 formats with 2 channel counts and 3 rates, which gives 36 cases.
std::vector<FormatCase> allFormatCases()
{
	std::vector<FormatCase> cases;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_WAV24, FIX_WAVFLOAT, FIX_FLAC16, FIX_OGG, FIX_MP3};
	const unsigned int rates[] = {22050, 44100, 48000};
	for (FixtureFormat f : formats)
		for (unsigned int ch = 1; ch <= 2; ch++)
			for (unsigned int rate : rates)
				cases.push_back({f, ch, rate});
	return cases;
}

// The text, such as the format's name followed by "2ch 44100", also becomes part of a file name,
// so it must stay valid as one.
std::string caseName(const FormatCase &aCase)
{
	return std::string(fixtureName(aCase.mFormat)) + " " + std::to_string(aCase.mChannels) + "ch " +
		std::to_string(aCase.mRate);
}

// Plays a Wav's instance by hand in blocks of aBlock samples, returning channel after channel.
std::vector<float> playAll(Wav &aWav, unsigned int aBlock)
{
	// The caller owns what makeInstance returns, and init has to run before the first getAudio.
	WavInstance *inst = (WavInstance *)aWav.makeInstance();
	inst->init(aWav, 0);
	std::vector<float> out;
	std::vector<std::vector<float>> channels(aWav.mChannels);
	// Channel c starts at c * aBlock, because aBlock is passed to getAudio as the distance between
	// channels too.
	std::vector<float> block((size_t)aBlock * aWav.mChannels);
	for (;;)
	{
		unsigned int n = inst->getAudio(block.data(), aBlock, aBlock);
		for (unsigned int c = 0; c < aWav.mChannels; c++)
			channels[c].insert(channels[c].end(), block.begin() + (size_t)c * aBlock,
				block.begin() + (size_t)c * aBlock + n);
		// A short block marks the end. A sound of 1024 samples read by 512 therefore takes three
		// calls, giving 512, 512 and 0.
		if (n < aBlock)
			break;
	}
	EXPECT_TRUE(inst->hasFinished());
	delete inst;
	// Joining the channels only now gives the layout of mData, so callers can compare the two
	// directly.
	for (auto &c : channels)
		out.insert(out.end(), c.begin(), c.end());
	return out;
}
} // namespace

TEST(Wav, EveryFormatLoadsWithItsChannelsRateAndSamples)
{
	TempDir dir;
	for (const FormatCase &c : allFormatCases())
	{
		std::string what = caseName(c);
		// A quarter of a second in whole frames: 22050 / 4 gives 5512.
		unsigned long frames = c.mRate / 4;
		std::string path = dir.file(what + ".snd");
		Fixture fx = makeFixture(path, c.mFormat, c.mChannels, c.mRate, frames);
		// The same bytes go in by path, by memory and by an open file, each into a fresh Wav.
		for (int via = 0; via < 3; via++)
		{
			Wav wav;
			result res;
			if (via == 0)
				res = wav.load(path.c_str());
			else if (via == 1)
				res = wav.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), true, false);
			else
			{
				DiskFile file;
				ASSERT_EQ(file.open(path.c_str()), NO_ERROR);
				res = wav.loadFile(&file);
			}
			ASSERT_EQ(res, NO_ERROR) << what << " via " << via;
			EXPECT_EQ(wav.mChannels, c.mChannels) << what;
			EXPECT_EQ(wav.mNativeRate, (float)c.mRate) << what;
			ASSERT_EQ(wav.mSampleCount, frames) << what;
			// The division is done in float and widened afterwards, since the exact comparison
			// would fail on a quotient rounded as a double.
			EXPECT_EQ(wav.getLength(), (double)((float)frames / (float)c.mRate)) << what;
			// Samples are compared for the memory load only; the other two routes stop at the
			// fields.
			if (via != 1)
				continue;
			std::vector<float> played = playAll(wav, 512);
			ASSERT_EQ(played.size(), (size_t)frames * c.mChannels) << what;
			for (unsigned int ch = 0; ch < c.mChannels; ch++)
			{
				expectChannelMatches(fx, c.mFormat, ch, wav.mData + (size_t)ch * frames, 0, frames, what);
				// Playback has to hand out the stored samples bit for bit, hence memcmp and no
				// tolerance.
				EXPECT_EQ(memcmp(played.data() + (size_t)ch * frames, wav.mData + (size_t)ch * frames,
							  frames * sizeof(float)),
					0)
					<< what;
			}
		}
	}
}

TEST(Wav, RawSamplesAreScaledAndLaidOutChannelAfterChannel)
{
	Wav wav;
	unsigned char bytes[] = {0, 128, 255};
	ASSERT_EQ(wav.loadRawWave8(bytes, 3), NO_ERROR);
	ASSERT_EQ(wav.mSampleCount, 3u);
	// Byte 128 is the zero level and 128 steps make 1.0, so 0 gives -1 and 255 gives 127 / 128 =
	// 0.9921875.
	EXPECT_EQ(wav.mData[0], -1.0f);
	EXPECT_EQ(wav.mData[1], 0.0f);
	EXPECT_EQ(wav.mData[2], 0.9921875f);
	EXPECT_EQ(wav.mNativeRate, 44100.0f);

	short words[] = {-32768, 16384, 0, 32767};
	// The length counts values over all channels: 4 values in 2 channels are 2 samples each, and
	// mData[3] is the last sample of channel 1.
	ASSERT_EQ(wav.loadRawWave16(words, 4, 8000.0f, 2), NO_ERROR);
	ASSERT_EQ(wav.mSampleCount, 2u);
	EXPECT_EQ(wav.mChannels, 2u);
	EXPECT_EQ(wav.mNativeRate, 8000.0f);
	EXPECT_EQ(wav.mData[0], -1.0f);
	EXPECT_EQ(wav.mData[1], 0.5f);
	EXPECT_EQ(wav.mData[3], 32767.0f / 32768.0f);

	float values[10];
	for (int i = 0; i < 10; i++)
		values[i] = i * 0.1f;
	ASSERT_EQ(wav.loadRawWave(values, 10, 22050.0f, 3, true, false), NO_ERROR);
	EXPECT_EQ(wav.mSampleCount, 3u); // the tenth float is never played
	EXPECT_NE(wav.mData, values);
	// Channel 1 starts at the fourth value: no de-interleaving.
	WavInstance *inst = (WavInstance *)wav.makeInstance();
	inst->init(wav, 0);
	// Three channels, 512 floats apart, though only 3 samples of each are filled.
	float out[3 * 512] = {};
	ASSERT_EQ(inst->getAudio(out, 512, 512), 3u);
	EXPECT_EQ(out[512], values[3]);
	// Third sample of channel 2: 2 * 3 + 2 = 8 in the source, 2 * 512 + 2 in the output.
	EXPECT_EQ(out[1024 + 2], values[8]);
	delete inst;
}

TEST(Wav, RawLoadsWithBadParametersChangeNothing)
{
	Wav wav;
	short keep[] = {100, 200};
	ASSERT_EQ(wav.loadRawWave16(keep, 2), NO_ERROR);
	// Keeping the pointer shows that a refused load does not even replace the storage, let alone
	// the values.
	const float *before = wav.mData;
	unsigned char bytes[16] = {};
	short words[16] = {};
	float floats[16] = {};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case
	{
		bool mNullMemory;
		unsigned int mLength;
		float mRate;
		unsigned int mChannels;
	};
	// Each row has one bad value. NaN needs its own row because a test such as rate <= 0 is false
	// for it.
	const Case cases[] = {
		{true, 16, 44100, 1}, {false, 0, 44100, 1}, {false, 16, 0, 1}, {false, 16, -8000, 1},
		{false, 16, nan, 1},  {false, 16, 44100, 0}, {false, 16, 44100, 9}, {false, 16, 44100, 100}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "length " << c.mLength << " rate " << c.mRate << " channels " << c.mChannels);
		EXPECT_EQ(wav.loadRawWave8(c.mNullMemory ? nullptr : bytes, c.mLength, c.mRate, c.mChannels),
			INVALID_PARAMETER);
		EXPECT_EQ(wav.loadRawWave16(c.mNullMemory ? nullptr : words, c.mLength, c.mRate, c.mChannels),
			INVALID_PARAMETER);
		// The array is on the stack, so the flags must ask for a copy and no handover.
		EXPECT_EQ(wav.loadRawWave(c.mNullMemory ? nullptr : floats, c.mLength, c.mRate, c.mChannels, true, false),
			INVALID_PARAMETER);
		// A block handed over is the callee's even when refused (AddressSanitizer checks the free).
		EXPECT_EQ(wav.loadRawWave(c.mNullMemory ? nullptr : new float[16](), c.mLength, c.mRate, c.mChannels, false,
					  true),
			INVALID_PARAMETER);
		EXPECT_EQ(wav.mData, before);
		EXPECT_EQ(wav.mSampleCount, 2u);
		EXPECT_EQ(wav.mNativeRate, 44100.0f);
		EXPECT_EQ(wav.mChannels, 1u);
	}
	// Eight channels is the most a voice carries.
	EXPECT_EQ(wav.loadRawWave16(words, 16, 44100, 8), NO_ERROR);
	EXPECT_EQ(wav.mSampleCount, 2u);
}

TEST(Wav, RawFloatsAreAdoptedOnlyWhenHandedOver)
{
	// Has to come from new[], because the Wav becomes its owner and frees it at the end of the
	// scope.
	float *owned = new float[4]{0.25f, 0.5f, 0.75f, 1.0f};
	{
		Wav wav;
		ASSERT_EQ(wav.loadRawWave(owned, 4), NO_ERROR); // adopted; the Wav frees it
		EXPECT_EQ(wav.mData, owned);
	}
	float borrowed[4] = {0.25f, 0.5f, 0.75f, 1.0f};
	Wav wav;
	// With neither flag set the samples are still copied, so the later write to borrowed[0] does
	// not reach the Wav.
	ASSERT_EQ(wav.loadRawWave(borrowed, 4, 44100, 1, false, false), NO_ERROR);
	EXPECT_NE(wav.mData, borrowed);
	borrowed[0] = 9;
	EXPECT_EQ(wav.mData[0], 0.25f);
}

TEST(Wav, PlaysToTheEndAndLengthFollowsTheRate)
{
	std::vector<short> words(44100);
	// The mask keeps the ramp within 0 to 32767, so no value turns negative as a short.
	for (size_t i = 0; i < words.size(); i++)
		words[i] = (short)(i & 0x7FFF);
	Wav wav;
	EXPECT_EQ(wav.getLength(), 0.0); // empty
	ASSERT_EQ(wav.loadRawWave16(words.data(), 44100, 22050), NO_ERROR);
	EXPECT_EQ(wav.getLength(), 2.0);

	// 612 is one full block of 512 and a rest of 100, so the end falls inside the second read.
	ASSERT_EQ(wav.loadRawWave16(words.data(), 612), NO_ERROR);
	WavInstance *inst = (WavInstance *)wav.makeInstance();
	inst->init(wav, 0);
	float out[512];
	EXPECT_EQ(inst->getAudio(out, 512, 512), 512u);
	EXPECT_FALSE(inst->hasFinished());
	EXPECT_EQ(inst->getAudio(out, 512, 512), 100u);
	EXPECT_EQ(out[99], words[611] / 32768.0f);
	EXPECT_TRUE(inst->hasFinished());
	EXPECT_EQ(inst->getAudio(out, 512, 512), 0u);
	// The position is still at the end here; the flag alone changes the answer of hasFinished.
	inst->mFlags |= AudioSourceInstance::LOOPING;
	EXPECT_FALSE(inst->hasFinished()); // a looping voice is never finished
	EXPECT_EQ(inst->restart(), NO_ERROR);
	EXPECT_EQ(inst->getAudio(out, 10, 512), 10u);
	// A rising ramp shows that restart went back to sample 0: position 3 holds words[3] again.
	EXPECT_EQ(out[3], words[3] / 32768.0f);
	delete inst;
}

TEST(Wav, MissingForeignAndEmptyDataGiveTheirResults)
{
	TempDir dir;
	Fixture good = makeFixture(dir.file("good.wav"), FIX_WAV16, 1, 44100, 1000);
	Fixture zero = makeFixture(dir.file("zero.wav"), FIX_WAV16, 1, 44100, 0);
	for (const BadSoundFile &c : badSoundFiles(good, &zero))
	{
		Wav wav;
		// A good sound is loaded first, so the checks below prove that the failed decode cleared
		// it.
		ASSERT_EQ(wav.loadMem(good.mBytes.data(), (unsigned int)good.mBytes.size(), true, false), NO_ERROR);
		EXPECT_EQ(wav.loadMem(c.mBytes.data(), (unsigned int)c.mBytes.size(), true, false), c.mResult) << c.mWhat;
		// A failed decode leaves an empty sound that has already finished.
		EXPECT_EQ(wav.mData, nullptr) << c.mWhat;
		EXPECT_EQ(wav.mSampleCount, 0u);
		EXPECT_EQ(wav.mChannels, 1u);
		std::string path = dir.file("case.bin");
		writeBytes(path, c.mBytes);
		EXPECT_EQ(wav.load(path.c_str()), c.mResult) << c.mWhat;
		AudioSourceInstance *inst = wav.makeInstance();
		inst->init(wav, 0);
		float out[512];
		EXPECT_EQ(inst->getAudio(out, 512, 512), 0u);
		EXPECT_TRUE(inst->hasFinished());
		delete inst;
	}

	// Nothing to read: the samples stay as they were.
	std::string empty = dir.file("empty.bin");
	writeBytes(empty, {});
	Wav wav;
	ASSERT_EQ(wav.load(dir.file("good.wav").c_str()), NO_ERROR);
	EXPECT_EQ(wav.load(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(wav.load(dir.file("missing.wav").c_str()), FILE_NOT_FOUND);
	EXPECT_EQ(wav.load(dir.mPath.c_str()), FILE_NOT_FOUND);
	EXPECT_EQ(wav.loadMem(nullptr, 10), INVALID_PARAMETER);
	EXPECT_EQ(wav.loadMem(good.mBytes.data(), 0, true, false), INVALID_PARAMETER);
	EXPECT_EQ(wav.loadFile(nullptr), INVALID_PARAMETER);
	// Bad arguments and paths that cannot be opened as a file leave the 1000 samples alone,
	// whereas the empty file below opens and the old sound is lost.
	EXPECT_EQ(wav.mSampleCount, 1000u);
	EXPECT_EQ(wav.load(empty.c_str()), FILE_LOAD_FAILED);
	EXPECT_EQ(wav.mSampleCount, 0u);
}

// Each way of handing over a block; AddressSanitizer fails the test on a leak, a double free or a
// read of freed memory.
TEST(Wav, MemoryBlocksAreCopiedAdoptedOrLeftToTheCaller)
{
	TempDir dir;
	Fixture fx = makeFixture(dir.file("a.wav"), FIX_WAV16, 2, 44100, 700);
	const unsigned int size = (unsigned int)fx.mBytes.size();
	// Each call makes a new heap block, since a block handed over can be used for one load only.
	auto block = [&]() { return newBlock(fx.mBytes); };
	Wav wav;
	unsigned char *mine = block();
	ASSERT_EQ(wav.loadMem(mine, size, true, false), NO_ERROR);
	memset(mine, 0, size); // the copy is independent of the caller's block
	EXPECT_EQ(wav.mData[5], fx.mExpected[5]);
	// The block is all zeros by now, so decoding fails. The copy flag outweighs the handover flag,
	// which is why the delete below is right.
	ASSERT_EQ(wav.loadMem(mine, size, true, true), FILE_LOAD_FAILED); // copied, so the caller's stays
	delete[] mine;
	ASSERT_EQ(wav.loadMem(block(), size, false, true), NO_ERROR); // freed by the Wav
	ASSERT_EQ(wav.loadMem(block(), size), NO_ERROR);               // the plain variant hands it over too
	// Four bytes that begin like an Ogg stream and stop. The block is taken over even though the
	// load fails.
	EXPECT_EQ(wav.loadMem(new unsigned char[4]{'O', 'g', 'g', 'S'}, 4, false, true), FILE_LOAD_FAILED);
	mine = block();
	ASSERT_EQ(wav.loadMem(mine, size, false, false), NO_ERROR); // borrowed during the call only
	// Reading the last byte after the load shows that the block was neither freed nor changed.
	EXPECT_EQ(mine[size - 1], fx.mBytes[size - 1]);
	delete[] mine;
	// The samples never point into the block.
	std::vector<float> played = playAll(wav, 512);
	ASSERT_EQ(played.size(), 1400u);
	// Index 1399 is the last sample of the second channel, 700 samples after the first.
	EXPECT_EQ(played[700 + 699], fx.mExpected[700 + 699]);
}

TEST(Wav, FilesWithMoreThanEightChannelsKeepTheFirstEight)
{
	TempDir dir;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_OGG};
	for (FixtureFormat f : formats)
	{
		Fixture fx = makeFixture(dir.file("ten"), f, 10, 44100, 6000);
		Wav wav;
		ASSERT_EQ(wav.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), false, false), NO_ERROR);
		ASSERT_EQ(wav.mChannels, 8u) << fixtureName(f);
		ASSERT_EQ(wav.mSampleCount, 6000u) << fixtureName(f);
		// Channels 8 and 9 are dropped; the ones kept are not mixed with them, so each still
		// matches its own fixture channel.
		for (unsigned int c = 0; c < 8; c++)
			expectChannelMatches(fx, f, c, wav.mData + c * 6000, 0, 6000, fixtureName(f));
	}
}

TEST(Wav, TruncatedFilesKeepWhatTheyHold)
{
	TempDir dir;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_FLAC16, FIX_OGG, FIX_MP3};
	for (FixtureFormat f : formats)
	{
		Fixture fx = makeFixture(dir.file("t.snd"), f, 2, 44100, 44100);
		// Half the file, all but its last byte, and 60 bytes. Only the length passed in shrinks;
		// the buffer stays whole.
		for (size_t keep : {fx.mBytes.size() / 2, fx.mBytes.size() - 1, (size_t)60})
		{
			Wav wav;
			result res = wav.loadMem(fx.mBytes.data(), (unsigned int)keep, false, false);
			SCOPED_TRACE(testing::Message() << fixtureName(f) << " cut to " << keep);
			if (res != NO_ERROR)
			{
				EXPECT_EQ(res, FILE_LOAD_FAILED);
				EXPECT_EQ(wav.mData, nullptr);
				continue;
			}
			EXPECT_LE(wav.mSampleCount, 44100u);
			// Channel 1 starts at the shortened count, not at 44100. The last 100 samples before
			// the cut are not compared, and the test for more than 100 keeps the unsigned
			// subtraction from wrapping.
			if (fixtureLossless(f) && wav.mSampleCount > 100)
				expectChannelMatches(fx, f, 1, wav.mData + wav.mSampleCount, 0, wav.mSampleCount - 100, "cut");
			std::vector<float> played = playAll(wav, 512);
			EXPECT_EQ(played.size(), (size_t)wav.mSampleCount * 2);
		}
	}
}

namespace
{
// Offset of the first occurrence of aNeedle in aBytes, or npos.
size_t find(const std::vector<unsigned char> &aBytes, const std::string &aNeedle)
{
	auto at = std::search(aBytes.begin(), aBytes.end(), aNeedle.begin(), aNeedle.end());
	return at == aBytes.end() ? std::string::npos : (size_t)(at - aBytes.begin());
}

// Overwrites four bytes in place, lowest first: 0x40000000 becomes 00 00 00 40. The vector does
// not grow, so aAt + 3 must lie inside it.
void putLe32(std::vector<unsigned char> &aBytes, size_t aAt, uint32_t aValue)
{
	for (int k = 0; k < 4; k++)
		aBytes[aAt + k] = (unsigned char)(aValue >> (8 * k));
}
} // namespace

// Headers that claim far more than the data holds must neither crash the decoders nor make the
// loaders allocate what is claimed.
TEST(Wav, HeadersThatClaimTooMuchAreSurvived)
{
	TempDir dir;
	Fixture ogg = makeFixture(dir.file("a.ogg"), FIX_OGG, 1, 22050, 4000);
	Fixture flac = makeFixture(dir.file("a.flac"), FIX_FLAC16, 1, 22050, 4000);
	Fixture wav = makeFixture(dir.file("a.wav"), FIX_WAV16, 1, 22050, 4000);
	// Start of the Vorbis comment header: 7 bytes of type and name, a 4-byte vendor length, the
	// vendor text, then the comment count.
	size_t comment = find(ogg.mBytes, "\x03vorbis");
	ASSERT_NE(comment, std::string::npos);
	// Reads the low two bytes of the length only, which is enough for a vendor text under 65536
	// bytes.
	uint32_t vendorLength = ogg.mBytes[comment + 7] | (ogg.mBytes[comment + 8] << 8);
	size_t count = comment + 11 + vendorLength;

	std::vector<unsigned char> hugeCount = ogg.mBytes;
	putLe32(hugeCount, count, 0x7FFFFFFF);
	std::vector<unsigned char> hugeVendor = ogg.mBytes;
	putLe32(hugeVendor, comment + 7, 0xFFFFFFF0);
	std::vector<unsigned char> hugeComment = ogg.mBytes;
	// One comment, whose own length field, right after the count, claims 1 GiB.
	putLe32(hugeComment, count, 1);
	putLe32(hugeComment, count + 4, 0x40000000);
	std::vector<unsigned char> endless = flac.mBytes; // STREAMINFO: 2^36 - 1 samples
	// The 36-bit sample count begins in the low half of byte 21 and fills bytes 22 to 25. The OR
	// keeps the high half, which belongs to the sample size.
	endless[21] |= 0x0F;
	for (int k = 22; k < 26; k++)
		endless[k] = 0xFF;
	std::vector<unsigned char> bigData = wav.mBytes; // data chunk of nearly 4 GB
	size_t data = find(bigData, "data");
	ASSERT_NE(data, std::string::npos);
	// The chunk's size follows its 4-letter name.
	putLe32(bigData, data + 4, 0xFFFFFFF0);

	struct Case
	{
		const char *mWhat;
		// A reference, so the edited vectors above must outlive the table.
		const std::vector<unsigned char> &mBytes;
		// True allows either outcome, a load of the real 4000 samples or FILE_LOAD_FAILED; false
		// demands the failure.
		bool mMayLoad;
	};
	const Case cases[] = {{"comment count", hugeCount, false}, {"vendor length", hugeVendor, false},
		{"comment length", hugeComment, false}, {"FLAC length", endless, true}, {"WAV data size", bigData, true}};
	for (const Case &c : cases)
	{
		Wav w;
		result res = w.loadMem(c.mBytes.data(), (unsigned int)c.mBytes.size(), false, false);
		if (!c.mMayLoad)
		{
			EXPECT_EQ(res, FILE_LOAD_FAILED) << c.mWhat;
		}
		if (res == NO_ERROR)
		{
			EXPECT_EQ(w.mSampleCount, 4000u) << c.mWhat; // what the data holds, not what was claimed
		}
		else
		{
			EXPECT_EQ(res, FILE_LOAD_FAILED) << c.mWhat;
		}
	}
}

/*
 * Drives WavStream through its voices directly, with no engine and no mixer between them. A stream
 * is loaded by name, from a memory block or from a caller's file; startVoice then makes and
 * initialises a voice, readVoice pulls samples out of it, and expectDecodes holds them against
 * what the fixture should contain. The load has to come before startVoice, because a voice takes
 * its format from the stream when it is opened and afterwards keeps its own decoder and position.
 * With no engine to stop voices on a reload, the tests themselves must end those that read a block
 * before it is freed.
 */
#include "cantabo_wavstream.h"
#include "cantabo_wav.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace Cantabo;
using namespace CantaboTest;

namespace
{
const FixtureFormat ALL_FORMATS[] = {FIX_WAV16, FIX_WAV24, FIX_WAVFLOAT, FIX_FLAC16, FIX_OGG, FIX_MP3};
// Indexed by the value of a FixtureFormat, not by a position in ALL_FORMATS, so the entries must
// follow the numbering of the enumerators. The three WAV sample formats share one stream type.
const unsigned int STREAM_TYPE_OF[] = {STREAM_WAV, STREAM_WAV, STREAM_WAV, STREAM_FLAC, STREAM_OGG, STREAM_MP3};

// Does by hand what an engine does when it starts a voice: makes the instance and initialises it
// from the stream. The caller owns the result.
std::unique_ptr<WavStreamInstance> startVoice(WavStream &aStream)
{
	std::unique_ptr<WavStreamInstance> inst((WavStreamInstance *)aStream.makeInstance());
	inst->init(aStream, 0);
	return inst;
}

// Reads aFrames samples per channel in requests of varying size; returns them channel after
// channel (as many as arrived).
std::vector<float> readVoice(WavStreamInstance &aVoice, unsigned long aFrames, unsigned int aChannels,
	const std::vector<unsigned int> &aSizes = {512})
{
	std::vector<std::vector<float>> channels(aChannels);
	// One block of 512 samples for each channel, one after the other: channel c starts at c * 512,
	// however few samples were asked for. The sizes in aSizes must therefore not exceed 512, and
	// at least one must be above 0, or the loop would not end.
	std::vector<float> block(512 * aChannels);
	unsigned long done = 0;
	for (size_t k = 0; done < aFrames; k++)
	{
		unsigned int want = aSizes[k % aSizes.size()];
		// The last request is cut so that no more than aFrames are read. With 1000 frames in
		// requests of 512, the second one asks for 488.
		if (want > aFrames - done)
			want = (unsigned int)(aFrames - done);
		unsigned int n = aVoice.getAudio(block.data(), want, 512);
		EXPECT_LE(n, want);
		for (unsigned int c = 0; c < aChannels; c++)
			channels[c].insert(channels[c].end(), block.begin() + c * 512, block.begin() + c * 512 + n);
		done += n;
		// Fewer samples than asked for means that the voice has ended. Callers use this by asking
		// for more than the sound holds and checking how much arrived.
		if (n < want)
			break;
	}
	// The channels are joined without gaps, so channel c starts at c times the number of frames
	// that arrived, which is less than c * aFrames when the voice ended early.
	std::vector<float> out;
	for (auto &c : channels)
		out.insert(out.end(), c.begin(), c.end());
	return out;
}

// Compares aCount frames, read from a voice standing at frame aFrom, with the same stretch of the
// fixture. aGot starts at its own index 0 whatever aFrom is: with aFrom 1000 and aCount 2000, got
// sample 0 belongs to fixture frame 1000.
void expectDecodes(const Fixture &aFx, FixtureFormat aFormat, const std::vector<float> &aGot, unsigned long aFrom,
	unsigned long aCount, const std::string &aWhat)
{
	// Must come first and must end the function: the pointers below run aCount samples into each
	// channel and would leave a shorter vector.
	ASSERT_EQ(aGot.size(), (size_t)aCount * aFx.mChannels) << aWhat;
	for (unsigned int c = 0; c < aFx.mChannels; c++)
		expectChannelMatches(aFx, aFormat, c, aGot.data() + c * aCount, aFrom, aCount, aWhat);
}
} // namespace

TEST(WavStream, EveryFormatProbesAndStreamsFromEachKindOfData)
{
	TempDir dir;
	const unsigned int rates[] = {22050, 44100, 48000};
	for (FixtureFormat f : ALL_FORMATS)
		for (unsigned int ch = 1; ch <= 2; ch++)
			for (unsigned int rate : rates)
			{
				std::string what = std::string(fixtureName(f)) + " " + std::to_string(ch) + "ch " + std::to_string(rate);
				// A fifth of a second: 4410, 8820 or 9600 frames.
				unsigned long frames = rate / 5;
				std::string path = dir.file(what + ".snd");
				Fixture fx = makeFixture(path, f, ch, rate, frames);
				// Both files are opened once for the six routes and declared outside their loop,
				// so they outlive each stream that points to them.
				DiskFile userDisk;
				ASSERT_EQ(userDisk.open(path.c_str()), NO_ERROR);
				MemoryFile userMem;
				ASSERT_EQ(userMem.useMemory(fx.mBytes.data(), (unsigned int)fx.mBytes.size()), NO_ERROR);
				for (int via = 0; via < 6; via++)
				{
					std::string how = what + " via " + std::to_string(via);
					WavStream stream;
					result res = NO_ERROR;
					switch (via)
					{
					case 0: res = stream.load(path.c_str()); break;
					case 1: res = stream.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), true, false); break;
					case 2: res = stream.loadToMem(path.c_str()); break;
					case 3: res = stream.loadFile(&userDisk); break;
					case 4: res = stream.loadFile(&userMem); break;
					case 5:
						// The voice of case 3 read through this same file and left its position
						// further on, while this load takes only what follows the position.
						userDisk.seek(0);
						res = stream.loadFileToMem(&userDisk);
						break;
					}
					ASSERT_EQ(res, NO_ERROR) << how;
					EXPECT_EQ(stream.mType, STREAM_TYPE_OF[f]) << how;
					EXPECT_EQ(stream.mChannels, ch) << how;
					EXPECT_EQ(stream.mNativeRate, (float)rate) << how;
					EXPECT_EQ(stream.mSampleCount, frames) << how;
					EXPECT_EQ(stream.getLength(), (double)((float)frames / (float)rate)) << how;
					std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
					ASSERT_EQ(voice->mType, STREAM_TYPE_OF[f]);
					// Requests of odd sizes cross decoder frames and blocks at every place.
					std::vector<float> got = readVoice(*voice, frames + 1000, ch, {512, 37, 300, 1, 511});
					expectDecodes(fx, f, got, 0, frames, how);
					EXPECT_TRUE(voice->hasFinished()) << how;
					float spare[512];
					EXPECT_EQ(voice->getAudio(spare, 512, 512), 0u) << how;
				}
			}
}

// Plays each format once from start to end, then seeks about and compares what follows each seek
// with the same place in the straight play. Since the fixture's block is lent to the stream and
// not copied, fx must outlive stream and voice.
TEST(WavStream, SeeksLandOnTheSampleAndRestartGoesBackToTheStart)
{
	TempDir dir;
	for (FixtureFormat f : ALL_FORMATS)
	{
		std::string what = fixtureName(f);
		const unsigned long frames = 44100;
		Fixture fx = makeFixture(dir.file(what), f, 2, 44100, frames);
		WavStream stream;
		ASSERT_EQ(stream.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), false, false), NO_ERROR);
		std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
		float scratch[4096];
		// The voice's own decode is the reference for lossy formats: a seek must give exactly the
		// samples a straight play gives there.
		std::vector<float> straight = readVoice(*voice, frames, 2);
		ASSERT_EQ(straight.size(), frames * 2) << what;
		struct Case
		{
			double mSeconds;
			unsigned long mSample;
		};
		// A time becomes a sample by rounding down: 0.3333 * 44100 = 14698.53 gives 14698. The
		// order mixes jumps forward and back, the first one starting from the end of the straight
		// play. The furthest read ends at 39690 + 2000 = 41690, still within the 44100 frames.
		const Case cases[] = {{0.5, 22050}, {0.1, 4410}, {0.75, 33075}, {0.0, 0}, {0.3333, 14698}, {0.9, 39690}};
		for (const Case &c : cases)
		{
			std::string how = what + " to " + std::to_string(c.mSeconds);
			ASSERT_EQ(voice->seek(c.mSeconds, scratch, 4096), NO_ERROR) << how;
			EXPECT_EQ(voice->mOffset, c.mSample) << how;
			EXPECT_NEAR(voice->mStreamPosition, c.mSample / 44100.0, 1e-6) << how;
			std::vector<float> got = readVoice(*voice, 2000, 2, {300, 512});
			ASSERT_EQ(got.size(), 4000u) << how;
			for (unsigned int ch = 0; ch < 2; ch++)
			{
				// Both vectors hold channel after channel but with different lengths: channel 1
				// starts at 44100 in straight and at 2000 in got. For the seek to 4410 its
				// reference thus begins at 48510.
				const float *want = straight.data() + ch * frames + c.mSample;
				double worst = 0;
				for (unsigned int i = 0; i < 2000; i++)
					worst = std::max(worst, (double)std::fabs(got[ch * 2000 + i] - want[i]));
				// Also for MP3, whose frames overlap and borrow bits from the frames before.
				EXPECT_LT(worst, 1e-4) << how << " channel " << ch;
				double r = correlation(got.data() + ch * 2000, want, 2000);
				EXPECT_GT(r, 0.999) << how;
			}
		}
		// Restart has to reset the offset and the stream position as well as the decoder; the read
		// below checks that the sound really starts over.
		EXPECT_EQ(voice->restart(), NO_ERROR);
		EXPECT_EQ(voice->mOffset, 0u);
		EXPECT_EQ(voice->mStreamPosition, 0.0);
		std::vector<float> again = readVoice(*voice, 1000, 2);
		for (unsigned int ch = 0; ch < 2; ch++)
			for (unsigned int i = 0; i < 1000; i += 97)
				EXPECT_NEAR(again[ch * 1000 + i], straight[ch * frames + i], 1e-4) << what;

		// Past the end finishes the voice; a time that is no number changes nothing.
		voice->seek(0.25, scratch, 4096);
		// The seek above put the voice at 0.25 * 44100 = 11025. Each of these times must be
		// refused before anything moves, so the offset has to stay there.
		const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
			-std::numeric_limits<double>::infinity(), -0.5};
		for (double t : bad)
		{
			EXPECT_EQ(voice->seek(t, scratch, 4096), INVALID_PARAMETER) << what;
			EXPECT_EQ(voice->mOffset, 11025u) << what;
		}
		// A time past the end is no error: the seek succeeds and leaves a finished voice that
		// gives no samples.
		EXPECT_EQ(voice->seek(5.0, scratch, 4096), NO_ERROR);
		EXPECT_TRUE(voice->hasFinished()) << what;
		EXPECT_EQ(voice->getAudio(scratch, 512, 512), 0u);
		// Times the rate, this is far beyond any integer type, and converting such a double to an
		// integer is undefined in C++. It must count as past the end like 5.0.
		EXPECT_EQ(voice->seek(1e300, scratch, 4096), NO_ERROR);
		EXPECT_TRUE(voice->hasFinished());
		// A seek back brings it to life.
		EXPECT_EQ(voice->seek(0.5, scratch, 4096), NO_ERROR);
		EXPECT_FALSE(voice->hasFinished()) << what;
		EXPECT_EQ(voice->getAudio(scratch, 512, 512), 512u) << what;
	}
}

TEST(WavStream, NearTheEndARequestGetsWhatIsLeft)
{
	TempDir dir;
	for (FixtureFormat f : ALL_FORMATS)
	{
		Fixture fx = makeFixture(dir.file("end"), f, 1, 44100, 1000);
		WavStream stream;
		ASSERT_EQ(stream.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), false, false), NO_ERROR);
		std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
		float out[512];
		EXPECT_EQ(voice->getAudio(out, 512, 512), 512u) << fixtureName(f);
		EXPECT_FALSE(voice->hasFinished());
		// Of 1000 frames the first request took 512, so 488 are left. The voice must count as
		// finished as soon as the last sample is out, with no further empty request needed to find
		// the end.
		EXPECT_EQ(voice->getAudio(out, 512, 512), 488u) << fixtureName(f);
		EXPECT_TRUE(voice->hasFinished()) << fixtureName(f);
	}
}

TEST(WavStream, FailedLoadsLeaveTheStreamEmpty)
{
	TempDir dir;
	// The good file is loaded into each stream before the bad data, so the checks show that a
	// failed load drops the old content and does not merely leave an empty stream empty.
	Fixture good = makeFixture(dir.file("good.wav"), FIX_WAV16, 1, 44100, 1000);
	Fixture zero = makeFixture(dir.file("zero.wav"), FIX_WAV16, 2, 22050, 0);
	for (const BadSoundFile &c : badSoundFiles(good))
	{
		std::string path = dir.file("case.bin");
		writeBytes(path, c.mBytes);
		// The four routes are by name, from memory with a copy, by name into memory, and through a
		// caller's file; the same bytes must give the same result on each.
		for (int via = 0; via < 4; via++)
		{
			WavStream stream;
			ASSERT_EQ(stream.load(dir.file("good.wav").c_str()), NO_ERROR);
			MemoryFile file;
			ASSERT_EQ(file.useMemory(c.mBytes.data(), (unsigned int)c.mBytes.size()), NO_ERROR);
			result res = via == 0   ? stream.load(path.c_str())
				: via == 1 ? stream.loadMem(c.mBytes.data(), (unsigned int)c.mBytes.size(), true, false)
				: via == 2 ? stream.loadToMem(path.c_str())
						   : stream.loadFile(&file);
			EXPECT_EQ(res, c.mResult) << c.mWhat << " via " << via;
			EXPECT_EQ(stream.mFilename, nullptr);
			EXPECT_EQ(stream.mMemoryData, nullptr);
			EXPECT_EQ(stream.mUserFile, nullptr);
			EXPECT_EQ(stream.getLength(), 0.0);
			// A voice can still be made from an empty stream; it gives nothing and is finished.
			std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
			float out[512];
			EXPECT_EQ(voice->getAudio(out, 512, 512), 0u);
			EXPECT_TRUE(voice->hasFinished());
		}
	}

	WavStream stream;
	ASSERT_EQ(stream.load(dir.file("good.wav").c_str()), NO_ERROR);
	EXPECT_EQ(stream.loadToMem(dir.file("missing.wav").c_str()), FILE_NOT_FOUND);
	EXPECT_EQ(stream.getLength(), 1000 / 44100.0f); // a name that cannot be opened changes nothing
	EXPECT_EQ(stream.load(dir.file("missing.wav").c_str()), FILE_NOT_FOUND);
	// The name of a directory gets the same answer as a file that does not exist.
	EXPECT_EQ(stream.load(dir.mPath.c_str()), FILE_NOT_FOUND);
	EXPECT_EQ(stream.load(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(stream.loadToMem(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(stream.loadMem(nullptr, 3), INVALID_PARAMETER);
	// The length of 0 is refused although the pointer is valid; the copy flag leaves the vector's
	// memory with the vector.
	EXPECT_EQ(stream.loadMem(good.mBytes.data(), 0, true, false), INVALID_PARAMETER);
	EXPECT_EQ(stream.loadFile(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(stream.loadFileToMem(nullptr), INVALID_PARAMETER);
	// Unlike the failed loadToMem above, which left the length at 1000 / 44100, the refused loads
	// since then have emptied the stream.
	EXPECT_EQ(stream.getLength(), 0.0);

	// A WAV file without frames is a stream of nothing.
	ASSERT_EQ(stream.loadMem(zero.mBytes.data(), (unsigned int)zero.mBytes.size(), false, false), NO_ERROR);
	EXPECT_EQ(stream.mChannels, 2u);
	EXPECT_EQ(stream.mSampleCount, 0u);
	std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
	// With no frames to play the voice is finished from the start, before any request for audio.
	EXPECT_TRUE(voice->hasFinished());
}

// AddressSanitizer fails these on a leak, a double free or a read of freed memory.
TEST(WavStream, MemoryBlocksAreCopiedAdoptedOrLeftToTheCaller)
{
	TempDir dir;
	Fixture fx = makeFixture(dir.file("a.flac"), FIX_FLAC16, 1, 44100, 3000);
	const unsigned int size = (unsigned int)fx.mBytes.size();
	// Makes a new heap block for each call, since an adopted block is freed by the stream and
	// cannot be given away twice.
	auto block = [&]() { return newBlock(fx.mBytes); };
	WavStream stream;
	unsigned char *mine = block();
	ASSERT_EQ(stream.loadMem(mine, size, true, false), NO_ERROR);
	memset(mine, 0, size); // the stream reads its own copy
	{
		// The inner scope ends the voice before the next load frees the copy it reads. No engine
		// is there to stop it.
		std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
		expectDecodes(fx, FIX_FLAC16, readVoice(*voice, 3000, 1), 0, 3000, "copied");
	}
	// A failed load with a copy frees the copy and leaves the caller's block alone.
	EXPECT_EQ(stream.loadMem(mine, size, true, true), FILE_LOAD_FAILED);
	EXPECT_EQ(stream.mMemoryData, nullptr);
	// Still the caller's to free, although the failed load was also told to take ownership: with a
	// copy asked for, that flag does not reach the caller's block.
	delete[] mine;

	// Adopted blocks are freed at the next load, on failure, and when the stream goes.
	ASSERT_EQ(stream.loadMem(block(), size), NO_ERROR);
	EXPECT_NE(stream.mMemoryData, nullptr);
	ASSERT_EQ(stream.loadMem(block(), size, false, true), NO_ERROR);
	EXPECT_EQ(stream.loadMem(new unsigned char[3]{1, 2, 3}, 3, false, true), FILE_LOAD_FAILED);
	// Ownership passes even when the length of 0 makes the load refuse the block outright; without
	// a free on that path it would leak.
	EXPECT_EQ(stream.loadMem(new unsigned char[3]{1, 2, 3}, 0, false, true), INVALID_PARAMETER);
	ASSERT_EQ(stream.loadMem(block(), size, false, true), NO_ERROR);
	{
		// Several voices read one block, each through its own view.
		std::unique_ptr<WavStreamInstance> a = startVoice(stream);
		std::unique_ptr<WavStreamInstance> b = startVoice(stream);
		// The reads are interleaved: a stops at frame 1000, b plays all 3000, then a goes on from
		// 1000. A read position shared through the block would send a to the wrong place.
		std::vector<float> first = readVoice(*a, 1000, 1);
		expectDecodes(fx, FIX_FLAC16, readVoice(*b, 3000, 1), 0, 3000, "second voice");
		expectDecodes(fx, FIX_FLAC16, readVoice(*a, 2000, 1), 1000, 2000, "first voice goes on");
	}
	WavStream *other = new WavStream;
	ASSERT_EQ(other->loadMem(block(), size), NO_ERROR);
	// No further load follows here, so freeing the adopted block falls to the destructor.
	delete other;

	// Borrowed: the caller keeps the block and frees it after the stream is done with it.
	mine = block();
	{
		WavStream borrower;
		ASSERT_EQ(borrower.loadMem(mine, size, false, false), NO_ERROR);
		// Declared after the borrower, so the voice goes first, then the stream, and the block
		// last.
		std::unique_ptr<WavStreamInstance> voice = startVoice(borrower);
		expectDecodes(fx, FIX_FLAC16, readVoice(*voice, 3000, 1), 0, 3000, "borrowed");
	}
	// The first letter of FLAC's marker "fLaC" is still readable, so the block outlived the
	// stream.
	EXPECT_EQ(mine[0], 'f');
	delete[] mine;
}

TEST(WavStream, VoicesOfANamedFileOpenItThemselves)
{
	TempDir dir;
	std::string path = dir.file("named.wav");
	Fixture fx = makeFixture(path, FIX_WAV24, 2, 48000, 4000);
	WavStream stream;
	ASSERT_EQ(stream.load(path.c_str()), NO_ERROR);
	ASSERT_NE(stream.mFilename, nullptr);
	EXPECT_STREQ(stream.mFilename, path.c_str());
	// Each voice has its own open file and position: a stops at 1500, b plays the whole sound, and
	// a goes on where it stopped.
	std::unique_ptr<WavStreamInstance> a = startVoice(stream);
	std::unique_ptr<WavStreamInstance> b = startVoice(stream);
	expectDecodes(fx, FIX_WAV24, readVoice(*a, 1500, 2), 0, 1500, "first voice");
	expectDecodes(fx, FIX_WAV24, readVoice(*b, 4000, 2), 0, 4000, "second voice");
	expectDecodes(fx, FIX_WAV24, readVoice(*a, 2500, 2), 1500, 2500, "first voice goes on");

	// The file goes away: voices started afterwards are silent and finished, and those playing
	// keep their open file.
	std::unique_ptr<WavStreamInstance> c = startVoice(stream);
	ASSERT_EQ(remove(path.c_str()), 0);
	// Started after the removal, while c was started before it; c and d differ in nothing else.
	std::unique_ptr<WavStreamInstance> d = startVoice(stream);
	float out[2 * 512];
	EXPECT_EQ(d->getAudio(out, 512, 512), 0u);
	EXPECT_TRUE(d->hasFinished());
	// A restart succeeds on a voice with nothing to decode, but it does not bring the voice back.
	EXPECT_EQ(d->restart(), NO_ERROR);
	EXPECT_TRUE(d->hasFinished());
	expectDecodes(fx, FIX_WAV24, readVoice(*c, 4000, 2), 0, 4000, "voice started before");

	// Replaced by data of another kind: the voice cannot decode it and stays silent.
	writeBytes(path, {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
	// The stream was not loaded again, so it still describes the WAV file, and the voice meets the
	// new bytes only when it opens the name.
	std::unique_ptr<WavStreamInstance> e = startVoice(stream);
	EXPECT_EQ(e->getAudio(out, 512, 512), 0u);
	EXPECT_TRUE(e->hasFinished());
}

TEST(WavStream, AVoiceKeepsTheFormatItWasOpenedWith)
{
	TempDir dir;
	std::string wavPath = dir.file("a.wav");
	Fixture wav = makeFixture(wavPath, FIX_WAV16, 1, 44100, 3000);
	Fixture ogg = makeFixture(dir.file("b.ogg"), FIX_OGG, 2, 22050, 3000);
	WavStream stream;
	ASSERT_EQ(stream.load(wavPath.c_str()), NO_ERROR);
	std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
	expectDecodes(wav, FIX_WAV16, readVoice(*voice, 1000, 1), 0, 1000, "before");
	// Without an engine nothing stops the voice, so it must carry on with its own decoder.
	ASSERT_EQ(stream.loadMem(ogg.mBytes.data(), (unsigned int)ogg.mBytes.size(), false, false), NO_ERROR);
	// The stream now states Ogg, one more channel and half the rate, while the old voice is still
	// in the middle of a WAV file. Decoding or closing that voice by the stream's type would treat
	// a WAV decoder as an Ogg one, so the voice has to go by its own.
	EXPECT_EQ(stream.mType, STREAM_OGG);
	expectDecodes(wav, FIX_WAV16, readVoice(*voice, 2000, 1), 1000, 2000, "after");
	// 1000 frames before the reload and 2000 after it make up the 3000 of the WAV file.
	EXPECT_TRUE(voice->hasFinished());
	voice.reset(); // closes the WAV decoder it opened
	std::unique_ptr<WavStreamInstance> oggVoice = startVoice(stream);
	expectDecodes(ogg, FIX_OGG, readVoice(*oggVoice, 3000, 2), 0, 3000, "new voice");
}

TEST(WavStream, FilesWithMoreThanEightChannelsStreamTheFirstEight)
{
	TempDir dir;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_FLAC16, FIX_OGG};
	for (FixtureFormat f : formats)
	{
		// FLAC holds at most eight channels.
		Fixture fx = makeFixture(dir.file("wide"), f, f == FIX_FLAC16 ? 8 : f == FIX_OGG ? 10 : 12, 44100, 2000);
		WavStream stream;
		ASSERT_EQ(stream.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), false, false), NO_ERROR);
		// The count is cut to 8 for the WAV file with 12 channels and the Ogg file with 10. The
		// decoder still delivers frames of the full width, so a voice must skip the surplus
		// channels; taking 8 values per frame from 12 would shift the sound between channels.
		ASSERT_EQ(stream.mChannels, 8u);
		std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
		std::vector<float> got = readVoice(*voice, 2000, 8, {512, 333});
		// 2000 frames in 8 channels.
		ASSERT_EQ(got.size(), 16000u);
		for (unsigned int c = 0; c < 8; c++)
			expectChannelMatches(fx, f, c, got.data() + c * 2000, 0, 2000, fixtureName(f));
	}
}

TEST(WavStream, TruncatedFilesEndTheVoiceWhereTheDataEnds)
{
	TempDir dir;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_FLAC16, FIX_OGG, FIX_MP3};
	for (FixtureFormat f : formats)
	{
		// Long enough that half of it holds whole Ogg pages.
		Fixture fx = makeFixture(dir.file("cut"), f, 2, 22050, 88200);
		std::vector<unsigned char> half(fx.mBytes.begin(), fx.mBytes.begin() + fx.mBytes.size() / 2);
		WavStream stream;
		result res = stream.loadMem(half.data(), (unsigned int)half.size(), false, false);
		// A format may refuse the cut file outright, but then with this one error; the rest of the
		// test applies to those that load.
		if (res != NO_ERROR)
		{
			EXPECT_EQ(res, FILE_LOAD_FAILED) << fixtureName(f);
			continue;
		}
		std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
		// Asks for more than the whole file had, so the read can end only by the voice running
		// dry.
		std::vector<float> got = readVoice(*voice, 100000, 2);
		// Whatever the header claimed, the voice ends when the decoder has nothing more.
		EXPECT_TRUE(voice->hasFinished()) << fixtureName(f);
		// Both bounds count the samples of two channels. The uncut sound has 4 seconds, 2 * 88200
		// samples; the half must give less than that but more than one second, 2 * 22050.
		EXPECT_LT(got.size(), 2u * 88200) << fixtureName(f);
		EXPECT_GT(got.size(), 2u * 22050) << fixtureName(f);
	}
}

// A cut Ogg file has no last page, so its length is unknown and the decoder cannot jump in it; its
// voices still seek and loop by decoding from the start.
TEST(WavStream, AnOggStreamOfUnknownLengthSeeksAndLoops)
{
	TempDir dir;
	Fixture fx = makeFixture(dir.file("cut.ogg"), FIX_OGG, 2, 22050, 88200);
	std::vector<unsigned char> half(fx.mBytes.begin(), fx.mBytes.begin() + fx.mBytes.size() / 2);
	WavStream stream;
	ASSERT_EQ(stream.loadMem(half.data(), (unsigned int)half.size(), false, false), NO_ERROR);
	// What follows has a point only if the length is really unknown, which a sample count of 0
	// stands for here.
	ASSERT_EQ(stream.mSampleCount, 0u) << "the cut stream's length was found after all";
	std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
	std::vector<float> straight = readVoice(*voice, 88200, 2);
	// The length the stream cannot state is counted by playing it to the end. The bound below
	// keeps the furthest comparison, 2205 + 1000 = 3205, inside the straight play.
	const unsigned long frames = straight.size() / 2;
	ASSERT_GT(frames, 4000u);
	ASSERT_TRUE(voice->hasFinished());
	float scratch[4096];
	struct Case
	{
		double mSeconds;
		unsigned long mSample;
	};
	// The order covers a seek from the finished end, one forward, one back (1102, from 1102.5
	// rounded down) and a return to the start.
	const Case cases[] = {{0.0, 0}, {0.1, 2205}, {0.05, 1102}, {0.0, 0}};
	for (const Case &c : cases)
	{
		std::string how = "to " + std::to_string(c.mSeconds);
		ASSERT_EQ(voice->seek(c.mSeconds, scratch, 4096), NO_ERROR) << how;
		// The sample count of 0 must not be taken for an end: compared with it, each position
		// would lie past the end and the voice would finish at once.
		EXPECT_FALSE(voice->hasFinished()) << how;
		EXPECT_EQ(voice->mOffset, c.mSample) << how;
		std::vector<float> got = readVoice(*voice, 1000, 2, {300, 512});
		ASSERT_EQ(got.size(), 2000u) << how;
		// Equality is asked for here, not closeness: a seek that decodes from the start goes
		// through the same steps as the straight play.
		for (unsigned int ch = 0; ch < 2; ch++)
			for (unsigned int i = 0; i < 1000; i++)
				ASSERT_EQ(got[ch * 1000 + i], straight[ch * frames + c.mSample + i])
					<< how << " channel " << ch << " sample " << i;
	}
}

// A load by name replaces a caller's file as every other load does, also when it fails: the
// caller may then destroy the file, and no voice reads it afterwards (AddressSanitizer checks).
TEST(WavStream, ALoadByNameForgetsTheCallersFile)
{
	TempDir dir;
	Fixture fx = makeFixture(dir.file("a.wav"), FIX_WAV16, 1, 44100, 2000);
	std::string other = dir.file("b.wav");
	makeFixture(other, FIX_WAV16, 1, 44100, 700);
	// One name that cannot be opened and one that can; the caller's file has to be forgotten in
	// both cases.
	const std::string names[] = {dir.file("missing.wav"), other};
	for (const std::string &name : names)
	{
		WavStream stream;
		// Held by pointer so that it can be destroyed in the middle of the test, while the stream
		// lives on.
		std::unique_ptr<MemoryFile> file(new MemoryFile);
		ASSERT_EQ(file->useMemory(fx.mBytes.data(), (unsigned int)fx.mBytes.size()), NO_ERROR);
		ASSERT_EQ(stream.loadFile(file.get()), NO_ERROR);
		const result res = stream.load(name.c_str());
		EXPECT_EQ(res, name == other ? NO_ERROR : FILE_NOT_FOUND) << name;
		EXPECT_EQ(stream.mUserFile, nullptr) << name;
		file.reset();
		std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
		// 5000 is more than either sound holds, so the number that arrives names the source: 700
		// for b.wav, 0 for the missing file, and 2000 if the caller's file were still read.
		std::vector<float> got = readVoice(*voice, 5000, 1);
		EXPECT_EQ(got.size(), name == other ? 700u : 0u) << name;
		EXPECT_TRUE(voice->hasFinished()) << name;
	}
}

// A FLAC file written as a stream may leave its total at 0, "unknown": its length is what it
// decodes to, as for Wav, and its voices play, seek and end by it.
TEST(WavStream, AFlacFileThatDoesNotStateItsLengthIsCounted)
{
	TempDir dir;
	const unsigned long frames = 30000;
	Fixture fx = makeFixture(dir.file("stated.flac"), FIX_FLAC16, 2, 44100, frames);
	std::vector<unsigned char> unknown = fx.mBytes; // STREAMINFO's 36-bit total, from byte 21 on
	// The total is made of the low four bits of byte 21 and the four bytes after it. The high four
	// bits of byte 21 belong to the sample size and must stay, or the header would describe
	// another format.
	unknown[21] &= 0xF0;
	for (int k = 22; k < 26; k++)
		unknown[k] = 0;
	const std::string path = dir.file("unknown.flac");
	writeBytes(path, unknown);
	Wav wav;
	ASSERT_EQ(wav.loadMem(unknown.data(), (unsigned int)unknown.size(), false, false), NO_ERROR);
	// The Wav decodes the whole file and so arrives at the true count, which makes it the
	// reference for the stream's length below.
	ASSERT_EQ(wav.mSampleCount, frames);
	MemoryFile userFile;
	ASSERT_EQ(userFile.useMemory(unknown.data(), (unsigned int)unknown.size()), NO_ERROR);
	for (int via = 0; via < 3; via++)
	{
		WavStream stream;
		result res = via == 0 ? stream.load(path.c_str())
			: via == 1		  ? stream.loadMem(unknown.data(), (unsigned int)unknown.size(), false, false)
							  : stream.loadFile(&userFile);
		ASSERT_EQ(res, NO_ERROR) << via;
		EXPECT_EQ(stream.mSampleCount, frames) << via;
		EXPECT_EQ(stream.getLength(), wav.getLength()) << via;
		std::unique_ptr<WavStreamInstance> voice = startVoice(stream);
		// Asks for exactly the counted frames, so the voice must know that it is finished without
		// an empty read after them.
		expectDecodes(fx, FIX_FLAC16, readVoice(*voice, frames, 2, {512, 77}), 0, frames, "whole");
		EXPECT_TRUE(voice->hasFinished()) << via;
		float scratch[4096];
		// The voice had finished; the seek has to revive it at 0.5 * 44100 = 22050, well inside
		// the 30000 frames.
		ASSERT_EQ(voice->seek(0.5, scratch, 4096), NO_ERROR);
		EXPECT_FALSE(voice->hasFinished()) << via;
		EXPECT_EQ(voice->mOffset, 22050u) << via;
		expectDecodes(fx, FIX_FLAC16, readVoice(*voice, 1000, 2), 22050, 1000, "after a seek");
		ASSERT_EQ(voice->seek(1.0, scratch, 4096), NO_ERROR); // past the 0.68 s the file holds
		EXPECT_TRUE(voice->hasFinished()) << via;
	}
}

// Tracker modules through libopenmpt: a module written by the test plays its notes at their
// pitches and for its length; loads that cannot succeed say so.
#include "cantabo_openmpt.h"
#include "cantabo_openmpt_ahead.h"
#include "cantabo_temp_dir.h"
#include "cantabo_test_engine.h"
#include "cantabo_mod_fixture.h"
#include "cantabo_synth_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Cantabo;
using namespace SynthTest;
using namespace ModFixture;

namespace
{
constexpr double SONG_FADE_SECONDS = 0.12; // libopenmpt's fade after the last row, and a little

// Both channels of an instance until it has finished (or aLimit frames).
void renderStereo(AudioSourceInstance &aVoice, size_t aLimit, std::vector<float> &aLeft, std::vector<float> &aRight)
{
	std::vector<float> buffer(2 * BLOCK);
	while (aLeft.size() < aLimit && !aVoice.hasFinished())
	{
		unsigned int got = aVoice.getAudio(buffer.data(), BLOCK, BLOCK);
		aLeft.insert(aLeft.end(), buffer.begin(), buffer.begin() + got);
		aRight.insert(aRight.end(), buffer.begin() + BLOCK, buffer.begin() + BLOCK + got);
		if (got < BLOCK)
			break;
	}
}

void expectTheSong(const std::vector<float> &aChannel, double aRate, const char *aWhich)
{
	SCOPED_TRACE(aWhich);
	// Each note measured over its middle, away from where it starts.
	const size_t a0 = (size_t)(0.05 * aRate), a1 = (size_t)((SECOND_ROW * ROW_SECONDS - 0.03) * aRate);
	const size_t b0 = (size_t)((SECOND_ROW * ROW_SECONDS + 0.05) * aRate), b1 = (size_t)((SONG_SECONDS - 0.03) * aRate);
	ASSERT_GT(aChannel.size(), b1);
	EXPECT_NEAR(cents(crossingFrequency(aChannel, a0, a1, aRate), notePitch(FIRST_PERIOD)), 0.0, 5.0);
	EXPECT_NEAR(cents(crossingFrequency(aChannel, b0, b1, aRate), notePitch(SECOND_PERIOD)), 0.0, 5.0);
	float peak = 0;
	for (size_t i = a0; i < b1; i++)
		peak = std::max(peak, std::fabs(aChannel[i]));
	EXPECT_GT(peak, 0.05f);
}

TEST(Openmpt, AModulePlaysItsNotesAtTheirPitchesAndForItsLength)
{
	const std::vector<unsigned char> module = makeModule();
	CantaboTest::TempDir dir;
	const std::string path = dir.file("tiny.mod");
	ASSERT_TRUE(writeFile(path, module));
	Openmpt byName, fromMemory, fromFile;
	EXPECT_EQ(byName.load(path.c_str()), NO_ERROR);
	std::vector<unsigned char> copy(module);
	EXPECT_EQ(fromMemory.loadMem(copy.data(), (unsigned int)copy.size(), true, false), NO_ERROR);
	MemoryFile file;
	ASSERT_EQ(file.useMemory(module.data(), (unsigned int)module.size(), false, false), NO_ERROR);
	EXPECT_EQ(fromFile.loadFile(&file), NO_ERROR);
	for (Openmpt *source : {&byName, &fromMemory, &fromFile})
	{
		EXPECT_EQ(source->mChannels, 2u);
		EXPECT_NEAR(source->getLength(), SONG_SECONDS, 0.001);
		auto voice = instanceOf(*source);
		ASSERT_TRUE(voice);
		std::vector<float> left, right;
		renderStereo(*voice, 10 * 44100, left, right);
		EXPECT_TRUE(voice->hasFinished());
		// Played to its end and no further: libopenmpt fades the last notes out over a tenth of a
		// second after the song's last row.
		EXPECT_GE((double)left.size() / 44100, SONG_SECONDS);
		EXPECT_LE((double)left.size() / 44100, SONG_SECONDS + SONG_FADE_SECONDS);
		expectTheSong(left, 44100, "left");
		expectTheSong(right, 44100, "right");
		EXPECT_EQ(voice->getAudio(std::vector<float>(2 * BLOCK).data(), BLOCK, BLOCK), 0u);
	}
}

TEST(Openmpt, AVoicePlaysAtTheEnginesRateAndLoopsWhenAsked)
{
	const std::vector<unsigned char> module = makeModule();
	// 4000 Hz is below what libopenmpt renders: the voice plays at 8000 Hz, resampled by the mixer.
	for (unsigned int rate : {48000u, 22050u, 4000u})
	{
		SCOPED_TRACE(rate);
		::Cantabo::Cantabo engine;
		CantaboTest::initOffline(engine, rate, 1024, 2);
		Openmpt song;
		ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
		handle h = engine.play(song);
		ASSERT_NE(h, 0u);
		EXPECT_EQ(CantaboTest::voiceOf(engine, h)->mNativeRate, (float)std::max(rate, 8000u));
		std::vector<float> left;
		while (left.size() < (size_t)((SONG_SECONDS + SONG_FADE_SECONDS) * rate) + 2048)
		{
			std::vector<float> out = CantaboTest::mixFrames(engine, 1024);
			for (size_t i = 0; i < out.size(); i += 2)
				left.push_back(out[i]);
		}
		expectTheSong(left, rate, "mixed");
		EXPECT_FALSE(engine.isValidVoiceHandle(h)) << "the voice ends with the song";

		// Looping: the song starts over and the voice goes on.
		song.setLooping(true);
		h = engine.play(song);
		for (int block = 0; block < (int)(3 * SONG_SECONDS * rate / 1024); block++)
			CantaboTest::mixFrames(engine, 1024);
		EXPECT_TRUE(engine.isValidVoiceHandle(h));
		EXPECT_GE(engine.getLoopCount(h), 2u);
		song.stop();
	}
}

TEST(Openmpt, LoadsThatCannotSucceedSaySoAndLeaveNothingToPlay)
{
	const std::vector<unsigned char> module = makeModule();
	CantaboTest::TempDir dir;
	const std::string text = dir.file("notes.txt");
	const std::string truncated = dir.file("truncated.mod");
	const std::string cutTag = dir.file("cut_tag.mod");
	std::string words;
	for (int i = 0; i < 200; i++)
		words += "This is a text file and not a tracker module. ";
	ASSERT_TRUE(writeFile(text, std::vector<unsigned char>(words.begin(), words.end())));
	ASSERT_TRUE(writeFile(truncated, std::vector<unsigned char>(module.begin(), module.begin() + 600)));
	ASSERT_TRUE(writeFile(cutTag, std::vector<unsigned char>(module.begin(), module.begin() + 1083)));
	struct Case
	{
		std::string mPath;
		result mResult;
	};
	const Case cases[] = {
		{dir.file("missing.mod"), FILE_NOT_FOUND},
		{dir.path(), FILE_NOT_FOUND}, // a folder
		{text, FILE_LOAD_FAILED},
		{truncated, FILE_LOAD_FAILED},
		{cutTag, FILE_LOAD_FAILED}, // ends inside the format tag
	};
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mPath);
		Openmpt song;
		ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
		handle h = engine.play(song);
		ASSERT_NE(h, 0u);
		EXPECT_EQ(song.load(c.mPath.c_str()), c.mResult);
		if (c.mResult == FILE_NOT_FOUND)
		{
			// Nothing was read: the module and its voice stay.
			EXPECT_TRUE(engine.isValidVoiceHandle(h));
			EXPECT_NEAR(song.getLength(), SONG_SECONDS, 0.001);
			song.stop();
			continue;
		}
		// A file that is not a module stops the voice and drops the module it replaced.
		EXPECT_FALSE(engine.isValidVoiceHandle(h));
		EXPECT_EQ(engine.play(song), 0u) << "a source without a module plays nothing";
		EXPECT_EQ(song.getLength(), 0.0);
		EXPECT_EQ(song.makeInstance(), nullptr);
	}
	Openmpt empty;
	EXPECT_EQ(engine.play(empty), 0u);
	EXPECT_EQ(empty.load(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(empty.loadFile(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(empty.loadMem(nullptr, 10), INVALID_PARAMETER);
	EXPECT_EQ(empty.loadMem(module.data(), 0, true, false), INVALID_PARAMETER);
	unsigned char *junk = new unsigned char[300]();
	EXPECT_EQ(empty.loadMem(junk, 300, false, true), FILE_LOAD_FAILED); // freed by the call
}

TEST(Openmpt, MemoryIsCopiedOwnedOrLeftAsTheFlagsSay)
{
	const std::vector<unsigned char> module = makeModule();
	Openmpt song;
	// Handed over: freed by the source (a leak or a double free shows under the sanitizers).
	unsigned char *given = new unsigned char[module.size()];
	memcpy(given, module.data(), module.size());
	ASSERT_EQ(song.loadMem(given, (unsigned int)module.size(), false, true), NO_ERROR);
	// Neither copied nor handed over: the caller's block may go once the load returns.
	std::vector<unsigned char> borrowed(module);
	Openmpt other;
	ASSERT_EQ(other.loadMem(borrowed.data(), (unsigned int)borrowed.size(), false, false), NO_ERROR);
	std::fill(borrowed.begin(), borrowed.end(), 0);
	for (Openmpt *source : {&song, &other})
	{
		auto voice = instanceOf(*source);
		ASSERT_TRUE(voice);
		std::vector<float> left, right;
		renderStereo(*voice, 10 * 44100, left, right);
		expectTheSong(left, 44100, "left");
	}
}

TEST(Openmpt, ARestartedVoicePlaysFromTheTop)
{
	const std::vector<unsigned char> module = makeModule();
	Openmpt song;
	ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
	auto voice = instanceOf(song);
	std::vector<float> first, right;
	renderStereo(*voice, 20000, first, right);
	EXPECT_EQ(voice->restart(), NO_ERROR);
	std::vector<float> again;
	right.clear();
	renderStereo(*voice, 20000, again, right);
	EXPECT_EQ(first, again);
	// The generic seek lands in the second note.
	std::vector<float> scratch(RESAMPLE_BUFFER_FLOATS);
	ASSERT_EQ(voice->seek(SECOND_ROW * ROW_SECONDS + 0.05, scratch.data(), RESAMPLE_BUFFER_FLOATS), NO_ERROR);
	std::vector<float> second;
	right.clear();
	renderStereo(*voice, 10000, second, right);
	EXPECT_NEAR(cents(crossingFrequency(second, 0, second.size(), 44100), notePitch(SECOND_PERIOD)), 0.0, 5.0);
	// Past the end the voice is exhausted.
	ASSERT_EQ(voice->seek(SONG_SECONDS + 1, scratch.data(), RESAMPLE_BUFFER_FLOATS), NO_ERROR);
	std::vector<float> beyond;
	right.clear();
	renderStereo(*voice, 10 * 44100, beyond, right);
	EXPECT_TRUE(voice->hasFinished());
	EXPECT_LE((double)beyond.size() / 44100, SONG_FADE_SECONDS);
}

// libopenmpt carries the tail of a note it was playing across a move of its position, so a voice
// that restarts or seeks plays the same only if where its worker had got to is left behind. Here the
// worker has rendered either only the ring the voice started with, or up to just past the second
// note's start, where the first note still rings.
TEST(Openmpt, AVoicePlaysTheSameAfterASeekWhereverItsWorkerHadGot)
{
	const std::vector<unsigned char> module = makeModule();
	Openmpt song;
	ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
	// A voice without an engine has the smallest ring; once it is full again the module stands at
	// the first chunk boundary after the second note starts.
	const unsigned int noteStartFrames = (unsigned int)(SECOND_ROW * ROW_SECONDS * 44100);
	const unsigned int moduleFrames = (noteStartFrames / OPENMPT_CHUNK_FRAMES + 1) * OPENMPT_CHUNK_FRAMES;
	const unsigned int readFrames = moduleFrames - OPENMPT_MIN_AHEAD_FRAMES;
	ASSERT_EQ(readFrames % BLOCK, 0u);
	constexpr double RESTART = -1;
	std::vector<float> scratch(RESAMPLE_BUFFER_FLOATS);
	for (double seconds : {RESTART, 0.3, SECOND_ROW * ROW_SECONDS + 0.05})
	{
		SCOPED_TRACE(seconds);
		auto moveTo = [&](AudioSourceInstance &aVoice) {
			if (seconds == RESTART)
				return aVoice.restart();
			return aVoice.seek(seconds, scratch.data(), RESAMPLE_BUFFER_FLOATS);
		};
		// A new voice: played from the top as it is, or moved at once.
		auto fresh = instanceOf(song);
		ASSERT_TRUE(fresh);
		if (seconds != RESTART)
		{
			ASSERT_EQ(moveTo(*fresh), NO_ERROR);
		}
		std::vector<float> expected, right;
		renderStereo(*fresh, 8192, expected, right);

		auto played = instanceOf(song);
		ASSERT_TRUE(played);
		std::vector<float> before;
		renderStereo(*played, readFrames, before, right);
		ASSERT_EQ(before.size(), readFrames);
		// The worker is woken only once the ring has fallen to half, so it is asked to fill it.
		while (!static_cast<OpenmptInstance &>(*played).stream_internal().full())
		{
			song.worker_internal()->wake();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		ASSERT_EQ(moveTo(*played), NO_ERROR);
		std::vector<float> after;
		right.clear();
		renderStereo(*played, 8192, after, right);
		EXPECT_EQ(after, expected);
	}
}
} // namespace

namespace
{
bool silent(const std::vector<float> &aSamples)
{
	return std::all_of(aSamples.begin(), aSamples.end(), [](float aSample) { return aSample == 0.0f; });
}

// A voice that plays to a deadline never waits for its worker: while the worker is held up, the voice
// plays what its ring holds and then silence, in full blocks (a short read would end or loop it),
// and once the worker goes on, so does the song.
TEST(Openmpt, AVoiceOnADeadlinePlaysSilenceWhileItsWorkerIsHeldUp)
{
	const std::vector<unsigned char> module = makeModule();
	Openmpt song;
	ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
	song.setLooping(true);
	auto voice = instanceOf(song);
	ASSERT_TRUE(voice);
	static_cast<OpenmptInstance *>(voice.get())->mReaderMayWait = false;
	std::vector<float> buffer(2 * BLOCK);
	std::vector<float> ahead, held;
	{
		std::lock_guard<std::mutex> holdUp(song.worker_internal()->mMutex);
		for (unsigned int frames = 0; frames < OPENMPT_MIN_AHEAD_FRAMES; frames += BLOCK)
		{
			ASSERT_EQ(voice->getAudio(buffer.data(), BLOCK, BLOCK), BLOCK);
			ahead.insert(ahead.end(), buffer.begin(), buffer.end());
		}
		for (int block = 0; block < 4; block++)
		{
			ASSERT_EQ(voice->getAudio(buffer.data(), BLOCK, BLOCK), BLOCK);
			held.insert(held.end(), buffer.begin(), buffer.end());
		}
		EXPECT_FALSE(voice->hasFinished());
	}
	EXPECT_NEAR(cents(crossingFrequency(ahead, BLOCK, 2 * BLOCK, 44100), notePitch(FIRST_PERIOD)), 0.0, 20.0);
	EXPECT_TRUE(silent(held));
	// Once the worker has caught up the first note goes on where it was.
	static_cast<OpenmptInstance *>(voice.get())->mReaderMayWait = true;
	std::vector<float> after, right;
	renderStereo(*voice, 4 * BLOCK, after, right);
	EXPECT_FALSE(silent(after));
	EXPECT_NEAR(cents(crossingFrequency(after, 0, after.size(), 44100), notePitch(FIRST_PERIOD)), 0.0, 5.0);
}

// A seek only posts the move: while the worker is held up, a voice that plays to a deadline plays
// silence in full blocks, nothing of the place it left, and once the worker goes on, the new place.
TEST(Openmpt, AVoiceOnADeadlineSeekingWhileItsWorkerIsHeldUpPlaysSilenceThenTheNewPlace)
{
	const std::vector<unsigned char> module = makeModule();
	Openmpt song;
	ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
	auto voice = instanceOf(song);
	ASSERT_TRUE(voice);
	static_cast<OpenmptInstance *>(voice.get())->mReaderMayWait = false;
	std::vector<float> buffer(2 * BLOCK);
	ASSERT_EQ(voice->getAudio(buffer.data(), BLOCK, BLOCK), BLOCK);
	std::vector<float> scratch(RESAMPLE_BUFFER_FLOATS);
	std::vector<float> held;
	{
		std::lock_guard<std::mutex> holdUp(song.worker_internal()->mMutex);
		ASSERT_EQ(voice->seek(SECOND_ROW * ROW_SECONDS + 0.05, scratch.data(), RESAMPLE_BUFFER_FLOATS), NO_ERROR);
		for (int block = 0; block < 4; block++)
		{
			ASSERT_EQ(voice->getAudio(buffer.data(), BLOCK, BLOCK), BLOCK);
			held.insert(held.end(), buffer.begin(), buffer.end());
		}
		EXPECT_FALSE(voice->hasFinished());
	}
	EXPECT_TRUE(silent(held));
	static_cast<OpenmptInstance *>(voice.get())->mReaderMayWait = true;
	std::vector<float> after, right;
	renderStereo(*voice, 8 * BLOCK, after, right);
	ASSERT_FALSE(silent(after));
	// The new place starts with the first chunk the worker rendered there.
	const size_t start = (size_t)(std::find_if(after.begin(), after.end(), [](float aSample) { return aSample != 0.0f; }) -
	                              after.begin());
	EXPECT_LT(start, (size_t)OPENMPT_CHUNK_FRAMES);
	EXPECT_NEAR(cents(crossingFrequency(after, 0, after.size(), 44100), notePitch(SECOND_PERIOD)), 0.0, 5.0);
}

// One thread mixes while another starts voices of two sources, seeks them, loops and stops them,
// loads one source again and destroys the other with its voices playing; some voices wait for
// their worker, the others play to a deadline.
TEST(OpenmptThread, VoicesStartSeekLoopAndStopWhileAnotherThreadMixes)
{
	const std::vector<unsigned char> module = makeModule();
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 512);
	std::unique_ptr<Openmpt> kept(new Openmpt), destroyed(new Openmpt);
	ASSERT_EQ(kept->loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
	ASSERT_EQ(destroyed->loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
	CantaboTest::MixingThread mixer(engine, 512, 20);
	for (int round = 0; round < 60; round++)
	{
		Openmpt &source = round % 2 ? *kept : *destroyed;
		source.setLooping(round % 3 == 0);
		const handle h = engine.play(source, 0.2f);
		ASSERT_NE(h, 0u);
		if (round % 4 == 1)
		{
			AudioMutexLock lock(&engine);
			static_cast<OpenmptInstance *>(engine.voiceOfHandle_internal(h))->mReaderMayWait = false;
		}
		EXPECT_EQ(engine.seek(h, 0.02 * round), NO_ERROR);
		engine.setLooping(h, round % 5 == 0);
		if (round % 7 == 0)
			engine.stop(h);
		mixer.waitBlocks(1);
	}
	destroyed.reset();
	ASSERT_EQ(kept->loadMem(module.data(), (unsigned int)module.size(), true, false), NO_ERROR);
	// Looping, so that it is still playing however many blocks the mixer gets through meanwhile.
	kept->setLooping(true);
	const handle last = engine.play(*kept, 0.5f);
	mixer.waitBlocks(8);
	mixer.stop();
	EXPECT_EQ(engine.getActiveVoiceCount(), 1u) << "the load stopped the voices of its source";
	EXPECT_GT(engine.getStreamPosition(last), 0.0);
}
} // namespace

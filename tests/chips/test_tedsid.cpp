// TedSid: dumps for the SID and the TED read from "CHIPTUNE" files, stored or packed, played in
// real time with their waits in samples, looping from their loop position.
#include "cantabo_sidsound.h"
#include "cantabo_tedchip.h"
#include "cantabo_tedsid.h"
#include "cantabo_chipsound.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Cantabo;
using namespace ChipTest;

namespace
{
constexpr uint16_t WAIT = 0x8000;

uint16_t sid(unsigned int aRegister, unsigned int aValue)
{
	return (uint16_t)((aRegister << 8) | aValue);
}
uint16_t ted(unsigned int aRegister, unsigned int aValue)
{
	return (uint16_t)(((0x40 + aRegister) << 8) | aValue);
}

result loadDump(TedSid &aSource, const std::vector<uint8_t> &aFile)
{
	return aSource.loadMem(aFile.data(), (unsigned int)aFile.size(), true, false);
}

// A SID voice 1 sawtooth at frequency register aFrequency, full volume, held for a long wait.
std::vector<uint16_t> sidTone(unsigned int aFrequency)
{
	return {sid(24, 0x0F), sid(5, 0x00), sid(6, 0xF0), sid(0, aFrequency & 0xFF), sid(1, aFrequency >> 8),
		sid(4, 0x21), (uint16_t)(WAIT | 0x7FFF)};
}

// TED channel 1 at frequency register aFrequency, volume 8.
std::vector<uint16_t> tedTone(unsigned int aFrequency)
{
	return {ted(0, aFrequency & 0xFF), ted(4, aFrequency >> 8), ted(3, 0x18), (uint16_t)(WAIT | 0x7FFF)};
}
} // namespace

TEST(TedSid, NotesSoundAtTheChipsFrequenciesThroughTheEngine)
{
	struct Case
	{
		const char *mName;
		std::vector<uint16_t> mWords;
		double mFrequency;
	};
	const Case cases[] = {
		// SID: f = register x clock / 2^24 at the PAL clock of 985248 Hz.
		{"SID 440 Hz", sidTone(7493), 7493.0 * 985248 / 16777216},
		{"SID 1 kHz", sidTone(17029), 17029.0 * 985248 / 16777216},
		{"SID 110 Hz", sidTone(1873), 1873.0 * 985248 / 16777216},
		// TED: the level flips every 1022 - register samples at 221680 Hz.
		{"TED 440 Hz", tedTone(770), 221680.0 / (2 * (1022 - 770))},
		{"TED 2.2 kHz", tedTone(972), 221680.0 / (2 * (1022 - 972))},
		{"TED 150 Hz", tedTone(283), 221680.0 / (2 * (1022 - 283))},
	};
	for (unsigned int rate : {44100u, 48000u})
		for (const Case &c : cases)
		{
			TedSid source;
			DumpHeader header;
			ASSERT_EQ(loadDump(source, makeDump(header, c.mWords)), NO_ERROR) << c.mName;
			const std::vector<float> out = playOnEngine(source, rate, rate * 2);
			const double f = measureFrequency(out, rate, rate / 10);
			EXPECT_LT(std::fabs(cents(f, c.mFrequency)), 1.0) << c.mName << " at " << rate << ": " << f;
		}
}

TEST(TedSid, WordsReachTheirChipsAndWaitsCountSamples)
{
	// TED control 3 (volume 3), SID register 0, 100 samples, then the next words.
	TedSid source;
	DumpHeader header;
	ASSERT_EQ(loadDump(source, makeDump(header, {ted(3, 0x03), sid(0, 0x78), WAIT | 100, ted(3, 0x05), sid(0x50, 7),
												  WAIT | 1000})),
		NO_ERROR);
	std::unique_ptr<TedSidInstance> voice((TedSidInstance *)source.makeInstance());
	voice->init(source, 0);
	float block[512];
	voice->getAudio(block, 100, 512);
	EXPECT_EQ(voice->getInfo(0x43), 3.0f);
	EXPECT_EQ(voice->getInfo(0x00), 0x78);
	EXPECT_EQ(voice->getInfo(0x50), 0.0f);
	EXPECT_EQ(voice->mTed->mAmplitude, 8 * (3 * 256) / 10);
	EXPECT_EQ(voice->mSid->mVoice[0].mFrequency, 0x78u);
	voice->getAudio(block, 1, 512);
	EXPECT_EQ(voice->getInfo(0x43), 5.0f);
	EXPECT_EQ(voice->getInfo(0xD0), 7.0f) << "keys are taken modulo 128";
	EXPECT_FALSE(voice->hasFinished());
}

TEST(TedSid, TheDumpLoopsFromItsLoopPosition)
{
	// Register 0x45 only reaches the mirror: it marks where the player is.
	const std::vector<uint16_t> words = {0x4501, WAIT | 10, 0x4502, WAIT | 10, 0x4503, WAIT | 10};
	struct Case
	{
		uint32_t mLoop;
		std::vector<int> mMarks; // the mark during each stretch of 10 samples
	};
	const Case cases[] = {{0, {1, 2, 3, 1, 2, 3, 1}}, {4, {1, 2, 3, 2, 3, 2, 3}}, {8, {1, 2, 3, 3, 3, 3, 3}}};
	for (const Case &c : cases)
		for (uint8_t flags : {0x01, 0x00})
		{
			TedSid source;
			DumpHeader header;
			header.mLoopPosition = c.mLoop;
			header.mFlags = flags;
			ASSERT_EQ(loadDump(source, makeDump(header, words)), NO_ERROR);
			std::unique_ptr<AudioSourceInstance> voice(source.makeInstance());
			voice->init(source, 0);
			float block[512];
			for (size_t k = 0; k < c.mMarks.size(); k++)
			{
				voice->getAudio(block, 5, 512);
				EXPECT_EQ(voice->getInfo(0x45), (float)c.mMarks[k]) << "loop " << c.mLoop << " stretch " << k;
				voice->getAudio(block, 5, 512);
			}
		}
}

TEST(TedSid, PackedDumpsUnpackToTheStoredWords)
{
	// Long repeats (copies far back, overlapping copies) over three blocks, the last one partly used.
	std::vector<uint16_t> words;
	for (int k = 0; k < 1300; k++)
		words.push_back(k % 300 < 150 ? (uint16_t)(0x4000 | (k % 7)) : (uint16_t)(WAIT | (1 + k % 13)));
	words.insert(words.end(), 40, (uint16_t)(WAIT | 3));
	TedSid stored, packed;
	DumpHeader header;
	ASSERT_EQ(loadDump(stored, makeDump(header, words)), NO_ERROR);
	header.mFlags = 0x20; // packed, SID model 2
	const std::vector<uint8_t> file = makeDump(header, words);
	ASSERT_LT(file.size(), words.size() * 2) << "the fixture should really be packed";
	ASSERT_EQ(loadDump(packed, file), NO_ERROR);
	ASSERT_EQ(packed.mDataBytes, words.size() * 2);
	EXPECT_EQ(packed.mModel, 2);
	EXPECT_EQ(stored.mModel, 0);
	for (size_t w = 0; w < words.size(); w++)
		ASSERT_EQ(packed.mDump[w], words[w]) << "word " << w;
}

TEST(TedSid, APackedBlockEndsAfterTheOneThatClosesItsEndCode)
{
	// Two packed blocks: the first is a literal byte, n literals and one long copy, so that n moves
	// the end code's closing 1 through every bit of a byte; for one n it starts a byte of its own,
	// and the second block must begin after that byte.
	std::vector<uint8_t> data;
	for (int k = 0; k < 1024 + 8; k++) // waits: 5 samples in the first block, 1 to 4 in the second
		data.push_back(k % 2 ? 0x80 : k < 1024 ? 5 : (uint8_t)(1 + k % 4));
	std::vector<uint16_t> words;
	for (size_t k = 0; k < data.size(); k += 2)
		words.push_back((uint16_t)(data[k] | data[k + 1] << 8));
	bool startedAByte = false, sharedAByte = false;
	for (unsigned int literals = 1; literals <= 8; literals++)
	{
		SCOPED_TRACE(std::to_string(literals) + " literals");
		std::vector<uint8_t> file(28, 0);
		memcpy(file.data(), "CHIPTUNE", 8);
		BlockPacker first(file);
		first.byte(data[0]);
		for (unsigned int k = 1; k <= literals; k++)
		{
			first.bit(0);
			first.byte(data[k]);
		}
		first.copy(1024 - 1 - literals, 2);
		first.end();
		(first.mEndStartedAByte ? startedAByte : sharedAByte) = true;
		BlockPacker second(file);
		second.byte(data[1024]);
		for (unsigned int k = 1025; k < data.size(); k++)
		{
			second.bit(0);
			second.byte(data[k]);
		}
		second.end();
		put16(file, 8, 28);
		file[11] = 0; // packed
		put16(file, 12, 2);
		put16(file, 14, 8);
		TedSid source;
		ASSERT_EQ(loadDump(source, file), NO_ERROR);
		ASSERT_EQ(source.mDataBytes, data.size());
		for (size_t w = 0; w < words.size(); w++)
			ASSERT_EQ(source.mDump[w], words[w]) << "word " << w;
	}
	EXPECT_TRUE(startedAByte && sharedAByte) << "both places of the closing 1 are among the cases";
}

TEST(TedSid, BrokenFilesAreRefusedAndLeaveNoDump)
{
	const std::vector<uint16_t> good = {ted(3, 0x18), WAIT | 100};
	DumpHeader stored;
	DumpHeader packed;
	packed.mFlags = 0;
	struct Case
	{
		const char *mName;
		std::vector<uint8_t> mFile;
	};
	std::vector<Case> cases;
	{
		std::vector<uint8_t> f = makeDump(stored, good);
		f.resize(33);
		cases.push_back({"33 bytes", f});
	}
	{
		std::vector<uint8_t> f = makeDump(stored, good);
		f[0] = 'c';
		cases.push_back({"signature", f});
	}
	{
		DumpHeader h = stored;
		h.mKind = 3;
		cases.push_back({"kind 3", makeDump(h, good)});
		h.mKind = 1;
		cases.push_back({"an AY dump", makeDump(h, good)});
	}
	{
		DumpHeader h = stored;
		h.mBlocks = 0;
		cases.push_back({"no blocks", makeDump(h, good)});
		h.mBlocks = 1;
		h.mLastBlockBytes = 0;
		cases.push_back({"no data", makeDump(h, good)});
		h.mLastBlockBytes = 3;
		cases.push_back({"odd length", makeDump(h, good)});
		h.mLastBlockBytes = 1025;
		cases.push_back({"last block above 1024", makeDump(h, good)});
	}
	{
		DumpHeader h = stored;
		h.mLastBlockBytes = 40;
		cases.push_back({"stored data short", makeDump(h, good)});
		h = stored;
		std::vector<uint8_t> f = makeDump(h, good);
		put16(f, 8, (uint32_t)f.size());
		cases.push_back({"offset past the end", f});
	}
	{
		DumpHeader h = stored;
		h.mLoopPosition = 4;
		cases.push_back({"loop at the end", makeDump(h, good)});
		h.mLoopPosition = 2048;
		cases.push_back({"loop past the end", makeDump(h, good)});
		cases.push_back({"no wait at all", makeDump(stored, {ted(3, 0x18), ted(0, 1), ted(1, 2)})});
		cases.push_back({"only waits of 0", makeDump(stored, {ted(3, 0x18), WAIT, WAIT})});
		h.mLoopPosition = 4;
		cases.push_back({"no wait after the loop", makeDump(h, {WAIT | 5, ted(3, 1), ted(3, 2), ted(3, 3)})});
	}
	{
		// Packed: one block that says it holds 1024 bytes but unpacks to 4; one that runs past its
		// slot; one whose bytes end early; one that copies from before the dump.
		DumpHeader h = packed;
		h.mBlocks = 2;
		h.mLastBlockBytes = 4;
		cases.push_back({"packed block short", makeDump(h, good)});
		std::vector<uint8_t> f(28, 0);
		memcpy(f.data(), "CHIPTUNE", 8);
		BlockPacker p(f);
		p.byte(0x64);
		p.copy(1100, 1); // 1 + 1100 bytes in a 1024-byte slot
		p.end();
		f.resize(40, 0);
		put16(f, 8, 28);
		f[11] = 0;
		put16(f, 12, 1);
		put16(f, 14, 4);
		cases.push_back({"packed block beyond its slot", f});
		std::vector<uint8_t> e = makeDump(h, good);
		e.resize(e.size() - 4);
		std::vector<uint8_t> g(28, 0);
		memcpy(g.data(), "CHIPTUNE", 8);
		BlockPacker q(g);
		q.byte(0x64);
		q.copy(3, 5); // 5 bytes back from byte 1
		q.end();
		g.resize(40, 0);
		put16(g, 8, 28);
		put16(g, 12, 1);
		put16(g, 14, 4);
		cases.push_back({"packed copy from before the dump", g});
		std::vector<uint8_t> t(28, 0);
		memcpy(t.data(), "CHIPTUNE", 8);
		BlockPacker r(t);
		r.byte(0x64);
		r.bit(0);
		r.byte(0x40);
		r.copy(20, 2);
		t.push_back(0); // stops inside the length bits of the next copy
		t.resize(std::max<size_t>(t.size(), 34), 0);
		put16(t, 8, 28);
		put16(t, 12, 1);
		put16(t, 14, 1024);
		cases.push_back({"packed data ends early", t});
	}
	for (const Case &c : cases)
	{
		TedSid source;
		ASSERT_EQ(loadDump(source, makeDump(stored, good)), NO_ERROR);
		EXPECT_EQ(loadDump(source, c.mFile), FILE_LOAD_FAILED) << c.mName;
		EXPECT_EQ(source.mDump, nullptr) << c.mName;
		EXPECT_EQ(source.mDataBytes, 0u) << c.mName;
		// A voice of the emptied source plays silence.
		const std::vector<float> out = render(source, 600);
		ASSERT_EQ(out.size(), 600u);
		for (float v : out)
			ASSERT_EQ(v, out[0]) << c.mName;
	}
	TedSid source;
	EXPECT_EQ(source.loadFile(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(source.load(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(source.loadMem(nullptr, 10, true, false), INVALID_PARAMETER);
	EXPECT_EQ(source.load("/nonexistent/dump.tsd"), FILE_NOT_FOUND);
}

TEST(TedSid, LoadingStopsTheVoicesOfTheOldDump)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	TedSid source;
	DumpHeader header;
	const std::vector<uint8_t> file = makeDump(header, tedTone(770));
	ASSERT_EQ(loadDump(source, file), NO_ERROR);
	const handle h = engine.play(source);
	CantaboTest::mixFrames(engine, 1024);
	ASSERT_TRUE(engine.isValidVoiceHandle(h));
	EXPECT_EQ(loadDump(source, file), NO_ERROR);
	EXPECT_FALSE(engine.isValidVoiceHandle(h));
	const handle h2 = engine.play(source);
	CantaboTest::mixFrames(engine, 1024);
	std::vector<uint8_t> broken = file;
	broken[3] = 'x';
	EXPECT_EQ(loadDump(source, broken), FILE_LOAD_FAILED);
	EXPECT_FALSE(engine.isValidVoiceHandle(h2));
	EXPECT_EQ(engine.getVoiceCount(), 0u);
}

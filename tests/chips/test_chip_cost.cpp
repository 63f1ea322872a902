// The work of one second of a chip player, whatever clock, tick rate or packing of writes its file
// gives: a small multiple of the work of an ordinary file, counted in chip ticks and dump words.
#include "cantabo_ay_player.h"
#include "cantabo_tedsid.h"
#include "cantabo_chipsound.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Cantabo;
using namespace ChipTest;

namespace
{
constexpr uint16_t WAIT = 0x8000;
constexpr double WORK_MULTIPLE = 4; // a second of any accepted file against a second of an ordinary one

uint16_t reg(unsigned int aRegister, unsigned int aValue)
{
	return (uint16_t)((aRegister << 8) | aValue);
}

// Every channel of the first chip at period 1 with noise and a period-1 envelope: a level change on
// every chip tick, the most a tick can cost.
std::vector<uint16_t> busiestAy()
{
	return {reg(0, 1), reg(2, 1), reg(4, 1), reg(6, 0), reg(7, 0), reg(8, 0x10), reg(9, 0x10), reg(10, 0x1F),
		reg(11, 1), reg(12, 0), reg(13, 14), WAIT | 0x7FFF};
}

// aCount writes that each change a register, then a long wait.
std::vector<uint16_t> floodOfWrites(unsigned int aCount, unsigned int aFirstRegister, uint16_t aWait)
{
	std::vector<uint16_t> words;
	for (unsigned int k = 0; k < aCount; k++)
		words.push_back(reg(aFirstRegister + k % 3, 1 + k % 200));
	words.push_back(aWait);
	return words;
}

// Chip ticks run and dump words read in one second of an Ay dump.
uint64_t ayWorkOfOneSecond(Ay &aSource)
{
	std::unique_ptr<AyInstance> voice((AyInstance *)aSource.makeInstance());
	voice->init(aSource, 0);
	std::vector<float> block(1024);
	for (unsigned int done = 0; done < AY_OUTPUT_RATE && !voice->hasFinished(); done += 512)
		voice->getAudio(block.data(), 512, 512);
	return voice->mPlayer->mChip[0].mTicksRun + voice->mPlayer->mChip[1].mTicksRun + voice->mPlayer->mWordsRead;
}

// Samples rendered and dump words read in one second of a TedSid dump.
uint64_t tedSidWorkOfOneSecond(TedSid &aSource)
{
	std::unique_ptr<TedSidInstance> voice((TedSidInstance *)aSource.makeInstance());
	voice->init(aSource, 0);
	std::vector<float> block(512);
	for (unsigned int done = 0; done < (unsigned int)TEDSID_SAMPLE_RATE; done += 512)
		voice->getAudio(block.data(), 512, 512);
	return (uint64_t)TEDSID_SAMPLE_RATE + voice->mWordsRead;
}
} // namespace

TEST(ChipCost, NoAcceptedAyFileMakesASecondCostMore)
{
	DumpHeader ordinary;
	ordinary.mKind = 1;
	ordinary.mField20 = AY_DEFAULT_TICK_RATE;
	ordinary.mField24 = AY_DEFAULT_CLOCK;
	Ay reference;
	const std::vector<uint8_t> ordinaryFile = makeDump(ordinary, busiestAy());
	ASSERT_EQ(reference.loadMem(ordinaryFile.data(), (unsigned int)ordinaryFile.size(), true, false), NO_ERROR);
	const uint64_t normal = ayWorkOfOneSecond(reference);
	ASSERT_GT(normal, 2 * AY_DEFAULT_CLOCK / 8 - 1000);

	struct Case
	{
		const char *mWhat;
		uint32_t mTickRate, mClock;
		std::vector<uint16_t> mWords;
	};
	const Case cases[] = {
		{"clock 10^9", 50, 1000000000, busiestAy()},
		{"clock 2^31", 50, 0x80000000u, busiestAy()},
		{"the highest clock taken", 50, AY_HIGHEST_CLOCK, busiestAy()},
		{"the lowest clock taken", 50, AY_LOWEST_CLOCK, busiestAy()},
		{"tick rate 2^32 - 1, a flood of writes", 0xFFFFFFFFu, AY_HIGHEST_CLOCK, floodOfWrites(400000, 8, WAIT | 1)},
		{"tick rate 11, a flood of writes", 11, AY_HIGHEST_CLOCK, floodOfWrites(400000, 8, WAIT | 1)},
		{"the default rates, a flood of writes", 50, AY_DEFAULT_CLOCK, floodOfWrites(400000, 8, WAIT | 0x7FFF)},
	};
	unsigned int accepted = 0;
	for (const Case &c : cases)
	{
		DumpHeader h = ordinary;
		h.mField20 = c.mTickRate;
		h.mField24 = c.mClock;
		const std::vector<uint8_t> file = makeDump(h, c.mWords);
		Ay source;
		if (source.loadMem(file.data(), (unsigned int)file.size(), true, false) != NO_ERROR)
			continue; // a refused file costs nothing
		accepted++;
		const uint64_t w = ayWorkOfOneSecond(source);
		EXPECT_LE(w, WORK_MULTIPLE * normal) << c.mWhat;
	}
	// The bounds themselves are taken, and with them the floods of writes at the highest clock.
	EXPECT_GE(accepted, 5u);
}

TEST(ChipCost, NoAcceptedTedSidFileMakesASecondCostMore)
{
	// An ordinary dump: the TED's channel 1 and a SID note, a frame's wait.
	const std::vector<uint16_t> ordinaryWords = {reg(0x40, 0x10), reg(0x43, 0x18), reg(24, 15), reg(0, 0x40),
		reg(4, 0x21), WAIT | 4434};
	DumpHeader header;
	TedSid reference;
	const std::vector<uint8_t> ordinaryFile = makeDump(header, ordinaryWords);
	ASSERT_EQ(reference.loadMem(ordinaryFile.data(), (unsigned int)ordinaryFile.size(), true, false), NO_ERROR);
	const uint64_t normal = tedSidWorkOfOneSecond(reference);

	struct Case
	{
		const char *mWhat;
		std::vector<uint16_t> mWords;
	};
	const Case cases[] = {
		{"3000 TED writes between waits of one sample", floodOfWrites(3000, 0x40, WAIT | 1)},
		{"a SID write between waits of one sample", floodOfWrites(1, 0, WAIT | 1)},
		{"30000 SID writes, then a long wait", floodOfWrites(30000, 0, WAIT | 0x7FFF)},
	};
	for (const Case &c : cases)
	{
		const std::vector<uint8_t> file = makeDump(header, c.mWords);
		TedSid source;
		ASSERT_EQ(source.loadMem(file.data(), (unsigned int)file.size(), true, false), NO_ERROR) << c.mWhat;
		const uint64_t w = tedSidWorkOfOneSecond(source);
		EXPECT_LE(w, WORK_MULTIPLE * normal) << c.mWhat;
	}
}

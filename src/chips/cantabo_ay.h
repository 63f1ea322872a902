// Ay: replays register dumps of one or two AY-3-8910 or YM2149F sound chips in stereo (channel A
// on the left, B in the middle, C on the right) from "CHIPTUNE" files whose header gives the chip
// clock and the dump's tick rate. The dump plays once; the voice ends when it has been heard whole.
#pragma once

#include "cantabo_chiptunesource.h"

namespace Cantabo
{
class Ay;
class AyInstance;

constexpr uint32_t AY_DEFAULT_CLOCK = 1774400;  // Hz
constexpr uint32_t AY_DEFAULT_TICK_RATE = 50;   // dump ticks per second
constexpr unsigned int AY_CHIPS = 2;
constexpr uint8_t AY_DEFAULT_CHIP_TYPE = 0;     // the AY-3-8910 (AY_TYPE_AY8910 of the chip)
constexpr uint16_t AY_WAIT_FLAG = 0x8000;       // a word with this bit waits (bits 14..0) ticks
constexpr uint16_t AY_SECOND_CHIP = 0x1000;     // a write with this bit goes to the second chip
constexpr uint8_t AY_FLAG_YM2149 = 0x40;        // header flags: the chips are YM2149F
// Header clocks taken, in Hz. The lowest gives one chip tick per second (clock / 8); the highest is
// the 4 MHz that a YM2149F takes at its clock pin (it halves it inside with SEL low), the fastest
// any of these chips runs. The work of a second of sound grows with the clock, so a clock no chip
// runs at would make a second cost more than the audio thread has.
constexpr uint32_t AY_LOWEST_CLOCK = 8; // the chip's clock divider (AY_CLOCK_DIVIDER)
constexpr uint32_t AY_HIGHEST_CLOCK = 4000000;
// Dump words read per output sample of a fill, at most: more than a Z80 or a 68000 can send to the
// chip (an OUT pair takes either some 20 of its cycles). Words beyond wait for the next fill, so
// that no dump, however it is packed with writes, makes a second cost more than this many words.
constexpr unsigned int AY_WORDS_PER_SAMPLE = 4;
// Header kind bytes of dumps for these chips.
constexpr uint8_t AY_KINDS[3] = {1, 2, 3};

class Ay : public ChiptuneSource
{
public:
	uint8_t mChipType = AY_DEFAULT_CHIP_TYPE;
	uint32_t mClock = AY_DEFAULT_CLOCK;
	uint32_t mTickRate = AY_DEFAULT_TICK_RATE;
	// The loop position (ChiptuneSource) is kept, not played.

	// The loaders (ChiptuneSource) take dumps for these chips whose tick rate reads at least one
	// tick per fill (11 per second) and whose clock lies within AY_LOWEST_CLOCK to
	// AY_HIGHEST_CLOCK; a failed load leaves no dump, and the voices made from it then end at once.
	Ay();
	~Ay() override;
	AudioSourceInstance *makeInstance() override;

protected:
	bool acceptsHeader_internal(const ChiptuneHeader &aHeader) const override;
	bool takeDump_internal(const ChiptuneHeader &aHeader, const ChiptuneDump &aDump, uint32_t &aLoopPosition) override;
};
} // namespace Cantabo

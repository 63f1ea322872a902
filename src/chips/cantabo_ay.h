// Ay: replays register dumps of one or two AY-3-8910 or YM2149F sound chips in stereo (channel A
// on the left, B in the middle, C on the right) from "CHIPTUNE" files whose header gives the chip
// clock and the dump's tick rate. The dump plays once; the voice ends when it has been heard whole.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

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
// Header kind bytes of dumps for these chips.
constexpr uint8_t AY_KINDS[3] = {1, 2, 3};

class Ay : public AudioSource
{
public:
	uint8_t mChipType = AY_DEFAULT_CHIP_TYPE;
	uint32_t mClock = AY_DEFAULT_CLOCK;
	uint32_t mTickRate = AY_DEFAULT_TICK_RATE;
	uint32_t mLoopPosition = 0; // bytes; kept, not played
	uint32_t mDataLength = 0;   // bytes; 0 while nothing is loaded
	uint16_t *mDump = nullptr;  // owned

	Ay();
	// Stops the voices, then frees the dump.
	~Ay() override;
	AudioSourceInstance *makeInstance() override;

	// Every load stops this source's voices and drops the old dump first; a failed load leaves no
	// dump, and the voices made from it then end at once.
	// INVALID_PARAMETER for a null name; the open error when the file cannot be opened.
	result load(const char *aFilename);
	// INVALID_PARAMETER for null memory or a zero length. With aCopy the block is copied; otherwise
	// a block handed over with aTakeOwnership is freed before the call returns, whatever the result.
	result loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy = false, bool aTakeOwnership = true);
	// FILE_LOAD_FAILED for anything but a well-formed dump for these chips (see cantabo_chiptune.h),
	// and also for a tick rate too low to read one tick per fill (below 11 per second) or a clock
	// whose chip ticks would last longer than an output sample (below 8 x 44100 Hz).
	result loadFile(File *aFile);

	Ay(const Ay &) = delete;
	Ay &operator=(const Ay &) = delete;

private:
	void freeDump_internal();
};
} // namespace Cantabo

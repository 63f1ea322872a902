// Ay: replays register dumps of one or two AY-3-8910 or YM2149F sound chips in stereo (channel A
// on the left, B in the middle, C on the right) from "CHIPTUNE" files whose header gives the chip
// clock and the dump's tick rate. The dump plays once; the voice ends when it has been heard whole.
#pragma once

#include "cantabo_aychip.h"
#include "cantabo_chiptunesource.h"

namespace Cantabo
{
class Ay;
class AyInstance;

constexpr uint32_t AY_DEFAULT_CLOCK = 1774400;  // Hz
constexpr uint32_t AY_DEFAULT_TICK_RATE = 50;   // dump ticks per second
constexpr unsigned int AY_RING_RESERVE = 20;    // ring samples kept free beyond a frame
constexpr unsigned int AY_CHIPS = 2;
constexpr uint16_t AY_WAIT_FLAG = 0x8000;       // a word with this bit waits (bits 14..0) ticks
constexpr uint16_t AY_SECOND_CHIP = 0x1000;     // a write with this bit goes to the second chip
constexpr uint8_t AY_FLAG_YM2149 = 0x40;        // header flags: the chips are YM2149F
// Header clocks taken, in Hz. The lowest gives one chip tick per second (clock / 8); the highest is
// the 4 MHz that a YM2149F takes at its clock pin (it halves it inside with SEL low), the fastest
// any of these chips runs. The work of a second of sound grows with the clock, so a clock no chip
// runs at would make a second cost more than the audio thread has.
constexpr uint32_t AY_LOWEST_CLOCK = AY_CLOCK_DIVIDER;
constexpr uint32_t AY_HIGHEST_CLOCK = 4000000;
// Dump words read per output sample of a fill, at most: more than a Z80 or a 68000 can send to the
// chip (an OUT pair takes either some 20 of its cycles). Words beyond wait for the next fill, so
// that no dump, however it is packed with writes, makes a second cost more than this many words.
constexpr unsigned int AY_WORDS_PER_SAMPLE = 4;
// Header kind bytes of dumps for these chips.
constexpr uint8_t AY_KINDS[3] = {1, 2, 3};

// Output samples a fill covers: half of what the ring holds, so a frame always fits.
constexpr unsigned int AY_FILL_SAMPLES = (AY_RING_SAMPLES - AY_RING_RESERVE) / 2;
constexpr unsigned int AY_WORDS_PER_FILL = AY_WORDS_PER_SAMPLE * AY_FILL_SAMPLES;

// Dump ticks read per fill of the ring.
inline uint64_t ayTicksPerFill(uint32_t aTickRate)
{
	return ((uint64_t)(AY_RING_SAMPLES - AY_RING_RESERVE) * aTickRate / AY_OUTPUT_RATE) / 2;
}

// Two chips, their shared output ring and the dump clock of one voice.
class AyPlayer
{
public:
	AyInstance *mInstance;
	SampleRing mRing;
	AyChip mChip[AY_CHIPS];
	uint64_t mDumpTicks = 0;   // dump ticks played so far
	uint32_t mTickRate;
	uint64_t mTicksPerFill;
	uint32_t mWaitLeft = 0;   // dump ticks of the last wait word still to come
	uint64_t mWordsRead = 0;  // dump words read so far

	AyPlayer(AyInstance *aInstance, int aType, uint32_t aClock, uint32_t aTickRate);
	// Stereo samples both chips have finished.
	unsigned int available() const;
	// Reads the dump on by at most one fill (and at most AY_WORDS_PER_FILL words) and runs both
	// chips to the frame's end.
	void fill();
};

class AyInstance : public AudioSourceInstance
{
public:
	Ay *mParent;
	// The dump as it was when the voice started: a load stops the voices before it frees the dump,
	// so the voice never reads the source while the caller changes it.
	const uint16_t *mDump;
	uint32_t mDataBytes; // bytes
	AyPlayer *mPlayer;
	uint32_t mReadPosition = 0; // bytes

	explicit AyInstance(Ay *aParent);
	~AyInstance() override;
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	// Once every word has been read and everything the chips made has been heard.
	bool hasFinished() override;
	// Plays the dump again from its start; the chips keep their state.
	result restart() override;
	// Register aInfoKey of the first chip for keys below 16, register aInfoKey & 15 of the second
	// with bit 4 set; 0 for registers 14 and 15 and any other key.
	float getInfo(unsigned int aInfoKey) override;

	// True when the whole dump has been read, its last wait included.
	bool dumpRead() const;

	AyInstance(const AyInstance &) = delete;
	AyInstance &operator=(const AyInstance &) = delete;
};

class Ay : public ChiptuneSource
{
public:
	uint8_t mChipType = AY_TYPE_AY8910;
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

// What an Ay voice is made of: two chips, their shared output ring and the dump clock. The chips are
// the player's own, so cantabo_ay.h, which programs include, leaves them out.
#pragma once

#include "cantabo_ay.h"
#include "cantabo_aychip.h"

namespace Cantabo
{
static_assert(AY_DEFAULT_CHIP_TYPE == AY_TYPE_AY8910, "a new Ay plays AY-3-8910 chips");

constexpr unsigned int AY_RING_RESERVE = 20;    // ring samples kept free beyond a frame
static_assert(AY_LOWEST_CLOCK == AY_CLOCK_DIVIDER, "the lowest clock gives one chip tick a second");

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

} // namespace Cantabo

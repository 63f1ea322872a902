// TedChip: the sound part of the MOS TED, two square-wave channels (the second one can play noise)
// with a shared 4-bit volume, one sample per TED sound clock tick.
#pragma once

#include <cstdint>

namespace Cantabo
{
constexpr unsigned int TED_SAMPLE_RATE = 221680;  // Hz: samples the chip renders per second
constexpr int TED_BASE_AMPLITUDE = 8;
constexpr int TED_MAX_VOLUME = 8;                 // control volumes above 8 sound as 8
constexpr int TED_COUNTER_TOP = 1022;             // a counter above this flips the level
constexpr unsigned int TED_FROZEN_FREQUENCY = 1022; // this register value holds the level high
constexpr unsigned int TED_NOISE_ENTRIES = 256;
constexpr uint8_t TED_NOISE_SEED = 0xA8;

// The sound registers, numbered from the first (0xFF0E on the machine).
enum TedRegister
{
	TED_FREQUENCY1_LOW = 0,
	TED_FREQUENCY2_LOW = 1,
	TED_FREQUENCY2_HIGH = 2, // bits 8 and 9 in its two low bits
	TED_CONTROL = 3,
	TED_FREQUENCY1_HIGH = 4  // bits 8 and 9 in its two low bits
};
// Control register bits; its low nibble is the volume.
constexpr unsigned int TED_CONTROL_VOLUME = 0x0F;
constexpr unsigned int TED_CONTROL_CHANNEL1 = 0x10;
constexpr unsigned int TED_CONTROL_CHANNEL2 = 0x20;
constexpr unsigned int TED_CONTROL_NOISE = 0x40;
constexpr unsigned int TED_CONTROL_HOLD = 0x80;

class TedChip
{
public:
	int mBaseAmplitude = TED_BASE_AMPLITUDE;
	int mAmplitude = 0;
	int mChannel1Enable = 0, mChannel2Enable = 0, mNoiseEnable = 0, mHold = 0;
	unsigned int mFrequency1 = 0, mFrequency2 = 0; // 10-bit registers
	unsigned int mNoisePosition = 0;
	int mLevel1 = 0, mLevel2 = 0;
	int mFrozen1 = 0, mFrozen2 = 0;
	int mCounter1 = 0, mCounter2 = 0;
	int mReload1 = 0, mReload2 = 0;
	uint8_t mNoiseTable[TED_NOISE_ENTRIES] = {};

	TedChip();
	void reset();
	// Registers 0 to 4; other numbers are ignored.
	void writeRegister(unsigned int aRegister, unsigned int aValue);
	void renderSamples(unsigned int aCount, int16_t *aOutput);

private:
	// A channel's frozen flag and reload value after its frequency register was written.
	static void reloadChannel_internal(unsigned int aFrequency, int &aFrozen, int &aReload);
};
} // namespace Cantabo

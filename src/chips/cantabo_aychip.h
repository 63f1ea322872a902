// AyChip: one General Instrument AY-3-8910 or Yamaha YM2149F, three tone channels with noise and
// the envelope, run tick by tick at clock / 8. Every change of its stereo output level is written
// as a band-limited step into a SampleRing that two chips share.
#pragma once

#include <cstdint>

namespace Cantabo
{
constexpr unsigned int AY_REGISTERS = 16;
constexpr unsigned int AY_CHANNELS = 3;             // A, B, C
constexpr unsigned int AY_LEVELS = 32;              // DAC steps (the AY-3-8910's come in equal pairs)
constexpr unsigned int AY_OUTPUT_RATE = 44100;      // Hz
constexpr unsigned int AY_CLOCK_DIVIDER = 8;        // chip ticks per second = clock / 8
constexpr unsigned int AY_RING_SAMPLES = 8192;      // stereo samples the shared ring holds
constexpr unsigned int AY_STEP_PHASES = 64;         // step positions per output sample
constexpr unsigned int AY_STEP_ENTRIES = 128;       // the step table spans two output samples
constexpr uint32_t AY_NOISE_RESET = 0xFFFF;
constexpr uint32_t AY_NOISE_MASK = 0x1FFFF;         // 17-bit shift register
constexpr uint32_t AY_NOISE_OUTPUT_BIT = 0x8000;
constexpr int AY_ENVELOPE_TOP = 31;
constexpr uint64_t AY_LEVEL_SCALE = 0x3FFF;         // level table entry = scale * D * P / divisor
constexpr uint64_t AY_LEVEL_DIVISOR = 19660500;
constexpr float AY_OUTPUT_SCALE = 2.0f / 32767;     // ring level to float

enum AyChipType
{
	AY_TYPE_AY8910 = 0,
	AY_TYPE_YM2149 = 1
};

// DAC output by level index, for each chip type.
constexpr uint32_t AY_DAC_AY8910[AY_LEVELS] = {0, 0, 832, 832, 1216, 1216, 1778, 1778, 2628, 2628, 3859, 3859,
	5392, 5392, 8830, 8830, 10399, 10399, 16718, 16718, 23329, 23329, 29272, 29272, 36958, 36958, 46416, 46416,
	55200, 55200, 65535, 65535};
constexpr uint32_t AY_DAC_YM2149[AY_LEVELS] = {0, 0, 239, 464, 656, 810, 1006, 1234, 1553, 1922, 2322, 2614, 3121,
	3766, 4400, 5024, 5969, 7157, 8418, 9620, 11425, 13695, 15941, 18270, 21762, 26144, 30512, 34884, 41426, 49410,
	57506, 65535};
// Pan factors: A left, A right, B left, B right, C left, C right.
constexpr uint32_t AY_PAN[2 * AY_CHANNELS] = {100, 10, 66, 66, 10, 100};

// The integral of a symmetric bell-shaped kernel of 128 values that sums to 1 (0.000796 at its ends,
// 0.01553 in its middle: a Gaussian of 26.05 positions' deviation), times 65536: entry i is the
// part of a step that has arrived i / 64 samples after the kernel starts.
constexpr int32_t AY_STEP_TABLE[AY_STEP_ENTRIES] = {0, 52, 109, 172, 240, 315, 397, 486, 583, 688, 802, 926, 1059,
	1204, 1359, 1526, 1706, 1899, 2106, 2328, 2564, 2817, 3086, 3372, 3676, 3998, 4340, 4701, 5082, 5485, 5908, 6353,
	6821, 7311, 7824, 8360, 8919, 9502, 10109, 10740, 11394, 12071, 12772, 13496, 14243, 15012, 15803, 16616, 17449,
	18301, 19173, 20063, 20970, 21894, 22832, 23785, 24750, 25727, 26713, 27709, 28712, 29720, 30734, 31750, 32768,
	33785, 34801, 35815, 36823, 37826, 38822, 39808, 40785, 41750, 42703, 43641, 44565, 45472, 46362, 47234, 48086,
	48919, 49732, 50523, 51292, 52039, 52763, 53464, 54141, 54795, 55426, 56033, 56616, 57175, 57711, 58224, 58714,
	59182, 59627, 60050, 60453, 60834, 61195, 61537, 61859, 62163, 62449, 62718, 62971, 63207, 63429, 63636, 63829,
	64009, 64176, 64331, 64476, 64609, 64733, 64847, 64952, 65049, 65138, 65220, 65295, 65363, 65426, 65483};

// Level changes of both chips, as differences per output sample; the reader sums them up.
struct SampleRing
{
	int32_t mLeft[AY_RING_SAMPLES] = {};
	int32_t mRight[AY_RING_SAMPLES] = {};
	unsigned int mRead = 0;    // ring index of the next sample to read
	int32_t mLevelLeft = 0;    // running sums of what has been read
	int32_t mLevelRight = 0;

	void clear();
	// Reads aCount samples as floats into aLeft and aRight and clears their entries.
	void read(float *aLeft, float *aRight, unsigned int aCount);
};

class AyChip
{
public:
	uint8_t mRegisters[AY_REGISTERS] = {};
	unsigned int mSelected = 0;
	int mToneCounter[AY_CHANNELS] = {};
	int mTonePeriodTicks[AY_CHANNELS] = {};   // a period of 0 counts as 1
	int mToneOutput[AY_CHANNELS] = {};   // 0 or all ones
	int mNoiseCounter = 0, mNoisePeriodTicks = 0;
	uint32_t mNoiseShift = AY_NOISE_RESET;
	int mNoiseOutput = 0;
	int mEnvCounter = 0, mEnvPeriodTicks = 0;
	int mEnvPosition = 0, mEnvStep = 0;
	int mToneDisable[AY_CHANNELS] = {}, mNoiseDisable[AY_CHANNELS] = {}; // masks
	int mEnvMode[AY_CHANNELS] = {};      // mask: all ones when the channel follows the envelope
	int mFixedLevel[AY_CHANNELS] = {};   // level index, 0 in envelope mode
	int32_t mLevels[2 * AY_CHANNELS][AY_LEVELS] = {}; // left and right of A, B, C by level index
	int32_t mLastLeft = 0, mLastRight = 0;
	int mType = AY_TYPE_AY8910;

	// Time: chip ticks run so far, and the dump time of the current frame's start kept below the
	// tick rate (whole seconds of dump time go into mBaseTicks), so that no product overflows.
	uint64_t mTicksRun = 0;
	uint64_t mBaseTicks = 0;
	uint64_t mFrameStartTicks = 0;
	uint64_t mClockTicks = 0;  // chip ticks per second
	uint64_t mTickRate = 1;    // dump ticks per second
	// Where the next tick's step lands, in 2^-32 samples after the ring's read index.
	uint64_t mPosition = 0;
	uint64_t mPositionStep = 0;
	SampleRing *mRing = nullptr;

	// Registers 0 and applied, noise register, counters and time cleared. aClock / 8 must be above 0
	// and aTickRate above 0.
	void reset(SampleRing *aRing, int aType, uint32_t aClock, uint32_t aTickRate);
	// The YM2149F keeps the number as is (numbers above 15 are then ignored); the AY-3-8910 takes it
	// modulo 16.
	void selectRegister(unsigned int aRegister);
	// Runs the chip up to dump tick aDumpTicks of the current frame, then writes the selected register.
	void writeRegister(uint64_t aDumpTicks, unsigned int aValue);
	// Runs the chip to dump tick aDumpTicks of the frame, which then ends there.
	void endFrame(uint64_t aDumpTicks);
	// Output samples this chip has finished ahead of the ring's read index.
	unsigned int writtenAhead() const { return (unsigned int)(mPosition >> 32); }
	// aCount samples have been read from the ring.
	void consumed(unsigned int aCount) { mPosition -= (uint64_t)aCount << 32; }

private:
	uint64_t chipTick_internal(uint64_t aDumpTicks) const;
	void apply_internal(unsigned int aRegister, unsigned int aValue);
	void runTo_internal(uint64_t aTick);
	// The same for a chip whose channels are all silent: counters, noise and envelope move on in
	// one go, and no step is written.
	void advanceQuietly_internal(uint64_t aTicks);
	bool silent_internal() const;
	// Moves a counter on by aTicks; returns how often it reached its period.
	static uint64_t advanceCounter_internal(int &aCounter, int aPeriod, uint64_t aTicks)
	{
		// Ticks until the counter next reaches its period (at once when a write put it past it).
		const uint64_t first = aCounter >= aPeriod ? 1 : (uint64_t)(aPeriod - aCounter);
		if (aTicks < first)
		{
			aCounter += (int)aTicks;
			return 0;
		}
		const uint64_t after = aTicks - first;
		aCounter = (int)(after % (uint64_t)aPeriod);
		return 1 + after / (uint64_t)aPeriod;
	}
	void stepEnvelope_internal();
	void clockNoise_internal();
	void emitStep_internal(int32_t aLeft, int32_t aRight);
};
} // namespace Cantabo

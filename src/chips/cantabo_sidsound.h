// SIDsound: the MOS SID sound chip in integer arithmetic, closely enough to replay register dumps.
// Three voices with 24-bit phase accumulators (kept scaled by 16), the four waveforms and their
// combinations, hard sync and ring modulation, the envelope generator with its rate counter and
// exponential decay, and a state-variable filter with four cutoff curves (models 0 to 3).
#pragma once

#include <cstdint>

namespace Cantabo
{
constexpr unsigned int SID_VOICES = 3;
constexpr unsigned int SID_CLOCK_NTSC = 886720;   // Hz, also the clock a new chip starts with
constexpr unsigned int SID_CLOCK_PAL = 985248;    // Hz
constexpr unsigned int SID_CUTOFF_ENTRIES = 2048; // one per 11-bit cutoff register value
constexpr uint32_t SID_ACCUMULATOR_MASK = 0x0FFFFFFF; // 28 bits: the 24-bit accumulator times 16
constexpr uint32_t SID_ACCUMULATOR_MSB = 0x08000000;
constexpr uint32_t SID_NOISE_MASK = 0x7FFFFF;      // 23 bits of noise shift register
constexpr uint32_t SID_NOISE_RESET = 0x7FFFFC;
constexpr uint32_t SID_NOISE_COMBINED_MASK = 0x2ED76B; // noise register bits kept when noise is combined
constexpr unsigned int SID_RATE_COUNTER_RESET = 0x7FFF;
constexpr unsigned int SID_TEST_PULSE = 0xFFF;     // pulse output forced while the test bit is set
constexpr int SID_WAVE_SILENT = 2048;              // output of waveform 0 and of 9 to 15
constexpr double SID_CUTOFF_SCALE = 6.588397316661141; // cutoff coefficient per Hz
constexpr double SID_CUTOFF_LIMIT = 16000.0;       // Hz; also never above half the sample rate

// The chip's registers. Each voice has seven, voice v's at v * SID_VOICE_REGISTERS onwards; the
// filter and volume registers follow the third voice's.
enum SidVoiceRegister
{
	SID_FREQUENCY_LOW = 0,
	SID_FREQUENCY_HIGH = 1,
	SID_PULSE_WIDTH_LOW = 2,
	SID_PULSE_WIDTH_HIGH = 3, // bits 8 to 11 in its low nibble
	SID_CONTROL = 4,          // waveform, test, ring, sync, gate
	SID_ATTACK_DECAY = 5,
	SID_SUSTAIN_RELEASE = 6,
	SID_VOICE_REGISTERS = 7
};
enum SidChipRegister
{
	SID_CUTOFF_LOW = 21,         // cutoff bits 0 to 2
	SID_CUTOFF_HIGH = 22,        // cutoff bits 3 to 10
	SID_RESONANCE_ROUTING = 23,  // resonance in the high nibble, the voices into the filter below
	SID_MODE_VOLUME = 24         // voice 3 off, the filter mode, the master volume
};
// Control register bits.
constexpr unsigned int SID_CONTROL_GATE = 0x01;
constexpr unsigned int SID_CONTROL_SYNC = 0x02;
constexpr unsigned int SID_CONTROL_RING = 0x04;
constexpr unsigned int SID_CONTROL_TEST = 0x08;
// Mode and volume register bits.
constexpr unsigned int SID_VOICE3_OFF = 0x80;

// Values of the 15-bit rate counter at which the envelope steps, by rate register value.
constexpr uint16_t SID_RATE_PERIODS[16] = {
	32512, 6, 60, 816, 8384, 26453, 14336, 20494, 4626, 546, 6216, 22968, 14400, 30690, 30245, 2707};

constexpr unsigned int SID_RATE_SEQUENCE = 32767; // states the 15-bit rate counter runs through

// Cycles the rate counter takes from its reset value to aState: its place in the sequence.
constexpr unsigned int sidRatePosition(unsigned int aState)
{
	unsigned int counter = 0x7FFF;
	unsigned int position = 0;
	while (counter != aState && position < SID_RATE_SEQUENCE)
	{
		counter = ((counter << 1) | (((counter >> 13) ^ (counter >> 14)) & 1)) & 0x7FFF;
		position++;
	}
	return position;
}

// Exponential decay: rate periods per envelope step, by envelope counter value.
struct SidExponentialRange
{
	uint8_t mLastCounter; // the range ends at this counter value
	uint8_t mRatePeriods; // rate counter periods per envelope step
};
constexpr SidExponentialRange SID_EXPONENTIAL_PERIODS[6] = {
	{5, 30}, {13, 16}, {25, 8}, {53, 4}, {92, 2}, {255, 1}};

enum SidEnvelopeState
{
	SID_ENV_IDLE = 0,
	SID_ENV_ATTACK = 1,
	SID_ENV_DECAY_SUSTAIN = 2,
	SID_ENV_RELEASE = 3
};

struct SidVoice
{
	int mWave = 0;         // high nibble of the control register
	int mEnvState = SID_ENV_IDLE;
	SidVoice *mSyncSource = nullptr;  // the voice before this one
	SidVoice *mResetTarget = nullptr; // the voice after this one: reset by this voice's sync
	uint32_t mAccumulator = 0;
	uint32_t mStep = 0;    // added to the accumulator once per output sample
	uint32_t mNoise = SID_NOISE_RESET;
	uint32_t mFrequency = 0;  // 16-bit register
	uint32_t mPulseWidth = 0; // 12-bit register
	int mAttack = 0, mDecay = 0, mRelease = 0;
	int mSustain = 0;      // 0 to 255
	int mEnvCounter = 0;   // 0 to 255
	// The rate counter as its place in the shift register's sequence (0 is the reset value
	// SID_RATE_COUNTER_RESET), so that a run of cycles without a step is one addition.
	unsigned int mRateCounter = 0;
	int mExpCounter = 0;
	int mRateIndex = 0;
	int mGate = 0, mRing = 0;
	int mTest = 0;         // SID_TEST_PULSE while the test bit is set
	int mFilterRoute = 0, mVoice3Off = 0, mMute = 0, mSync = 0;
};

class SIDsound
{
public:
	SidVoice mVoice[SID_VOICES];
	int mMasterVolume = 0;
	unsigned int mClock = SID_CLOCK_NTSC;
	uint32_t mCyclesPerSample = 0; // 8.8 fixed point
	uint32_t mCycleFraction = 0;   // 8 bits
	int mOutputOffset = 0, mVoiceOffset = 0, mWaveZero = 0;
	int mFilterMode = 0, mCutoff = 0, mResonance = 0;
	double mCutoffTable[SID_CUTOFF_ENTRIES];
	int mResonanceFactor = 0, mCutoffCoefficient = 0;
	int mHighPass = 0, mBandPass = 0, mLowPass = 0;
	int mModel = 0;
	unsigned int mSampleRate = 0; // set it before the first sample; until then the chip is silent

	// aMuteMask: bit v mutes voice v.
	explicit SIDsound(int aModel = 0, unsigned int aMuteMask = 0);
	// The voices point at each other for sync and ring modulation: a copy would point into the
	// original's voices.
	SIDsound(const SIDsound &) = delete;
	SIDsound &operator=(const SIDsound &) = delete;
	// Builds the cutoff curve of model 0 to 3 (other values are taken as 0) and its offsets.
	void setModel(int aModel);
	// true: the PAL clock; false: the NTSC one.
	void setClock(bool aPal);
	void setSampleRate(unsigned int aRate);
	void reset();
	void writeRegister(unsigned int aRegister, unsigned int aValue);
	// Writes aCount signed 16-bit samples.
	void calcSamples(int16_t *aOutput, unsigned int aCount);

	// The 12-bit output of voice aVoice's waveform right now.
	int waveOutput(const SidVoice &aVoice) const;
	static uint32_t clockNoise(uint32_t aNoise);

private:
	void recomputeTiming_internal();
	void recomputeCutoff_internal();
	void recomputeResonance_internal();
	void recomputeStep_internal(SidVoice &aVoice);
	// aRegister is the voice's own number, SID_FREQUENCY_LOW to SID_SUSTAIN_RELEASE.
	void writeVoiceRegister_internal(SidVoice &aVoice, unsigned int aRegister, unsigned int aValue);
	void writeControl_internal(SidVoice &aVoice, unsigned int aValue);
	// aCount samples (at most one chunk), aCycles chip cycles each. Without sync and ring modulation
	// the voices are independent and run one after the other through the block; with either, they
	// run sample by sample in the chip's order.
	void calcSeparate_internal(int16_t *aOutput, const uint32_t *aCycles, unsigned int aCount);
	void calcCoupled_internal(int16_t *aOutput, const uint32_t *aCycles, unsigned int aCount);
};
} // namespace Cantabo

#include "cantabo_sidsound.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

namespace Cantabo
{
namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr double TANH_OFFSET = 0.99627207622075; // lifts the curves' foot to about 220 Hz

// The 6581 (models 0 and 3) sits its waveforms on a DC level; the 8580 (1 and 2) does not.
constexpr int WAVE_ZERO_6581 = 896;
constexpr int VOICE_OFFSET_6581 = 0x7F800;
constexpr int OUTPUT_OFFSET_6581 = -454;
constexpr int WAVE_ZERO_8580 = 2048;

int exponentialPeriod(int aCounter)
{
	for (const SidExponentialRange &range : SID_EXPONENTIAL_PERIODS)
		if (aCounter <= range.mLastCounter)
			return range.mRatePeriods;
	return 1;
}

// Where in the rate counter's sequence each rate steps the envelope.
template <size_t... I> constexpr std::array<uint16_t, sizeof...(I)> ratePositions(std::index_sequence<I...>)
{
	return {{(uint16_t)sidRatePosition(SID_RATE_PERIODS[I])...}};
}
constexpr std::array<uint16_t, 16> RATE_POSITIONS = ratePositions(std::make_index_sequence<16>());
static_assert(RATE_POSITIONS[0] == 8 && RATE_POSITIONS[15] == 31250, "rate counter sequence");
} // namespace

SIDsound::SIDsound(int aModel, unsigned int aMuteMask)
{
	for (unsigned int v = 0; v < SID_VOICES; v++)
	{
		mVoice[v].mSyncSource = &mVoice[(v + SID_VOICES - 1) % SID_VOICES];
		mVoice[v].mResetTarget = &mVoice[(v + 1) % SID_VOICES];
		mVoice[v].mMute = (aMuteMask >> v) & 1;
	}
	setModel(aModel);
	mClock = SID_CLOCK_NTSC;
	recomputeTiming_internal();
	reset();
}

void SIDsound::setModel(int aModel)
{
	if (aModel < 0 || aModel > 3)
		aModel = 0;
	mModel = aModel;
	for (unsigned int i = 0; i < SID_CUTOFF_ENTRIES; i++)
	{
		const double x = i;
		double f;
		if (aModel == 0)
		{
			if (i < 1024)
				f = 220 + (std::tanh((x / 1.5 - 1024) / 1024 * PI) + TANH_OFFSET) * 5780;
			else if (i < 1056)
				f = 1003 + (x - 1024) / 53 * 312;
			else
				f = 1315 + (x - 1056) / 992 * 18848;
		}
		else if (aModel == 3)
		{
			if (i < 1024)
				f = 220 + (std::tanh((x - 1024) / 1024 * PI) + TANH_OFFSET) * 5780;
			else
				f = 4600 + (std::tanh((x - 2048) / 1024 * PI) + TANH_OFFSET) * 13400;
		}
		else
		{
			const double s = x / 8;
			f = 48.473 * s - 0.0156 * s * s - 45.074;
			if (f <= 0)
				f = 0;
		}
		mCutoffTable[i] = f;
	}
	const bool is6581 = aModel == 0 || aModel == 3;
	mWaveZero = is6581 ? WAVE_ZERO_6581 : WAVE_ZERO_8580;
	mVoiceOffset = is6581 ? VOICE_OFFSET_6581 : 0;
	mOutputOffset = is6581 ? OUTPUT_OFFSET_6581 : 0;
	recomputeCutoff_internal();
}

void SIDsound::setClock(bool aPal)
{
	mClock = aPal ? SID_CLOCK_PAL : SID_CLOCK_NTSC;
	recomputeTiming_internal();
}

void SIDsound::setSampleRate(unsigned int aRate)
{
	mSampleRate = aRate;
	recomputeTiming_internal();
	recomputeCutoff_internal();
}

void SIDsound::recomputeTiming_internal()
{
	// No rate yet: no cycles run and no oscillator moves.
	mCyclesPerSample = mSampleRate ? (uint32_t)((double)mClock * 256 / mSampleRate + 0.5) : 0;
	for (SidVoice &voice : mVoice)
		recomputeStep_internal(voice);
}

void SIDsound::recomputeStep_internal(SidVoice &aVoice)
{
	aVoice.mStep =
		mSampleRate ? (uint32_t)((double)aVoice.mFrequency * mClock * 16 / mSampleRate + 0.5) : 0;
}

void SIDsound::recomputeCutoff_internal()
{
	double limit = SID_CUTOFF_LIMIT;
	if (mSampleRate)
		limit = std::min(mSampleRate * 0.5, SID_CUTOFF_LIMIT);
	const int coefficient = (int)(mCutoffTable[mCutoff & (SID_CUTOFF_ENTRIES - 1)] * SID_CUTOFF_SCALE);
	mCutoffCoefficient = std::min(coefficient, (int)(limit * SID_CUTOFF_SCALE));
}

void SIDsound::recomputeResonance_internal()
{
	mResonanceFactor = (int)(1024 / (mResonance * 1.9 / 15 + 0.707) + 0.5);
}

void SIDsound::reset()
{
	mMasterVolume = 0;
	for (SidVoice &voice : mVoice)
	{
		voice.mWave = 0;
		voice.mEnvState = SID_ENV_IDLE;
		voice.mStep = 0;
		voice.mAccumulator = 0;
		voice.mFrequency = 0;
		voice.mPulseWidth = 0;
		voice.mAttack = voice.mDecay = voice.mRelease = 0;
		voice.mSustain = 0;
		voice.mEnvCounter = 0;
		voice.mExpCounter = 0;
		voice.mGate = voice.mRing = voice.mTest = 0;
		voice.mFilterRoute = voice.mVoice3Off = voice.mSync = 0;
		voice.mNoise = SID_NOISE_RESET;
		voice.mRateCounter = 0;
		voice.mRateIndex = 0;
	}
	mFilterMode = mResonance = mCutoff = 0;
	mHighPass = mBandPass = mLowPass = 0;
	recomputeCutoff_internal();
	recomputeResonance_internal();
	mCycleFraction = 0;
}

uint32_t SIDsound::clockNoise(uint32_t aNoise)
{
	return ((((aNoise >> 17) ^ (aNoise >> 22)) & 1) | (aNoise << 1)) & SID_NOISE_MASK;
}

void SIDsound::writeControl_internal(SidVoice &aVoice, unsigned int aValue)
{
	const int gate = aValue & SID_CONTROL_GATE;
	if (gate != aVoice.mGate)
	{
		if (gate)
		{
			aVoice.mEnvState = SID_ENV_ATTACK;
			aVoice.mRateIndex = aVoice.mAttack;
		}
		else
		{
			aVoice.mEnvState = SID_ENV_RELEASE;
			aVoice.mRateIndex = aVoice.mRelease;
		}
		aVoice.mGate = gate;
	}
	aVoice.mSyncSource->mSync = aValue & SID_CONTROL_SYNC;
	aVoice.mRing = aValue & SID_CONTROL_RING;
	if ((aValue & SID_CONTROL_TEST) && !aVoice.mTest)
	{
		aVoice.mAccumulator = 0;
		const uint32_t bit19 = (aVoice.mNoise >> 19) & 1;
		aVoice.mNoise = ((aVoice.mNoise & ~2u) | ((bit19 ^ 1) << 1)) & SID_NOISE_MASK;
		aVoice.mTest = SID_TEST_PULSE;
	}
	else if (!(aValue & SID_CONTROL_TEST) && aVoice.mTest)
	{
		aVoice.mNoise = clockNoise(aVoice.mNoise);
		aVoice.mTest = 0;
	}
	aVoice.mWave = (aValue >> 4) & 0x0F;
	if (aVoice.mWave > 8)
		aVoice.mNoise &= SID_NOISE_COMBINED_MASK;
}

void SIDsound::writeRegister(unsigned int aRegister, unsigned int aValue)
{
	aValue &= 0xFF;
	if (aRegister < SID_VOICES * SID_VOICE_REGISTERS)
	{
		writeVoiceRegister_internal(mVoice[aRegister / SID_VOICE_REGISTERS], aRegister % SID_VOICE_REGISTERS, aValue);
		return;
	}
	switch (aRegister)
	{
	case SID_CUTOFF_LOW:
		if ((aValue & 7) != (unsigned int)(mCutoff & 7))
		{
			mCutoff = (mCutoff & ~7) | (aValue & 7);
			recomputeCutoff_internal();
		}
		break;
	case SID_CUTOFF_HIGH:
		mCutoff = (mCutoff & 7) | (aValue << 3);
		recomputeCutoff_internal();
		break;
	case SID_RESONANCE_ROUTING:
		for (unsigned int v = 0; v < SID_VOICES; v++)
			mVoice[v].mFilterRoute = aValue & (1u << v);
		mResonance = aValue >> 4;
		recomputeResonance_internal();
		break;
	case SID_MODE_VOLUME:
		mMasterVolume = aValue & 0x0F;
		mVoice[2].mVoice3Off = aValue & SID_VOICE3_OFF;
		mFilterMode = (aValue >> 4) & 7;
		break;
	default:
		break;
	}
}

void SIDsound::writeVoiceRegister_internal(SidVoice &aVoice, unsigned int aRegister, unsigned int aValue)
{
	switch (aRegister)
	{
	case SID_FREQUENCY_LOW:
		aVoice.mFrequency = (aVoice.mFrequency & 0xFF00) | aValue;
		recomputeStep_internal(aVoice);
		break;
	case SID_FREQUENCY_HIGH:
		aVoice.mFrequency = (aVoice.mFrequency & 0x00FF) | (aValue << 8);
		recomputeStep_internal(aVoice);
		break;
	case SID_PULSE_WIDTH_LOW:
		aVoice.mPulseWidth = (aVoice.mPulseWidth & 0xF00) | aValue;
		break;
	case SID_PULSE_WIDTH_HIGH:
		aVoice.mPulseWidth = (aVoice.mPulseWidth & 0x0FF) | ((aValue & 0x0F) << 8);
		break;
	case SID_CONTROL:
		writeControl_internal(aVoice, aValue);
		break;
	case SID_ATTACK_DECAY:
		aVoice.mAttack = aValue >> 4;
		aVoice.mDecay = aValue & 0x0F;
		if (aVoice.mEnvState == SID_ENV_ATTACK)
			aVoice.mRateIndex = aVoice.mAttack;
		else if (aVoice.mEnvState == SID_ENV_DECAY_SUSTAIN)
			aVoice.mRateIndex = aVoice.mDecay;
		break;
	case SID_SUSTAIN_RELEASE:
		aVoice.mSustain = (aValue >> 4) * 17;
		aVoice.mRelease = aValue & 0x0F;
		if (aVoice.mEnvState == SID_ENV_RELEASE)
			aVoice.mRateIndex = aVoice.mRelease;
		break;
	default:
		break;
	}
}

namespace
{
// The 12-bit output of a voice's waveform.
inline int voiceWave(const SidVoice &aVoice)
{
	const uint32_t a = aVoice.mAccumulator;
	auto triangle = [&aVoice, a]() {
		const uint32_t ringed = aVoice.mRing ? a ^ aVoice.mSyncSource->mAccumulator : a;
		return (int)((((ringed & SID_ACCUMULATOR_MSB) ? ~a : a) >> 15) & 0xFFE);
	};
	auto sawtooth = [a]() { return (int)((a >> 16) & 0xFFF); };
	auto pulse = [&aVoice, a]() { return (((a >> 16) >= aVoice.mPulseWidth) ? 0xFFF : 0) | aVoice.mTest; };
	switch (aVoice.mWave)
	{
	case 1:
		return triangle();
	case 2:
		return sawtooth();
	case 3:
	{
		const int t = triangle() & sawtooth();
		return (t << 1) & (t >> 1);
	}
	case 4:
		return pulse();
	case 5:
	{
		const int t = triangle() & pulse();
		return (t << 1) & (t >> 1);
	}
	case 6:
		return pulse() & sawtooth();
	case 7:
	{
		const int t = sawtooth() & triangle() & pulse();
		return (t << 1) & (t >> 1);
	}
	case 8:
	{
		const uint32_t n = aVoice.mNoise;
		return (int)((((n >> 22) & 1) << 11) | (((n >> 20) & 1) << 10) | (((n >> 16) & 1) << 9) |
			(((n >> 13) & 1) << 8) | (((n >> 11) & 1) << 7) | (((n >> 7) & 1) << 6) | (((n >> 4) & 1) << 5) |
			(((n >> 2) & 1) << 4));
	}
	default:
		return SID_WAVE_SILENT;
	}
}

inline void runEnvelope(SidVoice &aVoice, unsigned int aCycles)
{
	// Each cycle either finds the rate counter at the rate's period (a step, and the counter
	// restarts) or clocks it once; runs of clocking cycles are taken in one go.
	unsigned int left = aCycles;
	while (left)
	{
		const unsigned int target = RATE_POSITIONS[aVoice.mRateIndex & 15];
		const unsigned int clocks = target >= aVoice.mRateCounter
			? target - aVoice.mRateCounter
			: target + SID_RATE_SEQUENCE - aVoice.mRateCounter;
		if (clocks >= left)
		{
			aVoice.mRateCounter += left;
			if (aVoice.mRateCounter >= SID_RATE_SEQUENCE)
				aVoice.mRateCounter -= SID_RATE_SEQUENCE;
			return;
		}
		left -= clocks + 1;
		aVoice.mRateCounter = 0;
		if (aVoice.mEnvState != SID_ENV_ATTACK)
		{
			if (++aVoice.mExpCounter < exponentialPeriod(aVoice.mEnvCounter))
				continue;
		}
		aVoice.mExpCounter = 0;
		switch (aVoice.mEnvState)
		{
		case SID_ENV_IDLE:
			aVoice.mEnvCounter = 0;
			break;
		case SID_ENV_ATTACK:
			aVoice.mEnvCounter = (aVoice.mEnvCounter + 1) & 0xFF;
			if (aVoice.mEnvCounter == 0xFF)
			{
				aVoice.mEnvState = SID_ENV_DECAY_SUSTAIN;
				aVoice.mRateIndex = aVoice.mDecay;
			}
			break;
		case SID_ENV_DECAY_SUSTAIN:
			if (aVoice.mEnvCounter != aVoice.mSustain)
			{
				aVoice.mEnvCounter = (aVoice.mEnvCounter - 1) & 0xFF;
				if (aVoice.mEnvCounter == 0)
					aVoice.mEnvState = SID_ENV_IDLE;
			}
			break;
		default:
			aVoice.mEnvCounter = (aVoice.mEnvCounter - 1) & 0xFF;
			if (aVoice.mEnvCounter == 0)
				aVoice.mEnvState = SID_ENV_IDLE;
			break;
		}
	}
}

inline void runOscillator(SidVoice &aVoice)
{
	if (aVoice.mTest)
		return;
	const uint32_t old = aVoice.mAccumulator;
	const uint32_t now = old + aVoice.mStep;
	if (aVoice.mSync && !(old & SID_ACCUMULATOR_MSB) && (now & SID_ACCUMULATOR_MSB))
		aVoice.mResetTarget->mAccumulator = 0;
	if (aVoice.mFrequency)
	{
		// One noise clock for every rise of bit 23 between the old and the new value, as the
		// accumulator passes it cycle by cycle.
		const uint32_t half = 1u << 23;
		const uint32_t rises = ((now + half) >> 24) - ((old + half) >> 24);
		for (uint32_t r = 0; r < rises; r++)
			aVoice.mNoise = SIDsound::clockNoise(aVoice.mNoise);
	}
	aVoice.mAccumulator = now & SID_ACCUMULATOR_MASK;
}

// The voice loops below are the sample loop of calcSamples taken apart: without sync or ring
// modulation no voice reads or writes another, so each voice runs through the whole block on its own
// (its waveform chosen once), then the filter and the output stage run over the block.

// Puts the rate counter where it stands aRoom clocks before its rate's step.
inline void settleRateCounter(SidVoice &aVoice, unsigned int aRoom)
{
	const unsigned int target = RATE_POSITIONS[aVoice.mRateIndex & 15];
	aVoice.mRateCounter = target >= aRoom ? target - aRoom : target + SID_RATE_SEQUENCE - aRoom;
}

// The 12-bit output of a voice whose waveform is aWave, ring modulation off.
template <int W> inline int plainWave(const SidVoice &aVoice, uint32_t aAccumulator, uint32_t aNoiseOutput)
{
	const uint32_t a = aAccumulator;
	const int triangle = (int)((((a & SID_ACCUMULATOR_MSB) ? ~a : a) >> 15) & 0xFFE);
	const int sawtooth = (int)((a >> 16) & 0xFFF);
	const int pulse = (((a >> 16) >= aVoice.mPulseWidth) ? 0xFFF : 0) | aVoice.mTest;
	switch (W)
	{
	case 1:
		return triangle;
	case 2:
		return sawtooth;
	case 3:
	{
		const int t = triangle & sawtooth;
		return (t << 1) & (t >> 1);
	}
	case 4:
		return pulse;
	case 5:
	{
		const int t = triangle & pulse;
		return (t << 1) & (t >> 1);
	}
	case 6:
		return pulse & sawtooth;
	case 7:
	{
		const int t = sawtooth & triangle & pulse;
		return (t << 1) & (t >> 1);
	}
	case 8:
		return (int)aNoiseOutput;
	default:
		return SID_WAVE_SILENT;
	}
}

// Adds what voice aVoice contributes to each of aCount samples to aSum, as the sample loop would.
template <int W>
void runVoice(SidVoice &aVoice, const uint32_t *aCycles, unsigned int aCount, int aWaveZero, int aOffset, int *aSum)
{
	uint32_t noiseOutput = W == 8 ? (uint32_t)voiceWave(aVoice) : 0; // only the noise waveform reads it
	const bool moves = !aVoice.mTest;
	const uint32_t step = moves ? aVoice.mStep : 0;
	const uint32_t start = aVoice.mAccumulator;
	uint32_t accumulator = start;
	int envelope = aVoice.mEnvCounter;
	// Cycles the rate counter can still count before the envelope steps: samples that fit in them
	// only move the counter on, which is worked out once the run ends.
	unsigned int room = 0;
	bool counting = false;
	for (unsigned int s = 0; s < aCount; s++)
	{
		const unsigned int cycles = aCycles[s];
		if (counting && cycles <= room)
			room -= cycles;
		else
		{
			if (counting)
				settleRateCounter(aVoice, room);
			runEnvelope(aVoice, cycles);
			envelope = aVoice.mEnvCounter;
			const unsigned int target = RATE_POSITIONS[aVoice.mRateIndex & 15];
			room = target >= aVoice.mRateCounter ? target - aVoice.mRateCounter
												 : target + SID_RATE_SEQUENCE - aVoice.mRateCounter;
			counting = true;
		}
		const uint32_t now = accumulator + step;
		if (W == 8 && aVoice.mFrequency)
		{
			// The noise waveform hears every clock of the noise register as it comes.
			const uint32_t half = 1u << 23;
			const uint32_t rises = ((now + half) >> 24) - ((accumulator + half) >> 24);
			if (rises)
			{
				for (uint32_t r = 0; r < rises; r++)
					aVoice.mNoise = SIDsound::clockNoise(aVoice.mNoise);
				noiseOutput = (uint32_t)voiceWave(aVoice);
			}
		}
		accumulator = now & SID_ACCUMULATOR_MASK;
		// At envelope 0 the product is 0 whatever the waveform gives.
		aSum[s] += envelope * (plainWave<W>(aVoice, accumulator, noiseOutput) - aWaveZero) + aOffset;
	}
	if (counting)
		settleRateCounter(aVoice, room);
	aVoice.mAccumulator = accumulator;
	if (W != 8 && moves && aVoice.mFrequency)
	{
		// Other waveforms do not read the noise register: its clocks (one for every rise of bit 23)
		// are counted over the block at once. Dropping bit 28 between samples takes whole sixteens
		// off the count of rises of bit 24 either side, so the difference of the unmasked sum holds.
		const uint64_t half = 1u << 23;
		const uint64_t end = (uint64_t)start + (uint64_t)step * aCount;
		for (uint64_t r = ((end + half) >> 24) - (((uint64_t)start + half) >> 24); r > 0; r--)
			aVoice.mNoise = SIDsound::clockNoise(aVoice.mNoise);
	}
}

typedef void (*VoiceRunner)(SidVoice &, const uint32_t *, unsigned int, int, int, int *);
constexpr VoiceRunner VOICE_RUNNERS[16] = {runVoice<0>, runVoice<1>, runVoice<2>, runVoice<3>, runVoice<4>,
	runVoice<5>, runVoice<6>, runVoice<7>, runVoice<8>, runVoice<0>, runVoice<0>, runVoice<0>, runVoice<0>,
	runVoice<0>, runVoice<0>, runVoice<0>};

constexpr unsigned int SID_CHUNK = 256; // samples worked out per pass of the voice loops
} // namespace

int SIDsound::waveOutput(const SidVoice &aVoice) const
{
	return voiceWave(aVoice);
}

void SIDsound::calcSamples(int16_t *aOutput, unsigned int aCount)
{
	uint32_t cycles[SID_CHUNK]; // chip cycles each sample runs
	while (aCount)
	{
		const unsigned int count = std::min(aCount, SID_CHUNK);
		for (unsigned int s = 0; s < count; s++)
		{
			const uint32_t fraction = mCycleFraction + (mCyclesPerSample & 0xFF);
			cycles[s] = (mCyclesPerSample >> 8) + (fraction > 255 ? 1 : 0);
			mCycleFraction = fraction & 0xFF;
		}
		bool coupled = false;
		for (const SidVoice &voice : mVoice)
			coupled = coupled || voice.mSync || voice.mRing;
		if (coupled)
			calcCoupled_internal(aOutput, cycles, count);
		else
			calcSeparate_internal(aOutput, cycles, count);
		aOutput += count;
		aCount -= count;
	}
}

void SIDsound::calcSeparate_internal(int16_t *aOutput, const uint32_t *aCycles, unsigned int aCount)
{
	int direct[SID_CHUNK];
	int filterInput[SID_CHUNK];
	std::fill(direct, direct + aCount, 0);
	std::fill(filterInput, filterInput + aCount, 0);
	bool filterFed = false;
	for (SidVoice &voice : mVoice)
	{
		const int wave = voice.mMute || (voice.mVoice3Off && !voice.mFilterRoute) ? 0 : voice.mWave;
		VOICE_RUNNERS[wave & 15](voice, aCycles, aCount, mWaveZero, mVoiceOffset, voice.mFilterRoute ? filterInput : direct);
		filterFed = filterFed || voice.mFilterRoute;
	}
	int lowPass = mLowPass, bandPass = mBandPass, highPass = mHighPass;
	const int k = mCutoffCoefficient >> 6;
	const int resonance = mResonanceFactor;
	const int mode = mFilterMode;
	const int64_t offset = mOutputOffset, volume = mMasterVolume;
	for (unsigned int s = 0; s < aCount; s++)
	{
		const int input = filterFed ? filterInput[s] >> 7 : 0;
		// A filter at rest with nothing fed in stays at rest, so it need not run.
		if (input != 0 || lowPass != 0 || bandPass != 0 || highPass != 0)
		{
			auto cycle = [&]() {
				lowPass -= (k * bandPass) >> 14;
				bandPass -= (k * highPass) >> 14;
				highPass = ((resonance * bandPass) >> 10) - lowPass - input;
			};
			unsigned int c = aCycles[s];
			for (; c >= 4; c -= 4)
			{
				cycle();
				cycle();
				cycle();
				cycle();
			}
			for (; c > 0; c--)
				cycle();
		}
		int filtered = 0;
		if (mode & 1)
			filtered += lowPass;
		if (mode & 2)
			filtered += bandPass;
		if (mode & 4)
			filtered += highPass;
		const int64_t sample = ((int64_t)direct[s] + (int64_t)filtered * 128 + offset) * volume >> 12;
		aOutput[s] = (int16_t)std::max<int64_t>(-32768, std::min<int64_t>(32767, sample));
	}
	mLowPass = lowPass;
	mBandPass = bandPass;
	mHighPass = highPass;
}

void SIDsound::calcCoupled_internal(int16_t *aOutput, const uint32_t *aCycles, unsigned int aCount)
{
	for (unsigned int s = 0; s < aCount; s++)
	{
		const unsigned int cycles = aCycles[s];

		int direct = 0;
		int filterInput = 0;
		for (int v = SID_VOICES - 1; v >= 0; v--)
		{
			SidVoice &voice = mVoice[v];
			runEnvelope(voice, cycles);
			runOscillator(voice);
			// At envelope 0 the waveform is not heard, so it need not be worked out.
			const int wave = voice.mMute ? SID_WAVE_SILENT : voice.mEnvCounter ? voiceWave(voice) : mWaveZero;
			if (voice.mFilterRoute)
				filterInput += voice.mEnvCounter * (wave - mWaveZero) + mVoiceOffset;
			else
			{
				const int heard = voice.mVoice3Off ? SID_WAVE_SILENT : wave;
				direct += voice.mEnvCounter * (heard - mWaveZero) + mVoiceOffset;
			}
		}

		const int input = filterInput >> 7;
		const int k = mCutoffCoefficient >> 6;
		// A filter at rest with nothing fed in stays at rest.
		const bool resting = input == 0 && mLowPass == 0 && mBandPass == 0 && mHighPass == 0;
		for (unsigned int c = 0; c < cycles && !resting; c++)
		{
			mLowPass -= (k * mBandPass) >> 14;
			mBandPass -= (k * mHighPass) >> 14;
			mHighPass = ((mResonanceFactor * mBandPass) >> 10) - mLowPass - input;
		}
		int filtered = 0;
		if (mFilterMode & 1)
			filtered += mLowPass;
		if (mFilterMode & 2)
			filtered += mBandPass;
		if (mFilterMode & 4)
			filtered += mHighPass;

		const int64_t sample = ((int64_t)direct + (int64_t)filtered * 128 + mOutputOffset) * mMasterVolume >> 12;
		aOutput[s] = (int16_t)std::max<int64_t>(-32768, std::min<int64_t>(32767, sample));
	}
}
} // namespace Cantabo

/*
 * Synthesizes short retro sound effects sample by sample from a record of parameters, and fills
 * that record from seeded random presets or from versioned binary parameter files. The source owns
 * the settings and a generator for the presets; each voice turns its settings into periods,
 * slides, filter cutoffs and envelope lengths in resetSynthesis. For every output sample getAudio
 * steps repeat, arpeggio, slide, vibrato, duty, envelope, phaser and high-pass cutoff in that
 * order, then runs the oscillator and filters over several finer steps and sums them. The slide
 * and the envelope can each end the sound, which stops the voice or, when looping, resets it
 * within the same sample.
 */
#include "cantabo_sfxr.h"
#include "cantabo_floatsine.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Cantabo
{
namespace
{
constexpr double SFXR_PI = 3.14159265358979323846;

// Truncation to int that saturates, with not-a-number as 0: extreme parameters give extreme
// lengths and periods, never undefined conversions. The range stops one short of INT_MIN so that
// the result always has an absolute value.
int toIntSaturated(double aValue)
{
	if (!(aValue == aValue))
		return 0;
	// INT_MAX is exactly representable as a double, so these comparisons leave only values that
	// the final cast can hold.
	if (aValue >= (double)INT_MAX)
		return INT_MAX;
	if (aValue <= -(double)INT_MAX)
		return -INT_MAX;
	return (int)aValue;
}

// Clamp with not-a-number taken as 0.
float clampSafe(float aValue, float aLow, float aHigh)
{
	if (!(aValue == aValue))
		aValue = 0;
	return aValue < aLow ? aLow : (aValue > aHigh ? aHigh : aValue);
}

// The interval of a repeat or an arpeggio jump, in samples, from its speed parameter.
int intervalOf(float aSpeed)
{
	// A higher speed gives a shorter interval: 0 gives 20032 samples, 0.5 gives 5032 and 1 gives
	// 32. The 32 keeps the interval from reaching 0, which the step methods take as switched off.
	return toIntSaturated(std::pow(1.0 - (double)aSpeed, 2.0) * 20000.0 + 32.0);
}

// ---- parameter files ----

enum SfxrFieldKind : uint8_t
{
	FIELD_FLOAT,
	FIELD_WAVE,  // 32-bit int
	FIELD_FILTER // one byte
};

// One bit per version, in version order: loadParamsFile finds the bit by shifting 1 by the
// distance from the first version, so a new version needs the next higher bit.
constexpr uint8_t V100 = 1, V101 = 2, V102 = 4, V_ALL = V100 | V101 | V102;

struct SfxrFileField
{
	SfxrFieldKind mKind;
	// Null for the wave and filter entries, which loadParamsFile stores by kind and not through
	// this pointer.
	float SfxrSettings::*mField; // for FIELD_FLOAT
	uint8_t mVersions;           // the versions that carry the field
};

// The record after the version number, in file order.
constexpr SfxrFileField SFXR_FILE_FIELDS[] = {
	{FIELD_WAVE, nullptr, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::soundVolume, V102},
	{FIELD_FLOAT, &SfxrSettings::baseFrequency, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::frequencyLimit, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::frequencyRamp, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::frequencyDeltaRamp, V101 | V102},
	{FIELD_FLOAT, &SfxrSettings::squareDuty, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::dutyRamp, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::vibratoStrength, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::vibratoSpeed, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::vibratoDelay, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::envelopeAttack, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::envelopeSustain, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::envelopeDecay, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::envelopePunch, V_ALL},
	{FIELD_FILTER, nullptr, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::lowPassResonance, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::lowPassFrequency, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::lowPassRamp, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::highPassFrequency, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::highPassRamp, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::phaserOffset, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::phaserRamp, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::repeatSpeed, V_ALL},
	{FIELD_FLOAT, &SfxrSettings::arpeggioSpeed, V101 | V102},
	{FIELD_FLOAT, &SfxrSettings::arpeggioModulation, V101 | V102},
};

constexpr unsigned int fieldBytes(SfxrFieldKind aKind) { return aKind == FIELD_FILTER ? 1 : 4; }

// Bytes of a whole file of a version, its version number included.
constexpr unsigned int fileBytes(uint8_t aVersionBit)
{
	unsigned int bytes = 4;
	for (const SfxrFileField &field : SFXR_FILE_FIELDS)
		if (field.mVersions & aVersionBit)
			bytes += fieldBytes(field.mKind);
	return bytes;
}
// Version 100 has 4 bytes of version number, 4 of wave type, 1 of filter flag and 20 floats, so 4
// + 4 + 1 + 80 = 89. Version 101 adds three floats (101 bytes) and 102 one more (105). A field
// added or given the wrong versions in the table stops the build here.
static_assert(fileBytes(V100) == 89 && fileBytes(V101) == 101 && fileBytes(V102) == 105,
	"sfxr parameter files of versions 100, 101 and 102");

// Copies the bits instead of casting a pointer, which would break the aliasing rules of C++.
float floatOfBits(uint32_t aBits)
{
	float value;
	memcpy(&value, &aBits, sizeof(value));
	return value;
}

// ---- presets ----
// Each draws from the source's generator in the order written; the record was reset before.

void presetCoin(Sfxr &s, SfxrSettings &p)
{
	p.baseFrequency = 0.4f + s.randomRange_internal(0.5f);
	p.envelopeAttack = 0;
	p.envelopeSustain = s.randomRange_internal(0.1f);
	p.envelopeDecay = 0.1f + s.randomRange_internal(0.4f);
	p.envelopePunch = 0.3f + s.randomRange_internal(0.3f);
	// When the coin fails, the arpeggio fields keep their defaults and two draws fewer are taken.
	// Adding, dropping or reordering a draw in a preset changes the sound that a given seed
	// yields.
	if (s.coin_internal())
	{
		p.arpeggioSpeed = 0.5f + s.randomRange_internal(0.2f);
		p.arpeggioModulation = 0.2f + s.randomRange_internal(0.4f);
	}
}

void presetLaser(Sfxr &s, SfxrSettings &p)
{
	p.waveType = (int)(s.mRand.next() % 3);
	// Makes wave type 2 rarer: half of its draws become 0 or 1, which leaves it about one chance
	// in six. The coin is drawn only when the type is 2.
	if (p.waveType == 2 && s.coin_internal())
		p.waveType = (int)(s.mRand.next() & 1);
	p.baseFrequency = 0.5f + s.randomRange_internal(0.5f);
	// The floor keeps the limit above 0, and a limit above 0 makes stepSlide_internal end the
	// sound once the pitch has fallen to it. With a base of 0.6 and a draw of 0.3 the limit would
	// be 0.1 and is raised to 0.2.
	p.frequencyLimit = p.baseFrequency - 0.2f - s.randomRange_internal(0.6f);
	if (p.frequencyLimit < 0.2f)
		p.frequencyLimit = 0.2f;
	p.frequencyRamp = -0.15f - s.randomRange_internal(0.2f);
	// One time in three a steeper fall replaces the values above. Its limit lies between 0 and
	// 0.1, and a limit of exactly 0 holds the lowest pitch instead of ending the sound.
	if (s.oneIn_internal(3))
	{
		p.baseFrequency = 0.3f + s.randomRange_internal(0.6f);
		p.frequencyLimit = s.randomRange_internal(0.1f);
		p.frequencyRamp = -0.35f - s.randomRange_internal(0.3f);
	}
	if (s.coin_internal())
	{
		p.squareDuty = s.randomRange_internal(0.5f);
		p.dutyRamp = s.randomRange_internal(0.2f);
	}
	else
	{
		// A larger squareDuty means a narrower pulse, and a negative dutyRamp widens it: 0.4 to
		// 0.9 starts the pulse at 0.3 down to 0.05 of the period, from where it grows towards 0.5.
		p.squareDuty = 0.4f + s.randomRange_internal(0.5f);
		p.dutyRamp = -s.randomRange_internal(0.7f);
	}
	p.envelopeAttack = 0;
	p.envelopeSustain = 0.1f + s.randomRange_internal(0.2f);
	p.envelopeDecay = s.randomRange_internal(0.4f);
	if (s.coin_internal())
		p.envelopePunch = s.randomRange_internal(0.3f);
	if (s.oneIn_internal(3))
	{
		p.phaserOffset = s.randomRange_internal(0.2f);
		p.phaserRamp = -s.randomRange_internal(0.2f);
	}
	if (s.coin_internal())
		p.highPassFrequency = s.randomRange_internal(0.3f);
}

void presetExplosion(Sfxr &s, SfxrSettings &p)
{
	p.waveType = SFXR_NOISE;
	if (s.coin_internal())
	{
		p.baseFrequency = 0.1f + s.randomRange_internal(0.4f);
		p.frequencyRamp = -0.1f + s.randomRange_internal(0.4f);
	}
	else
	{
		p.baseFrequency = 0.2f + s.randomRange_internal(0.7f);
		p.frequencyRamp = -0.2f - s.randomRange_internal(0.2f);
	}
	// Squaring pushes the draws towards low frequencies: 0.1 to 0.5 becomes 0.01 to 0.25, and 0.2
	// to 0.9 becomes 0.04 to 0.81.
	p.baseFrequency *= p.baseFrequency;
	if (s.oneIn_internal(5))
		p.frequencyRamp = 0;
	if (s.oneIn_internal(3))
		p.repeatSpeed = 0.3f + s.randomRange_internal(0.5f);
	p.envelopeAttack = 0;
	p.envelopeSustain = 0.1f + s.randomRange_internal(0.3f);
	p.envelopeDecay = s.randomRange_internal(0.5f);
	if (!s.coin_internal())
	{
		p.phaserOffset = -0.3f + s.randomRange_internal(0.9f);
		p.phaserRamp = -s.randomRange_internal(0.3f);
	}
	p.envelopePunch = 0.2f + s.randomRange_internal(0.6f);
	if (s.coin_internal())
	{
		p.vibratoStrength = s.randomRange_internal(0.7f);
		p.vibratoSpeed = s.randomRange_internal(0.6f);
	}
	if (s.oneIn_internal(3))
	{
		p.arpeggioSpeed = 0.6f + s.randomRange_internal(0.3f);
		// Ranges from -0.8 to 0.8, so the jump goes up in pitch for positive values and down for
		// negative ones.
		p.arpeggioModulation = 0.8f - s.randomRange_internal(1.6f);
	}
}

void presetPowerup(Sfxr &s, SfxrSettings &p)
{
	if (s.coin_internal())
		p.waveType = SFXR_SAWTOOTH;
	else
		p.squareDuty = s.randomRange_internal(0.6f);
	if (s.coin_internal())
	{
		p.baseFrequency = 0.2f + s.randomRange_internal(0.3f);
		p.frequencyRamp = 0.1f + s.randomRange_internal(0.4f);
		p.repeatSpeed = 0.4f + s.randomRange_internal(0.4f);
	}
	else
	{
		p.baseFrequency = 0.2f + s.randomRange_internal(0.3f);
		p.frequencyRamp = 0.05f + s.randomRange_internal(0.2f);
		if (s.coin_internal())
		{
			p.vibratoStrength = s.randomRange_internal(0.7f);
			p.vibratoSpeed = s.randomRange_internal(0.6f);
		}
	}
	p.envelopeAttack = 0;
	p.envelopeSustain = s.randomRange_internal(0.4f);
	p.envelopeDecay = 0.1f + s.randomRange_internal(0.4f);
}

void presetHurt(Sfxr &s, SfxrSettings &p)
{
	p.waveType = (int)(s.mRand.next() % 3);
	// Type 2 is swapped for noise, so the square test below has to come after this line.
	if (p.waveType == 2)
		p.waveType = SFXR_NOISE;
	if (p.waveType == SFXR_SQUARE)
		p.squareDuty = s.randomRange_internal(0.6f);
	p.baseFrequency = 0.2f + s.randomRange_internal(0.6f);
	p.frequencyRamp = -0.3f - s.randomRange_internal(0.4f);
	p.envelopeAttack = 0;
	p.envelopeSustain = s.randomRange_internal(0.1f);
	p.envelopeDecay = 0.1f + s.randomRange_internal(0.2f);
	if (s.coin_internal())
		p.highPassFrequency = s.randomRange_internal(0.3f);
}

void presetJump(Sfxr &s, SfxrSettings &p)
{
	p.waveType = SFXR_SQUARE;
	p.squareDuty = s.randomRange_internal(0.6f);
	p.baseFrequency = 0.3f + s.randomRange_internal(0.3f);
	p.envelopeAttack = 0;
	p.frequencyRamp = 0.1f + s.randomRange_internal(0.2f);
	p.envelopeSustain = 0.1f + s.randomRange_internal(0.3f);
	p.envelopeDecay = 0.1f + s.randomRange_internal(0.2f);
	if (s.coin_internal())
		p.highPassFrequency = s.randomRange_internal(0.3f);
	// Any value below 1 switches the low-pass filter on, because the oscillator bypasses it only
	// at exactly 1.
	if (s.coin_internal())
		p.lowPassFrequency = 1.0f - s.randomRange_internal(0.6f);
}

void presetBlip(Sfxr &s, SfxrSettings &p)
{
	p.waveType = (int)(s.mRand.next() & 1);
	if (p.waveType == SFXR_SQUARE)
		p.squareDuty = s.randomRange_internal(0.6f);
	p.envelopeAttack = 0;
	p.baseFrequency = 0.2f + s.randomRange_internal(0.4f);
	p.envelopeSustain = 0.1f + s.randomRange_internal(0.1f);
	p.highPassFrequency = 0.1f;
	p.envelopeDecay = s.randomRange_internal(0.2f);
}

typedef void (*PresetMaker)(Sfxr &, SfxrSettings &);
// Indexed by preset number, so the order is part of what loadPreset offers. If SFXR_PRESET_COUNT
// grew without a new maker here, the last entries would be null pointers and loadPreset would call
// one.
constexpr PresetMaker SFXR_PRESET_MAKERS[SFXR_PRESET_COUNT] = {
	presetCoin, presetLaser, presetExplosion, presetPowerup, presetHurt, presetJump, presetBlip};
} // namespace

// ---- SfxrInstance ----

SfxrInstance::SfxrInstance(Sfxr *aParent) : mParent(aParent), mParams(aParent->mParams)
{
	// The seed has to come before the reset, which already draws the first noise values. With a
	// fixed seed every voice starts on the same noise.
	mRand.seed(SFXR_INSTANCE_SEED);
	resetSynthesis(false);
}

void SfxrInstance::fillNoise_internal()
{
	// The draw of 0 to 10000 is mapped to -1 to 1, both ends included, in steps of 0.0002.
	for (float &value : mNoise)
		value = (float)(mRand.next() % 10001) / 10000.0f * 2.0f - 1.0f;
}

// With aRestart true only the pitch, its slide, the duty and the arpeggio go back to their start,
// as a repeat needs. Phase, filters, vibrato, envelope, phaser and noise run on. With false
// everything is set up afresh, for a new voice or a new round of a loop.
void SfxrInstance::resetSynthesis(bool aRestart)
{
	const SfxrSettings &p = mParams;
	if (!aRestart)
		mPhaseSteps = 0;
	// Squared in double precision: a square worked out in float moves the whole-number period of
	// some records, and with it every step where the noise is drawn afresh.
	mPeriodSteps = 100.0 / (std::pow((double)p.baseFrequency, 2.0) + 0.001);
	// A looping voice that starts over inside a sample runs its steps on this period.
	mWholePeriodSteps = toIntSaturated(mPeriodSteps);
	if (mWholePeriodSteps < SFXR_MIN_PERIOD_STEPS)
		mWholePeriodSteps = SFXR_MIN_PERIOD_STEPS;
	// The period grows as the frequency parameter falls: 0.5 gives about 398 steps, and 0 gives
	// 100000, since the 0.001 keeps the divisor from being 0.
	mLongestPeriodSteps = 100.0 / (std::pow((double)p.frequencyLimit, 2.0) + 0.001);
	// A factor on the period for each sample, so below 1 the pitch rises. The cube keeps the sign
	// of the ramp: 0.3 gives 0.99973, and -0.3 gives 1.00027.
	mSlide = 1.0 - std::pow((double)p.frequencyRamp, 3.0) * 0.01;
	mSlideChange = -std::pow((double)p.frequencyDeltaRamp, 3.0) * 0.000001;
	// Maps the parameter 0 to a pulse of half the period and 1 to a pulse of no width.
	mSquareDuty = 0.5f - p.squareDuty * 0.5f;
	mDutySlide = -p.dutyRamp * 0.00005f;
	const double m = p.arpeggioModulation;
	// The jump multiplies the period: a modulation of 0.5 gives 0.775, a higher pitch, and -0.5
	// gives 3.5, a lower one.
	mArpeggioFactor = m >= 0 ? 1.0 - std::pow(m, 2.0) * 0.9 : 1.0 + std::pow(m, 2.0) * 10.0;
	mArpeggioSamples = 0;
	// An interval of 0 means no jump. A speed of exactly 1 selects that, although intervalOf would
	// return 32 for it.
	mArpeggioIntervalSamples = p.arpeggioSpeed == 1.0f ? 0 : intervalOf(p.arpeggioSpeed);
	if (aRestart)
		return;

	mLowPassPosition = 0;
	mLowPassVelocity = 0;
	mLowPassCutoff = (float)(std::pow((double)p.lowPassFrequency, 3.0) * 0.1);
	mLowPassCutoffRamp = 1.0f + p.lowPassRamp * 0.0001f;
	// More resonance means less damping, so the filter rings longer: at a cutoff of 0.1, resonance
	// 0 gives 0.55 and resonance 1 about 0.026. The cap matters for lowPassFrequency above 1,
	// which takes the cutoff past the 0.1 that the oscillator later clamps it to.
	mLowPassDamping = 5.0f / (1.0f + (float)std::pow((double)p.lowPassResonance, 2.0) * 20.0f) * (0.01f + mLowPassCutoff);
	if (mLowPassDamping > 0.8f)
		mLowPassDamping = 0.8f;
	mHighPassPosition = 0;
	mHighPassCutoff = (float)(std::pow((double)p.highPassFrequency, 2.0) * 0.1);
	mHighPassCutoffRamp = 1.0f + p.highPassRamp * 0.0003f;

	mVibratoPhase = 0;
	mVibratoSpeed = (float)(std::pow((double)p.vibratoSpeed, 2.0) * 0.01);
	mVibratoDepth = p.vibratoStrength * 0.5f;

	mEnvelopeVolume = 0;
	mEnvelopeStage = 0;
	mEnvelopeSamples = 0;
	// Stage lengths grow with the square of the parameter: 0.5 gives 25000 samples. The square
	// also drops the sign, so a length is never negative.
	mEnvelopeStageSamples[0] = toIntSaturated(std::pow((double)p.envelopeAttack, 2.0) * 100000.0);
	mEnvelopeStageSamples[1] = toIntSaturated(std::pow((double)p.envelopeSustain, 2.0) * 100000.0);
	mEnvelopeStageSamples[2] = toIntSaturated(std::pow((double)p.envelopeDecay, 2.0) * 100000.0);

	mPhaserOffsetSteps = (float)(std::pow((double)p.phaserOffset, 2.0) * 1020.0);
	// The square lost the sign, so it is put back: -0.5 gives -255 steps. The delay uses only the
	// absolute value, but the sign decides whether the ramp first shrinks the delay through 0 or
	// lengthens it.
	if (p.phaserOffset < 0)
		mPhaserOffsetSteps = -mPhaserOffsetSteps;
	mPhaserOffsetChange = (float)std::pow((double)p.phaserRamp, 2.0);
	if (p.phaserRamp < 0)
		mPhaserOffsetChange = -mPhaserOffsetChange;
	// Not yet limited to the ring. stepPhaser_internal does that, and getAudio calls it after
	// every possible reset and before the oscillator reads the delay.
	mPhaserDelaySteps = std::abs(toIntSaturated(mPhaserOffsetSteps));
	mPhaserWrite = 0;
	memset(mPhaserRing, 0, sizeof(mPhaserRing));

	// The generator is not seeded again here, so each round of a loop gets different noise.
	fillNoise_internal();

	mRepeatSamples = 0;
	// Here a speed of 0 is what switches the repeat off, unlike the arpeggio, where it is 1.
	mRepeatIntervalSamples = p.repeatSpeed == 0 ? 0 : intervalOf(p.repeatSpeed);
}

// W is the wave type, fixed at compile time so that the shape tests in the loop cost nothing. The
// result is the plain sum of all steps; getAudio's gain scales it down.
template <int W> float SfxrInstance::oscillate_internal()
{
	// The state of the eight steps is kept in locals (stored back at the end), so that nothing the
	// steps write has to be read again from memory.
	const SfxrSettings &p = mParams;
	const bool lowPass = p.lowPassFrequency != 1.0f;
	const float duty = mSquareDuty, cutoffRamp = mLowPassCutoffRamp, damping = mLowPassDamping;
	const float highPassCutoff = mHighPassCutoff, volume = mEnvelopeVolume;
	const int period = mWholePeriodSteps, delay = mPhaserDelaySteps;
	int phase = mPhaseSteps, write = mPhaserWrite;
	float position = mLowPassPosition, velocity = mLowPassVelocity, cutoff = mLowPassCutoff;
	float highPass = mHighPassPosition;
	float sum = 0;
	// The sines of the eight steps do not depend on one another: worked out first, they overlap.
	float sines[SFXR_SUPERSAMPLES];
	// This loop already moves the phase on for the sine, so the main loop must not advance it
	// again.
	if (W == SFXR_SINE)
	{
		for (unsigned int step = 0; step < SFXR_SUPERSAMPLES; step++)
		{
			if (++phase >= period)
				phase %= period;
			const float fp = (float)phase / (float)period;
			sines[step] = floatSine((double)(fp * 2.0f) * SFXR_PI);
		}
	}
	for (unsigned int step = 0; step < SFXR_SUPERSAMPLES; step++)
	{
		float sample = 0;
		if (W == SFXR_SINE)
			sample = sines[step];
		else
		{
			phase++;
			if (phase >= period)
			{
				// A remainder and not a subtraction, because the period may have shrunk since the
				// last sample: with a phase of 91 and a period of 40 the new phase is 11. It keeps
				// the phase below the period.
				phase %= period;
				if (W == SFXR_NOISE)
					fillNoise_internal();
			}
			const float fp = (float)phase / (float)period;
			// The phase lies below the period, so the noise index stays below SFXR_NOISE_VALUES.
			// The product is formed in 64 bits because a saturated period can bring the phase near
			// INT_MAX.
			if (W == SFXR_SQUARE)
				sample = fp < duty ? 0.5f : -0.5f;
			else if (W == SFXR_SAWTOOTH)
				sample = 1.0f - fp * 2.0f;
			else if (W == SFXR_NOISE)
				sample = mNoise[(int64_t)phase * SFXR_NOISE_VALUES / period];
		}
		// Kept before the low-pass filter moves the position, because the high-pass filter below
		// is fed with the change and not the level.
		const float before = position;
		if (lowPass)
		{
			cutoff = clampSafe(cutoff * cutoffRamp, 0.0f, 0.1f);
			// Works like a damped spring: the distance to the input speeds the position up, and
			// the damping takes off a share of that speed. With little damping the position
			// overshoots, which is the resonance.
			velocity += (sample - position) * cutoff;
			velocity -= velocity * damping;
			position += velocity;
		}
		else
		{
			// Passed straight through; the cutoff is never read on this path.
			position = sample;
			velocity = 0;
		}
		// Adds up the changes of the low-pass output and leaks a share of the total at each step,
		// so a constant level fades away while fast changes pass.
		highPass += position - before;
		highPass -= highPass * highPassCutoff;
		sample = highPass;
		mPhaserRing[write] = sample;
		// Adds the output of delay steps ago. The mask wraps a negative index, so write 2 and
		// delay 5 reads the third entry from the end; this needs a ring length that is a power of
		// two. At delay 0 the ring would return the sample just written, so it is simply doubled.
		sample += delay == 0 ? sample : mPhaserRing[(write - delay) & (SFXR_PHASER_STEPS - 1)];
		write = (write + 1) & (SFXR_PHASER_STEPS - 1);
		sum += sample * volume;
	}
	mPhaseSteps = phase;
	mPhaserWrite = write;
	mLowPassPosition = position;
	mLowPassVelocity = velocity;
	mLowPassCutoff = cutoff;
	mHighPassPosition = highPass;
	return sum;
}

inline float SfxrInstance::oversample_internal()
{
	// The oscillator's shape is chosen once per sample, not once per step.
	switch (mParams.waveType)
	{
	case SFXR_SQUARE:
		return oscillate_internal<SFXR_SQUARE>();
	case SFXR_SAWTOOTH:
		return oscillate_internal<SFXR_SAWTOOTH>();
	case SFXR_SINE:
		return oscillate_internal<SFXR_SINE>();
	case SFXR_NOISE:
		return oscillate_internal<SFXR_NOISE>();
	default:
		// The wave type is not checked when a file is loaded, so any int can arrive here. -1
		// matches none of the shapes and leaves the input at 0.
		return oscillate_internal<-1>(); // silent, the filters and the phaser still run
	}
}

// Returns true when the voice is over and the caller must stop. False means a looping voice was
// reset, and the caller goes on with the fresh state.
bool SfxrInstance::endOfSound_internal()
{
	// A looping voice begins the sound again and goes on with the same sample.
	if (mFlags & LOOPING)
	{
		resetSynthesis(false);
		mLoopCount++;
		return false;
	}
	mPlaying = false;
	return true;
}

// Without a repeat or a pending jump their counters would only grow: they are left alone.
inline void SfxrInstance::stepRepeat_internal()
{
	if (mRepeatIntervalSamples != 0 && ++mRepeatSamples >= mRepeatIntervalSamples)
	{
		mRepeatSamples = 0;
		// This also sets the arpeggio interval again, so the jump happens once in each repeat.
		resetSynthesis(true);
	}
}

inline void SfxrInstance::stepArpeggio_internal()
{
	if (mArpeggioIntervalSamples != 0 && ++mArpeggioSamples >= mArpeggioIntervalSamples)
	{
		// Clearing the interval makes the jump happen once, until a reset arms it again.
		mArpeggioIntervalSamples = 0;
		mPeriodSteps *= mArpeggioFactor;
	}
}

inline bool SfxrInstance::stepSlide_internal()
{
	mSlide += mSlideChange;
	mPeriodSteps *= mSlide;
	if (mPeriodSteps > mLongestPeriodSteps)
	{
		mPeriodSteps = mLongestPeriodSteps;
		// With a limit of 0 or less the pitch just stays at the longest period. Above 0, reaching
		// the limit ends the sound, or starts it again when looping.
		if (mParams.frequencyLimit > 0 && endOfSound_internal())
			return false;
	}
	return true;
}

inline void SfxrInstance::stepVibrato_internal()
{
	float period;
	if (mVibratoDepth > 0)
	{
		mVibratoPhase += mVibratoSpeed;
		// The swing goes into a local value and never into mPeriodSteps, so it does not build up
		// from sample to sample.
		period = (float)(mPeriodSteps * (1.0 + (double)(std::sin(mVibratoPhase) * mVibratoDepth)));
	}
	else
	{
		period = (float)mPeriodSteps;
	}
	mWholePeriodSteps = toIntSaturated(period);
	// The oscillator divides by this period and takes remainders with it, so the lower bound is
	// applied last, after slide and vibrato.
	if (mWholePeriodSteps < SFXR_MIN_PERIOD_STEPS)
		mWholePeriodSteps = SFXR_MIN_PERIOD_STEPS;
}

inline bool SfxrInstance::stepEnvelope_internal()
{
	// The time steps by one and the stage ends once it has passed the stage's length; tested
	// before the step so that a stage of the longest length cannot overflow the count.
	if (mEnvelopeSamples >= mEnvelopeStageSamples[mEnvelopeStage])
	{
		mEnvelopeSamples = 0;
		mEnvelopeStage++;
		// Stage 3 has no length. A finished voice returns before the array is read below, and a
		// looping one has been reset to stage 0.
		if (mEnvelopeStage == 3 && endOfSound_internal())
			return false;
	}
	else
	{
		mEnvelopeSamples++;
	}
	const int length = mEnvelopeStageSamples[mEnvelopeStage];
	// Avoids dividing by 0. An attack of length 0 is skipped on the very first call, since 0 >= 0
	// moves on at once; a later stage of length 0 lasts one silent sample.
	if (length == 0)
	{
		mEnvelopeVolume = 0;
		return true;
	}
	const float t = (float)mEnvelopeSamples / (float)length;
	// The attack rises to 1, the sustain falls from 1 + 2 * punch to 1 (punch 0.5 starts at 2),
	// and the decay falls from 1 to 0.
	if (mEnvelopeStage == 0)
		mEnvelopeVolume = t;
	else if (mEnvelopeStage == 1)
		mEnvelopeVolume = 1.0f + (1.0f - t) * 2.0f * mParams.envelopePunch;
	else
		mEnvelopeVolume = 1.0f - t;
	return true;
}

inline void SfxrInstance::stepPhaser_internal()
{
	mPhaserOffsetSteps += mPhaserOffsetChange;
	mPhaserDelaySteps = std::abs(toIntSaturated(mPhaserOffsetSteps));
	// The delay has to stay below the ring length, or the mask would wrap it round to a short one.
	if (mPhaserDelaySteps > (int)SFXR_PHASER_STEPS - 1)
		mPhaserDelaySteps = (int)SFXR_PHASER_STEPS - 1;
}

inline void SfxrInstance::stepHighPassCutoff_internal()
{
	// The lower clamp lifts a cutoff of 0 to 0.00001, so the high-pass filter always leaks a
	// little once this has run.
	if (mHighPassCutoffRamp != 0)
		mHighPassCutoff = clampSafe(mHighPassCutoff * mHighPassCutoffRamp, 0.00001f, 0.1f);
}

unsigned int SfxrInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int)
{
	if (!mPlaying)
		return 0;
	const SfxrSettings &p = mParams;
	// The 0.125 averages the eight steps that the oscillator sums. A soundVolume of 0.5 leaves the
	// level as it is, because it is doubled.
	const float gain = 0.125f * p.masterVolume * (2.0f * p.soundVolume);
	for (unsigned int i = 0; i < aSamplesToRead; i++)
	{
		stepRepeat_internal();
		stepArpeggio_internal();
		// The sound ended before this sample was made, so i is the number of samples written. The
		// rest of the buffer is left untouched.
		if (!stepSlide_internal())
			return i;
		stepVibrato_internal();
		mSquareDuty = clampSafe(mSquareDuty + mDutySlide, 0.0f, 0.5f);
		if (!stepEnvelope_internal())
			return i;
		stepPhaser_internal();
		stepHighPassCutoff_internal();
		const float sample = clampSafe(oversample_internal() * gain, -1.0f, 1.0f);
		// Without a buffer the voice still advances by the full number of samples and drops the
		// output.
		if (aBuffer)
			aBuffer[i] = sample;
	}
	return aSamplesToRead;
}

bool SfxrInstance::hasFinished() { return !mPlaying; }

// ---- Sfxr ----

Sfxr::Sfxr()
{
	mNativeRate = SFXR_SAMPLERATE;
	resetParams();
}

Sfxr::~Sfxr() { stop(); }

AudioSourceInstance *Sfxr::makeInstance() { return new SfxrInstance(this); }

void Sfxr::resetParams() { mParams = SFXR_DEFAULTS; }

// Both ends can occur: the result runs from 0 to aRange in 10000 equal steps.
float Sfxr::randomRange_internal(float aRange) { return (float)(mRand.next() % 10001) / 10000.0f * aRange; }

bool Sfxr::coin_internal() { return (mRand.next() & 1) != 0; }

// True about once in aN draws; aN must not be 0, as it is a divisor.
bool Sfxr::oneIn_internal(uint32_t aN) { return mRand.next() % aN == 0; }

result Sfxr::loadPreset(int aPresetNo, int aRandSeed)
{
	// The cast turns a negative number into a very large one, so one comparison refuses both ends.
	if ((unsigned int)aPresetNo >= SFXR_PRESET_COUNT)
		return INVALID_PARAMETER;
	// The presets set only some of the fields, so without this reset values of the former sound
	// would remain. Seeding next makes the same preset and seed give the same settings each time.
	resetParams();
	mRand.seed((uint32_t)aRandSeed);
	SFXR_PRESET_MAKERS[aPresetNo](*this, mParams);
	return NO_ERROR;
}

result Sfxr::loadParams(const char *aFilename)
{
	DiskFile file;
	result res = file.open(aFilename);
	if (res != NO_ERROR)
		return res;
	return loadParamsFile(&file);
}

result Sfxr::loadParamsMem(unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership)
{
	MemoryFile file;
	result res = file.useMemory(aMem, aLength, aCopy, aTakeOwnership);
	if (res != NO_ERROR)
	{
		freeHandedOver(aMem, aCopy, aTakeOwnership);
		return res;
	}
	// The local file may go away on return, because every value is copied into the settings while
	// reading.
	return loadParamsFile(&file);
}

result Sfxr::loadParamsFile(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	const unsigned int start = aFile->position();
	const unsigned int total = aFile->length();
	// Counts from the current position, so a record may start inside a larger file. The test keeps
	// the unsigned subtraction from wrapping round.
	const unsigned int available = total > start ? total - start : 0;
	unsigned char word[4];
	if (aFile->read(word, 4) != 4)
		return FILE_LOAD_FAILED;
	// Put together byte by byte, lowest first, so the result does not depend on the byte order of
	// the machine.
	const int version = (int)((uint32_t)word[0] | (uint32_t)word[1] << 8 | (uint32_t)word[2] << 16 |
	                          (uint32_t)word[3] << 24);
	if (version < SFXR_FILE_VERSION_FIRST || version > SFXR_FILE_VERSION_LAST)
		return FILE_LOAD_FAILED;
	// Version 101 gives 1 << 1, which is V101.
	const uint8_t versionBit = (uint8_t)(1u << (version - SFXR_FILE_VERSION_FIRST));
	// Bytes after the record (a tool's own additions, padding) are left unread.
	if (available < fileBytes(versionBit))
		return FILE_LOAD_FAILED;

	// Read into a copy, so that a refused file changes nothing.
	SfxrSettings loaded = mParams;
	// Stands in for versions 100 and 101, which carry no volume; a version 102 file overwrites it
	// in the loop.
	loaded.soundVolume = SFXR_FILE_SOUND_VOLUME;
	for (const SfxrFileField &field : SFXR_FILE_FIELDS)
	{
		if (!(field.mVersions & versionBit))
			continue;
		const unsigned int bytes = fieldBytes(field.mKind);
		if (aFile->read(word, bytes) != bytes)
			return FILE_LOAD_FAILED;
		// For the one-byte filter field only word[0] is fresh and the other bytes are left from
		// the field before, so that branch uses word[0] and not bits.
		const uint32_t bits = (uint32_t)word[0] | (uint32_t)word[1] << 8 | (uint32_t)word[2] << 16 |
		                      (uint32_t)word[3] << 24;
		if (field.mKind == FIELD_WAVE)
		{
			loaded.waveType = (int)bits;
		}
		else if (field.mKind == FIELD_FILTER)
		{
			loaded.filterOn = word[0] != 0;
		}
		else
		{
			const float value = floatOfBits(bits);
			// A value that is infinite or not a number refuses the whole file, before it can reach
			// the settings.
			if (!std::isfinite(value))
				return FILE_LOAD_FAILED;
			loaded.*field.mField = value;
		}
	}
	// The file has no master volume, so that setting keeps the value it had before the load.
	mParams = loaded;
	return NO_ERROR;
}
} // namespace Cantabo

// The chips' shortcuts give exactly the samples of the plain step-by-step rules: the SID's voices
// run one after the other (against the sample-by-sample loop that sync and ring modulation take),
// the TED's runs between level flips (against a sample-by-sample reference), and the band-limited
// waveforms' recurrence in registers (against the harmonic sums written out), and the oscillators'
// float sine (against std::sin rounded to float).
#include "cantabo_floatsine.h"
#include "cantabo_sidsound.h"
#include "cantabo_tedchip.h"
#include "cantabo_waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Cantabo;

namespace
{
struct Lcg
{
	uint32_t mState;
	uint32_t next()
	{
		mState = mState * 1664525u + 1013904223u;
		return mState >> 8;
	}
	uint32_t below(uint32_t aLimit) { return next() % aLimit; }
};

// Control register bits.
constexpr unsigned int GATE = 0x01, RING = 0x04, TEST_BIT = 0x08;

struct SidCase
{
	const char *mName;
	int mModel;
	unsigned int mWave[SID_VOICES]; // control register high nibbles
	unsigned int mRoute;            // register 23 low bits: voices through the filter
	unsigned int mMode;             // register 24 bits 4..7: filter outputs and voice 3 off
	unsigned int mResonance;
};

// Sample rates and clocks: several cycles per sample, as the players use the chip.
void setUp(SIDsound &aChip, const SidCase &aCase, unsigned int aRate)
{
	aChip.setModel(aCase.mModel);
	aChip.setClock(true);
	aChip.setSampleRate(aRate);
	for (unsigned int v = 0; v < SID_VOICES; v++)
	{
		const unsigned int frequency = 900 + 2311 * v;
		aChip.writeRegister(v * 7 + 0, frequency & 0xFF);
		aChip.writeRegister(v * 7 + 1, frequency >> 8);
		aChip.writeRegister(v * 7 + 2, 0x80);
		aChip.writeRegister(v * 7 + 3, 0x07 - v);
		aChip.writeRegister(v * 7 + 5, 0x12 + 0x20 * v);
		aChip.writeRegister(v * 7 + 6, 0xA4 + v);
	}
	aChip.writeRegister(21, 5);
	aChip.writeRegister(22, 0x60);
	aChip.writeRegister(23, aCase.mResonance << 4 | aCase.mRoute);
	aChip.writeRegister(24, aCase.mMode << 4 | 0x0F);
}

// Plays the same register story on both chips, in blocks of changing sizes: gates on, a pitch
// change, the test bit on one voice and off again, a cutoff sweep, gates off for the release.
// aRinged gets the ring bit on every voice whose waveform holds no triangle, where ring
// modulation changes nothing, so that it runs the sample-by-sample loop.
void playStory(SIDsound &aPlain, SIDsound &aRinged, const SidCase &aCase, std::vector<int16_t> &aPlainOut,
	std::vector<int16_t> &aRingedOut)
{
	auto control = [&aCase](unsigned int aVoice, unsigned int aBits, bool aRinged) {
		const unsigned int wave = aCase.mWave[aVoice];
		const bool triangle = (wave & 1) && wave <= 7;
		return wave << 4 | aBits | (aRinged && !triangle ? RING : 0);
	};
	auto both = [&](unsigned int aRegister, unsigned int aPlainValue, unsigned int aRingedValue) {
		aPlain.writeRegister(aRegister, aPlainValue);
		aRinged.writeRegister(aRegister, aRingedValue);
	};
	Lcg lcg{77};
	auto render = [&](unsigned int aCount) {
		const size_t at = aPlainOut.size();
		aPlainOut.resize(at + aCount);
		aRingedOut.resize(at + aCount);
		aPlain.calcSamples(aPlainOut.data() + at, aCount);
		aRinged.calcSamples(aRingedOut.data() + at, aCount);
	};
	for (unsigned int v = 0; v < SID_VOICES; v++)
		both(v * 7 + 4, control(v, GATE, false), control(v, GATE, true));
	for (unsigned int step = 0; step < 40; step++)
	{
		render(1 + lcg.below(step % 4 == 0 ? 2000 : 300));
		if (step == 10)
			both(1, 0x31, 0x31);
		if (step == 14)
			both(11, control(1, GATE | TEST_BIT, false), control(1, GATE | TEST_BIT, true));
		if (step == 16)
			both(11, control(1, GATE, false), control(1, GATE, true));
		if (step > 18 && step < 26)
			both(22, 0x20 + 0x18 * (step - 18), 0x20 + 0x18 * (step - 18));
		if (step == 30)
			for (unsigned int v = 0; v < SID_VOICES; v++)
				both(v * 7 + 4, control(v, 0, false), control(v, 0, true));
	}
}
} // namespace

TEST(ChipFastPaths, SidVoicesRunSeparatelyAsTheyDoSampleBySample)
{
	const SidCase cases[] = {
		{"saw pulse noise, low-pass", 0, {2, 4, 8}, 7, 1, 15},
		{"triangle saw pulse, band-pass, 8580", 1, {1, 2, 4}, 3, 2, 8},
		{"combined waves, high-pass", 3, {3, 6, 5}, 5, 4, 4},
		{"all combined, every output", 2, {7, 6, 3}, 2, 7, 12},
		{"noise and silent waves", 0, {8, 0, 12}, 1, 3, 0},
		{"direct only, voice 3 off", 1, {2, 8, 4}, 0, 9, 0},
		{"voice 3 off but filtered", 3, {4, 1, 2}, 4, 9, 6},
	};
	for (const SidCase &c : cases)
		for (unsigned int rate : {221680u, 44100u})
		{
			SIDsound plain(c.mModel, 0), ringed(c.mModel, 0);
			setUp(plain, c, rate);
			setUp(ringed, c, rate);
			std::vector<int16_t> a, b;
			playStory(plain, ringed, c, a, b);
			ASSERT_EQ(a.size(), b.size());
			size_t first = a.size();
			for (size_t i = 0; i < a.size() && first == a.size(); i++)
				if (a[i] != b[i])
					first = i;
			EXPECT_EQ(first, a.size()) << c.mName << " at " << rate << " Hz: samples differ from sample " << first;
			bool heard = false;
			for (int16_t s : a)
				heard = heard || s != a[0];
			EXPECT_TRUE(heard) << c.mName;
		}
}

TEST(ChipFastPaths, SidMutedVoicesMatchTheSampleLoop)
{
	const SidCase c = {"muted", 0, {2, 4, 8}, 2, 1, 10};
	for (unsigned int mute = 1; mute < 8; mute++)
	{
		SIDsound plain(0, mute), ringed(0, mute);
		setUp(plain, c, 221680);
		setUp(ringed, c, 221680);
		std::vector<int16_t> a, b;
		playStory(plain, ringed, c, a, b);
		EXPECT_EQ(a, b) << "mute mask " << mute;
	}
}

namespace
{
// The TED's rules sample by sample, on a copy of the chip's state.
int16_t tedStep(TedChip &aChip)
{
	if (aChip.mHold)
		return (int16_t)((aChip.mChannel1Enable ? aChip.mAmplitude : 0) + (aChip.mChannel2Enable ? aChip.mAmplitude : 0));
	if (aChip.mFrozen1)
		aChip.mLevel1 = 1;
	else if (++aChip.mCounter1 > TED_COUNTER_TOP)
	{
		aChip.mLevel1 ^= 1;
		aChip.mCounter1 = aChip.mReload1 + aChip.mCounter1 - (TED_COUNTER_TOP + 1);
	}
	if (aChip.mFrozen2)
		aChip.mLevel2 = 1;
	else if (++aChip.mCounter2 > TED_COUNTER_TOP)
	{
		aChip.mLevel2 ^= 1;
		aChip.mCounter2 = aChip.mReload2 + aChip.mCounter2 - (TED_COUNTER_TOP + 1);
		aChip.mNoisePosition = (aChip.mNoisePosition + 1) & 0xFF;
	}
	int sample = (aChip.mChannel1Enable && aChip.mLevel1) ? aChip.mAmplitude : 0;
	if (aChip.mChannel2Enable && aChip.mLevel2)
		sample += aChip.mAmplitude;
	else if (aChip.mNoiseEnable && aChip.mNoiseTable[aChip.mNoisePosition])
		sample += aChip.mAmplitude;
	return (int16_t)sample;
}
} // namespace

TEST(ChipFastPaths, TedRunsBetweenFlipsMatchTheSampleRules)
{
	for (uint32_t seed = 1; seed <= 40; seed++)
	{
		Lcg lcg{seed};
		TedChip chip;
		TedChip reference;
		std::vector<int16_t> out, expected;
		for (unsigned int step = 0; step < 60; step++)
		{
			for (unsigned int w = lcg.below(4); w > 0; w--)
			{
				const unsigned int reg = lcg.below(5);
				unsigned int value = lcg.next() & 0xFF;
				if (reg == 3 && lcg.below(5))
					value &= 0x7F; // mostly not holding
				if ((reg == 0 || reg == 1) && lcg.below(6) == 0)
					value = 0xFE; // with 3 in the high bits: the frozen value 1022
				if ((reg == 2 || reg == 4) && lcg.below(2) == 0)
					value = 3;
				chip.writeRegister(reg, value);
				reference.writeRegister(reg, value);
			}
			const unsigned int count = 1 + lcg.below(step % 5 == 0 ? 4000 : 150);
			const size_t at = out.size();
			out.resize(at + count);
			chip.renderSamples(count, out.data() + at);
			for (unsigned int i = 0; i < count; i++)
				expected.push_back(tedStep(reference));
		}
		EXPECT_EQ(out, expected) << "seed " << seed;
		EXPECT_EQ(chip.mCounter1, reference.mCounter1);
		EXPECT_EQ(chip.mCounter2, reference.mCounter2);
		EXPECT_EQ(chip.mNoisePosition, reference.mNoisePosition);
	}
}

namespace
{
constexpr double PI = 3.14159265358979323846;

// The band-limited shapes written out: sin(i t) for every harmonic by the recurrence in double,
// each term rounded to float and the terms summed in order.
float referenceHarmonics(int aWaveform, float aPhase)
{
	const double t = 2 * PI * (double)aPhase;
	double sines[22];
	sines[0] = 0;
	sines[1] = std::sin(t);
	const double twoCos = 2 * std::cos(t);
	for (int k = 2; k < 22; k++)
		sines[k] = twoCos * sines[k - 1] - sines[k - 2];
	float sum = 0;
	if (aWaveform == WAVE_FSQUARE)
	{
		for (int k = 0; k < (int)FSQUARE_TERMS; k++)
			sum += (float)(4 / ((2 * k + 1) * PI) * sines[2 * k + 1]);
		return 0.5f * sum;
	}
	for (int i = 1; i <= (int)FSAW_TERMS; i++)
	{
		const float term = (float)(1 / (i * PI) * sines[i]);
		sum += (i & 1) ? term : -term;
	}
	return sum;
}

uint32_t bitsOf(float aValue)
{
	uint32_t bits;
	memcpy(&bits, &aValue, sizeof(bits));
	return bits;
}
} // namespace

TEST(ChipFastPaths, BandLimitedWaveformsMatchTheirHarmonicSums)
{
	for (int waveform : {WAVE_FSQUARE, WAVE_FSAW})
	{
		Lcg lcg{(uint32_t)waveform};
		unsigned int mismatches = 0;
		for (int i = 0; i < 200000; i++)
		{
			// Evenly spread phases, then any float below 1 (tiny ones included), then a few edges.
			float phase;
			if (i % 2)
				phase = (float)i / 200000.0f;
			else
			{
				uint32_t bits = lcg.next() % 0x3F800000u;
				memcpy(&phase, &bits, sizeof(phase));
			}
			static const float EDGES[] = {0.0f, -0.0f, 0.25f, 0.5f, 0.75f, 0.99999994f};
			if (i < 6)
				phase = EDGES[i];
			if (bitsOf(waveformSample(waveform, phase)) != bitsOf(referenceHarmonics(waveform, phase)))
				mismatches++;
		}
		EXPECT_EQ(mismatches, 0u) << "waveform " << waveform;
	}
}

TEST(ChipFastPaths, WaveformsInGroupsMatchOneByOne)
{
	Lcg lcg{5};
	for (int waveform = 0; waveform <= 9; waveform++)
		for (unsigned int count = 0; count <= 12; count++)
			for (int trial = 0; trial < 200; trial++)
			{
				float phases[12], values[12];
				for (unsigned int i = 0; i < count; i++)
					phases[i] = (float)(lcg.next() & 0xFFFFFF) / 16777216.0f;
				waveformSamples(waveform, phases, values, count);
				for (unsigned int i = 0; i < count; i++)
					ASSERT_EQ(bitsOf(values[i]), bitsOf(waveformSample(waveform, phases[i])))
						<< "waveform " << waveform << ", phase " << phases[i] << ", " << i << " of " << count;
			}
}

TEST(ChipFastPaths, FloatSineIsTheLibrarySineRoundedToFloat)
{
	// The angles the oscillators make: a float x in [0, 2) times pi (Sfxr), 2 pi times a float phase
	// in [0, 1) (the waveforms), every angle near a multiple of pi / 2, and angles outside the fast
	// range: a spread sample of the floats (DISABLED_FloatSineEveryOscillatorAngle takes them all).
	std::vector<double> angles;
	for (uint32_t bits = 0; bits < 0x40000000u; bits += 997)
	{
		float x;
		memcpy(&x, &bits, sizeof(x));
		angles.push_back((double)x * PI);
		if (x < 1.0f)
			angles.push_back(2 * PI * (double)x);
	}
	for (int k = 0; k <= 4; k++)
		for (int step = -300; step <= 300; step++)
		{
			float near = (float)k / 2;
			for (int i = 0; i < std::abs(step); i++)
				near = std::nextafter(near, step < 0 ? -1.0f : 3.0f);
			angles.push_back((double)near * PI);
			angles.push_back(2 * PI * (double)(near / 2));
		}
	for (double outside : {-0.0, -1e-300, -1.0, 6.3, 6.31, 100.0, 1e300, (double)INFINITY, (double)NAN})
		angles.push_back(outside);
	unsigned int mismatches = 0;
	for (double angle : angles)
	{
		const float expected = (float)std::sin(angle);
		const float got = floatSine(angle);
		if (bitsOf(got) != bitsOf(expected) && !(std::isnan(got) && std::isnan(expected)))
		{
			if (mismatches++ < 5)
				ADD_FAILURE() << "angle " << angle << ": " << got << " instead of " << expected;
		}
	}
	EXPECT_EQ(mismatches, 0u) << "of " << angles.size() << " angles";
}

// Every angle of both oscillator forms, about two billion sines: under a minute. Run it with
// --gtest_also_run_disabled_tests after changing floatSine or on a new platform's library.
TEST(ChipFastPaths, DISABLED_FloatSineEveryOscillatorAngle)
{
	uint64_t mismatches = 0;
	for (uint32_t bits = 0; bits < 0x40000000u; bits++)
	{
		float x;
		memcpy(&x, &bits, sizeof(x));
		const double sfxrAngle = (double)x * PI;
		mismatches += bitsOf(floatSine(sfxrAngle)) != bitsOf((float)std::sin(sfxrAngle));
		if (x < 1.0f)
		{
			const double waveAngle = 2 * PI * (double)x;
			mismatches += bitsOf(floatSine(waveAngle)) != bitsOf((float)std::sin(waveAngle));
		}
	}
	EXPECT_EQ(mismatches, 0u);
}

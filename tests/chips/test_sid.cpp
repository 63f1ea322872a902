// SIDsound: the envelope's times against the chip's table, the filter's cutoff, hard sync, ring
// modulation, the test bit, and a chip used before its sample rate is set.
#include "cantabo_sidsound.h"
#include "cantabo_chipsound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Cantabo;
using namespace ChipTest;

namespace
{
constexpr unsigned int RATE = 44100;

// One cycle per sample: the chip's own clock as the sample rate. (Chips are set up in place: their
// voices point at each other, so a chip is never copied.)
void clockPerSample(SIDsound &aChip)
{
	aChip.setClock(true);
	aChip.setSampleRate(SID_CLOCK_PAL);
}

// Cycles until voice 0's envelope counter first satisfies aDone.
template <class F> long cyclesUntil(SIDsound &aChip, F aDone, long aLimit)
{
	int16_t sample;
	for (long c = 1; c <= aLimit; c++)
	{
		aChip.calcSamples(&sample, 1);
		if (aDone(aChip.mVoice[0].mEnvCounter))
			return c;
	}
	return -1;
}

std::vector<float> renderSid(SIDsound &aChip, unsigned int aCount)
{
	std::vector<int16_t> raw(aCount);
	aChip.calcSamples(raw.data(), aCount);
	return std::vector<float>(raw.begin(), raw.end());
}

// The PAL clock at RATE, full volume.
void toneSetUp(SIDsound &aChip)
{
	aChip.setClock(true);
	aChip.setSampleRate(RATE);
	aChip.writeRegister(24, 0x0F);
}

void setFrequency(SIDsound &aChip, unsigned int aVoice, double aHz)
{
	const unsigned int reg = (unsigned int)(aHz * 16777216.0 / SID_CLOCK_PAL + 0.5);
	aChip.writeRegister(aVoice * 7 + 0, reg & 0xFF);
	aChip.writeRegister(aVoice * 7 + 1, reg >> 8);
}

double correlationAtLag(const std::vector<float> &aSignal, size_t aLag)
{
	double mean = 0;
	for (float v : aSignal)
		mean += v;
	mean /= (double)aSignal.size();
	double xy = 0, xx = 0, yy = 0;
	for (size_t i = 0; i + aLag < aSignal.size(); i++)
	{
		const double x = aSignal[i] - mean, y = aSignal[i + aLag] - mean;
		xy += x * y;
		xx += x * x;
		yy += y * y;
	}
	return xy / std::sqrt(xx * yy);
}
} // namespace

TEST(SIDsound, EnvelopeTimesFollowTheChipsTable)
{
	// The data sheet's times at 1 MHz, in cycles: attack, and decay and release three times as long.
	struct Case
	{
		int mRate;
		double mAttackCycles;
	};
	const Case cases[] = {{1, 8000}, {5, 56000}, {9, 250000}, {12, 1000000}};
	for (const Case &c : cases)
	{
		SIDsound chip(1, 0);
		clockPerSample(chip);
		chip.writeRegister(5, (unsigned int)(c.mRate << 4 | c.mRate)); // attack and decay
		chip.writeRegister(6, (unsigned int)c.mRate);                  // sustain 0, release
		chip.writeRegister(4, 0x21);
		const long attack = cyclesUntil(chip, [](int e) { return e == 255; }, 20000000);
		EXPECT_NEAR(attack / c.mAttackCycles, 1.0, 0.03) << "attack rate " << c.mRate;
		const long decay = cyclesUntil(chip, [](int e) { return e == 0; }, 60000000);
		EXPECT_NEAR(decay / (3 * c.mAttackCycles), 1.0, 0.06) << "decay rate " << c.mRate;

		// Release from the level the note has reached (here half way up the attack).
		SIDsound again(1, 0);
		clockPerSample(again);
		again.writeRegister(5, (unsigned int)(c.mRate << 4));
		again.writeRegister(6, 0xF0 | (unsigned int)c.mRate);
		again.writeRegister(4, 0x21);
		cyclesUntil(again, [](int e) { return e == 128; }, 20000000);
		again.writeRegister(4, 0x20);
		const long release = cyclesUntil(again, [](int e) { return e == 0; }, 60000000);
		// From 128 down the slow exponential part dominates: 564 of the 727 periods a full release has.
		EXPECT_NEAR(release / (3 * c.mAttackCycles * 564.0 / 727.0), 1.0, 0.06) << "release rate " << c.mRate;
		EXPECT_EQ(again.mVoice[0].mEnvState, SID_ENV_IDLE);
	}
}

TEST(SIDsound, TheFilterCutoffMovesTheSpectrum)
{
	// A 220 Hz sawtooth through the low-pass: its 20th harmonic (4.4 kHz) against the fundamental,
	// with the cutoff well below it and then above it on each model's curve.
	struct Case
	{
		int mModel;
		unsigned int mLow, mHigh; // 11-bit cutoff registers
	};
	const Case cases[] = {{0, 0x100, 0x500}, {1, 0x080, 0x400}, {2, 0x080, 0x400}, {3, 0x200, 0x600}};
	auto harmonicRatio = [](int aModel, unsigned int aCutoff) {
		SIDsound chip(aModel, 0);
		toneSetUp(chip);
		setFrequency(chip, 0, 220.0);
		chip.writeRegister(5, 0x00);
		chip.writeRegister(6, 0xF0);
		chip.writeRegister(21, aCutoff & 7);
		chip.writeRegister(22, aCutoff >> 3);
		chip.writeRegister(23, 0x01); // voice 0 into the filter
		chip.writeRegister(24, 0x1F); // low-pass, full volume
		chip.writeRegister(4, 0x21);
		renderSid(chip, RATE / 10);
		const std::vector<float> out = renderSid(chip, RATE);
		const double f0 = (double)(unsigned int)(220.0 * 16777216.0 / SID_CLOCK_PAL + 0.5) * SID_CLOCK_PAL / 16777216.0;
		return toneAmplitude(out, RATE, 20 * f0) / toneAmplitude(out, RATE, f0);
	};
	for (const Case &c : cases)
	{
		const double low = harmonicRatio(c.mModel, c.mLow), high = harmonicRatio(c.mModel, c.mHigh);
		EXPECT_GT(high, 8 * low) << "model " << c.mModel;
		EXPECT_GT(high, 0.02) << "model " << c.mModel; // about 1/20 when the filter passes it
	}
	// Band-pass and high-pass remove the fundamental that the low-pass keeps.
	double fundamental[3];
	for (int mode = 0; mode < 3; mode++)
	{
		SIDsound chip(1, 0);
		toneSetUp(chip);
		setFrequency(chip, 0, 220.0);
		chip.writeRegister(6, 0xF0);
		chip.writeRegister(22, 0x80);
		chip.writeRegister(23, 0x01);
		chip.writeRegister(24, (0x10u << mode) | 0x0F);
		chip.writeRegister(4, 0x21);
		renderSid(chip, RATE / 10);
		fundamental[mode] = toneAmplitude(renderSid(chip, RATE / 2), RATE, 220.0);
	}
	EXPECT_LT(fundamental[1], fundamental[0] / 4);
	EXPECT_LT(fundamental[2], fundamental[0] / 10);
}

TEST(SIDsound, HardSyncAndRingModulation)
{
	// Voice 1 (a 1 kHz sawtooth) synced to voice 0 at 300 Hz repeats every 1/300 s.
	for (bool sync : {false, true})
	{
		SIDsound chip(1, 0);
		toneSetUp(chip);
		setFrequency(chip, 0, 300.0);
		setFrequency(chip, 1, 1000.0);
		chip.writeRegister(13, 0xF0);
		chip.writeRegister(11, sync ? 0x23 : 0x21);
		renderSid(chip, 2000);
		const double r = correlationAtLag(renderSid(chip, RATE / 2), RATE / 300);
		if (sync)
			EXPECT_GT(r, 0.9);
		else
			EXPECT_LT(r, 0.0);
	}
	// Voice 1's triangle ring-modulated by voice 0's square at 100 Hz: the 1 kHz carrier goes and
	// the sidebands at 900 and 1100 Hz come.
	double carrier[2], sideband[2];
	for (int ring = 0; ring < 2; ring++)
	{
		SIDsound chip(1, 0);
		toneSetUp(chip);
		setFrequency(chip, 0, 100.0);
		setFrequency(chip, 1, 1000.0);
		chip.writeRegister(13, 0xF0);
		chip.writeRegister(11, ring ? 0x15 : 0x11);
		renderSid(chip, 2000);
		const std::vector<float> out = renderSid(chip, RATE);
		const double unit = SID_CLOCK_PAL / 16777216.0;
		const double f1 = (unsigned int)(1000.0 / unit + 0.5) * unit, f0 = (unsigned int)(100.0 / unit + 0.5) * unit;
		carrier[ring] = toneAmplitude(out, RATE, f1);
		sideband[ring] = toneAmplitude(out, RATE, f1 - f0) + toneAmplitude(out, RATE, f1 + f0);
	}
	EXPECT_GT(carrier[0], 10 * sideband[0]);
	EXPECT_LT(carrier[1], sideband[1] / 10);
}

TEST(SIDsound, WaveformsTestBitAndVolume)
{
	SIDsound chip(1, 0);
	toneSetUp(chip);
	chip.writeRegister(24, 0x00);
	setFrequency(chip, 0, 440.0);
	chip.writeRegister(6, 0xF0);
	chip.writeRegister(4, 0x21);
	// Volume 0 after reset: nothing is heard.
	for (float v : renderSid(chip, 3000))
		ASSERT_EQ(v, 0.0f);
	chip.writeRegister(24, 0x0F);
	EXPECT_NE(renderSid(chip, 300)[299], 0.0f);
	// The test bit holds the accumulator at 0 and forces the pulse to 0xFFF.
	chip.writeRegister(4, 0x49);
	renderSid(chip, 100);
	EXPECT_EQ(chip.mVoice[0].mAccumulator, 0u);
	EXPECT_EQ(chip.waveOutput(chip.mVoice[0]), 0xFFF);
	// Noise combined with another waveform: a constant 2048 and a masked noise register.
	chip.writeRegister(4, 0x01);
	for (unsigned int wave = 9; wave <= 15; wave++)
	{
		chip.mVoice[0].mNoise = SID_NOISE_MASK;
		chip.writeRegister(4, wave << 4 | 1);
		EXPECT_EQ(chip.mVoice[0].mNoise, SID_NOISE_COMBINED_MASK) << wave;
		renderSid(chip, 50);
		EXPECT_EQ(chip.waveOutput(chip.mVoice[0]), SID_WAVE_SILENT) << wave;
	}
}

TEST(SIDsound, RatesAndLimitsAreSafe)
{
	// Clock and registers before any sample rate: nothing divides, nothing moves.
	SIDsound chip(0, 0);
	chip.setClock(true);
	chip.writeRegister(0, 0x55);
	chip.writeRegister(1, 0x1D);
	EXPECT_EQ(chip.mVoice[0].mStep, 0u);
	EXPECT_EQ(chip.mCyclesPerSample, 0u);
	int16_t s[4];
	chip.calcSamples(s, 4);
	// Setting the rate brings the step and limits the cutoff to half of it.
	chip.writeRegister(21, 7);
	chip.writeRegister(22, 0xFF);
	chip.setSampleRate(8000);
	EXPECT_EQ(chip.mVoice[0].mStep, (uint32_t)(0x1D55 * (double)SID_CLOCK_PAL * 16 / 8000 + 0.5));
	EXPECT_EQ(chip.mCutoffCoefficient, (int)(4000 * SID_CUTOFF_SCALE));
	chip.setSampleRate(96000);
	EXPECT_EQ(chip.mCutoffCoefficient, (int)(16000 * SID_CUTOFF_SCALE));
	// A filter level beyond 16 bits saturates instead of wrapping round.
	chip.writeRegister(22, 0);
	chip.writeRegister(21, 0);
	chip.writeRegister(24, 0x1F);
	for (int sign : {1, -1})
	{
		chip.mLowPass = sign * (1 << 21);
		chip.mBandPass = chip.mHighPass = 0;
		chip.calcSamples(s, 1);
		EXPECT_EQ(s[0], sign > 0 ? 32767 : -32768);
	}
}

// The effect synthesizer: its generator, presets, parameter files and the sound they make.
#include "cantabo_sfxr.h"
#include "cantabo_temp_dir.h"
#include "cantabo_test_engine.h"
#include "cantabo_synth_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Cantabo;
using namespace SynthTest;

namespace
{
// Field-by-field equality (the record has padding that a byte compare would see).
bool sameSettings(const SfxrSettings &a, const SfxrSettings &b)
{
	const float SfxrSettings::*floats[] = {&SfxrSettings::baseFrequency, &SfxrSettings::frequencyLimit,
		&SfxrSettings::frequencyRamp, &SfxrSettings::frequencyDeltaRamp, &SfxrSettings::squareDuty,
		&SfxrSettings::dutyRamp, &SfxrSettings::vibratoStrength, &SfxrSettings::vibratoSpeed,
		&SfxrSettings::vibratoDelay, &SfxrSettings::envelopeAttack, &SfxrSettings::envelopeSustain,
		&SfxrSettings::envelopeDecay, &SfxrSettings::envelopePunch, &SfxrSettings::lowPassResonance,
		&SfxrSettings::lowPassFrequency, &SfxrSettings::lowPassRamp, &SfxrSettings::highPassFrequency,
		&SfxrSettings::highPassRamp, &SfxrSettings::phaserOffset, &SfxrSettings::phaserRamp,
		&SfxrSettings::repeatSpeed, &SfxrSettings::arpeggioSpeed, &SfxrSettings::arpeggioModulation,
		&SfxrSettings::masterVolume, &SfxrSettings::soundVolume};
	for (auto field : floats)
		if (memcmp(&(a.*field), &(b.*field), sizeof(float)) != 0)
			return false;
	return a.waveType == b.waveType && a.filterOn == b.filterOn;
}

// ---- the generator ----

// Seed 0 gives the words 0, 1, 2, ..., 15 (k + k * 0 ... k * (0 + 1)). The first step, index 0:
//   a = w0 = 0, c = w13 = 13: b = 0 ^ 0 ^ 13 ^ (13 << 15) = 0x0006800D
//   c = w9 = 9, c ^= c >> 11: c = 9;  a = b ^ c = 0x00068004 = w0
//   d = a ^ ((a << 5) & 0xDA442D24) = 0x00068004 ^ (0x00D00080 & 0xDA442D24 = 0x00400000) = 0x00468004
//   index 15, a = w15 = 15
//   w15 = 15 ^ 0x6800D ^ 0x468004 ^ (15 << 2 = 0x3C) ^ (b << 18 = 0x00340000) ^ (9 << 28 = 0x90000000)
//       = 0x9074003A = 2423521338.
// The following words come from the same five steps, worked through by a separate calculation.
constexpr uint32_t SEED0_DRAWS[] = {2423521338u, 2295858494u, 4237567038u, 3767796794u, 3498837026u, 3236431142u};
constexpr uint32_t SEED1_DRAWS[] = {812122448u, 388245880u, 2683841656u, 837815408u, 294391104u, 1027877192u};
constexpr uint32_t INSTANCE_DRAWS[] = {4064884418u, 1928325665u, 3798285081u, 3415367028u}; // seed 0x792352

TEST(RandomGenerator, FollowsTheWellStepsFromItsSeed)
{
	RandomGenerator fresh;
	for (uint32_t want : SEED0_DRAWS)
		EXPECT_EQ(fresh.next(), want) << "a default generator is seeded with 0";
	struct Case
	{
		uint32_t mSeed;
		const uint32_t *mDraws;
		size_t mCount;
	};
	for (const Case &c : {Case{0, SEED0_DRAWS, 6}, Case{1, SEED1_DRAWS, 6}, Case{0x792352, INSTANCE_DRAWS, 4}})
	{
		RandomGenerator r;
		r.next();
		r.seed(c.mSeed); // seeding again starts over
		for (size_t i = 0; i < c.mCount; i++)
			EXPECT_EQ(r.next(), c.mDraws[i]) << "seed " << c.mSeed << " draw " << i;
	}
	RandomGenerator f;
	EXPECT_EQ(f.nextFloat(), (float)2423521338u * 2.3283064365386963e-10f);
	for (int i = 0; i < 10000; i++)
	{
		float v = f.nextFloat();
		ASSERT_GE(v, 0.0f);
		ASSERT_LE(v, 1.0f); // 2^32 - 1 rounds up to 1 in single precision
	}
}

// ---- presets ----

float range(uint32_t aDraw, float aRange) { return (float)(aDraw % 10001) / 10000.0f * aRange; }

TEST(Sfxr, PresetsDrawTheirParametersInOrderFromTheSeed)
{
	Sfxr sfxr;
	// Coin, seed 0: base, sustain, decay and punch from the first four draws; the coin is the fifth
	// draw & 1, and 3498837026 is even, so there is no arpeggio.
	ASSERT_EQ(sfxr.loadPreset(SFXR_COIN, 0), NO_ERROR);
	SfxrSettings want = SFXR_DEFAULTS;
	want.baseFrequency = 0.4f + range(SEED0_DRAWS[0], 0.5f);
	want.envelopeSustain = range(SEED0_DRAWS[1], 0.1f);
	want.envelopeDecay = 0.1f + range(SEED0_DRAWS[2], 0.4f);
	want.envelopePunch = 0.3f + range(SEED0_DRAWS[3], 0.3f);
	EXPECT_TRUE(sameSettings(sfxr.mParams, want));
	EXPECT_EQ(sfxr.mParams.baseFrequency, 0.4f + 9011 / 10000.0f * 0.5f);

	// Blip, seed 1: wave = draw 0 & 1 = 0 (square), so the duty takes draw 1; then base, sustain, decay.
	ASSERT_EQ(sfxr.loadPreset(SFXR_BLIP, 1), NO_ERROR);
	want = SFXR_DEFAULTS;
	want.waveType = (int)(SEED1_DRAWS[0] & 1);
	ASSERT_EQ(want.waveType, 0);
	want.squareDuty = range(SEED1_DRAWS[1], 0.6f);
	want.baseFrequency = 0.2f + range(SEED1_DRAWS[2], 0.4f);
	want.envelopeSustain = 0.1f + range(SEED1_DRAWS[3], 0.1f);
	want.highPassFrequency = 0.1f;
	want.envelopeDecay = range(SEED1_DRAWS[4], 0.2f);
	EXPECT_TRUE(sameSettings(sfxr.mParams, want));

	// Laser, seed 0: wave = draw 0 mod 3 = 0 (square, no second draw); base; limit = base - 0.2 -
	// range, raised to 0.2; ramp; then draw 4 mod 3 = 3498837026 mod 3 decides the deep variant.
	ASSERT_EQ(sfxr.loadPreset(SFXR_LASER, 0), NO_ERROR);
	EXPECT_EQ(sfxr.mParams.waveType, (int)(SEED0_DRAWS[0] % 3));
	float base = 0.5f + range(SEED0_DRAWS[1], 0.5f);
	float limit = base - 0.2f - range(SEED0_DRAWS[2], 0.6f);
	if (limit < 0.2f)
		limit = 0.2f;
	if (SEED0_DRAWS[4] % 3 != 0)
	{
		EXPECT_EQ(sfxr.mParams.baseFrequency, base);
		EXPECT_EQ(sfxr.mParams.frequencyLimit, limit);
		EXPECT_EQ(sfxr.mParams.frequencyRamp, -0.15f - range(SEED0_DRAWS[3], 0.2f));
	}
}

TEST(Sfxr, APresetIsTheSameForTheSameSeedAndOtherNumbersChangeNothing)
{
	Sfxr a, b;
	for (int preset = 0; preset < (int)SFXR_PRESET_COUNT; preset++)
	{
		ASSERT_EQ(a.loadPreset(preset, 77), NO_ERROR);
		ASSERT_EQ(b.loadPreset(preset, 77), NO_ERROR);
		EXPECT_TRUE(sameSettings(a.mParams, b.mParams)) << "preset " << preset;
		ASSERT_EQ(b.loadPreset(preset, 78), NO_ERROR);
		EXPECT_FALSE(sameSettings(a.mParams, b.mParams)) << "preset " << preset;
	}
	ASSERT_EQ(a.loadPreset(SFXR_POWERUP, 5), NO_ERROR);
	const SfxrSettings before = a.mParams;
	for (int bad : {7, -1, 100, (int)0x80000000})
	{
		EXPECT_EQ(a.loadPreset(bad, 5), INVALID_PARAMETER) << bad;
		EXPECT_TRUE(sameSettings(a.mParams, before)) << bad;
	}
	a.resetParams();
	EXPECT_TRUE(sameSettings(a.mParams, SFXR_DEFAULTS));
}

// The first output sample of a preset's sound, worked out from the set-up and one sample of the
// synthesis, with what holds for every preset on the first sample: the attack is 0 (stage 1 begins
// at once with t = 0, volume 1 + 2 * punch), the repeat and arpeggio intervals are at least 32
// samples, the phaser ring is still empty, and the period is longer than 8 steps so the eight
// steps run from phase 1 to 8 without wrapping. aNoise is the instance's first 32 noise values.
float firstSample(const SfxrSettings &p, const float *aNoise)
{
	// Set-up.
	double fperiod = 100.0 / (p.baseFrequency * p.baseFrequency + 0.001);
	double fslide = 1.0 - std::pow((double)p.frequencyRamp, 3.0) * 0.01;
	const double fdslide = -std::pow((double)p.frequencyDeltaRamp, 3.0) * 0.000001;
	float duty = 0.5f - p.squareDuty * 0.5f;
	float fltw = (float)(std::pow((double)p.lowPassFrequency, 3.0) * 0.1);
	const float fltwD = 1.0f + p.lowPassRamp * 0.0001f;
	float damping = 5.0f / (1.0f + (float)std::pow((double)p.lowPassResonance, 2.0) * 20.0f) * (0.01f + fltw);
	damping = std::min(damping, 0.8f);
	float flthp = (float)(std::pow((double)p.highPassFrequency, 2.0) * 0.1);
	const float flthpD = 1.0f + p.highPassRamp * 0.0003f;
	float fphase = (float)(std::pow((double)p.phaserOffset, 2.0) * 1020.0) * (p.phaserOffset < 0 ? -1.0f : 1.0f);
	const float fdphase = (float)std::pow((double)p.phaserRamp, 2.0) * (p.phaserRamp < 0 ? -1.0f : 1.0f);
	// Sample 1: the slide, the vibrato's first step, the duty's slide.
	fslide += fdslide;
	fperiod *= fslide;
	float rfperiod = (float)fperiod;
	const float vibAmp = p.vibratoStrength * 0.5f;
	if (vibAmp > 0)
	{
		const float vibPhase = (float)(std::pow((double)p.vibratoSpeed, 2.0) * 0.01);
		rfperiod = (float)(fperiod * (1.0 + (double)(std::sin(vibPhase) * vibAmp)));
	}
	const int period = std::max((int)rfperiod, 8);
	EXPECT_GT(period, 8);
	duty = std::min(std::max(duty - p.dutyRamp * 0.00005f, 0.0f), 0.5f);
	const float volume = 1.0f + 1.0f * 2.0f * p.envelopePunch;
	fphase += fdphase;
	const int iphase = std::min(std::abs((int)fphase), 1023);
	if (flthpD != 0)
		flthp = std::min(std::max(flthp * flthpD, 0.00001f), 0.1f);
	// The eight steps; ring holds the high-pass outputs of this sample's earlier steps.
	float ring[8] = {};
	float lp = 0, lpVelocity = 0, hp = 0, s = 0;
	for (int step = 0; step < 8; step++)
	{
		const int phase = step + 1;
		const float fp = (float)phase / (float)period;
		float v = 0;
		if (p.waveType == 0)
			v = fp < duty ? 0.5f : -0.5f;
		else if (p.waveType == 1)
			v = 1.0f - fp * 2.0f;
		else if (p.waveType == 2)
			v = (float)std::sin((double)(fp * 2.0f) * 3.14159265358979323846);
		else if (p.waveType == 3)
			v = aNoise[phase * 32 / period];
		const float old = lp;
		fltw = std::min(std::max(fltw * fltwD, 0.0f), 0.1f);
		if (p.lowPassFrequency != 1.0f)
		{
			lpVelocity += (v - lp) * fltw;
			lpVelocity -= lpVelocity * damping;
		}
		else
		{
			lp = v;
			lpVelocity = 0;
		}
		lp += lpVelocity;
		hp += lp - old;
		hp -= hp * flthp;
		ring[step] = hp;
		const float delayed = iphase <= step ? ring[step - iphase] : 0.0f;
		s += (hp + delayed) * volume;
	}
	return std::min(std::max(s * (0.125f * p.masterVolume * (2.0f * p.soundVolume)), -1.0f), 1.0f);
}

TEST(Sfxr, ThePeriodIsSetUpInDoublePrecision)
{
	// Records whose base frequency or limit squared in float would give another period (the
	// explosion of seed 8 then draws its noise at other steps as the period slides).
	struct Case
	{
		int mPreset;
		int mSeed;
	};
	const Case cases[] = {{SFXR_EXPLOSION, 8}, {SFXR_LASER, 0}, {SFXR_LASER, 1}, {SFXR_HURT, 1}, {SFXR_COIN, 2},
		{SFXR_BLIP, 2}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE("preset " + std::to_string(c.mPreset) + " seed " + std::to_string(c.mSeed));
		Sfxr sfxr;
		ASSERT_EQ(sfxr.loadPreset(c.mPreset, c.mSeed), NO_ERROR);
		const SfxrSettings &p = sfxr.mParams;
		double period = 100.0 / (std::pow((double)p.baseFrequency, 2.0) + 0.001);
		const double maxPeriod = 100.0 / (std::pow((double)p.frequencyLimit, 2.0) + 0.001);
		ASSERT_TRUE(period != 100.0 / (p.baseFrequency * p.baseFrequency + 0.001) ||
			maxPeriod != 100.0 / (p.frequencyLimit * p.frequencyLimit + 0.001))
			<< "the case must tell the two apart";
		SfxrInstance voice(&sfxr);
		EXPECT_EQ(voice.mPeriodSteps, period);
		EXPECT_EQ(voice.mLongestPeriodSteps, maxPeriod);
		EXPECT_EQ(voice.mWholePeriodSteps, std::max((int)period, SFXR_MIN_PERIOD_STEPS));
		// The slide carries the period on from there, sample by sample.
		const unsigned int samples = 200;
		double slide = 1.0 - std::pow((double)p.frequencyRamp, 3.0) * 0.01;
		for (unsigned int n = 0; n < samples; n++)
		{
			slide += -std::pow((double)p.frequencyDeltaRamp, 3.0) * 0.000001;
			period = std::min(period * slide, maxPeriod);
		}
		float out[samples];
		ASSERT_EQ(voice.getAudio(out, samples, samples), samples);
		EXPECT_EQ(voice.mPeriodSteps, period);
	}
}

TEST(Sfxr, EachPresetsFirstSampleIsWhatItsParametersGive)
{
	// The instance's noise: its generator seeded with 0x792352, 32 values (draw mod 10001) / 10000 * 2 - 1.
	float noise[32];
	RandomGenerator r;
	r.seed(SFXR_INSTANCE_SEED);
	for (float &v : noise)
		v = (float)(r.next() % 10001) / 10000.0f * 2.0f - 1.0f;
	EXPECT_EQ(noise[0], (float)(INSTANCE_DRAWS[0] % 10001) / 10000.0f * 2.0f - 1.0f);
	int waves[4] = {};
	for (int seed : {0, 1, 2, 3, 12345})
		for (int preset = 0; preset < (int)SFXR_PRESET_COUNT; preset++)
		{
			Sfxr sfxr;
			ASSERT_EQ(sfxr.loadPreset(preset, seed), NO_ERROR);
			auto voice = instanceOf(sfxr);
			float got[2] = {};
			ASSERT_EQ(voice->getAudio(got, 1, 1), 1u);
			const float want = firstSample(sfxr.mParams, noise);
			EXPECT_EQ(got[0], want) << "preset " << preset << " seed " << seed;
			EXPECT_NE(want, 0.0f) << "preset " << preset << " seed " << seed;
			waves[sfxr.mParams.waveType & 3]++;
		}
	for (int w = 0; w < 4; w++)
		EXPECT_GT(waves[w], 0) << "every wave is among the cases: " << w;
}

// ---- the sound ----

std::vector<float> soundOf(Sfxr &aSfxr, size_t aLimit = 2000000)
{
	auto voice = instanceOf(aSfxr);
	std::vector<float> out = render(*voice, aLimit);
	EXPECT_TRUE(voice->hasFinished());
	return out;
}

// Samples a sound lasts: attack, then sustain and decay each one sample longer than their length;
// a sound whose pitch falls to its limit ends when the period first passes the limit's period.
size_t expectedLength(const SfxrSettings &p)
{
	auto len = [](float aParam) { return (size_t)(int)(std::pow((double)aParam, 2.0) * 100000.0); };
	size_t envelope = len(p.envelopeAttack) + len(p.envelopeSustain) + len(p.envelopeDecay) + 2;
	if (p.frequencyLimit <= 0)
		return envelope;
	double period = 100.0 / (p.baseFrequency * p.baseFrequency + 0.001);
	const double maxPeriod = 100.0 / (p.frequencyLimit * p.frequencyLimit + 0.001);
	double slide = 1.0 - std::pow((double)p.frequencyRamp, 3.0) * 0.01;
	const double dslide = -std::pow((double)p.frequencyDeltaRamp, 3.0) * 0.000001;
	for (size_t n = 0; n < envelope; n++)
	{
		slide += dslide;
		period *= slide;
		if (period > maxPeriod)
			return n;
	}
	return envelope;
}

TEST(Sfxr, TheDefaultSoundLastsItsSustainAndDecay)
{
	Sfxr sfxr;
	std::vector<float> out = soundOf(sfxr);
	// 0.3^2 * 100000 = 9000 and 0.4^2 * 100000 = 16000, each stage one sample longer.
	EXPECT_EQ(out.size(), 25002u);
	float peak = 0;
	for (float v : out)
		peak = std::max(peak, std::fabs(v));
	EXPECT_GT(peak, 0.01f);
}

// Preset traits on a fixed seed each: how long the sound lasts, whether it is noise or a tone, and
// which way its pitch goes early on.
struct PresetCase
{
	int mPreset;
	int mSeed;
	bool mNoise;
	int mSweep; // -1 falls, 0 steady, +1 rises
};

TEST(Sfxr, EachPresetHasItsTraits)
{
	const PresetCase cases[] = {
		{SFXR_COIN, 3, false, 0},     {SFXR_LASER, 1, false, -1}, {SFXR_EXPLOSION, 3, true, 0},
		{SFXR_POWERUP, 2, false, +1}, {SFXR_HURT, 1, true, 0},    {SFXR_HURT, 0, false, -1},
		{SFXR_JUMP, 4, false, +1},    {SFXR_BLIP, 6, false, 0},
	};
	for (const PresetCase &c : cases)
	{
		SCOPED_TRACE("preset " + std::to_string(c.mPreset) + " seed " + std::to_string(c.mSeed));
		Sfxr sfxr;
		ASSERT_EQ(sfxr.loadPreset(c.mPreset, c.mSeed), NO_ERROR);
		std::vector<float> out = soundOf(sfxr);
		// The length its envelope (and, for a falling pitch with a limit, the limit) gives.
		EXPECT_EQ(out.size(), expectedLength(sfxr.mParams));
		for (float v : out)
			ASSERT_LE(std::fabs(v), 1.0f);
		// Periods from one rising zero crossing to the next, from the start of the sound. A tone's
		// periods change smoothly; noise crosses zero at random.
		std::vector<double> at = risingCrossings(out, 0, out.size());
		ASSERT_GT(at.size(), 22u);
		std::vector<double> periods;
		for (size_t i = 1; i < at.size(); i++)
			periods.push_back(at[i] - at[i - 1]);
		double jump = 0;
		for (size_t i = 1; i < 12; i++)
			jump = std::max(jump, std::fabs(periods[i] / periods[i - 1] - 1));
		if (c.mNoise)
		{
			EXPECT_GT(jump, 0.5);
			continue;
		}
		EXPECT_LT(jump, 0.1);
		auto mean = [&periods](size_t aFrom) {
			return (periods[aFrom] + periods[aFrom + 1] + periods[aFrom + 2] + periods[aFrom + 3]) / 4;
		};
		const double early = mean(1), later = mean(17);
		if (c.mSweep < 0)
			EXPECT_GT(later, early * 1.02) << "the pitch falls";
		else if (c.mSweep > 0)
			EXPECT_LT(later, early * 0.98) << "the pitch rises";
		else
			EXPECT_NEAR(later / early, 1.0, 0.02) << "the pitch stays";
	}
}

TEST(Sfxr, OnceTheSoundHasEndedNothingMoreComes)
{
	Sfxr sfxr;
	ASSERT_EQ(sfxr.loadPreset(SFXR_BLIP, 0), NO_ERROR);
	auto voice = instanceOf(sfxr);
	std::vector<float> buffer(BLOCK, 7.0f);
	size_t total = 0;
	unsigned int got;
	while ((got = voice->getAudio(buffer.data(), BLOCK, BLOCK)) == BLOCK)
		total += got;
	total += got;
	EXPECT_EQ(total, expectedLength(sfxr.mParams));
	EXPECT_TRUE(voice->hasFinished());
	// Asked again and again after the end: nothing, and the buffer is left alone.
	std::fill(buffer.begin(), buffer.end(), 7.0f);
	for (int i = 0; i < 100; i++)
		EXPECT_EQ(voice->getAudio(buffer.data(), BLOCK, BLOCK), 0u);
	EXPECT_EQ(buffer[0], 7.0f);
	EXPECT_TRUE(voice->hasFinished());
}

TEST(Sfxr, ALoopingVoicePlaysItsSoundAgain)
{
	Sfxr sfxr;
	ASSERT_EQ(sfxr.loadPreset(SFXR_COIN, 3), NO_ERROR);
	const size_t length = expectedLength(sfxr.mParams);
	sfxr.setLooping(true);
	auto voice = instanceOf(sfxr);
	std::vector<float> out = render(*voice, 3 * length + 100);
	EXPECT_EQ(out.size(), 3 * length + 100);
	EXPECT_FALSE(voice->hasFinished());
	EXPECT_EQ(voice->mLoopCount, 3u);
	// The second round begins where the first ended and sounds as the first did.
	EXPECT_GT(lagCorrelation(out, 10, 3990, length), 0.99);
}

TEST(Sfxr, TwoNoiseVoicesOfOneSourceSoundTheSame)
{
	Sfxr sfxr;
	ASSERT_EQ(sfxr.loadPreset(SFXR_EXPLOSION, 3), NO_ERROR);
	ASSERT_EQ(sfxr.mParams.waveType, SFXR_NOISE);
	std::vector<float> a = soundOf(sfxr), b = soundOf(sfxr);
	EXPECT_EQ(a, b);
}

TEST(Sfxr, ExtremeParametersStayWithinRange)
{
	Sfxr sfxr;
	SfxrSettings &p = sfxr.mParams;
	p.baseFrequency = 1000.0f; // a period far below 8 steps
	p.frequencyRamp = 30.0f;   // a slide factor below zero
	p.squareDuty = -5.0f;
	p.envelopePunch = 1e30f;
	p.envelopeSustain = 0.01f;
	p.envelopeDecay = 0.01f;
	p.phaserOffset = 1e20f;
	p.vibratoStrength = 1e30f;
	p.vibratoSpeed = 1.0f;
	p.lowPassFrequency = 0.5f;
	p.lowPassResonance = 1e20f;
	p.lowPassRamp = 1e10f;
	p.highPassRamp = -1e10f;
	p.repeatSpeed = -1e20f;   // the longest repeat interval
	p.arpeggioSpeed = 1e20f;
	for (int wave = 0; wave < 5; wave++)
	{
		p.waveType = wave;
		sfxr.setLooping(false);
		std::vector<float> out = soundOf(sfxr);
		EXPECT_EQ(out.size(), expectedLength(p));
		for (float v : out)
			ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v;
		// Looping: each new round starts inside a sample, on the period the set-up gives.
		sfxr.setLooping(true);
		auto voice = instanceOf(sfxr);
		out = render(*voice, 200);
		EXPECT_EQ(out.size(), 200u);
		for (float v : out)
			ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v;
	}
	sfxr.setLooping(false);
	// A long envelope: a stage of the longest length ends without overflowing its count.
	sfxr.resetParams();
	p.envelopeAttack = 1e30f;
	auto voice = instanceOf(sfxr);
	auto *instance = static_cast<SfxrInstance *>(voice.get());
	EXPECT_EQ(instance->mEnvelopeStageSamples[0], INT_MAX);
	instance->mEnvelopeSamples = INT_MAX - 3;
	std::vector<float> out = render(*voice, 10);
	EXPECT_EQ(instance->mEnvelopeStage, 1);
	// A state gone to not-a-number reads as 0 in the clamps: the output is silence, not NaN.
	instance->mHighPassPosition = NAN;
	instance->mSquareDuty = NAN;
	for (float v : render(*voice, 10))
		EXPECT_EQ(v, 0.0f);
	EXPECT_EQ(instance->mSquareDuty, 0.0f);
}

TEST(Sfxr, PlaysAsAVoiceAtAnyEngineRate)
{
	for (unsigned int rate : {8000u, 22050u, 44100u, 48000u, 96000u})
	{
		::Cantabo::Cantabo engine;
		CantaboTest::initOffline(engine, rate, 1024, 2);
		Sfxr sfxr; // default sound: 25002 samples at 44100 Hz
		handle h = engine.play(sfxr);
		ASSERT_NE(h, 0u);
		std::vector<float> all;
		for (int block = 0; block < 200 && engine.isValidVoiceHandle(h); block++)
		{
			std::vector<float> out = CantaboTest::mixFrames(engine, 1024);
			all.insert(all.end(), out.begin(), out.end());
		}
		EXPECT_FALSE(engine.isValidVoiceHandle(h)) << rate;
		size_t last = 0;
		for (size_t i = 0; i < all.size(); i += 2)
			if (std::fabs(all[i]) > 1e-6f)
				last = i / 2;
		const double seconds = (double)last / rate;
		EXPECT_NEAR(seconds, 25002.0 / 44100.0, 0.01) << rate;
		sfxr.stop();
	}
}

// ---- parameter files ----

// The values the test's files carry, in file order, with the versions that carry them.
struct FileValue
{
	float SfxrSettings::*mField;
	float mValue;
	int mFirstVersion;
	bool mOnly102;
};
const FileValue FILE_VALUES[] = {
	{&SfxrSettings::soundVolume, 0.75f, 102, true},
	{&SfxrSettings::baseFrequency, 0.35f, 100, false},
	{&SfxrSettings::frequencyLimit, 0.0f, 100, false},
	{&SfxrSettings::frequencyRamp, 0.01f, 100, false},
	{&SfxrSettings::frequencyDeltaRamp, 0.02f, 101, false},
	{&SfxrSettings::squareDuty, 0.03f, 100, false},
	{&SfxrSettings::dutyRamp, 0.04f, 100, false},
	{&SfxrSettings::vibratoStrength, 0.05f, 100, false},
	{&SfxrSettings::vibratoSpeed, 0.06f, 100, false},
	{&SfxrSettings::vibratoDelay, 0.07f, 100, false},
	{&SfxrSettings::envelopeAttack, 0.08f, 100, false},
	{&SfxrSettings::envelopeSustain, 0.2f, 100, false},
	{&SfxrSettings::envelopeDecay, 0.25f, 100, false},
	{&SfxrSettings::envelopePunch, 0.11f, 100, false},
	{nullptr, 0, 100, false}, // the filter byte
	{&SfxrSettings::lowPassResonance, 0.12f, 100, false},
	{&SfxrSettings::lowPassFrequency, 0.9f, 100, false},
	{&SfxrSettings::lowPassRamp, 0.14f, 100, false},
	{&SfxrSettings::highPassFrequency, 0.15f, 100, false},
	{&SfxrSettings::highPassRamp, 0.16f, 100, false},
	{&SfxrSettings::phaserOffset, 0.17f, 100, false},
	{&SfxrSettings::phaserRamp, 0.18f, 100, false},
	{&SfxrSettings::repeatSpeed, 0.19f, 100, false},
	{&SfxrSettings::arpeggioSpeed, 0.5f, 101, false},
	{&SfxrSettings::arpeggioModulation, 0.25f, 101, false},
};

bool carries(const FileValue &aValue, int aVersion)
{
	return aVersion >= aValue.mFirstVersion && (!aValue.mOnly102 || aVersion == 102);
}

// A file of aVersion in its exact layout: the version, the wave (1, sawtooth), then FILE_VALUES,
// the filter byte being 1.
std::vector<unsigned char> paramFile(int aVersion)
{
	std::vector<unsigned char> bytes;
	auto put32 = [&bytes](uint32_t v) {
		for (int i = 0; i < 4; i++)
			bytes.push_back((unsigned char)(v >> (8 * i)));
	};
	put32((uint32_t)aVersion);
	put32(1);
	for (const FileValue &v : FILE_VALUES)
	{
		if (!carries(v, aVersion))
			continue;
		if (!v.mField)
		{
			bytes.push_back(1);
			continue;
		}
		uint32_t bits;
		memcpy(&bits, &v.mValue, 4);
		put32(bits);
	}
	return bytes;
}

std::string writeTemp(const CantaboTest::TempDir &aDir, const std::vector<unsigned char> &aBytes, const char *aName)
{
	std::string path = aDir.file(aName);
	FILE *f = fopen(path.c_str(), "wb");
	if (f)
	{
		fwrite(aBytes.data(), 1, aBytes.size(), f);
		fclose(f);
	}
	return path;
}

// Loads a file three ways: by name, from memory (copied, handed over, and neither), from a File.
std::vector<result> loadAllWays(Sfxr &aSfxr, const std::vector<unsigned char> &aBytes, SfxrSettings aStart)
{
	std::vector<result> results;
	CantaboTest::TempDir dir;
	std::string path = writeTemp(dir, aBytes, "params.sfx");
	aSfxr.mParams = aStart;
	results.push_back(aSfxr.loadParams(path.c_str()));
	SfxrSettings fromName = aSfxr.mParams;
	std::vector<unsigned char> copy(aBytes);
	aSfxr.mParams = aStart;
	results.push_back(aSfxr.loadParamsMem(copy.data(), (unsigned int)copy.size(), true, false));
	EXPECT_TRUE(sameSettings(fromName, aSfxr.mParams));
	unsigned char *given = new unsigned char[aBytes.size()];
	memcpy(given, aBytes.data(), aBytes.size());
	aSfxr.mParams = aStart;
	results.push_back(aSfxr.loadParamsMem(given, (unsigned int)aBytes.size(), false, true)); // freed by the call
	EXPECT_TRUE(sameSettings(fromName, aSfxr.mParams));
	MemoryFile file;
	EXPECT_EQ(file.useMemory(copy.data(), (unsigned int)copy.size(), false, false), NO_ERROR);
	aSfxr.mParams = aStart;
	results.push_back(aSfxr.loadParamsFile(&file));
	EXPECT_TRUE(sameSettings(fromName, aSfxr.mParams));
	return results;
}

TEST(Sfxr, ParameterFilesOfEachVersionLoadAndPlay)
{
	SfxrSettings start = SFXR_DEFAULTS;
	start.frequencyDeltaRamp = 0.9f;
	start.arpeggioSpeed = 0.8f;
	start.arpeggioModulation = 0.7f;
	start.soundVolume = 0.1f;
	start.masterVolume = 0.2f;
	for (int version : {100, 101, 102})
	{
		SCOPED_TRACE("version " + std::to_string(version));
		Sfxr sfxr;
		std::vector<unsigned char> bytes = paramFile(version);
		EXPECT_EQ(bytes.size(), version == 100 ? 89u : version == 101 ? 101u : 105u);
		for (result r : loadAllWays(sfxr, bytes, start))
			EXPECT_EQ(r, NO_ERROR);
		const SfxrSettings &p = sfxr.mParams;
		EXPECT_EQ(p.waveType, 1);
		EXPECT_TRUE(p.filterOn);
		for (const FileValue &v : FILE_VALUES)
		{
			if (!v.mField)
				continue;
			// Fields the version does not carry keep their values; the sound volume becomes 0.5.
			float want = carries(v, version) ? v.mValue : start.*v.mField;
			if (v.mField == &SfxrSettings::soundVolume && version != 102)
				want = 0.5f;
			EXPECT_EQ(p.*v.mField, want) << "field " << (&v - FILE_VALUES);
		}
		EXPECT_EQ(p.masterVolume, 0.2f) << "no file carries the master volume";
		// And it plays: attack 0.08^2, sustain 0.2^2 and decay 0.25^2 of 100000 samples.
		std::vector<float> out = soundOf(sfxr);
		EXPECT_EQ(out.size(), expectedLength(p));
		EXPECT_GT(out.size(), 1000u);
	}
}

TEST(Sfxr, BytesAfterTheRecordAreIgnored)
{
	struct Case
	{
		const char *mWhat;
		std::vector<unsigned char> mTail;
	};
	const Case cases[] = {
		{"one byte", {0}},
		{"a float of another record", {0x00, 0x00, 0x80, 0x7F}}, // an infinity past the record
		{"another version number", {101, 0, 0, 0}},
		{"a kilobyte", std::vector<unsigned char>(1024, 0xEE)},
	};
	for (int version : {100, 101, 102})
		for (const Case &c : cases)
		{
			SCOPED_TRACE(std::to_string(version) + ", " + c.mWhat);
			const std::vector<unsigned char> exact = paramFile(version);
			std::vector<unsigned char> longer(exact);
			longer.insert(longer.end(), c.mTail.begin(), c.mTail.end());
			Sfxr plain, padded;
			for (result r : loadAllWays(plain, exact, SFXR_DEFAULTS))
				ASSERT_EQ(r, NO_ERROR);
			for (result r : loadAllWays(padded, longer, SFXR_DEFAULTS))
				EXPECT_EQ(r, NO_ERROR);
			EXPECT_TRUE(sameSettings(padded.mParams, plain.mParams));
		}
}

TEST(Sfxr, DamagedParameterFilesAreRefusedAndChangeNothing)
{
	struct Case
	{
		const char *mWhat;
		std::vector<unsigned char> mBytes;
	};
	std::vector<Case> cases;
	for (int version : {100, 101, 102})
	{
		std::vector<unsigned char> whole = paramFile(version);
		cases.push_back({"truncated by one byte", std::vector<unsigned char>(whole.begin(), whole.end() - 1)});
		cases.push_back({"half", std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2)});
		for (uint32_t bits : {0x7FC00000u, 0x7F800000u, 0xFF800000u})
		{
			std::vector<unsigned char> bad(whole);
			// The last float of the record, then the base frequency.
			for (size_t at : {whole.size() - 4, (size_t)(version == 102 ? 12 : 8)})
			{
				std::vector<unsigned char> b(bad);
				for (int k = 0; k < 4; k++)
					b[at + k] = (unsigned char)(bits >> (8 * k));
				cases.push_back({"a value that is not finite", b});
			}
		}
	}
	for (int version : {0, 99, 103, -100})
	{
		std::vector<unsigned char> b = paramFile(102);
		for (int k = 0; k < 4; k++)
			b[k] = (unsigned char)((uint32_t)version >> (8 * k));
		cases.push_back({"another version", b});
	}
	cases.push_back({"three bytes", {100, 0, 0}});

	SfxrSettings start = SFXR_DEFAULTS;
	start.baseFrequency = 0.123f;
	start.soundVolume = 0.321f;
	for (const Case &c : cases)
	{
		Sfxr sfxr;
		for (result r : loadAllWays(sfxr, c.mBytes, start))
			EXPECT_EQ(r, FILE_LOAD_FAILED) << c.mWhat << ", " << c.mBytes.size() << " bytes";
		EXPECT_TRUE(sameSettings(sfxr.mParams, start)) << c.mWhat;
	}
	Sfxr sfxr;
	EXPECT_EQ(sfxr.loadParams("/nonexistent/params.sfx"), FILE_NOT_FOUND);
	EXPECT_EQ(sfxr.loadParams(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(sfxr.loadParamsFile(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(sfxr.loadParamsMem(nullptr, 10, false, true), INVALID_PARAMETER);
	EXPECT_TRUE(sameSettings(sfxr.mParams, SFXR_DEFAULTS));
}
} // namespace

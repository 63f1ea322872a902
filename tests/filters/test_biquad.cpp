// Resonant biquad: measured responses against the analytic response of the instance's own
// coefficients, stability at rates far below the one it was set up for, and its parameter checks.
#include "test_filters_support.h"
#include "cantabo_biquadresonantfilter.h"

#include <complex>

using namespace FilterTest;
using Cantabo::BiquadResonantFilter;
using Cantabo::BiquadResonantFilterInstance;

namespace
{
// |H(e^jw)| of the instance's coefficients at aFrequency.
double analyticGain(const BiquadResonantFilterInstance &aI, double aFrequency, double aRate)
{
	// On the unit circle z^-1 is a pure turn by minus the frequency's angle per sample: 1000 Hz at
	// 44100 Hz is about -0.1425 radians, and at 0 Hz the gain reduces to (A0 + A1 + A2) / (1 + B1
	// + B2).
	std::complex<double> z1 = std::polar(1.0, -2.0 * PI * aFrequency / aRate); // z^-1
	std::complex<double> num = (double)aI.mA0 + (double)aI.mA1 * z1 + (double)aI.mA2 * z1 * z1;
	// The leading 1 means the stored coefficients are already normalised, and the plus signs mean
	// the recursion subtracts the B terms; a filter storing them negated would need the signs here
	// flipped.
	std::complex<double> den = 1.0 + (double)aI.mB1 * z1 + (double)aI.mB2 * z1 * z1;
	return std::abs(num / den);
}

// Gain of the filter for a steady sine, measured after the filter has settled.
double measuredGain(BiquadResonantFilterInstance &aI, double aFrequency, double aRate)
{
	// At 44100 Hz this drops 8820 frames of transient and measures 44100. One full second holds a
	// whole number of periods for a whole-number frequency, so no partial period skews the
	// amplitude.
	const size_t settle = (size_t)(0.2 * aRate), measure = (size_t)aRate;
	Signal s = sine(aFrequency, aRate, settle + measure, 2);
	run(aI, s, (float)aRate);
	double in = 0.5;
	// Reading the second channel also shows that it gets the same filtering as the first, with its
	// own memory.
	return amplitudeAt(s.channel(1) + settle, measure, aFrequency, aRate) / in;
}
} // namespace

TEST(Biquad, ResponsesMatchTheirCoefficientsAtTheCutOffAndAnOctaveEitherSide)
{
	struct Case
	{
		int mType;
		double mRate;
		double mResonance;
	};
	const Case cases[] = {{BiquadResonantFilter::LOWPASS, 44100, 2}, {BiquadResonantFilter::HIGHPASS, 44100, 2},
		{BiquadResonantFilter::BANDPASS, 44100, 2}, {BiquadResonantFilter::LOWPASS, 48000, 0.7},
		{BiquadResonantFilter::HIGHPASS, 48000, 0.7}, {BiquadResonantFilter::BANDPASS, 48000, 5}};
	const double cutoff = 1000;
	for (const Case &c : cases)
	{
		BiquadResonantFilter f;
		ASSERT_EQ(f.setParams(c.mType, (float)cutoff, (float)c.mResonance), Cantabo::NO_ERROR);
		for (double ratio : {0.5, 1.0, 2.0})
		{
			// A fresh instance for each ratio keeps the memory of the previous sine out of the
			// next measurement.
			auto inst = instance(f);
			auto &bq = static_cast<BiquadResonantFilterInstance &>(*inst);
			// The measurement has to come before analyticGain: running the blocks is what remakes
			// the coefficients for c.mRate, and the analytic gain is computed from whatever the
			// instance holds at that moment.
			double measured = measuredGain(bq, cutoff * ratio, c.mRate);
			EXPECT_EQ(bq.mSamplerate, (float)c.mRate) << "coefficients remade for the block's rate";
			double expected = analyticGain(bq, cutoff * ratio, c.mRate);
			// Half a dB is a ratio of about 1.06, so a measured gain may differ from the computed
			// one by some 6 percent.
			EXPECT_NEAR(dB(measured), dB(expected), 0.5)
				<< "type " << c.mType << " at " << c.mRate << " Hz, " << cutoff * ratio << " Hz";
		}
	}
	// The shapes themselves: low-pass passes below and cuts above, high-pass the reverse, band-pass
	// is 0 dB at its centre.
	BiquadResonantFilter lp, hp, bp;
	// Only hp and bp are set up here; lp keeps its constructed settings, so its two checks below
	// also pin the defaults to a low-pass.
	ASSERT_EQ(hp.setParams(BiquadResonantFilter::HIGHPASS, 1000, 2), Cantabo::NO_ERROR);
	ASSERT_EQ(bp.setParams(BiquadResonantFilter::BANDPASS, 1000, 2), Cantabo::NO_ERROR);
	auto gain = [](BiquadResonantFilter &aF, double aFrequency) {
		auto inst = instance(aF);
		return dB(measuredGain(static_cast<BiquadResonantFilterInstance &>(*inst), aFrequency, 44100));
	};
	EXPECT_NEAR(gain(lp, 250), 0.0, 0.5);
	EXPECT_LT(gain(lp, 4000), -20.0);
	EXPECT_NEAR(gain(hp, 4000), 0.0, 0.5);
	// 250 Hz lies two octaves under the cutoff, where a second-order slope of 12 dB per octave
	// gives about -24 dB, leaving some 4 dB of margin.
	EXPECT_LT(gain(hp, 250), -20.0);
	EXPECT_NEAR(gain(bp, 1000), 0.0, 0.1);
}

TEST(Biquad, StaysStableOnSoundsFarBelowTheRateItWasSetFor)
{
	// Set for 44.1 kHz material, then played on low-rate voices, with live values far outside the
	// ranges as well.
	struct Case
	{
		// At a rate of 8000 Hz nothing above 4000 Hz can be represented, so the first case asks
		// for a cutoff at twice that limit.
		float mFrequency, mResonance, mRate;
	} cases[] = {{8000, 20, 8000}, {8000, 0.1f, 8000}, {8000, 20, 11025}, {5000, 20, 8000}, {1e6f, 1e-6f, 8000},
		{-5, -5, 44100}, {1e30f, 1e30f, 192000}};
	for (const Case &c : cases)
	{
		BiquadResonantFilter f;
		auto inst = instance(f);
		// Live values go straight to the instance and skip the range checks of setParams, so the
		// filter itself has to cope with a negative or huge value when it makes its coefficients.
		inst->setFilterParameter(BiquadResonantFilterInstance::FREQUENCY, c.mFrequency);
		inst->setFilterParameter(BiquadResonantFilterInstance::RESONANCE, c.mResonance);
		Signal s = noise((size_t)c.mRate * 2, 2);
		run(*inst, s, c.mRate);
		// Finiteness is checked before the peak because std::max(peak, NaN) keeps peak, so the
		// loop below would pass over a NaN unnoticed.
		ASSERT_TRUE(allFinite(s)) << c.mFrequency << " " << c.mResonance << " at " << c.mRate;
		float peak = 0;
		// The limit is 12.5: a gain of 20 on noise of amplitude 0.5 gives 10, and the rest is
		// headroom.
		for (float v : s.mData)
			peak = std::max(peak, std::fabs(v));
		// A resonance of 20 raises a narrow band by 26 dB at most.
		EXPECT_LT(peak, 0.5f * 25.0f) << c.mFrequency << " " << c.mResonance << " at " << c.mRate;
	}
}

TEST(Biquad, MemoryThatIsNoLongerFiniteIsCleared)
{
	BiquadResonantFilter f;
	auto hit = instance(f), fresh = instance(f);
	Signal bad = sine(440, 44100, 512, 2);
	// One bad value goes into each channel, at different frames, so both channel memories have to
	// recover.
	bad.at(100, 0) = INFINITY;
	bad.at(200, 1) = NAN;
	run(*hit, bad, 44100);
	EXPECT_TRUE(allFinite(bad)) << "what cannot be filtered becomes silence";
	Signal after = sine(440, 44100, 1024, 2), reference = after;
	run(*hit, after, 44100);
	run(*fresh, reference, 44100);
	// Exact equality is meant: any remainder of the bad block in the memory would change at least
	// the first samples.
	EXPECT_EQ(after.mData, reference.mData) << "the channels start again from silence";
}

TEST(Biquad, EverySampleIsFilteredWhateverTheBlockSizes)
{
	// Odd block sizes lose no input sample: the output is the same as in one block.
	BiquadResonantFilter f;
	auto whole = instance(f), pieces = instance(f);
	Signal a = noise(3000, 2), b = a;
	// 3000 frames in blocks of 333 make nine full blocks and a last one of 3, so odd and very
	// short blocks both occur.
	run(*whole, a, 44100, 3000);
	run(*pieces, b, 44100, 333);
	for (size_t i = 0; i < a.mData.size(); i++)
		ASSERT_FLOAT_EQ(a.mData[i], b.mData[i]) << i;
	// A one-sample block is filtered too.
	auto one = instance(f), ref = instance(f);
	Signal c = noise(40, 1), d = c;
	run(*one, c, 44100, 1);
	run(*ref, d, 44100, 40);
	for (size_t i = 0; i < c.mData.size(); i++)
		ASSERT_FLOAT_EQ(c.mData[i], d.mData[i]) << i;
}

TEST(Biquad, LiveChangesRemakeTheCoefficientsAndWetAloneDoesNot)
{
	BiquadResonantFilter f;
	auto inst = instance(f);
	auto &bq = static_cast<BiquadResonantFilterInstance &>(*inst);
	Signal s = noise(512, 1);
	run(bq, s, 44100);
	// Read after a first run, since the coefficients for 44100 Hz are made there; an earlier value
	// would not be comparable.
	const float lowA0 = bq.mA0;
	bq.setFilterParameter(0, 0.5f);
	run(bq, s, 44100);
	EXPECT_EQ(bq.mA0, lowA0);
	bq.setFilterParameter(BiquadResonantFilterInstance::TYPE, 1);
	run(bq, s, 44100);
	EXPECT_NE(bq.mA0, lowA0);
	// A low-pass has a positive middle numerator coefficient and a high-pass a negative one, so
	// the sign tells which shape was made.
	EXPECT_LT(bq.mA1, 0.0f) << "high-pass";
	// Wet 0 leaves the sound as it is.
	bq.setFilterParameter(0, 0);
	Signal t = noise(700, 1, 5), original = t;
	run(bq, t, 44100);
	EXPECT_EQ(t.mData, original.mData);
}

TEST(Biquad, SetParamsChecksEveryValue)
{
	struct Case
	{
		int mType;
		float mFrequency, mResonance;
		// The accepted rows touch both ends of the ranges: 10 Hz with 0.1, and 8000 Hz with 20.
		Cantabo::result mResult;
	} cases[] = {{0, 1000, 2, Cantabo::NO_ERROR}, {2, 10, 0.1f, Cantabo::NO_ERROR}, {1, 8000, 20, Cantabo::NO_ERROR},
		{3, 1000, 2, Cantabo::INVALID_PARAMETER}, {-1, 1000, 2, Cantabo::INVALID_PARAMETER},
		{0, 0, 2, Cantabo::INVALID_PARAMETER}, {0, 1000, 0, Cantabo::INVALID_PARAMETER},
		{0, NAN, 2, Cantabo::INVALID_PARAMETER}, {0, 1000, INFINITY, Cantabo::INVALID_PARAMETER},
		{0, 9000, 2, Cantabo::INVALID_PARAMETER}, {0, 1000, 25, Cantabo::INVALID_PARAMETER}};
	for (const auto &c : cases)
	{
		BiquadResonantFilter f;
		// These starting values differ from every row, so a refused call that stored even one of
		// its values, or reset the filter, would show up below.
		ASSERT_EQ(f.setParams(2, 500, 3), Cantabo::NO_ERROR);
		EXPECT_EQ(f.setParams(c.mType, c.mFrequency, c.mResonance), c.mResult)
			<< c.mType << " " << c.mFrequency << " " << c.mResonance;
		if (c.mResult != Cantabo::NO_ERROR)
		{
			EXPECT_EQ(f.mFilterType, 2);
			EXPECT_EQ(f.mFrequency, 500.0f);
			EXPECT_EQ(f.mResonance, 3.0f);
		}
	}
	BiquadResonantFilter f;
	EXPECT_EQ(f.getParamCount(), 4);
	EXPECT_STREQ(f.getParamLabel(2), "Frequency");
	EXPECT_EQ(f.getParamLabel(4), nullptr);
	EXPECT_EQ(f.getParamType(1), (unsigned int)Cantabo::Filter::PARAM_INT);
	EXPECT_EQ(f.getParamMax(2), 8000.0f);
	EXPECT_EQ(f.getParamMin(3), 0.1f);
}

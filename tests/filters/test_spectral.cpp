// Equaliser and bass boost on the spectral framework: transparent at unity, each band moving its
// own frequencies, and the boost growing at the bottom of the spectrum.
#include "test_filters_support.h"
#include "cantabo_bassboostfilter.h"
#include "cantabo_eqfilter.h"

using namespace FilterTest;
using Cantabo::BassboostFilter;
using Cantabo::EqFilter;

namespace
{
constexpr float RATE = 44100;
// Output sample i is compared with input sample i - LATENCY throughout these tests.
constexpr size_t LATENCY = Cantabo::FFT_LATENCY;

// Level in dB of a sine of aFrequency after aFilter, relative to its input level.
double gainAt(Cantabo::Filter &aFilter, double aFrequency, float aRate = RATE)
{
	// A fresh instance for each call keeps one tone's history out of the next measurement.
	auto inst = instance(aFilter);
	// The first 4096 output frames, with the latency and the onset of the tone, are left out of
	// the measurement.
	const size_t settle = 4096, measure = 16384;
	Signal s = sine(aFrequency, aRate, settle + measure, 1);
	run(*inst, s, aRate);
	// 0.5 stands for the amplitude of the input sine, so an unchanged tone reads 0 dB.
	return dB(amplitudeAt(s.channel(0) + settle, measure, aFrequency, aRate) / 0.5);
}

double binFrequency(unsigned int aBin, float aRate = RATE)
{
	return aBin * (double)aRate / Cantabo::FFT_FRAME;
}
} // namespace

TEST(Equaliser, AtUnityGainEveryToneComesThroughUnchangedAndWithoutAnImage)
{
	for (float rate : {44100.0f, 48000.0f})
		for (double frequency : {60.0, 440.0, 1000.0, 3150.0, 8000.0, 15000.0, 19000.0})
		{
			EqFilter f;
			auto inst = instance(f);
			const size_t frames = 16384;
			Signal s = sine(frequency, rate, frames, 2), input = s;
			run(*inst, s, rate, 300);
			// Both windows are 2048 frames shorter than the signal, so the output window, which
			// starts LATENCY later, stays inside it as long as LATENCY is at most 2048.
			double in = amplitudeAt(input.channel(0), frames - 2048, frequency, rate);
			double out = amplitudeAt(s.channel(0) + LATENCY, frames - 2048, frequency, rate);
			EXPECT_NEAR(dB(out / in), 0.0, 0.1) << frequency << " Hz at " << rate;
			// The image is the tone mirrored within the band: 1000 Hz at a rate of 44100 would
			// appear at 21050 Hz. It must stay below a hundredth of the input amplitude.
			double image = amplitudeAt(s.channel(0) + LATENCY, frames - 2048, rate / 2 - frequency, rate);
			EXPECT_LT(dB(image / in), -40.0) << frequency << " Hz at " << rate;
			// The levels above come from channel 0; this compares channel 1 sample by sample,
			// which also catches errors in phase or delay.
			for (size_t i = LATENCY; i < frames; i++)
				ASSERT_NEAR(s.at(i, 1), input.at(i - LATENCY, 1), 1e-4) << frequency << " Hz, sample " << i;
		}
}

TEST(Equaliser, EachBandMovesItsOwnFrequenciesAndLittleElse)
{
	for (unsigned int band = 0; band < Cantabo::EQ_BANDS; band++)
		for (float gain : {2.0f, 0.5f})
		{
			EqFilter f;
			// Bands count from 1 here because parameter 0 is not a band.
			ASSERT_EQ(f.setParam(band + 1, gain), Cantabo::NO_ERROR);
			for (unsigned int other = 0; other < Cantabo::EQ_BANDS; other++)
			{
				double level = gainAt(f, binFrequency(Cantabo::eqBandPeakBin(other)));
				// Gains of 2 and 0.5 should read about +6 and -6 dB at the band's own peak, and 0
				// dB at the peaks of the others.
				double expected = other == band ? dB(gain) : 0.0;
				EXPECT_NEAR(level, expected, 0.5) << "band " << band + 1 << " at " << gain << ", heard at band "
								  << other + 1 << " (" << binFrequency(Cantabo::eqBandPeakBin(other))
								  << " Hz)";
			}
		}
}

TEST(Equaliser, SetParamChecksTheBandAndTheGain)
{
	struct Case
	{
		unsigned int mBand;
		float mGain;
		Cantabo::result mResult;
	} cases[] = {{0, 1, Cantabo::INVALID_PARAMETER}, {9, 1, Cantabo::INVALID_PARAMETER},
		{1, -0.1f, Cantabo::INVALID_PARAMETER}, {1, 4.5f, Cantabo::INVALID_PARAMETER}, {3, NAN, Cantabo::INVALID_PARAMETER},
		{8, 4, Cantabo::NO_ERROR}, {1, 0, Cantabo::NO_ERROR}};
	for (const auto &c : cases)
	{
		EqFilter f;
		EXPECT_EQ(f.setParam(c.mBand, c.mGain), c.mResult) << c.mBand << " " << c.mGain;
		// mBand counts from 1 and mBandGain from 0, hence k + 1. A refused call leaves all gains
		// at 1, and an accepted one changes a single band.
		for (unsigned int k = 0; k < Cantabo::EQ_BANDS; k++)
			EXPECT_EQ(f.mBandGain[k], (c.mResult == Cantabo::NO_ERROR && k + 1 == c.mBand) ? c.mGain : 1.0f);
	}
	EqFilter f;
	EXPECT_EQ(f.getParamCount(), 9);
	EXPECT_STREQ(f.getParamLabel(8), "Band 8");
	EXPECT_STREQ(f.getParamLabel(9), "Wet");
	EXPECT_EQ(f.getParamMax(0), 1.0f);
	EXPECT_EQ(f.getParamMax(12), 4.0f);
}

TEST(Bassboost, TheLowEndRisesWithTheBoostAndBoostZeroIsTransparent)
{
	// Low enough for the first boost to pass the comparison with its predecessor.
	double previous = -1e9;
	for (float boost : {0.0f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f})
	{
		BassboostFilter f;
		ASSERT_EQ(f.setParams(boost), Cantabo::NO_ERROR);
		double low = gainAt(f, 60), high = gainAt(f, 5000);
		EXPECT_NEAR(high, 0.0, 0.1) << "boost " << boost;
		if (boost == 0)
		{
			EXPECT_NEAR(low, 0.0, 0.1);
		}
		// Each larger boost must widen the gap between 60 Hz and 5000 Hz by more than 1 dB.
		EXPECT_GT(low - high, previous + 1.0) << "boost " << boost;
		// A boost b may raise a tone by a factor of at most 1 + b: about 6 dB for 1 and 20.8 dB
		// for 10.
		EXPECT_LE(low, dB(1 + boost) + 0.5) << "boost " << boost;
		previous = low - high;
	}
	// Boost 0 passes any sound unchanged, a latency later.
	BassboostFilter f;
	ASSERT_EQ(f.setParams(0), Cantabo::NO_ERROR);
	auto inst = instance(f);
	Signal s = noise(5000, 2), input = s;
	run(*inst, s, RATE, 512);
	for (size_t i = LATENCY; i < s.frames(); i++)
		ASSERT_NEAR(s.at(i, 0), input.at(i - LATENCY, 0), 1e-4) << i;
}

TEST(Bassboost, SetParamsChecksTheBoost)
{
	for (float boost : {-1.0f, 10.5f, NAN, INFINITY})
	{
		BassboostFilter f;
		EXPECT_EQ(f.setParams(boost), Cantabo::INVALID_PARAMETER);
		// A refused boost leaves the default of 2 in place.
		EXPECT_EQ(f.mBoost, 2.0f);
	}
	BassboostFilter f;
	EXPECT_EQ(f.setParams(0), Cantabo::NO_ERROR);
	EXPECT_STREQ(f.getParamLabel(1), "Boost");
	EXPECT_STREQ(f.getParamLabel(2), "Wet");
	EXPECT_EQ(f.getParamMax(1), 10.0f);
	// A live boost far out of range is used at the top of the range.
	auto live = instance(f);
	live->setFilterParameter(1, 1e30f);
	Signal s = noise(3000, 1);
	run(*live, s, RATE);
	EXPECT_TRUE(allFinite(s));
}

// Lo-fi: the held sample rate and the number of levels for a bit depth.
#include "test_filters_support.h"
#include "cantabo_lofifilter.h"

#include <set>

using namespace FilterTest;
using Cantabo::LofiFilter;
using Cantabo::LofiFilterInstance;

namespace
{
// A rising ramp from -1 to just below 1: every input sample distinct.
Signal ramp(size_t aFrames, unsigned int aChannels = 1)
{
	Signal s(aChannels, aFrames);
	for (unsigned int c = 0; c < aChannels; c++)
		for (size_t i = 0; i < aFrames; i++)
			s.at(i, c) = -1.0f + 2.0f * (float)i / (float)aFrames;
	return s;
}

// Since neighbouring samples of a ramp differ, each change after the filter marks a newly taken
// sample; a signal of 0 or 1 frames gives 0.
size_t changes(const Signal &aSignal, unsigned int aChannel)
{
	size_t n = 0;
	for (size_t i = 1; i < aSignal.frames(); i++)
		n += aSignal.at(i, aChannel) != aSignal.at(i - 1, aChannel);
	return n;
}
} // namespace

TEST(Lofi, HoldsAtTheTargetRate)
{
	struct Case
	{
		float mTarget, mRate;
	} cases[] = {{4000, 44100}, {1000, 48000}, {22000, 44100}, {100, 8000}, {7000, 192000}};
	for (const Case &c : cases)
	{
		LofiFilter f;
		// Sixteen bits put the levels about 0.000015 apart, finer than the 0.00009 between samples
		// taken at 22000 Hz, so rounding hides no change.
		ASSERT_EQ(f.setParams(c.mTarget, 16), Cantabo::NO_ERROR);
		auto inst = instance(f);
		Signal s = ramp((size_t)c.mRate, 2); // one second
		run(*inst, s, c.mRate, 500);
		// Over one second the count reads directly as Hz. The first sample taken is not a change,
		// so 4000 takes give 3999, which the tolerance of 2 absorbs.
		for (unsigned int ch = 0; ch < 2; ch++)
			EXPECT_NEAR((double)changes(s, ch), c.mTarget, 2.0) << c.mTarget << " Hz at " << c.mRate;
	}
	// The first sample is taken and held for the next 11 at the defaults.
	LofiFilter f;
	auto inst = instance(f);
	Signal s = ramp(100);
	run(*inst, s, 44100);
	// 44100 / 4000 is 11.025, so samples 0 to 11 share one value and 12 is the first new one. The
	// short ramp has risen by 0.24 there, more than the 0.125 between levels at the default 3
	// bits.
	for (size_t i = 1; i < 12; i++)
		EXPECT_EQ(s.at(i), s.at(0));
	EXPECT_NE(s.at(12), s.at(11));
}

TEST(Lofi, BitDepthGivesItsNumberOfLevels)
{
	for (float bits : {1.0f, 2.0f, 3.0f, 4.0f, 8.0f})
	{
		LofiFilter f;
		ASSERT_EQ(f.setParams(22000, bits), Cantabo::NO_ERROR);
		auto inst = instance(f);
		Signal s = ramp(200000);
		run(*inst, s, 22000); // a target at the block rate takes every sample
		std::set<float> levels(s.mData.begin(), s.mData.end());
		// One bit gives 4 levels and 8 bits give 512, with about 390 ramp samples for each. The
		// ramp stops short of 1, so a level at 1 itself never adds to the count.
		EXPECT_EQ(levels.size(), (size_t)std::pow(2.0f, bits + 1)) << bits << " bits";
		EXPECT_EQ(*levels.begin(), -1.0f);
	}
	LofiFilter f;
	ASSERT_EQ(f.setParams(22000, 1), Cantabo::NO_ERROR);
	auto inst = instance(f);
	Signal s = ramp(1000);
	run(*inst, s, 22000);
	std::set<float> levels(s.mData.begin(), s.mData.end());
	EXPECT_EQ(levels, (std::set<float>{-1.0f, -0.5f, 0.0f, 0.5f}));
}

TEST(Lofi, LiveValuesOutsideTheRangesStaySafe)
{
	struct Case
	{
		float mTarget, mBits;
		// 44099 is the number of neighbouring pairs in 44100 frames, so a target of 0 or below
		// must let each sample through.
		size_t mChanges; // over one second of ramp at 44100 Hz, 0 for "not checked"
	} cases[] = {{0, 16, 44099}, {-100, 16, 44099}, {1e-30f, 16, 100}, {1e30f, 16, 22000}, {4000, 1000, 4000},
		{4000, -5, 0}, {4000, 0, 0}};
	for (const Case &c : cases)
	{
		LofiFilter f;
		auto inst = instance(f);
		// Live values go straight to the instance and skip the check in setParams.
		inst->setFilterParameter(LofiFilterInstance::SAMPLERATE, c.mTarget);
		inst->setFilterParameter(LofiFilterInstance::BITDEPTH, c.mBits);
		Signal s = ramp(44100, 3);
		run(*inst, s, 44100);
		ASSERT_TRUE(allFinite(s)) << c.mTarget << " " << c.mBits;
		if (c.mChanges)
		{
			EXPECT_NEAR((double)changes(s, 2), (double)c.mChanges, 2.0) << c.mTarget << " " << c.mBits;
		}
	}
	// A hold left from a very low rate ends as soon as the rate goes up.
	LofiFilter f;
	auto inst = instance(f);
	inst->setFilterParameter(LofiFilterInstance::SAMPLERATE, 100);
	inst->setFilterParameter(LofiFilterInstance::BITDEPTH, 16);
	Signal s = ramp(512);
	run(*inst, s, 44100);
	inst->setFilterParameter(LofiFilterInstance::SAMPLERATE, 22000);
	Signal t = ramp(512);
	run(*inst, t, 44100);
	// At 100 Hz a hold lasts 441 samples, so the one begun at 441 would still cover the first 370
	// of this signal and leave about 71 changes. Ending it at once gives about 255.
	EXPECT_GT(changes(t, 0), 200u);
}

TEST(Lofi, SetParamsChecksBothValues)
{
	struct Case
	{
		float mRate, mBits;
		Cantabo::result mResult;
	} cases[] = {{8000, 8, Cantabo::NO_ERROR}, {100, 0.5f, Cantabo::NO_ERROR}, {0, 8, Cantabo::INVALID_PARAMETER},
		{8000, -1, Cantabo::INVALID_PARAMETER}, {50, 8, Cantabo::INVALID_PARAMETER},
		{8000, 17, Cantabo::INVALID_PARAMETER}, {NAN, 8, Cantabo::INVALID_PARAMETER},
		{8000, INFINITY, Cantabo::INVALID_PARAMETER}};
	for (const auto &c : cases)
	{
		LofiFilter f;
		EXPECT_EQ(f.setParams(c.mRate, c.mBits), c.mResult) << c.mRate << " " << c.mBits;
		if (c.mResult != Cantabo::NO_ERROR)
		{
			// A refusal must store neither value, even when the other one is valid, as with a rate
			// of 0 and 8 bits.
			EXPECT_TRUE(f.mSampleRate == 4000.0f && f.mBitdepth == 3.0f);
		}
	}
	LofiFilter f;
	EXPECT_EQ(f.getParamCount(), 3);
	EXPECT_STREQ(f.getParamLabel(1), "Samplerate");
	EXPECT_EQ(f.getParamLabel(3), nullptr);
	EXPECT_EQ(f.getParamMax(1), 22000.0f);
	EXPECT_EQ(f.getParamMin(2), 0.5f);
}

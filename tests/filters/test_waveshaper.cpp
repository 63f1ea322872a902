// Wave shaper: its curve on a ramp, and safe results where the curve has a pole.
#include "test_filters_support.h"
#include "cantabo_waveshaperfilter.h"

using namespace FilterTest;
using Cantabo::WaveShaperFilter;
using Cantabo::WaveShaperFilterInstance;

TEST(WaveShaper, ItsCurveOnARamp)
{
	struct Point
	{
		// The expected values fit y = (1 + k)x / (1 + k|x|) with k = 2a / (1 - a). Amount 0.5
		// gives k = 2, so 0.5 becomes 1.5 / 2 = 0.75. At amount 1, where k would be infinite, they
		// fit k = 200. At amount -0.5 the denominator is 0 for an input of 1.5, which must come
		// out unchanged.
		float mAmount, mIn, mOut;
	} points[] = {{0, 0.3f, 0.3f}, {0, -0.9f, -0.9f}, {0.5f, 0.5f, 0.75f}, {0.5f, -1, -1}, {1, 0.1f, 20.1f / 21},
		{1, -0.5f, -201.0f / 202 * 1}, {-1, 0.5f, 0}, {-1, -0.99f, 0}, {-0.5f, 0.5f, 0.25f},
		{-0.5f, 1.5f, 1.5f}, {-1, 1, 1}, {-1, -2, -2}, {0.5f, 3, 9.0f / 7}};
	for (const Point &p : points)
	{
		WaveShaperFilter f;
		ASSERT_EQ(f.setParams(p.mAmount), Cantabo::NO_ERROR);
		auto inst = instance(f);
		Signal s(1, 1);
		s.at(0) = p.mIn;
		run(*inst, s, 44100);
		EXPECT_NEAR(s.at(0), p.mOut, 1e-5) << "amount " << p.mAmount << ", " << p.mIn;
	}
	// The whole ramp: monotonic and finite for every amount, at every level a mix may reach.
	for (float amount : {-1.0f, -0.99f, -0.5f, 0.0f, 0.3f, 0.99f, 1.0f})
	{
		WaveShaperFilter f;
		ASSERT_EQ(f.setParams(amount), Cantabo::NO_ERROR);
		auto inst = instance(f);
		Signal s(1, 4001);
		// Steps of 0.002 from -4 to 4 cross the poles on both sides of zero.
		for (size_t i = 0; i < s.frames(); i++)
			s.at(i) = -4.0f + 8.0f * (float)i / 4000.0f;
		run(*inst, s, 44100);
		ASSERT_TRUE(allFinite(s)) << amount;
		// Equal neighbours are allowed because the curve can be flat: amount -1 turns 0.5 and
		// -0.99 both into 0.
		for (size_t i = 1; i < s.frames(); i++)
			ASSERT_GE(s.at(i), s.at(i - 1)) << "amount " << amount << " at " << i;
	}
}

TEST(WaveShaper, LiveAmountsAreKeptWithinTheirRange)
{
	struct Case
	{
		float mLive, mUsed;
	} cases[] = {{5, 1}, {-7, -1}, {1e30f, 1}, {0.25f, 0.25f}};
	for (const Case &c : cases)
	{
		WaveShaperFilter f, reference;
		ASSERT_EQ(reference.setParams(c.mUsed), Cantabo::NO_ERROR);
		auto live = instance(f), ref = instance(reference);
		live->setFilterParameter(WaveShaperFilterInstance::AMOUNT, c.mLive);
		Signal a = noise(600, 2, 3, 1.5f), b = a;
		run(*live, a, 44100);
		run(*ref, b, 44100);
		// Exact equality holds only if the live amount is limited to the very value the reference
		// was given.
		EXPECT_EQ(a.mData, b.mData) << c.mLive;
	}
	for (float bad : {1.5f, -1.01f, NAN})
	{
		WaveShaperFilter f;
		EXPECT_EQ(f.setParams(bad), Cantabo::INVALID_PARAMETER);
		EXPECT_EQ(f.mAmount, 0.0f);
	}
	WaveShaperFilter f;
	EXPECT_EQ(f.setParams(-1), Cantabo::NO_ERROR);
	EXPECT_STREQ(f.getParamLabel(1), "Amount");
	EXPECT_STREQ(f.getParamLabel(7), "Wet");
	EXPECT_EQ(f.getParamMin(1), -1.0f);
}

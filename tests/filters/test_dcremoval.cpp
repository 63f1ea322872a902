// DC removal: an offset is gone within the filter's window.
#include "test_filters_support.h"
#include "cantabo_dcremovalfilter.h"

using namespace FilterTest;
using Cantabo::DCRemovalFilter;
using Cantabo::DCRemovalFilterInstance;

TEST(DCRemoval, AnOffsetFallsAwayWithinTheWindow)
{
	struct Case
	{
		float mLength, mRate;
		unsigned int mWindow;
	} cases[] = {{0.1f, 44100, 4410}, {0.01f, 48000, 480}, {0.05f, 8000, 400}, {0.02f, 192000, 3840}};
	for (const Case &c : cases)
	{
		DCRemovalFilter f;
		ASSERT_EQ(f.setParams(c.mLength), Cantabo::NO_ERROR);
		auto inst = instance(f);
		Signal s(2, 3 * c.mWindow);
		for (float &v : s.mData)
			v = 0.5f;
		run(*inst, s, c.mRate, 512);
		EXPECT_EQ(static_cast<DCRemovalFilterInstance *>(inst.get())->mWindow.frames(), c.mWindow);
		// During the first window the output is c - k c / window after k samples.
		EXPECT_NEAR(s.at(c.mWindow / 2 - 1, 0), 0.5f - 0.5f * (float)(c.mWindow / 2) / c.mWindow, 1e-5);
		for (size_t i = c.mWindow - 1; i < s.frames(); i++)
			for (unsigned int ch = 0; ch < 2; ch++)
				ASSERT_LT(std::fabs(s.at(i, ch)), 1e-3f) << "sample " << i << " at " << c.mRate;
	}
	// An offset under a tone: the tone stays, the offset goes.
	DCRemovalFilter f;
	auto inst = instance(f);
	const size_t frames = 44100;
	Signal s = sine(441, 44100, frames);
	for (float &v : s.mData)
		v += 0.5f;
	run(*inst, s, 44100);
	double mean = 0;
	for (size_t i = 4410; i < frames; i++)
		mean += s.at(i);
	mean /= (double)(frames - 4410);
	EXPECT_LT(std::fabs(mean), 1e-3);
	EXPECT_NEAR(amplitudeAt(s.channel(0) + 4410, frames - 4410, 441, 44100), 0.5, 0.01);
}

TEST(DCRemoval, TheWindowIsTakenWhenTheInstanceIsMadeAndBadInputIsForgotten)
{
	DCRemovalFilter f;
	auto early = instance(f);
	ASSERT_EQ(f.setParams(0.05f), Cantabo::NO_ERROR);
	auto later = instance(f);
	Signal s = noise(512, 1);
	run(*early, s, 44100);
	run(*later, s, 44100);
	auto *dc = static_cast<DCRemovalFilterInstance *>(early.get());
	EXPECT_EQ(dc->mWindow.frames(), 4410u) << "made before the change, it keeps the window it was made with";
	EXPECT_EQ(static_cast<DCRemovalFilterInstance *>(later.get())->mWindow.frames(), 2205u);
	ASSERT_EQ(f.setParams(0.2f), Cantabo::NO_ERROR);
	run(*early, s, 44100);
	EXPECT_EQ(dc->mWindow.frames(), 4410u) << "sized once";

	// A sample that is not finite does not stay in the sums.
	auto hit = instance(f), fresh = instance(f);
	Signal bad = noise(512, 2);
	bad.at(10, 0) = INFINITY;
	bad.at(20, 1) = NAN;
	run(*hit, bad, 44100);
	EXPECT_TRUE(allFinite(bad));
	Signal after = noise(20000, 2, 9), reference = after;
	run(*hit, after, 44100);
	run(*fresh, reference, 44100);
	EXPECT_EQ(after.mData, reference.mData);

	// Wet 0: unchanged.
	auto dry = instance(f);
	dry->setFilterParameter(0, 0);
	Signal t = noise(3000, 2), original = t;
	run(*dry, t, 44100);
	EXPECT_EQ(t.mData, original.mData);
}

TEST(DCRemoval, SetParamsChecksTheLength)
{
	for (float length : {0.0f, -1.0f, 10.5f, NAN, INFINITY})
	{
		DCRemovalFilter f;
		EXPECT_EQ(f.setParams(length), Cantabo::INVALID_PARAMETER) << length;
		// A refused length leaves the constructed 0.1 s in place.
		EXPECT_EQ(f.mLength, 0.1f);
	}
	DCRemovalFilter f;
	EXPECT_EQ(f.setParams(10.0f), Cantabo::NO_ERROR);
	EXPECT_EQ(f.getParamCount(), 1);
	// Index 3 is beyond the single parameter and still answers "Wet", so a null label cannot serve
	// as the end of this filter's list.
	EXPECT_STREQ(f.getParamLabel(3), "Wet");
}

// Reverb: the tail's decay time against room size and damping, freeze, and what wet and width do.
#include "test_filters_support.h"
#include "cantabo_freeverbfilter.h"

using namespace FilterTest;
using Cantabo::FreeverbFilter;
using Cantabo::FreeverbFilterInstance;

namespace
{
constexpr float RATE = 44100;
constexpr size_t WINDOW = 2048;

// Seconds for the tail of an impulse to fall by 60 dB, from the slope of its energy in windows
// between 0.1 s and 0.8 s; with aHighs, of the tail's sample-to-sample differences, which weigh the
// high frequencies that damping takes out first.
double decayTime(float aRoomSize, float aDamp, bool aHighs = false)
{
	FreeverbFilter f;
	// EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used in a
	// function that returns one.
	EXPECT_EQ(f.setParams(0, aRoomSize, aDamp, 1), Cantabo::NO_ERROR);
	auto inst = instance(f);
	Signal s(2, (size_t)RATE);
	s.at(0, 0) = 1.0f;
	s.at(0, 1) = 1.0f;
	run(*inst, s, RATE);
	// The loop runs from the end so that s.at(i - 1) is still the original sample when it is
	// subtracted; going forward would use differences already written.
	if (aHighs)
		for (size_t i = s.frames() - 1; i > 0; i--)
			s.at(i, 0) -= s.at(i - 1, 0);
	std::vector<double> t, level;
	// This gives 15 windows of about 46 ms, starting at frame 4410. The tail must not reach exact
	// silence in any of them, as the level would be minus infinity and spoil the slope.
	for (size_t start = (size_t)(0.1 * RATE); start + WINDOW <= (size_t)(0.8 * RATE); start += WINDOW)
	{
		t.push_back((double)start / RATE);
		level.push_back(dB(rms(s.channel(0) + start, WINDOW)));
	}
	double mt = 0, ml = 0;
	for (size_t i = 0; i < t.size(); i++)
	{
		mt += t[i];
		ml += level[i];
	}
	mt /= (double)t.size();
	ml /= (double)t.size();
	// A least-squares line through time and level: num / den is the slope in dB per second. A
	// slope of -30 gives a decay time of 2 seconds.
	double num = 0, den = 0;
	for (size_t i = 0; i < t.size(); i++)
	{
		num += (t[i] - mt) * (level[i] - ml);
		den += (t[i] - mt) * (t[i] - mt);
	}
	return -60.0 / (num / den);
}
} // namespace

TEST(Freeverb, TheTailLastsLongerInALargerRoomAndShorterWithMoreDamping)
{
	const float rooms[] = {0.1f, 0.4f, 0.7f, 0.95f};
	double previous = 0;
	for (float room : rooms)
	{
		double t = decayTime(room, 0);
		// Undamped, the tail decays as the combs' feedback g does: 60 dB in 3 L / (rate x -log10 g)
		// seconds for the average comb length L.
		double g = room * 0.28 + 0.7, averageLength = 1378.0 + 11.5;
		// For room size 0.4, g is 0.812 and -log10 g about 0.0904, so the result is 3 x 1389.5 /
		// (44100 x 0.0904), about 1.05 s.
		double expected = 3.0 * averageLength / (RATE * -log10(g));
		EXPECT_NEAR(t, expected, 0.25 * expected) << "room size " << room;
		EXPECT_GT(t, previous) << "room size " << room;
		previous = t;
	}
	// Reset high, since the times must now fall, and the first comparison has to pass.
	previous = 1e9;
	for (float damp : {0.0f, 0.3f, 0.6f, 1.0f})
	{
		double t = decayTime(0.8f, damp, true);
		// Each step up in damping must shorten the time by more than 2%, so a setting with hardly
		// any effect fails.
		EXPECT_LT(t, 0.98 * previous) << "damp " << damp;
		previous = t;
	}
}

TEST(Freeverb, FreezeHoldsTheTailAndShutsOutNewSound)
{
	FreeverbFilter f;
	auto a = instance(f), b = instance(f);
	Signal sound = noise((size_t)(0.3 * RATE), 2);
	// run works in place, so the second instance needs its own copy of the noise. Equal input
	// leaves both reverbs in the same state before the freeze.
	Signal soundB = sound;
	run(*a, sound, RATE);
	run(*b, soundB, RATE);
	a->setFilterParameter(FreeverbFilterInstance::FREEZE, 1);
	b->setFilterParameter(FreeverbFilterInstance::FREEZE, 1);
	Signal quiet(2, (size_t)(3 * RATE));
	Signal loud = noise((size_t)(3 * RATE), 2, 11);
	run(*a, quiet, RATE);
	run(*b, loud, RATE);
	// Exact equality is possible because both instances hold the same tail; a trace of the loud
	// input in b would break it.
	EXPECT_EQ(quiet.mData, loud.mData) << "new sound does not enter a frozen reverb (and wet 1 has no dry part)";
	// Each stretch is 8192 frames, about 0.19 s, and the two lie two seconds apart, where a
	// decaying tail would differ clearly in level.
	double early = rms(quiet.channel(0) + (size_t)(0.5 * RATE), WINDOW * 4);
	double late = rms(quiet.channel(0) + (size_t)(2.5 * RATE), WINDOW * 4);
	EXPECT_GT(early, 0.01);
	EXPECT_NEAR(dB(late / early), 0.0, 1.0) << "the tail holds";
	a->setFilterParameter(FreeverbFilterInstance::FREEZE, 0);
	Signal after(2, (size_t)(3 * RATE));
	run(*a, after, RATE);
	// At the default room size of 0.5, g is 0.84 and the undamped tail falls 60 dB in about 1.25
	// s, so 2.5 s is ample for the 40 dB asked for.
	EXPECT_LT(dB(rms(after.channel(0) + (size_t)(2.5 * RATE), WINDOW) / early), -40.0) << "and decays again";
}

TEST(Freeverb, WetAndWidthDoWhatTheySay)
{
	Signal input = noise(20000, 2, 5);
	for (unsigned int c = 0; c < 2; c++) // different sides
		for (size_t i = 0; i < input.frames(); i += 2 + c)
			input.at(i, c) = 0;
	FreeverbFilter f;
	// Four instances get the same input and differ in at most one live parameter; full keeps the
	// defaults and is the reference for the others.
	auto dry = instance(f), half = instance(f), full = instance(f), narrow = instance(f);
	dry->setFilterParameter(0, 0);
	half->setFilterParameter(0, 0.5f);
	narrow->setFilterParameter(FreeverbFilterInstance::WIDTH, 0);
	Signal d = input, h = input, w = input, n = input;
	run(*dry, d, RATE);
	run(*half, h, RATE);
	run(*full, w, RATE);
	run(*narrow, n, RATE);
	// The dry gain is 2 at wet 0, 1 at wet 0.5 and 0 at wet 1. An input sample of 0.2 gives 0.4,
	// then 0.2 plus half the reverb, then the reverb alone.
	for (size_t i = 0; i < input.mData.size(); i++)
	{
		ASSERT_FLOAT_EQ(d.mData[i], 2.0f * input.mData[i]) << "wet 0: twice the input, no reverb";
		// Wet 0.5: dry gain 1 and half the wet gain of wet 1.
		ASSERT_NEAR(h.mData[i] - input.mData[i], 0.5f * w.mData[i], 1e-5f) << i;
	}
	for (size_t i = 0; i < input.frames(); i++)
		ASSERT_FLOAT_EQ(n.at(i, 0), n.at(i, 1)) << "width 0: both sides carry the same mix";
	// Width 1 keeps the sides apart.
	double difference = 0;
	for (size_t i = 0; i < input.frames(); i++)
		difference += std::fabs(w.at(i, 0) - w.at(i, 1));
	EXPECT_GT(difference / (double)input.frames(), 0.01);
}

TEST(Freeverb, OtherChannelCountsAndBadValuesStaySafe)
{
	FreeverbFilter f;
	for (unsigned int channels : {1u, 3u, 8u})
	{
		auto inst = instance(f);
		// Live values go past setParams' checks. One second is about 32 passes through an average
		// comb, enough for feedback above 1 to grow visibly, and taken as given this one would
		// soon overflow.
		inst->setFilterParameter(FreeverbFilterInstance::ROOMSIZE, 1e30f);
		inst->setFilterParameter(FreeverbFilterInstance::DAMP, -5);
		Signal s = noise(44100, channels), original = s;
		run(*inst, s, RATE);
		ASSERT_TRUE(allFinite(s));
		EXPECT_NE(s.mData, original.mData);
		// Channels past the pair pass unchanged.
		for (unsigned int c = 2; c < channels; c++)
			for (size_t i = 0; i < s.frames(); i++)
				ASSERT_EQ(s.at(i, c), original.at(i, c));
	}
	struct Case
	{
		// The cases mark the limits: room size and width must be above 0, mode and damp may be 0,
		// and 1 is accepted for all four.
		float mMode, mRoom, mDamp, mWidth;
		Cantabo::result mResult;
	} cases[] = {{0, 0.5f, 0.5f, 1, Cantabo::NO_ERROR}, {1, 1, 1, 1, Cantabo::NO_ERROR},
		{1.5f, 0.5f, 0.5f, 1, Cantabo::INVALID_PARAMETER}, {0, 0, 0.5f, 1, Cantabo::INVALID_PARAMETER},
		{0, 0.5f, -0.1f, 1, Cantabo::INVALID_PARAMETER}, {0, 0.5f, 0.5f, 0, Cantabo::INVALID_PARAMETER},
		{0, 1.1f, 0.5f, 1, Cantabo::INVALID_PARAMETER}, {0, 0.5f, 2, 1, Cantabo::INVALID_PARAMETER},
		{NAN, 0.5f, 0.5f, 1, Cantabo::INVALID_PARAMETER}, {0, 0.5f, 0.5f, INFINITY, Cantabo::INVALID_PARAMETER}};
	for (const auto &c : cases)
	{
		FreeverbFilter g;
		EXPECT_EQ(g.setParams(c.mMode, c.mRoom, c.mDamp, c.mWidth), c.mResult)
			<< c.mMode << " " << c.mRoom << " " << c.mDamp << " " << c.mWidth;
		if (c.mResult != Cantabo::NO_ERROR)
		{
			EXPECT_TRUE(g.mMode == 0 && g.mRoomSize == 0.5f && g.mDamp == 0.5f && g.mWidth == 1);
		}
	}
	EXPECT_EQ(f.getParamType(1), (unsigned int)Cantabo::Filter::PARAM_BOOL);
	EXPECT_STREQ(f.getParamLabel(2), "Room size");
	// An index past the five parameters gives the label of parameter 0 here, where the echo filter
	// gives null.
	EXPECT_STREQ(f.getParamLabel(9), "Wet");
}

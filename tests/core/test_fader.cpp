/*
 * Drives a fader through timelines of time, expected value and expected state, passing the times
 * to valueAt in order. That call does more than read: it ends a fade that has run out and restarts
 * one when time runs backwards, so a step depends on the steps before it. The later tests check
 * the fields such a restart leaves behind, a fader that was not started, and how an oscillation
 * uses the same fields.
 */
#include "cantabo_fader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Cantabo::Fader;

namespace
{
struct Step
{
	double t;
	float value;
	int state; // mActive after the call
};

struct FaderCase
{
	const char *name;
	bool oscillate;
	float from, to;
	double duration, start;
	std::vector<Step> steps;
};

constexpr float TOLERANCE = 1e-6f;

// An oscillation is the midpoint plus half the range times a sine that begins at the start time.
// From 2 to 4 with period 4 and start 1, t = 2 is a quarter period and gives 3 + 1 = 4, while t =
// 4 is three quarters and gives 3 - 1 = 2.
const FaderCase FADER_CASES[] = {
	{"fade reaches its end value and finishes only after the end",
		false, 1, 0, 1.0, 10.0,
		{{10.5, 0.5f, Fader::FADING}, {11.0, 0.0f, Fader::FADING}, {11.01, 0.0f, Fader::FINISHED},
			{50.0, 0.0f, Fader::FINISHED}}},
	{"fade evaluated before its start restarts from where it was",
		false, 0, 1, 1.0, 5.0,
		{{5.5, 0.5f, Fader::FADING}, {4.0, 0.5f, Fader::FADING}, {4.25, 0.75f, Fader::FADING},
			{4.5, 1.0f, Fader::FADING}, {4.51, 1.0f, Fader::FINISHED}}},
	{"fade between equal values survives time going backwards",
		false, 0.3f, 0.3f, 1.0, 5.0,
		{{5.5, 0.3f, Fader::FADING}, {4.0, 0.3f, Fader::FADING}, {4.5, 0.3f, Fader::FADING},
			{7.0, 0.3f, Fader::FINISHED}}},
	{"fade restarted exactly at its end stays at its end value",
		false, 0, 1, 1.0, 5.0,
		{{6.0, 1.0f, Fader::FADING}, {4.0, 1.0f, Fader::FINISHED}, {4.1, 1.0f, Fader::FINISHED}}},
	{"oscillation starts in the middle and rises first",
		true, 0, 1, 2.0, 0.0,
		{{0.0, 0.5f, Fader::OSCILLATING}, {0.5, 1.0f, Fader::OSCILLATING}, {1.0, 0.5f, Fader::OSCILLATING},
			{1.5, 0.0f, Fader::OSCILLATING}, {1000.5, 1.0f, Fader::OSCILLATING}}},
	{"oscillation with the values reversed swings between the same two values",
		true, 1, 0, 2.0, 0.0,
		{{0.0, 0.5f, Fader::OSCILLATING}, {0.5, 1.0f, Fader::OSCILLATING}, {1.5, 0.0f, Fader::OSCILLATING}}},
	{"oscillation away from zero",
		true, 2, 4, 4.0, 1.0,
		{{1.0, 3.0f, Fader::OSCILLATING}, {2.0, 4.0f, Fader::OSCILLATING}, {4.0, 2.0f, Fader::OSCILLATING}}},
	{"oscillation evaluated before its start begins there",
		true, 0, 1, 2.0, 10.0,
		{{5.0, 0.5f, Fader::OSCILLATING}, {5.5, 1.0f, Fader::OSCILLATING}}},
};
} // namespace

TEST(Fader, FadesAndOscillationsFollowTheirTimeline)
{
	for (const FaderCase &c : FADER_CASES)
	{
		SCOPED_TRACE(c.name);
		Fader f;
		if (c.oscillate)
			f.startOscillation(c.from, c.to, c.duration, c.start);
		else
			f.startFade(c.from, c.to, c.duration, c.start);
		for (const Step &s : c.steps)
		{
			float v = f.valueAt(s.t);
			EXPECT_NEAR(s.value, v, TOLERANCE) << "at t = " << s.t;
			EXPECT_EQ(s.state, f.mActive) << "at t = " << s.t;
		}
	}
}

TEST(Fader, BackwardsRestartEndsWhenTheRemainingTimeHasPassed)
{
	Fader f;
	f.startFade(0, 1, 1.0, 5.0);
	f.valueAt(5.5);
	// Half the value and half the time were left at 5.5. The restart at 4.0 keeps both, so the end
	// moves to 4.0 + 0.5 = 4.5.
	f.valueAt(4.0);
	EXPECT_DOUBLE_EQ(4.5, f.mEndTime);
	EXPECT_DOUBLE_EQ(0.5, f.mTime);
	EXPECT_FLOAT_EQ(0.5f, f.mDelta);
}

TEST(Fader, AFaderThatWasNeverStartedGivesANumber)
{
	for (double t : {0.0, -1.0, 3.0})
	{
		Fader f;
		float v = f.valueAt(t);
		EXPECT_TRUE(std::isfinite(v)) << "at t = " << t;
		EXPECT_EQ(0.0f, v);
	}
}

TEST(Fader, OscillationRateIsTwoPiOverThePeriod)
{
	Fader f;
	f.startOscillation(-1, 1, 0.25, 0);
	// While oscillating, mEndTime holds the angular rate instead of an end time. The constant is
	// two pi rounded to float; a two pi in full double precision would fail this comparison.
	EXPECT_DOUBLE_EQ(6.2831854820251465 / 0.25, f.mEndTime);
	// Half the distance between the ends: (1 - -1) / 2.
	EXPECT_FLOAT_EQ(1.0f, f.mDelta);
	EXPECT_NEAR(1.0f, f.valueAt(0.0625), TOLERANCE); // a quarter period: the top of the swing
}

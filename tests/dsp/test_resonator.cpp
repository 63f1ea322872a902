// The two-pole resonator and the antiresonator: coefficients, unity gain at 0 Hz, the peak at the
// centre frequency, and the antiresonator undoing the resonator.
#include "cantabo_resonator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Cantabo::Resonator;

namespace
{
constexpr int RATE = 11025;
constexpr double PI = 3.14159265358979323846;

// Steady-state gain of aResonator (resonate) for a sine of aFrequency Hz.
double sineGain(Resonator aResonator, double aFrequency)
{
	double peak = 0;
	for (int i = 0; i < 8000; i++)
	{
		const double y = aResonator.resonate((float)std::sin(2 * PI * aFrequency * i / RATE));
		// The first 6000 samples are left out so the start-up transient has died away; aResonator
		// is a copy, so the caller's memories stay as they were.
		if (i >= 6000)
			peak = std::max(peak, std::fabs(y));
	}
	return peak;
}
} // namespace

TEST(KlattResonator, CoefficientsFollowTheFormulas)
{
	Resonator r;
	// Nonzero memories show below that setResonator changes only the coefficients.
	r.mP1 = 0.25f;
	r.mP2 = -0.5f;
	r.setResonator(500, 60, RATE);
	// Pole radius, about 0.983 for a 60 Hz bandwidth.
	const double rr = std::exp(-PI * 60 / RATE);
	EXPECT_NEAR(r.mC, -rr * rr, 1e-6);
	EXPECT_NEAR(r.mB, 2 * rr * std::cos(2 * PI * 500 / RATE), 1e-6);
	EXPECT_NEAR(r.mA, 1 - r.mB - r.mC, 1e-6);
	EXPECT_FLOAT_EQ(r.mP1, 0.25f); // retuning keeps the memories
	EXPECT_FLOAT_EQ(r.mP2, -0.5f);

	Resonator z;
	z.setAntiresonator(500, 60, RATE);
	EXPECT_NEAR(z.mA, 1 / r.mA, 1e-4);
	EXPECT_NEAR(z.mB, -r.mB / r.mA, 1e-4);
	EXPECT_NEAR(z.mC, -r.mC / r.mA, 1e-4);

	z.setGain(2);
	EXPECT_NEAR(z.mA, 2 / r.mA, 1e-4);
	// Unlike retuning, clear zeroes the memories along with the coefficients.
	z.clear();
	EXPECT_EQ(z.mA, 0);
	EXPECT_EQ(z.mB, 0);
	EXPECT_EQ(z.mC, 0);
	EXPECT_EQ(z.mP1, 0);
	EXPECT_EQ(z.mP2, 0);
}

TEST(KlattResonator, UnityAtZeroHertzAndPeakAtTheCentre)
{
	struct Case
	{
		int frequency, bandwidth;
	};
	for (const Case c : {Case{300, 60}, Case{1200, 90}, Case{2500, 150}, Case{4000, 300}})
	{
		SCOPED_TRACE(c.frequency);
		Resonator r;
		r.setResonator(c.frequency, c.bandwidth, RATE);
		float y = 0;
		// For constant input the output settles where y = A + B*y + C*y, which is 1 because A = 1
		// - B - C.
		for (int i = 0; i < 20000; i++)
			y = r.resonate(1.0f);
		EXPECT_NEAR(y, 1.0f, 1e-3);
		const double atCentre = sineGain(r, c.frequency);
		// Even 4000 * 1.3 = 5200 Hz stays below half the rate, 5512.5 Hz, so no probe aliases.
		EXPECT_GT(atCentre, sineGain(r, c.frequency * 0.7));
		EXPECT_GT(atCentre, sineGain(r, c.frequency * 1.3));
		EXPECT_GT(atCentre, 2.0);
	}
}

TEST(KlattResonator, AntiresonatorUndoesTheResonator)
{
	Resonator pole, zero;
	pole.setResonator(700, 100, RATE);
	zero.setAntiresonator(700, 100, RATE);
	unsigned int seed = 1;
	for (int i = 0; i < 2000; i++)
	{
		seed = seed * 1664525u + 1013904223u;
		// The top 24 bits fit a float exactly and give -0.5 up to just under 0.5; the first x is
		// about -0.2635.
		const float x = (float)(seed >> 8) / (float)(1u << 24) - 0.5f;
		EXPECT_NEAR(zero.antiresonate(pole.resonate(x)), x, 1e-4) << i;
	}
}

// Flanger: the delayed copy's delay follows the sweep, every channel at the same delay, and the
// line is allocated once.
#include "test_filters_support.h"
#include "cantabo_flangerfilter.h"

using namespace FilterTest;
using Cantabo::FlangerFilter;
using Cantabo::FlangerFilterInstance;

namespace
{
// How far back the copy mixed into output sample aN was read: out = (in + copy) / 2 at wet 1.
int delayAt(const Signal &aIn, const Signal &aOut, size_t aN, unsigned int aChannel, int aMost)
{
	float copy = 2.0f * aOut.at(aN, aChannel) - aIn.at(aN, aChannel);
	int best = -1;
	float bestError = 1e-5f;
	for (int lag = 0; lag <= aMost && (size_t)lag <= aN; lag++)
	{
		float error = std::fabs(copy - aIn.at(aN - lag, aChannel));
		if (error < bestError)
		{
			bestError = error;
			best = lag;
		}
	}
	return best;
}
} // namespace

TEST(Flanger, TheDelayFollowsTheSweepAndEveryChannelKeepsOnePhase)
{
	struct Case
	{
		float mDelay, mFreq, mRate;
		unsigned int mChannels;
	} cases[] = {{0.005f, 10, 44100, 2}, {0.002f, 3, 48000, 2}, {0.01f, 25, 22050, 4}, {0.005f, 10, 44100, 1}};
	for (const Case &c : cases)
	{
		FlangerFilter f;
		ASSERT_EQ(f.setParams(c.mDelay, c.mFreq), Cantabo::NO_ERROR);
		auto inst = instance(f);
		const size_t frames = (size_t)(c.mRate / c.mFreq) + 3000; // more than one sweep
		Signal in = noise(frames, c.mChannels, 7), out = in;
		run(*inst, out, c.mRate, 512);
		const int maxDelay = (int)ceilf(c.mRate * c.mDelay);
		int checked = 0;
		for (size_t n = 2 * (size_t)maxDelay; n < frames; n += 37)
		{
			double phase = 2.0 * PI * c.mFreq * (double)n / c.mRate;
			int expected = (int)floor(maxDelay * (cos(phase) + 1.0)) / 2;
			int got = delayAt(in, out, n, 0, maxDelay);
			EXPECT_NEAR(got, expected, 1) << "sample " << n << " at " << c.mRate;
			for (unsigned int ch = 1; ch < c.mChannels; ch++)
				EXPECT_EQ(delayAt(in, out, n, ch, maxDelay), got) << "channel " << ch << " sample " << n;
			checked++;
		}
		EXPECT_GT(checked, 50);
	}
}

TEST(Flanger, NotchesMoveWithTheSweep)
{
	// Output = (x + x delayed by D) / 2 cancels the frequency rate / (2 D); a very slow sweep holds
	// D for the measurement, and the phase decides D.
	const float rate = 44100;
	FlangerFilter f;
	ASSERT_EQ(f.setParams(0.004f, 0.001f), Cantabo::NO_ERROR);
	auto inst = instance(f);
	auto *fl = static_cast<FlangerFilterInstance *>(inst.get());
	for (double phase : {0.0, 1.0, 2.0})
	{
		fl->mIndex = phase;
		const int maxDelay = (int)ceilf(rate * 0.004f);
		const int d = (int)floor(maxDelay * (cos(phase) + 1.0)) / 2;
		const double notch = rate / (2.0 * d);
		for (double frequency : {notch, 2 * notch})
		{
			Signal s = sine(frequency, rate, 4096);
			run(*inst, s, rate);
			double level = amplitudeAt(s.channel(0) + 2048, 2048, frequency, rate) / 0.5;
			if (frequency == notch)
				EXPECT_LT(level, 0.05) << "notch at " << frequency << " Hz for delay " << d;
			else
				EXPECT_GT(level, 0.9) << "peak at " << frequency << " Hz for delay " << d;
		}
	}
}

TEST(Flanger, TheLineIsAllocatedOnceForTheLongestDelay)
{
	FlangerFilter f;
	auto inst = instance(f);
	auto *fl = static_cast<FlangerFilterInstance *>(inst.get());
	Signal s = noise(512, 2);
	run(*inst, s, 44100);
	const float *line = fl->mLines.line(0);
	EXPECT_EQ(fl->mLines.frames(), 4410u);
	for (float delay : {0.01f, 0.1f, 5.0f, 0.0f, -1.0f})
	{
		fl->setFilterParameter(FlangerFilterInstance::DELAY, delay);
		fl->setFilterParameter(FlangerFilterInstance::FREQ, delay * 1000);
		Signal t = noise(2048, 2, 3);
		run(*inst, t, 44100);
		EXPECT_EQ(fl->mLines.line(0), line);
		EXPECT_TRUE(allFinite(t));
	}
	// Wet 0 passes the sound while the line records.
	fl->setFilterParameter(0, 0);
	Signal t = noise(1000, 2, 4), original = t;
	run(*inst, t, 44100);
	EXPECT_EQ(t.mData, original.mData);
	// The sweep phase stays within a turn.
	EXPECT_GE(fl->mIndex, 0.0);
	EXPECT_LT(fl->mIndex, 2 * PI);
}

TEST(Flanger, SetParamsChecksBothValues)
{
	struct Case
	{
		float mDelay, mFreq;
		Cantabo::result mResult;
	} cases[] = {{0.01f, 5, Cantabo::NO_ERROR}, {0.1f, 100, Cantabo::NO_ERROR}, {0, 5, Cantabo::INVALID_PARAMETER},
		{0.01f, -1, Cantabo::INVALID_PARAMETER}, {0.2f, 5, Cantabo::INVALID_PARAMETER},
		{0.01f, 101, Cantabo::INVALID_PARAMETER}, {NAN, 5, Cantabo::INVALID_PARAMETER}};
	for (const auto &c : cases)
	{
		FlangerFilter f;
		EXPECT_EQ(f.setParams(c.mDelay, c.mFreq), c.mResult) << c.mDelay << " " << c.mFreq;
		if (c.mResult != Cantabo::NO_ERROR)
		{
			EXPECT_TRUE(f.mDelay == 0.005f && f.mFreq == 10.0f);
		}
	}
	FlangerFilter f;
	EXPECT_EQ(f.getParamMin(0), 0.0f);
	EXPECT_EQ(f.getParamMin(3), 0.001f);
	EXPECT_EQ(f.getParamMax(1), 0.1f);
}

// Echo: delay and decay read from an impulse, bounded delay lines and feedback.
#include "test_filters_support.h"
#include "cantabo_echofilter.h"

using namespace FilterTest;
using Cantabo::EchoFilter;
using Cantabo::EchoFilterInstance;

TEST(Echo, DelayAndDecayReadFromAnImpulse)
{
	struct Case
	{
		float mDelay, mDecay, mFilter, mRate;
		// A worked case: 0.3 x 44100 rounds in single precision to just above 13230, so the
		// ceiling gives 13231, while 0.01 x 48000 rounds to exactly 480.
		unsigned int mSamples; // ceil(delay x rate) in single precision
	} cases[] = {{0.3f, 0.7f, 0, 44100, 13231}, {0.01f, 0.5f, 0, 48000, 480}, {0.05f, 0.9f, 0, 8000, 400},
		{0.002f, 0.3f, 0, 192000, 385} /* 0.002 x 192000 is just above 384 in single precision */};
	for (const Case &c : cases)
	{
		EchoFilter f;
		ASSERT_EQ(f.setParams(c.mDelay, c.mDecay, c.mFilter), Cantabo::NO_ERROR);
		auto inst = instance(f);
		// The length leaves room for three echoes and the frame after each: at 480 samples the
		// last index read is 3 x 480 + 1 = 1441 of 1930 frames.
		Signal s(2, 4 * c.mSamples + 10);
		s.at(0, 0) = 1.0f;
		s.at(0, 1) = -0.5f;
		run(*inst, s, c.mRate, 512);
		// The first sound after the impulse is its echo, one delay later.
		size_t first = 1;
		// The search starts at 1 because frame 0 holds the impulse itself. If no echo comes, it
		// stops at the signal's length and the comparison below fails.
		while (first < s.frames() && s.at(first, 0) == 0.0f)
			first++;
		EXPECT_EQ(first, c.mSamples) << c.mDelay << " s at " << c.mRate;
		for (unsigned int k = 1; k <= 3; k++)
		{
			// Each trip round the line multiplies by the decay, so 0.7 gives 0.7, 0.49 and 0.343.
			// The right channel starts at -0.5, which would expose swapped or mixed channels.
			EXPECT_NEAR(s.at(k * c.mSamples, 0), std::pow(c.mDecay, (float)k), 1e-5) << "echo " << k;
			EXPECT_NEAR(s.at(k * c.mSamples, 1), -0.5f * std::pow(c.mDecay, (float)k), 1e-5) << "echo " << k;
			EXPECT_EQ(s.at(k * c.mSamples + 1, 0), 0.0f) << "one sample wide";
		}
	}
}

TEST(Echo, ShorteningTheDelayKeepsChannelsApartAndLengtheningStopsAtTheLine)
{
	EchoFilter f;
	ASSERT_EQ(f.setParams(0.1f, 0.5f), Cantabo::NO_ERROR);
	auto inst = instance(f);
	Signal first(2, 512);
	run(*inst, first, 44100); // the line is sized: 4410 frames
	auto *echo = static_cast<EchoFilterInstance *>(inst.get());
	EXPECT_EQ(echo->mLines.frames(), 4410u);
	echo->setFilterParameter(EchoFilterInstance::DELAY, 0.05f);
	Signal s(2, 20000);
	s.at(0, 0) = 1.0f; // only the left channel sounds
	run(*inst, s, 44100);
	EXPECT_EQ(echo->mDelayFrames, 2205u);
	EXPECT_NEAR(s.at(2205, 0), 0.5f, 1e-6);
	for (size_t i = 0; i < s.frames(); i++)
		ASSERT_EQ(s.at(i, 1), 0.0f) << "the right channel hears the left one at " << i;
	// A longer live delay than the line holds plays at the line's length; 0 or below at one sample.
	for (float live : {1.0f, 0.0f, -3.0f})
	{
		echo->setFilterParameter(EchoFilterInstance::DELAY, live);
		Signal t(2, 600);
		run(*inst, t, 44100);
		EXPECT_EQ(echo->mDelayFrames, live > 0 ? 4410u : 1u);
		EXPECT_TRUE(allFinite(t));
	}
}

TEST(Echo, FeedbackInUseAlwaysDecays)
{
	EchoFilter f;
	ASSERT_EQ(f.setParams(0.01f, 0.9f), Cantabo::NO_ERROR);
	auto inst = instance(f);
	// These live values lie outside what setParams accepts, so the decay of the tail depends on
	// how the instance limits them while filtering.
	inst->setFilterParameter(EchoFilterInstance::DECAY, 5.0f);
	inst->setFilterParameter(EchoFilterInstance::FILTER, -2.0f);
	Signal s = noise(44100, 1);
	Signal tail(1, 44100 * 20);
	run(*inst, s, 44100);
	// The tail is silent input, so what it holds afterwards is feedback alone. The start time of
	// 1.0 continues the stream after one second of noise.
	run(*inst, tail, 44100, 2048, 1.0);
	ASSERT_TRUE(allFinite(s));
	ASSERT_TRUE(allFinite(tail));
	EXPECT_LT(rms(tail.channel(0) + tail.frames() - 4410, 4410), 0.5 * rms(tail.channel(0), 4410))
		<< "the echoes die away";
}

TEST(Echo, SetParamsChecksEveryValue)
{
	struct Case
	{
		float mDelay, mDecay, mFilter;
		Cantabo::result mResult;
	} cases[] = {{0.5f, 0.7f, 0, Cantabo::NO_ERROR}, {10.0f, 0.99f, 0.99f, Cantabo::NO_ERROR},
		{0.5f, 0, 0, Cantabo::INVALID_PARAMETER}, {-1, 0.7f, 0, Cantabo::INVALID_PARAMETER},
		{0.5f, 0.7f, 1, Cantabo::INVALID_PARAMETER}, {0.5f, 1.0f, 0, Cantabo::INVALID_PARAMETER},
		{10.5f, 0.7f, 0, Cantabo::INVALID_PARAMETER}, {NAN, 0.7f, 0, Cantabo::INVALID_PARAMETER},
		{0.5f, INFINITY, 0, Cantabo::INVALID_PARAMETER}, {0.5f, 0.7f, NAN, Cantabo::INVALID_PARAMETER}};
	for (const auto &c : cases)
	{
		// A new filter for each case means that a refused call can be checked against the
		// untouched defaults.
		EchoFilter f;
		EXPECT_EQ(f.setParams(c.mDelay, c.mDecay, c.mFilter), c.mResult) << c.mDelay << " " << c.mDecay;
		if (c.mResult != Cantabo::NO_ERROR)
		{
			EXPECT_TRUE(f.mDelay == 0.3f && f.mDecay == 0.7f && f.mFilterFactor == 0.0f);
		}
	}
	EchoFilter f;
	ASSERT_EQ(f.setParams(0.5f), Cantabo::NO_ERROR);
	// The live maximum is the delay given to setParams, not a fixed limit.
	EXPECT_EQ(f.getParamMax(EchoFilterInstance::DELAY), 0.5f);
	EXPECT_EQ(f.getParamMax(EchoFilterInstance::DECAY), 1.0f);
	EXPECT_EQ(f.getParamLabel(4), nullptr);
	// Wet 0: unchanged, while the line still records.
	auto inst = instance(f);
	inst->setFilterParameter(0, 0);
	Signal s = noise(30000, 2), original = s;
	run(*inst, s, 44100);
	EXPECT_EQ(s.mData, original.mData);
	inst->setFilterParameter(0, 1);
	// Silence goes in, so the sound must come from the line. With a delay of 22050 samples, its
	// first frame reads noise frame 30000 - 22050 = 7950, recorded while wet was 0.
	Signal quiet(2, 512);
	run(*inst, quiet, 44100);
	EXPECT_GT(rms(quiet.channel(0), 512), 0.05);
}

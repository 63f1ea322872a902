// Robotize: the envelope's period, its phase from the stream time, also after hours of play.
#include "test_filters_support.h"
#include "cantabo_robotizefilter.h"
#include "cantabo_waveform.h"

using namespace FilterTest;
using Cantabo::RobotizeFilter;
using Cantabo::RobotizeFilterInstance;

TEST(Robotize, TheEnvelopeRepeatsEveryPeriod)
{
	struct Case
	{
		float mFreq, mRate;
		unsigned int mPeriod; // floor(rate / freq)
	} cases[] = {{30, 44100, 1470}, {10, 48000, 4800}, {100, 8000, 80}, {7.3f, 192000, 26301}, {0.5f, 11025, 22050}};
	for (const Case &c : cases)
	{
		RobotizeFilter f;
		f.setParams(c.mFreq, Cantabo::WAVE_SQUARE);
		auto inst = instance(f);
		Signal s(2, 3 * c.mPeriod + 5);
		for (float &v : s.mData)
			v = 0.8f;
		run(*inst, s, c.mRate, 512);
		// Square: silent for the first half of every period, unchanged for the second.
		std::vector<size_t> rises;
		for (size_t i = 1; i < s.frames(); i++)
			if (s.at(i - 1, 0) == 0.0f && s.at(i, 0) == 0.8f)
				rises.push_back(i);
		ASSERT_GE(rises.size(), 2u) << c.mFreq;
		for (size_t k = 1; k < rises.size(); k++)
			EXPECT_EQ(rises[k] - rises[k - 1], c.mPeriod) << c.mFreq << " Hz at " << c.mRate;
		EXPECT_EQ(s.at(0, 0), 0.0f);
		for (size_t i = 0; i < s.frames(); i++)
			ASSERT_EQ(s.at(i, 0), s.at(i, 1)) << "channels share the envelope";
	}
}

TEST(Robotize, ThePhaseFollowsTheStreamTimeAfterHoursOfPlay)
{
	// With the saw shape the gain is the phase itself, so a constant input reads the position.
	for (double start : {0.0, 1.0, 1234.5, 40000.25, 1e6 + 0.125, 3.6e6})
	{
		RobotizeFilter f;
		f.setParams(30, Cantabo::WAVE_SAW);
		auto inst = instance(f);
		Signal s(1, 512);
		for (float &v : s.mData)
			v = 1.0f;
		inst->filter(s.mData.data(), 512, 512, 1, 44100, start);
		const uint64_t period = 1470;
		const uint64_t position = (uint64_t)floor(44100.0 * start) % period;
		for (size_t i = 0; i < 512; i += 51)
		{
			double expected = (double)((position + i) % period) / (double)period;
			ASSERT_NEAR(s.at(i), expected, 1e-5) << "at " << start << " s, sample " << i;
		}
	}
}

TEST(Robotize, FadedFrequencyAndBadValuesStaySafe)
{
	RobotizeFilter f;
	f.setParams(1000, 2);
	EXPECT_EQ(f.mFreq, 30.0f) << "outside the range: unchanged";
	f.setParams(20, 9);
	EXPECT_EQ(f.mWaveform, 0);
	f.setParams(20, 3);
	EXPECT_EQ(f.mFreq, 20.0f);
	EXPECT_EQ(f.mWaveform, 3);
	auto inst = instance(f);
	inst->setFilterParameter(RobotizeFilterInstance::FREQUENCY, 1e9f);
	inst->setFilterParameter(RobotizeFilterInstance::WAVEFORM, -40);
	Signal s = noise(3000, 2);
	run(*inst, s, 44100);
	EXPECT_TRUE(allFinite(s));
	// A sample rate that gives no period leaves the block as it is.
	Signal t = noise(100, 1), original = t;
	inst->filter(t.mData.data(), 100, 100, 1, 0.0f, 0);
	EXPECT_EQ(t.mData, original.mData);
	EXPECT_EQ(f.getParamType(2), (unsigned int)Cantabo::Filter::PARAM_INT);
	EXPECT_EQ(f.getParamLabel(3), nullptr);
}

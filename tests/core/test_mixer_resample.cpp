// Resampling through the whole voice stage: every output position of a voice at a non-integer rate
// ratio, compared with the interpolation formulas evaluated on the source itself.
#include "test_mixer_support.h"
#include "cantabo_resample.h"

#include <limits>

using namespace MixerTest;
using CantaboTest::TestSource;

namespace
{
// Source sample n of channel c, with silence before the start (what the zeroed history holds).
float sourceAt(long long aIndex, unsigned int aChannel)
{
	return aIndex < 0 ? 0.0f : smooth((unsigned long long)aIndex, aChannel);
}

// Output m of a voice whose source position advances by aStep (20 fraction bits) per output.
float expectedOutput(unsigned int aResampler, uint64_t aStep, unsigned long long aOutput, unsigned int aChannel)
{
	uint64_t pos = aOutput * aStep;
	long long i = (long long)(pos >> 20);
	double t = (double)(pos & 0xFFFFF) / 1048576.0;
	switch (aResampler)
	{
	case Cantabo::RESAMPLE_NEAREST:
		return sourceAt(i, aChannel);
	case Cantabo::RESAMPLE_LINEAR:
	{
		double a = sourceAt(i - 1, aChannel), b = sourceAt(i, aChannel);
		return (float)(a + (b - a) * t);
	}
	default:
	{
		double A = sourceAt(i - 3, aChannel), B = sourceAt(i - 2, aChannel), C = sourceAt(i - 1, aChannel),
			   D = sourceAt(i, aChannel);
		return (float)(0.5 * (2 * B + (C - A) * t + (2 * A - 5 * B + 4 * C - D) * t * t +
								 (-A + 3 * B - 3 * C + D) * t * t * t));
	}
	}
}

struct RateCase
{
	const char *mName;
	unsigned int mResampler;
	float mSourceRate;
	unsigned int mChannels;
};

class MixerResample : public OfflineEngine, public ::testing::WithParamInterface<RateCase>
{
};

// Blocks of several sizes cross many source blocks; a dropped or repeated position anywhere would
// shift every later output.
TEST_P(MixerResample, EveryOutputPositionFollowsTheFormula)
{
	const RateCase &c = GetParam();
	start(2, 0, 44100, c.mResampler);
	TestSource source(smooth, 0, c.mChannels, c.mSourceRate);
	handle h = engine().play(source);
	setGains(h, {1.0f, 1.0f});
	uint64_t step = (uint64_t)floor((double)(c.mSourceRate / 44100.0f) * 1048576.0);
	unsigned long long m = 0;
	for (unsigned int frames : {2048u, 37u, 1000u, 4096u, 513u})
	{
		std::vector<float> out = mix(frames);
		for (unsigned int j = 0; j < frames; j++, m++)
			for (unsigned int k = 0; k < 2; k++)
				ASSERT_NEAR(out[2 * j + k], expectedOutput(c.mResampler, step, m, c.mChannels == 1 ? 0 : k), 2e-6)
					<< "output " << m << " channel " << k;
	}
}

INSTANTIATE_TEST_SUITE_P(Ratios, MixerResample,
	::testing::Values(RateCase{"Linear48k", Cantabo::RESAMPLE_LINEAR, 48000.0f, 1},
		RateCase{"Linear22k", Cantabo::RESAMPLE_LINEAR, 22050.0f, 2},
		RateCase{"LinearOddRatio", Cantabo::RESAMPLE_LINEAR, 31234.5f, 1},
		RateCase{"CatmullRom48k", Cantabo::RESAMPLE_CATMULL_ROM, 48000.0f, 2},
		RateCase{"CatmullRomSlow", Cantabo::RESAMPLE_CATMULL_ROM, 8000.0f, 1},
		RateCase{"Nearest96k", Cantabo::RESAMPLE_NEAREST, 96000.0f, 1},
		RateCase{"NearestStepAbove512", Cantabo::RESAMPLE_NEAREST, 44100.0f * 700.0f, 1},
		RateCase{"LinearStepAbove512", Cantabo::RESAMPLE_LINEAR, 44100.0f * 613.25f, 2},
		RateCase{"LinearEqualRates", Cantabo::RESAMPLE_LINEAR, 44100.0f, 1}),
	[](const ::testing::TestParamInfo<RateCase> &aInfo) { return std::string(aInfo.param.mName); });

TEST_F(OfflineEngine, SourceIsReadAtExactlyTheRatio)
{
	start(1, 0, 44100, Cantabo::RESAMPLE_LINEAR);
	TestSource source(smooth, 0, 1, 48000.0f);
	handle h = engine().play(source);
	auto *instance = static_cast<CantaboTest::TestSourceInstance *>(voice(h));
	uint64_t step = (uint64_t)floor((double)(48000.0f / 44100.0f) * 1048576.0);
	unsigned long long outputs = 0;
	for (int i = 0; i < 50; i++)
	{
		mix(2048);
		outputs += 2048;
		// Blocks of 512 are fetched as positions reach them: exactly enough for the positions used.
		unsigned long long lastIndex = ((outputs - 1) * step) >> 20;
		ASSERT_EQ(instance->mPosition, (lastIndex / 512 + 1) * 512) << "after " << outputs << " outputs";
	}
}

// At the largest ratio one output step is 2^32 in fixed point: eight source blocks per output.
TEST_F(OfflineEngine, LargestRatioStillAdvancesEightBlocksPerOutput)
{
	start(1, 0, 44100, Cantabo::RESAMPLE_NEAREST);
	TestSource source(ramp, 0, 1, 44100.0f * 4096.0f);
	handle h = engine().play(source);
	setGains(h, {1.0f});
	std::vector<float> out = mix(15); // the ramp stays below the clipping level
	for (unsigned int m = 0; m < 15; m++)
		ASSERT_EQ(out[m], ramp(4096ull * m, 0)) << m;
	auto *instance = static_cast<CantaboTest::TestSourceInstance *>(voice(h));
	EXPECT_EQ(instance->mPosition, 4096ull * 14 + 512);
}

struct SilentRateCase
{
	const char *mName;
	float mRate;
};

class MixerSilentRate : public OfflineEngine, public ::testing::WithParamInterface<SilentRateCase>
{
};

// Rates that cannot be resampled give silence; the voice stays and its clock runs on.
TEST_P(MixerSilentRate, VoiceIsSilentForTheBlock)
{
	start(1, 0, 44100, Cantabo::RESAMPLE_LINEAR);
	TestSource source(constant(0.5f));
	handle h = engine().play(source);
	voice(h)->mSamplerate = GetParam().mRate;
	for (float v : mix(1000))
		ASSERT_EQ(v, 0.0f);
	EXPECT_TRUE(engine().isValidVoiceHandle(h));
	EXPECT_GT(engine().getStreamTime(h), 0.0);
}

// An inaudible ticking voice at such a rate stands still too: its source is not pulled (at an
// unbounded ratio that pull would never end) and the voice waits for a usable rate.
TEST_P(MixerSilentRate, TickingVoiceStandsStill)
{
	start(1, 0, 44100, Cantabo::RESAMPLE_LINEAR);
	TestSource source(constant(0.5f));
	handle h = engine().play(source);
	mix(100);
	auto *instance = static_cast<CantaboTest::TestSourceInstance *>(voice(h));
	const unsigned long long position = instance->mPosition;
	voice(h)->mFlags |= Cantabo::AudioSourceInstance::INAUDIBLE | Cantabo::AudioSourceInstance::TICK_WHEN_INAUDIBLE;
	voice(h)->mSamplerate = GetParam().mRate;
	for (float v : mix(4096))
		ASSERT_EQ(v, 0.0f);
	EXPECT_EQ(instance->mPosition, position);
	EXPECT_TRUE(engine().isValidVoiceHandle(h));
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerSilentRate,
	::testing::Values(SilentRateCase{"AboveLargestRatio", 44100.0f * 5000.0f}, SilentRateCase{"Negative", -44100.0f},
		SilentRateCase{"Zero", 0.0f}, SilentRateCase{"TooSmallForOneStep", 1e-5f},
		SilentRateCase{"NotANumber", std::numeric_limits<float>::quiet_NaN()},
		SilentRateCase{"Infinite", std::numeric_limits<float>::infinity()}),
	[](const ::testing::TestParamInfo<SilentRateCase> &aInfo) { return std::string(aInfo.param.mName); });

TEST(ResampleKernels, PositionsInBlockCountsEveryPositionInside)
{
	using Cantabo::Resample::BLOCK_FIXED;
	using Cantabo::Resample::positionsInBlock;
	struct Case
	{
		uint64_t mPos, mStep;
		unsigned int mCount;
	} cases[] = {
		{0, 1u << 20, 512},
		{0, 3u << 19, 342},                  // 1.5: 0, 1.5, ..., 511.5
		{1u << 19, 1u << 20, 512},           // starts half a sample in
		{BLOCK_FIXED - 1, 1u << 20, 1},
		{BLOCK_FIXED, 1u << 20, 0},
		{0, 600ull << 20, 1},                // a step longer than the block
		{0, (uint64_t)4096 << 20, 1},        // the largest step: 2^32
		{100, 1, (unsigned int)(BLOCK_FIXED - 100)},
	};
	for (const Case &c : cases)
		EXPECT_EQ(positionsInBlock(c.mPos, c.mStep), c.mCount) << c.mPos << " " << c.mStep;
}
} // namespace

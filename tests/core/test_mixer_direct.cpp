// The mixer's direct path (voices resampled straight into the output channels, copy-through at equal
// rates) against the general path through the scratch and the channel matrix: the same samples, on a
// table of layouts, rates and resamplers, with gains that ramp, voices that start late, end, change
// speed and pan.
#include "test_mixer_support.h"

#include <string>

using namespace MixerTest;
using CantaboTest::TestSource;

namespace
{
struct DirectCase
{
	unsigned int mOutputs;
	unsigned int mSourceChannels;
	float mSourceRate;
	unsigned int mResampler;
};

std::string caseName(const DirectCase &aCase)
{
	static const char *const RESAMPLERS[] = {"nearest", "linear", "catmull-rom"};
	return std::to_string(aCase.mSourceChannels) + " channels at " + std::to_string((int)aCase.mSourceRate) +
		" Hz into " + std::to_string(aCase.mOutputs) + " outputs, " + RESAMPLERS[aCase.mResampler];
}

// Plays the same scene on a fresh engine and returns everything it mixed.
std::vector<float> playScene(const DirectCase &aCase, bool aDirect)
{
	std::unique_ptr<Cantabo::Cantabo> engine(new Cantabo::Cantabo);
	CantaboTest::initOffline(*engine, 44100, 2048, aCase.mOutputs, 0);
	engine->setPostClipScaler(1.0f);
	engine->setGlobalVolume(0.5f);
	engine->setMainResampler(aCase.mResampler);
	CANTABO_LOCKED(*engine, engine->mDirectMix_internal = aDirect);

	TestSource looping(smooth, 0, aCase.mSourceChannels, aCase.mSourceRate);
	TestSource shortSound(ramp, 3000, aCase.mSourceChannels, aCase.mSourceRate);
	handle steady = engine->play(looping, 0.7f, -0.3f);
	handle fading = engine->play(looping, 0.9f, 0.6f);
	handle late = engine->play(shortSound, 0.5f, 0.0f, true);
	CantaboTest::voiceOf(*engine, late)->mDelaySamples = 777;
	engine->setPause(late, false);
	engine->fadeVolume(fading, 0.1f, 0.2);
	engine->fadePan(fading, -1.0f, 0.15);

	std::vector<float> all;
	unsigned int block = 0;
	for (unsigned int frames : {2048u, 37u, 1000u, 513u, 4096u, 64u, 2048u})
	{
		if (block == 2)
			engine->setRelativePlaySpeed(steady, 2.0f); // a step of exactly one sample from a fractional position
		if (block == 4)
			engine->setRelativePlaySpeed(steady, 0.75f);
		std::vector<float> out = CantaboTest::mixFrames(*engine, frames);
		all.insert(all.end(), out.begin(), out.end());
		block++;
	}
	return all;
}

class MixerDirect : public ::testing::TestWithParam<DirectCase>
{
};

TEST_P(MixerDirect, GivesTheSamplesOfTheGeneralPath)
{
	const DirectCase &c = GetParam();
	std::vector<float> general = playScene(c, false);
	std::vector<float> direct = playScene(c, true);
	ASSERT_EQ(direct.size(), general.size());
	bool sounded = false;
	for (size_t i = 0; i < general.size(); i++)
	{
		ASSERT_EQ(direct[i], general[i]) << caseName(c) << ": sample " << i / c.mOutputs << " channel "
										 << i % c.mOutputs;
		sounded = sounded || general[i] != 0.0f;
	}
	EXPECT_TRUE(sounded) << caseName(c);
}

std::vector<DirectCase> directCases()
{
	std::vector<DirectCase> cases;
	// Layouts with a direct route (mono into each, like into like, stereo into 4) and some without.
	const unsigned int layouts[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 1}, {4, 2}, {4, 4}, {6, 1}, {6, 2}, {6, 6},
		{8, 1}, {8, 2}, {8, 6}, {8, 8}};
	for (const auto &layout : layouts)
		for (float rate : {44100.0f, 22050.0f, 48000.0f, 31234.5f})
			for (unsigned int resampler :
				{Cantabo::RESAMPLE_NEAREST, Cantabo::RESAMPLE_LINEAR, Cantabo::RESAMPLE_CATMULL_ROM})
				cases.push_back(DirectCase{layout[0], layout[1], rate, resampler});
	return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, MixerDirect, ::testing::ValuesIn(directCases()));
} // namespace

// Vizsn: the prepared text, the sound lengths, output bounds, request sizes, and the end of a voice.
#include "cantabo_vizsn.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
struct Voice
{
	Vizsn mSource;
	std::unique_ptr<AudioSourceInstance> mInstance;

	explicit Voice(const char *aText)
	{
		if (aText)
			mSource.setText(aText);
		mInstance.reset(mSource.makeInstance());
		mInstance->init(mSource, 0);
	}

	// Every sample up to the end, read in requests of aChunk (at most aLimit samples).
	std::vector<float> readAll(unsigned int aChunk, size_t aLimit = 8000 * 60)
	{
		std::vector<float> out;
		std::vector<float> block(aChunk);
		while (!mInstance->hasFinished() && out.size() < aLimit)
		{
			const unsigned int n = mInstance->getAudio(block.data(), aChunk, aChunk);
			EXPECT_LE(n, aChunk);
			out.insert(out.end(), block.begin(), block.begin() + n);
			if (n < aChunk)
			{
				EXPECT_TRUE(mInstance->hasFinished());
			}
		}
		return out;
	}
};

// Samples of one sound: its steady part, then a glide or, before a stop, a hold.
size_t soundLength(bool aStop, bool aBeforeStop)
{
	return (aStop ? VIZSN_STOP_SAMPLES : VIZSN_SOUND_SAMPLES) +
	       (aBeforeStop ? VIZSN_BEFORE_STOP_SAMPLES : VIZSN_GLIDE_STEPS * VIZSN_GLIDE_STEP_SAMPLES);
}
} // namespace

TEST(Vizsn, TextIsPreparedAsSoundNumbers)
{
	struct Case
	{
		const char *mText;
		std::vector<unsigned char> mPrepared;
	};
	const Case cases[] = {
		{"abc", {254, 0, 16, 11, 255, 0}},
		{"", {254, 255, 0}},
		{"hi there", {254, 8, 5, 254, 15, 8, 2, 13, 2, 255, 0}},
		{"\x84\x94{|", {254, 1, 3, 1, 3, 255, 0}},             // ä and ö, in code page 437 and as { |
		{"AZ}\x01\xff", {254, 254, 254, 254, 254, 254, 255, 0}}, // anything else is a pause
		{"wvxzqg", {254, 7, 9, 11, 11, 14, 19, 255, 0}},
	};
	for (const Case &c : cases)
	{
		Vizsn v;
		v.setText(c.mText);
		ASSERT_NE(v.mText, nullptr);
		EXPECT_EQ(std::vector<unsigned char>(v.mText, v.mText + v.mTextLength), c.mPrepared) << c.mText;
	}
	Vizsn v;
	v.setText("ab");
	v.setText(nullptr); // ignored
	EXPECT_EQ(v.mTextLength, 5u);
	EXPECT_EQ(v.mNativeRate, 8000.0f);
	EXPECT_EQ(v.mChannels, 1u);
}

TEST(Vizsn, WordsLastTheirSoundsAndEnd)
{
	struct Case
	{
		const char *mText;
		size_t mSamples;
	};
	// The leading pause, then one sound per letter; a stop is short, and the sound before it holds.
	const Case cases[] = {
		{"", soundLength(false, false)},
		{"a", 2 * soundLength(false, false)},
		{"ka", soundLength(false, true) + soundLength(true, false) + soundLength(false, false)},
		{"at", soundLength(false, false) + soundLength(false, true) + soundLength(true, false)},
		{"tt", soundLength(false, true) + soundLength(true, true) + soundLength(true, false)},
		{"kissa", 4250},
	};
	for (const Case &c : cases)
	{
		Voice voice(c.mText);
		EXPECT_FALSE(voice.mInstance->hasFinished()) << c.mText;
		EXPECT_EQ(voice.readAll(512).size(), c.mSamples) << c.mText;
		EXPECT_TRUE(voice.mInstance->hasFinished()) << c.mText;
		float block[64];
		EXPECT_EQ(voice.mInstance->getAudio(block, 64, 64), 0u) << "nothing after the end";
	}
	// Without text a voice is silent and done at once.
	Voice none(nullptr);
	EXPECT_TRUE(none.mInstance->hasFinished());
	float block[16];
	EXPECT_EQ(none.mInstance->getAudio(block, 16, 16), 0u);
}

TEST(Vizsn, OutputIsFiniteUnsignedAndTheSameForAnyRequestSize)
{
	const char *text = "tama on kissa ja mina olen koira, \x84iti \x94ljy; bdfghjklmnpqrstvwxyz aeiouy";
	Voice reference(text);
	const std::vector<float> whole = reference.readAll(512);
	ASSERT_GT(whole.size(), 8000u);
	float low = 1, high = 0;
	for (float v : whole)
	{
		ASSERT_TRUE(std::isfinite(v));
		low = std::min(low, v);
		high = std::max(high, v);
	}
	EXPECT_GE(low, 0.0f);
	EXPECT_LE(high, 1.0f);
	EXPECT_GT(high - low, 0.1f) << "the words are heard, not only the resting level";

	// Requests smaller than a sound, across sounds, and far larger than the buffer give the same
	// samples without loss or repetition (the noise restarts with every voice).
	for (unsigned int chunk : {1u, 7u, 300u, 801u, 2048u, 5000u, 100000u})
	{
		Voice voice(text);
		const std::vector<float> got = voice.readAll(chunk);
		ASSERT_EQ(got.size(), whole.size()) << chunk;
		EXPECT_EQ(got, whole) << chunk;
	}
}

TEST(Vizsn, ARestartedVoiceSaysItsTextAgainAndALoopingOneGoesOn)
{
	Voice voice("kissa");
	const std::vector<float> first = voice.readAll(512);
	ASSERT_EQ(voice.mInstance->restart(), NO_ERROR);
	EXPECT_FALSE(voice.mInstance->hasFinished());
	EXPECT_EQ(voice.readAll(512), first);

	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 8000, 512, 1);
	Vizsn vizsn;
	vizsn.setText("a");
	vizsn.setLooping(true);
	handle h = engine.play(vizsn);
	const std::vector<float> out = CantaboTest::mixFrames(engine, 8000);
	EXPECT_TRUE(engine.isValidVoiceHandle(h));
	EXPECT_GE(engine.getLoopCount(h), 4u) << "1600 samples a round";
	float tail = 0;
	for (size_t i = out.size() - 1000; i < out.size(); i++)
		tail = std::max(tail, std::fabs(out[i]));
	EXPECT_GT(tail, 0.1f) << "still speaking after many rounds";
	engine.deinit();
}

TEST(Vizsn, AVoiceInAnEngineEndsAtItsTextsEndAndSetTextStopsIt)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 8000, 512, 1);
	Vizsn vizsn;
	vizsn.setText("a");
	handle h = engine.play(vizsn);
	ASSERT_NE(h, 0u);
	CantaboTest::mixFrames(engine, 1000);
	EXPECT_TRUE(engine.isValidVoiceHandle(h));
	CantaboTest::mixFrames(engine, 2000); // the two sounds last 1600 samples
	EXPECT_FALSE(engine.isValidVoiceHandle(h)) << "the voice ends with its text";

	h = engine.play(vizsn);
	CantaboTest::mixFrames(engine, 512);
	ASSERT_TRUE(engine.isValidVoiceHandle(h));
	vizsn.setText("o");
	EXPECT_FALSE(engine.isValidVoiceHandle(h));
	engine.deinit();
}

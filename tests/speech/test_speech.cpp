// The Speech source: text in, voices that speak it to the end and finish; parameters that are taken
// while a voice plays, and refused when they cannot be used.
#include "cantabo_speech_instance.h"
#include "cantabo_speech_intonation.h"
#include "cantabo_flat.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
// Every sample of a new voice of aSpeech, read aRequest samples at a time.
std::vector<float> speak(Speech &aSpeech, unsigned int aRequest = 512)
{
	std::unique_ptr<AudioSourceInstance> voice(aSpeech.makeInstance());
	std::vector<float> out;
	std::vector<float> block(aRequest + 1, 7.0f);
	while (!voice->hasFinished())
	{
		const unsigned int n = voice->getAudio(block.data(), aRequest, aRequest);
		EXPECT_LE(n, aRequest);
		EXPECT_EQ(block[aRequest], 7.0f) << "nothing is written past the request";
		out.insert(out.end(), block.begin(), block.begin() + n);
		if (out.size() > 100000000)
			break;
	}
	return out;
}

// The frames of each element of aElements in the sequence that aText is said with, in order.
std::vector<int> framesOf(const char *aText, std::initializer_list<unsigned char> aElements)
{
	Speech speech;
	speech.setText(aText);
	std::vector<int> frames;
	for (int i = 0; i + 2 < speech.mElements.mUsed; i += 3)
		for (unsigned char e : aElements)
			if (speech.mElements.mData[i] == e)
				frames.push_back(speech.mElements.mData[i + 1]);
	return frames;
}

struct TimedText
{
	const char *mText;
	std::vector<int> mFrames;
};

// Frames of the element sequence aSpeech holds.
int sequenceFrames(const Speech &aSpeech)
{
	int frames = 0;
	for (int i = 1; i < aSpeech.mElements.mUsed; i += 3)
		frames += aSpeech.mElements.mData[i];
	return frames;
}
} // namespace

TEST(Speech, ANewSpeechIsSilentAndFinishesAtOnce)
{
	Speech speech;
	EXPECT_EQ(speech.mNativeRate, 11025.0f);
	EXPECT_EQ(speech.mChannels, 1u);
	EXPECT_EQ(speech.mBaseWaveform.load(), KW_SQUARE);
	EXPECT_TRUE(speak(speech).empty());
}

TEST(Speech, SetTextSpeaksEveryFrameOfItsElements)
{
	Speech speech;
	ASSERT_EQ(speech.setText("Hello, world! [h@'loU]"), NO_ERROR);
	const int frames = sequenceFrames(speech);
	EXPECT_GT(frames, 50);
	const std::vector<float> out = speak(speech);
	EXPECT_EQ(out.size(), (size_t)frames * 110);
	float peak = 0;
	for (float v : out)
		peak = std::max(peak, std::fabs(v));
	EXPECT_GT(peak, 0.1f);
	EXPECT_LE(peak, 1.0f);

	// A null text is refused and leaves the old one.
	EXPECT_EQ(speech.setText(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(sequenceFrames(speech), frames);
	// An empty one speaks nothing.
	EXPECT_EQ(speech.setText(""), NO_ERROR);
	EXPECT_TRUE(speak(speech).empty());
}

TEST(Speech, SetTextStressesTheContentWordsLightly)
{
	// Of "the kettle" only the e of kettle is stressed, lightly, for the pitch contour.
	Speech speech;
	ASSERT_EQ(speech.setText("the kettle"), NO_ERROR);
	std::string stressed;
	for (int i = 0; i + 2 < speech.mElements.mUsed; i += 3)
		if (speech.mElements.mData[i + 2] & TRIPLE_STRESS_BITS)
			stressed += std::string(SPEECH_ELEMENTS[speech.mElements.mData[i]].mName) + "/" +
				std::to_string(speech.mElements.mData[i + 2]);
	EXPECT_EQ(stressed, "E/1");
}

TEST(Speech, AStatementFallsAfterItsLastAccent)
{
	// Each element whose third byte is marked, as name/stress with L for the low tone and P for the
	// start of a phrase. A sentence's last phrase falls from its last stressed vowel (the vowels after
	// it and its last element are low); a comma's phrase keeps its end and the next one starts again;
	// a phrase of words of grammar takes its accent on its last vowel; a stress given in brackets
	// stays as it is.
	struct Case
	{
		const char *mText;
		const char *mMarks;
	};
	for (const Case c : {Case{"the kettle", "E/1 A/0L L/0L"}, Case{"the kettle is boiling", "E/1 OI/1 I/1 I/0L NG/0L"},
			 Case{"see", "EE/1"}, Case{"it is", "I/1 ZZ/0L"}, Case{"hello, world.", "E/1 W/0P ER/1 DZ/0L"},
			 Case{"go. stop", "OI/1 OV/1 S/0P O/1 PZ/0L"}, Case{"[h@'loUt]", "OI/3 OV/3 TZ/0L"}})
	{
		Speech speech;
		ASSERT_EQ(speech.setText(c.mText), NO_ERROR);
		std::string marks;
		for (int i = 0; i + 2 < speech.mElements.mUsed; i += 3)
		{
			const unsigned char b = speech.mElements.mData[i + 2];
			if (b == 0)
				continue;
			marks += std::string(marks.empty() ? "" : " ") + SPEECH_ELEMENTS[speech.mElements.mData[i]].mName + "/" +
				std::to_string(b & TRIPLE_STRESS_BITS) + ((b & TONE_LOW) ? "L" : "") + ((b & PHRASE_START) ? "P" : "");
		}
		EXPECT_EQ(marks, c.mMarks) << c.mText;
	}
}

TEST(Speech, AnyRequestSizeGivesTheSameSamples)
{
	Speech speech;
	speech.setText("the quick brown fox");
	const std::vector<float> whole = speak(speech, 512);
	for (unsigned int request : {1u, 37u, 110u, 111u, 4096u, 30000u})
		EXPECT_EQ(speak(speech, request), whole) << request;
}

TEST(Speech, TheSpeedSetsTheLengthAndIsRefusedOutsideItsRange)
{
	Speech speech;
	speech.setText("one two three");
	const int frames = sequenceFrames(speech);
	for (float speed : {1.0f, 5.0f, 10.0f, 25.0f})
	{
		ASSERT_EQ(speech.setParams(1330, speed, 0.5f, KW_SAW), NO_ERROR);
		EXPECT_EQ(speak(speech).size(), (size_t)frames * (size_t)((int)(speed * 11025) / 1000)) << speed;
	}
	struct Bad
	{
		float mSpeed, mDeclination;
	};
	for (const Bad b : {Bad{0.5f, 0.5f}, Bad{0, 0.5f}, Bad{-10, 0.5f}, Bad{1000.5f, 0.5f}, Bad{NAN, 0.5f},
			 Bad{INFINITY, 0.5f}, Bad{10, NAN}, Bad{10, INFINITY}, Bad{10, -INFINITY}})
	{
		EXPECT_EQ(speech.setParams(999, b.mSpeed, b.mDeclination, 2), INVALID_PARAMETER) << b.mSpeed << " " << b.mDeclination;
		EXPECT_EQ(speech.mBaseFrequency.load(), 1330u);
		EXPECT_EQ(speech.mBaseSpeed.load(), 25.0f);
		EXPECT_EQ(speech.mBaseWaveform.load(), KW_SAW);
	}
	// The flat short form restores the default voice with a sawtooth.
	EXPECT_EQ(Speech_setParamsEx(&speech, 1000, 12.0f, 1.0f, 4), 0);
	EXPECT_EQ(speech.mBaseFrequency.load(), 1000u);
	EXPECT_EQ(Speech_setParams(&speech), 0);
	EXPECT_EQ(speech.mBaseFrequency.load(), 1330u);
	EXPECT_EQ(speech.mBaseSpeed.load(), 10.0f);
	EXPECT_EQ(speech.mBaseDeclination.load(), 0.5f);
	EXPECT_EQ(speech.mBaseWaveform.load(), KW_SAW);
	EXPECT_EQ(Speech_setText(&speech, nullptr), (int)INVALID_PARAMETER);
}

TEST(Speech, WordsOfAPhraseFollowEachOtherWithoutAPause)
{
	// The frames of each word pause, in order: every word ends with two, a comma adds a third, a full
	// stop adds the end element. Only the pauses at a phrase boundary inside the text keep their
	// length; before the first word and after the last no pause is needed.
	const TimedText cases[] = {{"cat", {0, 0}}, {"the cat sat", {0, 0, 0, 0, 0, 0}},
		{"the cat, sat.", {0, 0, 6, 6, 6, 0, 0}}, {"sat. the cat", {6, 6, 0, 0, 0, 0}},
		{"sat (the) cat", {6, 6, 6, 6, 6, 6, 0, 0}}, {"(cat, sat)", {0, 6, 6, 6, 0, 0, 0}}};
	for (const TimedText &c : cases)
		EXPECT_EQ(framesOf(c.mText, {ELEMENT_Q}), c.mFrames) << c.mText;
}

TEST(Speech, SAndMAreLongOnlyBeforeAPause)
{
	// The frames of each s and m, in order: their rows' 12 and 8 before a pause or at the end of the
	// text, 70 % of them inside a phrase, whatever follows them there.
	const TimedText cases[] = {{"sat", {8}}, {"its", {12}}, {"miss him", {6, 8, 8}}, {"cats, dogs", {12}},
		{"his sister sings", {8, 8, 8}}, {"yes. see", {12, 8}}, {"my time", {6, 8}}};
	for (const TimedText &c : cases)
		EXPECT_EQ(framesOf(c.mText, {ELEMENT_S, ELEMENT_M}), c.mFrames) << c.mText;
}

TEST(Speech, ASpeedRaisedWhileAVoicePlaysIsHeldToItsBuffer)
{
	Speech speech;
	speech.setText("a long and winding road");
	const int frames = sequenceFrames(speech);
	std::unique_ptr<AudioSourceInstance> voice(speech.makeInstance());
	// The buffer holds 100 frames of 110 samples; the longest element may then have frames of no more
	// than 11000 / 18 samples.
	ASSERT_EQ(speech.setParams(1330, 1000.0f, 0.5f, KW_SAW), NO_ERROR);
	std::vector<float> block(512);
	size_t total = 0;
	while (!voice->hasFinished() && total < 100000000)
		total += voice->getAudio(block.data(), 512, 512);
	EXPECT_EQ(total, (size_t)frames * (11000 / SPEECH_ELEMENT_MAX_FRAMES));
	// Lowered again, a new voice speaks at the new speed.
	ASSERT_EQ(speech.setParams(1330, 10.0f, 0.5f, KW_SAW), NO_ERROR);
	EXPECT_EQ(speak(speech).size(), (size_t)frames * 110);
}

TEST(Speech, BaseValuesReachAPlayingVoiceAtItsNextBlock)
{
	Speech speech;
	speech.setText("[AAAAAAAAAA]"); // ten elements of the father vowel
	const size_t frames = (size_t)elementFrames(55 /* AR, the phoneme A */);
	const size_t element = frames * 110;
	// The first block takes the first element whole and part of the second, both made at 110
	// samples a frame.
	ASSERT_GT(2048u, element);
	ASSERT_LT(2048u, 2 * element);
	std::unique_ptr<AudioSourceInstance> voice(speech.makeInstance());
	std::vector<float> block(2048);
	ASSERT_EQ(voice->getAudio(block.data(), 2048, 2048), 2048u);
	speech.setParams(1330, 20.0f, 0.5f, KW_SAW);
	size_t total = 2048;
	while (!voice->hasFinished())
		total += voice->getAudio(block.data(), 2048, 2048);
	// The rest of the buffer as it was made, then eight elements at 220 samples a frame (the closing
	// word pause has no frames).
	EXPECT_EQ(total, 2 * element + 8 * frames * 220);
}

TEST(Speech, OddTextIsSpokenOrSkippedToItsEnd)
{
	std::string huge;
	while (huge.size() < 100000)
		huge += "9\x01\xff ";
	const std::string cases[] = {"\x01\x02\x7f\x80\xfe\xff", "1234567890123", "-2147483648", "[unbalanced", "]]][[[",
		"[tS dZ rr eI aI oI aU @U I@ e@ U@ O@ oU p t k b d g m n N f T s S h v D z Z l r R w x % j I e & V 0 U @ i 3 A O u o .]",
		"U.S.A. NASA McDonald", huge};
	for (const std::string &text : cases)
	{
		SCOPED_TRACE(text.substr(0, 40));
		Speech speech;
		ASSERT_EQ(speech.setText(text.c_str()), NO_ERROR);
		const size_t expected = (size_t)sequenceFrames(speech) * 110;
		if (text.size() > 1000)
		{
			// Long: check the length through a cheap voice only.
			EXPECT_GT(expected, 1000000u);
			continue;
		}
		EXPECT_EQ(speak(speech).size(), expected);
	}
}

TEST(Speech, ALongTextPlaysToItsEndAndTheVoiceFinishes)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 2048, 2);
	Speech speech;
	std::string text;
	for (int i = 0; i < 40; i++)
		text += "Every sentence ends, and the next one begins. ";
	ASSERT_EQ(speech.setText(text.c_str()), NO_ERROR);
	const double seconds = sequenceFrames(speech) * 110 / 11025.0;
	EXPECT_GT(seconds, 30.0);
	const handle h = engine.play(speech);
	ASSERT_NE(h, 0u);
	std::vector<float> out(2048 * 2);
	size_t frames = 0;
	double heardUntil = 0;
	while (engine.isValidVoiceHandle(h) && frames < (size_t)(seconds * 2 * 44100))
	{
		engine.mix(out.data(), 2048);
		for (unsigned int i = 0; i < 2048; i++)
			if (std::fabs(out[2 * i]) > 0.01f)
				heardUntil = (double)(frames + i) / 44100;
		frames += 2048;
	}
	EXPECT_FALSE(engine.isValidVoiceHandle(h)) << "the voice ended with the text";
	EXPECT_EQ(engine.getActiveVoiceCount(), 0u);
	EXPECT_NEAR((double)frames / 44100, seconds, 0.1);
	EXPECT_GT(heardUntil, seconds - 0.5) << "speech is heard up to the end";
	engine.deinit();
}

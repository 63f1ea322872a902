// A sound file typed in at the console, loaded and played, reaches ALSA's "default" device.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"
#include "../sources/test_wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace CantaboTest;

namespace
{
constexpr unsigned int TONE_FRAMES = 11025; // a quarter of a second at 44100 Hz
// Loads of a longer file typed after the play, so that the console is still running while the
// audio thread plays the tone (quit ends the program at once).
constexpr unsigned int PADDING_LOADS = 40;
constexpr unsigned int PADDING_FRAMES = 4 * 44100;

// The tone's first frame in the capture: where its known first samples fit best.
size_t findStart(const CapturedAudio &aAudio, const Fixture &aFx)
{
	size_t first = aAudio.firstFrameAbove(100);
	size_t best = first;
	double bestR = -2;
	for (size_t start = first > 8 ? first - 8 : 0; start <= first + 8 && start + 2000 < aAudio.frames(); start++)
	{
		std::vector<float> got(2000);
		for (size_t i = 0; i < 2000; i++)
			got[i] = aAudio.at(start + i, 0);
		double r = correlation(got.data(), aFx.mExpected.data(), 2000);
		if (r > bestR)
		{
			bestR = r;
			best = start;
		}
	}
	return best;
}

void expectToneCaptured(const std::string &aClass)
{
	TempDir dir;
	std::string tone = dir.file("tone.wav");
	std::string padding = dir.file("padding.wav");
	Fixture fx = makeFixture(tone, FIX_WAV16, 2, 44100, TONE_FRAMES);
	makeFixture(padding, FIX_WAV16, 2, 44100, PADDING_FRAMES);

	FileCapture capture;
	ASSERT_TRUE(capture.valid());
	std::string lines = "e Cantabo create\n"
						"r Cantabo init e\n"
						"s " + aClass + " create\n"
						"l " + aClass + " load s " + tone + "\n"
						"n " + aClass + " getLength s\n"
						"h Cantabo play e s\n"
						"p Wav create\n";
	for (unsigned int i = 0; i < PADDING_LOADS; i++)
		lines += "q Wav load p " + padding + "\n";
	lines += "list\nquit\n";
	int status = -1;
	std::string out = runConsole(lines, &status);
	EXPECT_EQ(status, 0) << out;
	// Loaded (0), a quarter of a second long (stored as its integer part), playing (a handle).
	EXPECT_NE(out.find("\"r\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"l\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"n\" - 0x00000000"), std::string::npos) << out;
	EXPECT_EQ(out.find("\"h\" - 0x00000000"), std::string::npos) << out;

	CapturedAudio audio = capture.read();
	ASSERT_TRUE(audio.mValid) << audio.mError;
	ASSERT_EQ(audio.mChannels, 2u);
	ASSERT_EQ(audio.mSamplerate, 44100u);
	size_t start = findStart(audio, fx);
	ASSERT_GT(audio.frames(), start + TONE_FRAMES + 2048) << "the tone did not arrive whole";
	for (unsigned int c = 0; c < 2; c++)
	{
		std::vector<float> got(TONE_FRAMES);
		for (size_t i = 0; i < TONE_FRAMES; i++)
			got[i] = audio.at(start + i, c);
		// Each channel carries its own sine, so swapped or mixed channels fail too.
		EXPECT_GT(correlation(got.data(), fx.mExpected.data() + c * TONE_FRAMES, TONE_FRAMES), 0.99) << "channel " << c;
		float peak = 0;
		for (float v : got)
			peak = std::max(peak, std::fabs(v));
		EXPECT_GT(peak, 0.25f * 32767) << "channel " << c;
	}
	// After the tone: silence.
	int after = 0;
	for (size_t i = start + TONE_FRAMES + 4; i < start + TONE_FRAMES + 2048; i++)
		after = std::max({after, std::abs((int)audio.at(i, 0)), std::abs((int)audio.at(i, 1))});
	EXPECT_LE(after, 2);
}
} // namespace

TEST(WavConsole, AWavLoadedAtTheConsoleIsHeard)
{
	expectToneCaptured("Wav");
}

TEST(WavConsole, AWavStreamLoadedAtTheConsoleIsHeard)
{
	expectToneCaptured("WavStream");
}

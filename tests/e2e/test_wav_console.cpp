// A sound file typed in at the console, loaded and played, reaches ALSA's "default" device, which a
// private PulseAudio records in real time while the console keeps running.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace CantaboTest;

namespace
{
constexpr unsigned int TONE_FRAMES = 11025; // a quarter of a second at 44100 Hz
constexpr unsigned int AFTER_FRAMES = 2048;  // silence checked after the tone
constexpr int CONSOLE_WAIT_MS = 10000;       // longest wait for the console to run its lines
constexpr int CAPTURE_WAIT_MS = 10000;       // longest wait for the tone and the silence after it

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
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string recording = pulse.home() + "/tone_capture.wav";
	ASSERT_TRUE(pulse.startRecording(recording)) << pulse.error();
	const std::string tone = pulse.home() + "/tone.wav";
	Fixture fx = makeFixture(tone, FIX_WAV16, 2, 44100, TONE_FRAMES);

	ConsoleSession console(pulse.home() + "/console.log");
	ASSERT_TRUE(console.valid());
	const std::vector<std::string> lines = {"e Cantabo create", "r Cantabo init e", "s " + aClass + " create",
		"l " + aClass + " load s " + tone, "n " + aClass + " getLength s", "h Cantabo play e s"};
	for (const std::string &line : lines)
		console.send(line);
	EXPECT_TRUE(console.waitForLines(lines.size(), CONSOLE_WAIT_MS)) << "the console did not run every line\n"
									       << console.output();
	// The console keeps running (and its engine playing) until the tone has been heard whole.
	waitForRecordedSound(recording, 100, TONE_FRAMES + AFTER_FRAMES + 64, CAPTURE_WAIT_MS);
	console.send("list");
	EXPECT_TRUE(console.waitForLines(lines.size() + 1, CONSOLE_WAIT_MS));
	CapturedAudio audio = pulse.stopRecording();
	EXPECT_EQ(console.finish(), 0);
	const std::string out = console.output();
	// Loaded (0), a quarter of a second long (stored as its integer part), playing (a handle).
	EXPECT_NE(out.find("\"r\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"l\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"n\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"h\" - 0x"), std::string::npos) << out;
	EXPECT_EQ(out.find("\"h\" - 0x00000000"), std::string::npos) << out;

	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	ASSERT_EQ(audio.mChannels, 2u);
	ASSERT_EQ(audio.mSamplerate, 44100u);
	size_t start = findStart(audio, fx);
	ASSERT_GT(audio.frames(), start + TONE_FRAMES + AFTER_FRAMES) << "the tone did not arrive whole";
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
	for (size_t i = start + TONE_FRAMES + 4; i < start + TONE_FRAMES + AFTER_FRAMES; i++)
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

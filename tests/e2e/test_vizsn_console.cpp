// A Vizsn word typed in at the console is heard through ALSA's "default" device, which a private
// PulseAudio records in real time: it lasts as long as its sounds, and the voice ends with it.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"

#include <gtest/gtest.h>

#include <string>

using namespace CantaboTest;

namespace
{
constexpr double WORD_SECONDS = 4250.0 / 8000.0; // "kissa": the leading pause and five sounds
constexpr unsigned int CAPTURE_RATE = 44100;
constexpr int LEVEL = 200;                       // above the capture's noise, far below the voice
constexpr int CONSOLE_WAIT_MS = 10000;
constexpr int CAPTURE_WAIT_MS = 10000;
} // namespace

TEST(VizsnConsole, AWordSpokenAtTheConsoleIsHeardForItsLength)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string recording = pulse.home() + "/vizsn_capture.wav";
	ASSERT_TRUE(pulse.startRecording(recording)) << pulse.error();

	ConsoleSession console(pulse.home() + "/console.log");
	ASSERT_TRUE(console.valid());
	const std::vector<std::string> lines = {"e Cantabo create", "r Cantabo init e", "v Vizsn create",
		"x Vizsn setText v kissa", "h Cantabo play e v"};
	for (const std::string &line : lines)
		console.send(line);
	EXPECT_TRUE(console.waitForLines(lines.size(), CONSOLE_WAIT_MS)) << console.output();
	waitForRecordedSound(recording, LEVEL, (size_t)((WORD_SECONDS + 0.25) * CAPTURE_RATE), CAPTURE_WAIT_MS);
	// By now the voice has ended by itself: the engine counts no voice.
	console.send("n Cantabo getActiveVoiceCount e");
	console.send("list");
	EXPECT_TRUE(console.waitForLines(lines.size() + 2, CONSOLE_WAIT_MS));
	CapturedAudio audio = pulse.stopRecording();
	EXPECT_EQ(console.finish(), 0);
	const std::string out = console.output();
	EXPECT_NE(out.find("\"r\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"h\" - 0x"), std::string::npos) << out;
	EXPECT_EQ(out.find("\"h\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"n\" - 0x00000000"), std::string::npos) << out;

	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	ASSERT_EQ(audio.mSamplerate, CAPTURE_RATE);
	const size_t first = audio.firstFrameAbove(LEVEL);
	ASSERT_LT(first, audio.frames()) << "nothing was heard";
	const size_t last = audio.lastFrameAbove(LEVEL);
	const double heard = (double)(last - first + 1) / CAPTURE_RATE;
	EXPECT_NEAR(heard, WORD_SECONDS, 0.05 * WORD_SECONDS);
	EXPECT_GT(audio.peak(), 4000) << "the word is loud enough to hear";
	EXPECT_GT(audio.frames(), last + CAPTURE_RATE / 8) << "silence was recorded after the word";
}

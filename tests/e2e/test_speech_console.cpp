// A text given to Speech at the console is heard through ALSA's "default" device, which a private
// PulseAudio records in real time: it lasts as long as its elements say, and the voice ends with it.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"
#include "cantabo_speech_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace CantaboTest;

namespace
{
constexpr const char *TEXT = "hello world, this is Cantabo speaking";
constexpr unsigned int CAPTURE_RATE = 44100;
constexpr int LEVEL = 300; // above the capture's noise, far below the voice
constexpr int CONSOLE_WAIT_MS = 10000;
constexpr int CAPTURE_WAIT_MS = 15000;

// How long the text is audible (first to last sample above LEVEL), from a voice of the same source
// read directly.
double audibleSeconds()
{
	Cantabo::Speech speech;
	speech.setText(TEXT);
	std::unique_ptr<Cantabo::AudioSourceInstance> voice(speech.makeInstance());
	std::vector<float> block(512);
	long first = -1, last = -1, position = 0;
	while (!voice->hasFinished())
	{
		const unsigned int n = voice->getAudio(block.data(), 512, 512);
		for (unsigned int i = 0; i < n; i++, position++)
			if (std::fabs(block[i]) * 32767 > LEVEL)
			{
				if (first < 0)
					first = position;
				last = position;
			}
	}
	return first < 0 ? 0 : (double)(last - first + 1) / Cantabo::KLATT_SAMPLE_RATE;
}
} // namespace

TEST(SpeechConsole, TextSpokenAtTheConsoleIsHeardForItsLength)
{
	const double expected = audibleSeconds();
	ASSERT_GT(expected, 1.0);

	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string recording = pulse.home() + "/speech_capture.wav";
	ASSERT_TRUE(pulse.startRecording(recording)) << pulse.error();

	ConsoleSession console(pulse.home() + "/console.log");
	ASSERT_TRUE(console.valid());
	const std::vector<std::string> lines = {"e Cantabo create", "r Cantabo init e", "s Speech create",
		std::string("t Speech setText s \"") + TEXT + "\"", "h Cantabo play e s"};
	for (const std::string &line : lines)
		console.send(line);
	EXPECT_TRUE(console.waitForLines(lines.size(), CONSOLE_WAIT_MS)) << console.output();
	waitForRecordedSound(recording, LEVEL, (size_t)((expected + 0.25) * CAPTURE_RATE), CAPTURE_WAIT_MS);
	// By now the voice has ended by itself: the engine counts no voice.
	console.send("n Cantabo getActiveVoiceCount e");
	console.send("list");
	EXPECT_TRUE(console.waitForLines(lines.size() + 2, CONSOLE_WAIT_MS));
	CapturedAudio audio = pulse.stopRecording();
	EXPECT_EQ(console.finish(), 0);
	const std::string out = console.output();
	EXPECT_NE(out.find("\"r\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"t\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"h\" - 0x"), std::string::npos) << out;
	EXPECT_EQ(out.find("\"h\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"n\" - 0x00000000"), std::string::npos) << out;

	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	ASSERT_EQ(audio.mSamplerate, CAPTURE_RATE);
	const size_t first = audio.firstFrameAbove(LEVEL);
	ASSERT_LT(first, audio.frames()) << "nothing was heard";
	const size_t last = audio.lastFrameAbove(LEVEL);
	const double heard = (double)(last - first + 1) / CAPTURE_RATE;
	EXPECT_NEAR(heard, expected, 0.02 * expected + 0.01);
	EXPECT_GT(audio.peak(), 8000) << "the speech is loud enough to hear";
	EXPECT_GT(audio.frames(), last + CAPTURE_RATE / 8) << "silence was recorded after the speech";
}

// A script run with --wait is heard to its end: the console stays until its sound has played, and
// closes the device only once everything queued has reached the speakers (a private PulseAudio
// records them in real time).
#include "cantabo_audio_capture.h"
#include "cantabo_console_command.h"
#include "cantabo_terminal_driver.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

using namespace CantaboTest;

namespace
{
constexpr unsigned int TONE_FRAMES = 11025; // a quarter of a second at 44100 Hz
constexpr unsigned int AFTER_FRAMES = 2048;  // recorded after the tone before stopping
constexpr int CAPTURE_WAIT_MS = 10000;       // longest wait for the recording to hold it all
constexpr size_t ALIGN_FRAMES = 2000;        // frames compared to find where the tone starts

// The tone's first frame in the capture: where its known first samples fit best.
size_t findStart(const CapturedAudio &aAudio, const Fixture &aFx)
{
	const size_t first = aAudio.firstFrameAbove(100);
	size_t best = first;
	double bestR = -2;
	for (size_t start = first > 8 ? first - 8 : 0; start <= first + 8 && start + ALIGN_FRAMES < aAudio.frames(); start++)
	{
		std::vector<float> got(ALIGN_FRAMES);
		for (size_t i = 0; i < ALIGN_FRAMES; i++)
			got[i] = aAudio.at(start + i, 0);
		const double r = correlation(got.data(), aFx.mExpected.data(), ALIGN_FRAMES);
		if (r > bestR)
		{
			bestR = r;
			best = start;
		}
	}
	return best;
}
} // namespace

TEST(ConsoleWait, AScriptRunWithWaitIsHeardToItsEnd)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string recording = pulse.home() + "/wait_capture.wav";
	ASSERT_TRUE(pulse.startRecording(recording)) << pulse.error();
	const std::string tone = pulse.home() + "/tone.wav";
	Fixture fx = makeFixture(tone, FIX_WAV16, 2, 44100, TONE_FRAMES);
	const std::string script = pulse.home() + "/play.txt";
	{
		std::ofstream out(script);
		out << "e Cantabo create\nr Cantabo init e\nw Wav create\nr Wav load w " << tone << "\nh Cantabo play e w\n";
	}
	CommandRun run = runConsoleCommand({"--quiet", "--wait=20", script});
	EXPECT_EQ(run.mExitStatus, 0) << run.mErr;
	EXPECT_EQ(run.mOut, "");

	// The console has ended; what it played is all in the recording, up to the server's latency.
	waitForRecordedSound(recording, 100, TONE_FRAMES + AFTER_FRAMES + 64, CAPTURE_WAIT_MS);
	CapturedAudio audio = pulse.stopRecording();
	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	ASSERT_EQ(audio.mChannels, 2u);
	const size_t start = findStart(audio, fx);
	ASSERT_GT(audio.frames(), start + TONE_FRAMES + AFTER_FRAMES) << "the tone did not arrive whole";
	for (unsigned int c = 0; c < 2; c++)
	{
		std::vector<float> got(TONE_FRAMES);
		for (size_t i = 0; i < TONE_FRAMES; i++)
			got[i] = audio.at(start + i, c);
		// The whole tone, its last part included.
		EXPECT_GT(correlation(got.data(), fx.mExpected.data() + c * TONE_FRAMES, TONE_FRAMES), 0.99) << "channel " << c;
		const size_t tail = TONE_FRAMES / 10;
		EXPECT_GT(correlation(got.data() + TONE_FRAMES - tail, fx.mExpected.data() + c * TONE_FRAMES + TONE_FRAMES - tail,
				  tail),
			0.99)
			<< "the end of channel " << c;
	}
}

// Without a limit the wait lasts as long as a sound plays; at a terminal Ctrl-C ends it, and the
// console then quits as usual.
TEST(ConsoleWait, ALoopingSoundIsWaitedForUntilCtrlC)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string tone = pulse.home() + "/tone.wav";
	makeFixture(tone, FIX_WAV16, 2, 44100, TONE_FRAMES);
	TerminalSession terminal({"--wait"});
	ASSERT_TRUE(terminal.valid());
	const std::string prompt = "\n> "; // at a terminal the prompt has no 0x0E byte
	size_t prompts = 1;
	ASSERT_TRUE(terminal.waitFor(prompt, CAPTURE_WAIT_MS, prompts)) << terminal.output();
	for (const std::string &line : std::vector<std::string>{"e Cantabo create", "r Cantabo init e", "w Wav create", "r Wav load w " + tone,
		     "x Wav setLooping w 1", "h Cantabo play e w", "n Cantabo getActiveVoiceCount e", "list"})
	{
		terminal.type(line + KEY_ENTER);
		ASSERT_TRUE(terminal.waitFor(prompt, CAPTURE_WAIT_MS, ++prompts)) << terminal.output();
	}
	ASSERT_NE(terminal.output().find(" \"n\" - 0x00000001"), std::string::npos) << terminal.output();
	terminal.type(KEY_CTRL_D);
	// Still waiting after several times the tone's length.
	EXPECT_FALSE(terminal.waitFor("Quiting..", 1000)) << terminal.output();
	terminal.type(KEY_CTRL_C);
	EXPECT_TRUE(terminal.waitFor("Quiting..", CAPTURE_WAIT_MS)) << terminal.output();
	EXPECT_EQ(terminal.waitForExit(CAPTURE_WAIT_MS), 0) << terminal.output();
}

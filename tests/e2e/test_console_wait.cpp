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
#include <unistd.h>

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

// Where the last frame above aLevel is, and the loudest sample in the aFrames before it.
struct TailEnd
{
	size_t mFrame;
	int mLoudestBefore;
};
TailEnd tailEnd(const CapturedAudio &aAudio, int aLevel, size_t aFrames)
{
	TailEnd end{aAudio.lastFrameAbove(aLevel), 0};
	for (size_t f = end.mFrame > aFrames ? end.mFrame - aFrames : 0; f < end.mFrame; f++)
		for (unsigned int c = 0; c < aAudio.mChannels; c++)
			end.mLoudestBefore = std::max(end.mLoudestBefore, std::abs((int)aAudio.at(f, c)));
	return end;
}

void writeLines(const std::string &aPath, const std::string &aText)
{
	std::ofstream out(aPath);
	out << aText;
}
} // namespace

// A program that plays a file with the C interface and deinitialises as soon as its voice has
// ended is heard to the file's last sample: deinit plays out what the device still holds.
TEST(ConsoleWait, TheCExampleIsHeardToTheFilesLastSample)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string recording = pulse.home() + "/example_capture.wav";
	ASSERT_TRUE(pulse.startRecording(recording)) << pulse.error();
	const std::string tone = pulse.home() + "/tone.wav";
	Fixture fx = makeFixture(tone, FIX_WAV16, 2, 44100, TONE_FRAMES);
	EXPECT_EQ("", runAndRead({CANTABO_PLAY_WAV_EXE, tone}));
	waitForRecordedSound(recording, 100, TONE_FRAMES + AFTER_FRAMES + 64, CAPTURE_WAIT_MS);
	CapturedAudio audio = pulse.stopRecording();
	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	const size_t start = findStart(audio, fx);
	ASSERT_GT(audio.frames(), start + TONE_FRAMES) << "the tone did not arrive whole";
	// The last 256 frames are the file's last 256.
	constexpr size_t LAST = 256;
	for (unsigned int c = 0; c < 2; c++)
	{
		std::vector<float> got(LAST);
		for (size_t i = 0; i < LAST; i++)
			got[i] = audio.at(start + TONE_FRAMES - LAST + i, c);
		EXPECT_GT(correlation(got.data(), fx.mExpected.data() + c * TONE_FRAMES + TONE_FRAMES - LAST, LAST), 0.99)
			<< "channel " << c;
	}
}

// A script's reverb tail is heard until it has died away: the console waits at the end of a FILE
// without being asked, and the tail fades below -60 dB of the sound's peak smoothly, not cut off.
TEST(ConsoleWait, AReverbTailIsHeardUntilItHasDiedAway)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string recording = pulse.home() + "/reverb_capture.wav";
	ASSERT_TRUE(pulse.startRecording(recording)) << pulse.error();
	const std::string burst = pulse.home() + "/burst.wav";
	makeFixture(burst, FIX_WAV16, 2, 44100, 4410);
	const std::string script = pulse.home() + "/reverb.txt";
	writeLines(script, "e Cantabo create\nr Cantabo init e\nf FreeverbFilter create\n"
		"r FreeverbFilter setParams f 0 0.8 0.5 1\nx Cantabo setGlobalFilter e 0 f\nw Wav create\n"
		"r Wav load w " + burst + "\nh Cantabo play e w\n");
	CommandRun run = runConsoleCommand({"--quiet", "--wait=30", script});
	EXPECT_EQ(run.mExitStatus, 0) << run.mErr;
	waitForRecordedSound(recording, 100, 44100, CAPTURE_WAIT_MS);
	usleep(300000); // what the server still held after the console ended
	CapturedAudio audio = pulse.stopRecording();
	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	const int peak = audio.peak();
	ASSERT_GT(peak, 3000) << "nothing was heard";
	// 50 ms before the tail last rose above -60 dB of the peak it was already below -45 dB.
	const TailEnd end = tailEnd(audio, peak / 1000, 2205);
	EXPECT_LT(end.mLoudestBefore, peak / 178) << "the tail was cut at " << end.mLoudestBefore << " of " << peak;
	EXPECT_GT(end.mFrame, audio.firstFrameAbove(100) + 44100) << "a tail of a second at least";
}

// sleep makes a script play one sound after another, that many seconds apart.
TEST(ConsoleWait, SleepPlaysTwoSoundsThatManySecondsApart)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string recording = pulse.home() + "/sleep_capture.wav";
	ASSERT_TRUE(pulse.startRecording(recording)) << pulse.error();
	const std::string tone = pulse.home() + "/tone.wav";
	makeFixture(tone, FIX_WAV16, 2, 44100, 2205);
	CommandRun run = runConsoleCommand({"-q", "-e", "e Cantabo create", "-e", "r Cantabo init e", "-e", "w Wav create",
		"-e", "r Wav load w " + tone, "-e", "h Cantabo play e w", "-e", "sleep 1.25", "-e", "h Cantabo play e w"});
	EXPECT_EQ(run.mExitStatus, 0) << run.mErr;
	EXPECT_EQ(run.mOut, "");
	waitForRecordedSound(recording, 100, 44100 * 2, CAPTURE_WAIT_MS);
	CapturedAudio audio = pulse.stopRecording();
	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	const size_t first = audio.firstFrameAbove(100);
	size_t second = first + 2205 + 100;
	while (second < audio.frames() && std::abs((int)audio.at(second, 0)) <= 100 && std::abs((int)audio.at(second, 1)) <= 100)
		second++;
	ASSERT_LT(second, audio.frames()) << "the second sound was not heard";
	// Each play starts at the next block the device takes (2048 frames, 46 ms); the sleep itself is exact.
	EXPECT_NEAR(1.25, (double)(second - first) / 44100, 0.1);
}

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

// Without a limit the wait lasts as long as a sound plays; at a terminal Ctrl-C ends it.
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
	// Ctrl-C stops the sound and ends the console as Ctrl-C ends a program: status 130.
	terminal.type(KEY_CTRL_C);
	EXPECT_EQ(terminal.waitForExit(CAPTURE_WAIT_MS), 130) << terminal.output();
	EXPECT_EQ(terminal.output().find("Quiting.."), std::string::npos) << terminal.output();
}

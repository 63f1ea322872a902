// The console's outputs: --render writes every engine's mix into a file, unpaced, with sleep moving
// the clock on exactly; --device and --list-devices choose among ALSA's devices; sleep and status
// answer bad input and go on.
#include "cantabo_audio_capture.h"
#include "cantabo_console_command.h"
#include "cantabo_terminal_driver.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace CantaboTest;

namespace
{
constexpr unsigned int RATE = 44100;
constexpr unsigned int TONE_FRAMES = 4410; // 0.1 s
constexpr double HOLD_SECONDS = 1.0;       // the silence that ends a wait for a tail

std::string fileText(const std::string &aPath)
{
	std::ifstream in(aPath, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeScript(const std::string &aPath, const std::string &aText)
{
	std::ofstream out(aPath);
	out << aText;
}

} // namespace

// A tone, sleep 1.5, a second tone: the file starts with the first, has the second exactly 1.5 s
// later, ends once the second has been heard, and two runs give the same bytes.
TEST(ConsoleRender, SleepsPlaceTheTonesToTheFrameAndTwoRunsGiveTheSameFile)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	const std::string tone = dir.file("tone.wav");
	makeFixture(tone, FIX_WAV16, 2, RATE, TONE_FRAMES);
	const std::string script = dir.file("two.txt");
	writeScript(script, "e Cantabo create\nr Cantabo init e\nw Wav create\nr Wav load w " + tone +
			"\nh Cantabo play e w\nsleep 1.5\nh Cantabo play e w\n");
	for (const char *name : {"a.wav", "b.wav"})
	{
		CommandRun run = runConsoleCommand({"-q", "--render", dir.file(name), script});
		EXPECT_EQ(0, run.mExitStatus) << run.mErr;
		EXPECT_EQ("", run.mOut);
		EXPECT_EQ("", run.mErr);
	}
	const std::string bytes = fileText(dir.file("a.wav"));
	EXPECT_EQ(bytes, fileText(dir.file("b.wav")));
	CapturedAudio audio = readWav16(dir.file("a.wav"));
	ASSERT_TRUE(audio.mValid) << audio.mError;
	const size_t first = audio.firstFrameAbove(0, 0);
	EXPECT_LE(first, 4u) << "the tone's sine starts at 0";
	const size_t second = audio.firstFrameAbove(0, first + TONE_FRAMES + 2);
	EXPECT_EQ((size_t)(1.5 * RATE), second - first);
	// Rendered on until the second tone has stayed silent for the hold, not much longer.
	const double after = (double)(audio.frames() - (second + TONE_FRAMES)) / RATE;
	EXPECT_GE(after, HOLD_SECONDS - 0.01);
	EXPECT_LE(after, HOLD_SECONDS + 0.05);
}

// Two engines in one session render into the file and the file with -2 before its extension; each
// holds its own engine's sound, and the second file's name is said on standard error.
TEST(ConsoleRender, EachFurtherEngineRendersIntoANumberedFile)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	const std::string tone = dir.file("tone.wav");
	makeFixture(tone, FIX_WAV16, 2, RATE, TONE_FRAMES);
	CommandRun run = runConsoleCommand({"-q", "--render", dir.file("mix.wav"), "--render-format", "float", "-e",
		"a Cantabo create", "-e", "b Cantabo create", "-e", "r Cantabo init a", "-e", "r Cantabo initEx b 1 0 22050 512 1",
		"-e", "w Wav create", "-e", "r Wav load w " + tone, "-e", "h Cantabo play b w", "-e", "sleep 0.5"});
	EXPECT_EQ(0, run.mExitStatus) << run.mErr;
	EXPECT_EQ("cantabo: this engine renders into " + dir.file("mix-2.wav") + "\n", run.mErr);
	const std::string silent = fileText(dir.file("mix.wav"));
	const std::string played = fileText(dir.file("mix-2.wav"));
	ASSERT_GE(silent.size(), 58u);
	ASSERT_GE(played.size(), 58u);
	EXPECT_EQ(3, silent[20]) << "float samples";
	// Engine a played nothing (stereo, 44100 Hz), b played the tone (mono, 22050 Hz); the sleep and
	// the render to the end move both clocks together, until b's tone has been heard.
	EXPECT_EQ(std::string(silent.size() - 58, '\0'), silent.substr(58));
	EXPECT_EQ(1, played[22]) << "one channel";
	EXPECT_NE(std::string(played.size() - 58, '\0'), played.substr(58));
	const double silentSeconds = (double)(silent.size() - 58) / (RATE * 2 * 4);
	const double playedSeconds = (double)(played.size() - 58) / (22050 * 4);
	EXPECT_GE(playedSeconds, (double)TONE_FRAMES / RATE + HOLD_SECONDS - 0.01);
	EXPECT_NEAR(silentSeconds, playedSeconds, 1.0 / 22050);
}

// What cannot be done gets one clear line and the console goes on with the next.
TEST(ConsoleRender, BadInputIsAnsweredAndTheConsoleGoesOn)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	const std::string unwritable = dir.file("missing/out.wav");
	CommandRun run = runConsoleCommand({"-q", "--render", unwritable}, "status\ne Cantabo create\nr Cantabo init e\n"
		"list\nr Cantabo initEx e 0 0 1 0 2\nsleep -1\nsleep nan\nsleep inf\nsleep 100000\nsleep soon\nsleep\n"
		"status now\nsleep Cantabo create\nlist\n");
	EXPECT_EQ(0, run.mExitStatus);
	EXPECT_EQ("status: no engine exists yet (make one with: e Cantabo create)\n"
			  "Current set of variables:\n \"e\" - 0x00000001\n \"r\" - 0x00000002\n2 variables found\n"
			  "sleep: \"-1\" is not a number of seconds from 0 to 86400\n"
			  "sleep: \"nan\" is not a number of seconds from 0 to 86400\n"
			  "sleep: \"inf\" is not a number of seconds from 0 to 86400\n"
			  "sleep: \"100000\" is not a number of seconds from 0 to 86400\n"
			  "sleep: \"soon\" is not a number of seconds from 0 to 86400\n"
			  "sleep: 1 parameter expected (seconds)\n"
			  "status: no parameters expected\n"
			  "Current set of variables:\n \"e\" - 0x00000001\n \"r\" - 0x00000001\n \"sleep\" - 0x00000002\n"
			  "3 variables found\n",
		run.mOut);
	EXPECT_NE(std::string::npos, run.mErr.find("cantabo: cannot render into " + unwritable + ": No such file or directory\n"))
		<< run.mErr;
	EXPECT_NE(std::string::npos, run.mErr.find("cantabo: cannot render at 1 Hz")) << run.mErr;
}

// --list-devices prints what ALSA knows, as aplay -L does; --device plays on the device it names,
// a name ALSA does not know fails init as a missing device does, and status says which device plays.
TEST(ConsoleDevices, ListedDevicesAndAScriptPlayedOnTheNullDevice)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	home.writeAsoundrc("pcm.!default { type null hint { show on description \"The test's default\" } }\n");
	CommandRun list = runConsoleCommand({"--list-devices"});
	EXPECT_EQ(0, list.mExitStatus);
	EXPECT_NE(std::string::npos, list.mOut.find("default\n    The test's default\n")) << list.mOut;
	EXPECT_NE(std::string::npos, list.mOut.find("null\n    Discard all samples")) << list.mOut;

	const std::string tone = home.file("tone.wav");
	makeFixture(tone, FIX_WAV16, 2, RATE, TONE_FRAMES);
	// The null device takes samples as fast as they are mixed, so the tone loops: it still plays when
	// status looks, however slowly the machine runs.
	CommandRun run = runConsoleCommand({"-q", "--no-wait", "--device", "null", "-e", "e Cantabo create", "-e",
		"r Cantabo init e", "-e", "w Wav create", "-e", "r Wav load w " + tone, "-e", "l Wav setLooping w 1", "-e",
		"h Cantabo play e w", "-e", "status", "-e",
		"x Cantabo initDevice e no_such_device 0 0 0 2", "-e", "status", "-e", "list"});
	EXPECT_EQ(0, run.mExitStatus) << run.mErr;
	EXPECT_EQ(0u, run.mOut.find("Engine \"e\": ALSA device \"null\", 44100 Hz, 2 channels, playing\n")) << run.mOut;
	EXPECT_NE(std::string::npos, run.mOut.find("Engine \"e\": not playing (not initialised")) << run.mOut;
	EXPECT_NE(std::string::npos, run.mOut.find(" \"x\" - 0x00000007\n")) << run.mOut;
}

// status reports a known mix: a sine of level 0.5 panned hard left, hard-clipped and scaled by the
// post-clip 0.95, at -6.5 dBFS peak and -9.5 dBFS RMS, the voice counted, nothing clipped; the
// same sine at volume 4 clips.
TEST(ConsoleStatus, LevelsVoicesAndClipsOfAKnownMix)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	const std::string tone = dir.file("tone.wav");
	makeFixture(tone, FIX_WAV16, 1, RATE, RATE);
	struct Case
	{
		const char *volume;
		double peakDb, rmsDb;
		bool clips;
	} cases[] = {{"1", 20 * std::log10(0.5 * 0.95), 20 * std::log10(0.5 * 0.95 / std::sqrt(2.0)), false},
		{"4", 20 * std::log10(0.95), 0, true}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.volume);
		CommandRun run = runConsoleCommand({"-q", "--no-wait", "--render", dir.file("status.wav"), "-e", "e Cantabo create",
			"-e", "r Cantabo initEx e 0 0 0 0 2", "-e", "w Wav create", "-e", "r Wav load w " + tone, "-e",
			std::string("h Cantabo playEx e w ") + c.volume + " -1 0 0", "-e", "sleep 0.5", "-e", "status"});
		EXPECT_EQ(0, run.mExitStatus) << run.mErr;
		EXPECT_NE(std::string::npos, run.mOut.find(" voices: 1 playing of 16 mixed at most, 1 in all\n")) << run.mOut;
		double peak = 0, rms = 0;
		const size_t left = run.mOut.find(" channel 0: ");
		ASSERT_NE(std::string::npos, left) << run.mOut;
		ASSERT_EQ(2, std::sscanf(run.mOut.c_str() + left, " channel 0: peak %lf dBFS, RMS %lf dBFS", &peak, &rms)) << run.mOut;
		EXPECT_NEAR(c.peakDb, peak, 0.5);
		if (!c.clips)
		{
			EXPECT_NEAR(c.rmsDb, rms, 0.5);
		}
		EXPECT_NE(std::string::npos, run.mOut.find(" channel 1: peak -inf dBFS, RMS -inf dBFS")) << run.mOut;
		unsigned int clipped = 0;
		const size_t clips = run.mOut.find(" clipped samples: ");
		ASSERT_NE(std::string::npos, clips);
		ASSERT_EQ(1, std::sscanf(run.mOut.c_str() + clips, " clipped samples: %u", &clipped));
		if (c.clips)
		{
			EXPECT_GT(clipped, RATE / 4) << "most samples of half a second beyond full scale";
		}
		else
		{
			EXPECT_EQ(0u, clipped);
		}
	}
}

// CANTABO_RT_PRIORITY asks for real-time priority for the audio thread: granted or refused, init
// succeeds, and only CANTABO_LOG=1 says which (and why a value is not a priority).
TEST(ConsoleDevices, RealTimePriorityIsAskedForAndNeverFailsInit)
{
	struct Case
	{
		const char *priority;
		const char *log;
		std::vector<std::string> said; // one of these is on standard error; none when empty
	} cases[] = {
		{"10", "1", {"cantabo: ALSA: the audio thread runs at SCHED_FIFO priority 10\n", "cantabo: ALSA: SCHED_FIFO priority 10 refused: "}},
		{"100", "1", {"cantabo: ALSA: CANTABO_RT_PRIORITY is not a priority from 1 to 99\n"}},
		{"fast", "1", {"cantabo: ALSA: CANTABO_RT_PRIORITY is not a priority from 1 to 99\n"}},
		{"0", "1", {}},
		{"10", "0", {}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.priority << ", log " << c.log);
		CommandRun run = runConsoleCommand({"-q", "--device", "null", "-e", "e Cantabo create", "-e", "r Cantabo init e",
			"-e", "list"}, "", {{"CANTABO_RT_PRIORITY", c.priority}, {"CANTABO_LOG", c.log}});
		EXPECT_NE(std::string::npos, run.mOut.find(" \"r\" - 0x00000000\n")) << run.mOut;
		bool found = c.said.empty() && run.mErr.empty();
		for (const std::string &line : c.said)
			found = found || run.mErr.find(line) == 0;
		EXPECT_TRUE(found) << run.mErr;
	}
}

// At a terminal --meter keeps one line of levels live on standard error while a script sleeps, and
// clears it before the console goes on.
TEST(ConsoleMeter, ALiveLineDuringASleep)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	const std::string tone = dir.file("tone.wav");
	makeFixture(tone, FIX_WAV16, 1, RATE, RATE);
	const std::string script = dir.file("meter.txt");
	writeScript(script, "e Cantabo create\nr Cantabo init e\nw Wav create\nr Wav load w " + tone +
			"\nx Wav setLooping w 1\nh Cantabo playEx e w 1 -1 0 0\nsleep 0.5\nlist\n");
	// The null device takes the sound as fast as it is mixed: the tone loops to play on.
	TerminalSession terminal({"-q", "--no-wait", "--meter", "--device", "null", script});
	ASSERT_TRUE(terminal.valid());
	EXPECT_EQ(0, terminal.waitForExit(10000)) << terminal.output();
	const std::string &shown = terminal.output();
	// A sine of level 0.5 through the soft clip of init and the post-clip 0.95: -10.9 dBFS RMS.
	const size_t line = shown.find("\r\x1b[Ke: playing 1/16 -10.9 dBFS [#");
	ASSERT_NE(std::string::npos, line) << shown;
	EXPECT_NE(std::string::npos, shown.find(" clip 0 load ", line)) << shown;
	EXPECT_EQ(std::string::npos, shown.find("playing 1/16 -inf", line)) << "the other channel is the silent one:\n" << shown;
	const size_t cleared = shown.find("\r\x1b[KCurrent set of variables:", line);
	EXPECT_NE(std::string::npos, cleared) << "the line is cleared before the next output:\n" << shown;
}

// The console program's command line, run through pipes: -q, -e, script files, standard input as -,
// --help, --version and the errors of a command line that cannot be run.
#include "cantabo_audio_capture.h"
#include "cantabo_console_command.h"
#include "cantabo_console_runner.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

using namespace CantaboTest;

namespace
{
const std::string USAGE_FIRST_LINE = "Usage: cantabo [OPTION]... [FILE]...\n";
const std::string LIST_A = "Current set of variables:\n \"a\" - 0x00000001\n1 variables found\n";

std::string scriptFile(const ScratchHome &aHome, const std::string &aName, const std::string &aText)
{
	aHome.writeFile(aName, aText);
	return aHome.file(aName);
}
} // namespace

TEST(ConsoleFlags, LinesFromEveryInputRunInOrderWithTheBytesOfAPipe)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	const std::string first = scriptFile(home, "first.txt", "set a 1\nlist\n");
	// No newline after the last line: it still runs.
	const std::string second = scriptFile(home, "second.txt", "unset a\nlist");
	const std::string piped = "set a 1\nlist\nhelp quit\nunset a\nlist\nfoo\n";
	const std::string expected = runConsole(piped);
	ASSERT_EQ(expected, consoleOutput({"", LIST_A, "Use quit to exit the Cantabo console.\n", "",
				    "Current set of variables:\n0 variables found\n", "Unknown command \"foo\" (try help)\n"}));

	// The same lines split over files, -e and standard input give the same bytes.
	CommandRun run = runConsoleCommand({first, "-e", "help quit", second, "-"}, "foo\n");
	EXPECT_EQ(run.mExitStatus, 0);
	EXPECT_EQ(run.mErr, "");
	EXPECT_EQ(run.mOut, expected);
	// Inputs given on the command line leave standard input unread.
	run = runConsoleCommand({"-e", "set a 1", "-e", "list"}, "help\n");
	EXPECT_EQ(run.mOut, consoleOutput({"", LIST_A}));
	// A -e text with newlines is several lines, as it would be on a pipe.
	run = runConsoleCommand({"-e", "set a 1\nlist"});
	EXPECT_EQ(run.mOut, consoleOutput({"", LIST_A}));
}

TEST(ConsoleFlags, QuietPrintsOnlyTheReplies)
{
	const struct
	{
		std::vector<std::string> mArguments;
		std::string mInput;
		std::string mOut;
		int mExitStatus = 0;
	} cases[] = {
		{{"-q"}, "set a 1\nlist\n\n", LIST_A},
		{{"--quiet", "-e", "set a 1", "-e", "list"}, "", LIST_A},
		// A -e line that fails makes the exit status 1.
		{{"-e", "foo", "-q"}, "", "Unknown command \"foo\" (try help)\n", 1},
		// A quit line still says that it quits; the end of input says nothing.
		{{"-q"}, "list\nquit\nlist\n", "Current set of variables:\n0 variables found\nQuiting..\n"},
		{{"-q"}, "", ""},
	};
	for (const auto &c : cases)
	{
		CommandRun run = runConsoleCommand(c.mArguments, c.mInput);
		EXPECT_EQ(run.mExitStatus, c.mExitStatus) << c.mInput;
		EXPECT_EQ(run.mOut, c.mOut) << c.mInput;
		EXPECT_EQ(run.mErr, "");
	}
}

TEST(ConsoleFlags, HelpAndVersionPrintAndExit)
{
	CommandRun help = runConsoleCommand({"--help", "-e", "list"}, "list\n");
	EXPECT_EQ(help.mExitStatus, 0);
	EXPECT_EQ(help.mOut.compare(0, USAGE_FIRST_LINE.size(), USAGE_FIRST_LINE), 0) << help.mOut;
	for (const char *flag : {"-e LINE", "-q, --quiet", "-v, --verbose", "--wait[=SECONDS]", "--help", "--version"})
		EXPECT_NE(help.mOut.find(flag), std::string::npos) << flag;
	EXPECT_EQ(help.mOut.find("Current set"), std::string::npos) << "nothing runs";
	EXPECT_EQ(help.mErr, "");

	CommandRun version = runConsoleCommand({"--version"});
	EXPECT_EQ(version.mExitStatus, 0);
	EXPECT_EQ(version.mOut.compare(0, 8, "cantabo "), 0) << version.mOut;
	EXPECT_TRUE(std::isdigit((unsigned char)version.mOut[8])) << "the release number: " << version.mOut;
	EXPECT_NE(version.mOut.find("202002"), std::string::npos) << version.mOut;
	EXPECT_NE(version.mOut.find("MIT"), std::string::npos) << version.mOut;
}

TEST(ConsoleFlags, ACommandLineThatCannotRunSaysWhyAndExitsTwo)
{
	const struct
	{
		std::vector<std::string> mArguments;
		std::string mFirstLine;
	} cases[] = {
		{{"--frobnicate"}, "cantabo: unknown option '--frobnicate'\n"},
		{{"-e", "list", "-x"}, "cantabo: unknown option '-x'\n"},
		{{"--quiet=1"}, "cantabo: unknown option '--quiet=1'\n"},
		{{"-e"}, "cantabo: option '-e' needs a line to run\n"},
		{{"--wait=soon"}, "cantabo: option '--wait' needs a number of seconds, not 'soon'\n"},
		{{"--wait=-1"}, "cantabo: option '--wait' needs a number of seconds, not '-1'\n"},
		{{"--wait="}, "cantabo: option '--wait' needs a number of seconds, not ''\n"},
	};
	for (const auto &c : cases)
	{
		CommandRun run = runConsoleCommand(c.mArguments, "list\n");
		EXPECT_EQ(run.mExitStatus, 2) << c.mFirstLine;
		EXPECT_EQ(run.mOut, "") << "nothing runs: " << c.mFirstLine;
		EXPECT_EQ(run.mErr, c.mFirstLine + run.mErr.substr(c.mFirstLine.size()));
		EXPECT_EQ(run.mErr.substr(c.mFirstLine.size(), USAGE_FIRST_LINE.size()), USAGE_FIRST_LINE) << run.mErr;
	}
	// A file that cannot be read stops everything before it starts.
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	for (const std::string &path : {home.file("missing.txt"), home.path()})
	{
		CommandRun run = runConsoleCommand({"-e", "list", path});
		EXPECT_EQ(run.mExitStatus, 1);
		EXPECT_EQ(run.mOut, "");
		EXPECT_EQ(run.mErr.compare(0, 22 + path.size(), "cantabo: cannot open " + path + ":"), 0) << run.mErr;
	}
	// After --, a name that looks like a flag is a file.
	const std::string dashed = scriptFile(home, "-q", "set a 1\nlist\n");
	CommandRun run = runConsoleCommand({"--", dashed});
	EXPECT_EQ(run.mOut, consoleOutput({"", LIST_A}));
}

// The end of input, and a quit line, wait for the sound (--wait) and close every engine's device: the
// WAV file ALSA writes gets its sizes only when the device is closed. The device takes the sound
// as fast as it is made, so the wait is short.
TEST(ConsoleFlags, QuittingWaitsForTheAudioThreadToPlayTheSoundAndClosesTheDevices)
{
	constexpr unsigned int TONE_FRAMES = 22050;
	for (const char *last : {"", "quit"})
	{
		FileCapture device;
		ASSERT_TRUE(device.valid());
		const std::string tone = device.home() + "/tone.wav";
		makeFixture(tone, FIX_WAV16, 2, 44100, TONE_FRAMES);
		CommandRun run = runConsoleCommand({"-q", "--wait=20", "-e", "e Cantabo create", "-e", "r Cantabo init e",
			"-e", "idle Cantabo create", "-e", "w Wav create", "-e", "r Wav load w " + tone, "-e", "b Bus create",
			"-e", "h Cantabo play e b", "-e", "h Bus play b w", "-e", last});
		EXPECT_EQ(run.mExitStatus, 0) << run.mOut << run.mErr;
		EXPECT_EQ(run.mOut, std::string(*last ? "Quiting..\n" : ""));
		std::ifstream file(device.path(), std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		ASSERT_GE(bytes.size(), 44u);
		auto field = [&](size_t aAt) {
			return (uint32_t)(unsigned char)bytes[aAt] | (uint32_t)(unsigned char)bytes[aAt + 1] << 8 |
				(uint32_t)(unsigned char)bytes[aAt + 2] << 16 | (uint32_t)(unsigned char)bytes[aAt + 3] << 24;
		};
		EXPECT_EQ(bytes.compare(36, 4, "data"), 0);
		EXPECT_EQ(field(4), bytes.size() - 8) << "RIFF size, after '" << last << "'";
		EXPECT_EQ(field(40), bytes.size() - 44) << "data size, after '" << last << "'";
		// The tone, played through a bus (which never ends by itself), was written whole.
		CapturedAudio audio = device.read();
		ASSERT_TRUE(audio.mValid) << audio.mError;
		const size_t start = audio.firstFrameAbove(100);
		ASSERT_LT(start, audio.frames());
		size_t end = audio.frames();
		while (end > start && std::abs((int)audio.at(end - 1, 0)) <= 100 && std::abs((int)audio.at(end - 1, 1)) <= 100)
			end--;
		EXPECT_GE(end - start, TONE_FRAMES - 64) << "after '" << last << "'";
	}
}

// Scripts given as FILE or -e: comments, blank lines and Windows line ends, the exit status of a
// script with a refused line, -v's answers with the file and line of each message, and lines too
// long to read. Standard input keeps the command language as it is (and its exit status 0).
TEST(ConsoleFlags, ScriptsTakeCommentsAndSayWhereALineFailed)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	const std::string script = scriptFile(home, "song.txt",
		"#!/usr/bin/env cantabo\r\ne Cantabo create\r\n\r\n  # a comment\r\nx Nothing create\r\nset a 1\r\n");
	const std::string clean = scriptFile(home, "clean.txt", "# sets a\nset a 1\n\n\t# lists it\nlist\n");
	const std::string longLine = std::string(70000, 'a');
	const std::string tooLong = scriptFile(home, "long.txt", "set a 1\n" + longLine + "\nlist\n");
	const std::string refused = "Line longer than 65536 bytes: not run\n";
	const struct
	{
		std::vector<std::string> mArguments;
		std::string mInput;
		std::string mOut;
		int mExitStatus;
	} cases[] = {
		{{"-q", clean}, "", LIST_A, 0},
		{{"-q", "-v", script}, "",
			script + ":2: e = 1  a new Cantabo\n" + script + ":5: Unknown object \"Nothing\"\n", 1},
		{{"-q", script}, "", "Unknown object \"Nothing\"\n", 1},
		// -e lines count on from one -e to the next; a later quit does not hide the failure.
		{{"-q", "--verbose", "-e", "set a 1", "-e", "w Wav create\nr Wav load w nosuch.wav", "-e", "unset", "-e", "quit"},
			"", "-e:2: w = 1  a new Wav\n-e:3: r = 2  FILE_NOT_FOUND: the file could not be opened\n"
				"-e:4: unset: 1 parameter expected\nQuiting..\n", 1},
		// A line that names an object first gets a hint at the form of a call.
		{{"-q", "-v", "-e", "Wav load w tone.wav"}, "",
			"-e:1: Unknown object \"load\"\n-e:1: A call is DEST OBJ FUNC PARAM...: to keep its result in r, type: r Wav "
			"load w tone.wav\n", 1},
		{{"-q", "-v", "-"}, "list\nfoo\n",
			"Current set of variables:\n0 variables found\n<stdin>:2: Unknown command \"foo\" (try help)\n", 0},
		{{"-q"}, "#note\r\nfoo\r\n",
			"Unknown command \"#note\r\" (try help)\nUnknown command \"foo\r\" (try help)\n", 0},
		{{"-q", tooLong}, "", refused + LIST_A, 1},
		{{"-q"}, "set a 1\n" + longLine + "\nlist\n", refused + LIST_A, 0},
		{{"-q", "-e", longLine + "\nset a 1\nlist"}, "", refused + LIST_A, 1},
	};
	for (const auto &c : cases)
	{
		CommandRun run = runConsoleCommand(c.mArguments, c.mInput);
		EXPECT_EQ(run.mOut, c.mOut) << c.mArguments.back();
		EXPECT_EQ(run.mExitStatus, c.mExitStatus) << c.mArguments.back();
		EXPECT_EQ(run.mErr, "");
	}
}

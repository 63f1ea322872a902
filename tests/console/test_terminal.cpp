// The console at a terminal (a pseudo-terminal driven like a keyboard): Tab completion, recalling
// lines with Up, the history kept in a scratch home between runs, and Ctrl-C and Ctrl-D.
#include "cantabo_audio_capture.h"
#include "cantabo_console_registry.h"
#include "cantabo_terminal_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace CantaboTest;

namespace
{
constexpr int WAIT_MS = 10000; // longest wait for the console to show something
// The prompt on a fresh line (at a terminal without the 0x0E byte of a pipe's prompt). Completion
// redraws the line it edits, prompt and all, but from the start of that same line, so counting these
// counts the lines the console has finished.
const std::string PROMPT = "\n> ";

std::string readFile(const std::string &aPath)
{
	std::ifstream in(aPath, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr size_t WAV_HEADER_BYTES = 44; // of the WAV file that ALSA's file device writes

// Waits up to aTimeoutMs until the file at aPath holds more than aBytes. True when it does.
bool waitForFileLarger(const std::string &aPath, size_t aBytes, int aTimeoutMs)
{
	for (int waited = 0;; waited += 10)
	{
		struct stat status;
		if (stat(aPath.c_str(), &status) == 0 && (size_t)status.st_size > aBytes)
			return true;
		if (waited >= aTimeoutMs)
			return false;
		usleep(10000);
	}
}

// Types a line (with any Tab or Up in it) and waits for the prompt that follows its reply.
void enter(TerminalSession &aTerminal, const std::string &aKeys, size_t &aPrompts)
{
	aTerminal.type(aKeys + KEY_ENTER);
	ASSERT_TRUE(aTerminal.waitFor(PROMPT, WAIT_MS, ++aPrompts)) << aTerminal.output();
}

// Types each of aLines (with any Tab or Up in it) at a new console on a terminal aColumns wide,
// each once the prompt after the one before has come, then Ctrl-D, after which the console must
// end with status 0. Returns all that the terminal showed.
std::string typeLines(const std::vector<std::string> &aLines, unsigned short aColumns = 200)
{
	TerminalSession terminal({}, {}, aColumns);
	EXPECT_TRUE(terminal.valid());
	size_t prompts = 1;
	EXPECT_TRUE(terminal.waitFor(PROMPT, WAIT_MS, prompts)) << terminal.output();
	for (const std::string &line : aLines)
	{
		enter(terminal, line, prompts);
		if (::testing::Test::HasFatalFailure())
			return terminal.output();
	}
	terminal.type(KEY_CTRL_D);
	EXPECT_EQ(terminal.waitForExit(WAIT_MS), 0) << terminal.output();
	return terminal.output();
}
} // namespace

TEST(ConsoleTerminal, TabCompletesNamesWhereTheyGo)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	ASSERT_EQ(mkdir(home.file("sounds").c_str(), 0700), 0);
	home.writeFile("sounds/a-tone.wav", "not a sound");
	const std::string out = typeLines({
		// Function names after their object: "cre" is as far as create and createVoiceGroup agree.
		std::string("e Cantabo cre") + KEY_TAB,
		// Object and function names in any case, completed as registered.
		std::string("w wa") + KEY_TAB + " cr" + KEY_TAB,
		"set answer 42",
		// Variable names where a value or an object goes.
		std::string("set copy ans") + KEY_TAB,
		std::string("n Cantabo getVoiceCo") + KEY_TAB + "e",
		std::string("x Wav setVolume w") + KEY_TAB + "0.5",
		// File names where a text parameter goes; a folder gets its slash.
		"r Wav load w " + home.path() + "/sou" + KEY_TAB + "a-" + KEY_TAB,
		"list",
	});
	EXPECT_NE(readFile(home.file(".cantabo_history")).find("/sounds/a-tone.wav"), std::string::npos);
	for (const char *line : {" \"e\" - 0x00000001", " \"w\" - 0x00000002", " \"copy\" - 0x0000002a",
		     " \"n\" - 0x00000000", "6 variables found"})
		EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
	EXPECT_EQ(out.find("doesn't have function"), std::string::npos) << out;
	EXPECT_EQ(out.find("not found"), std::string::npos) << out;
	EXPECT_EQ(out.find("Unknown"), std::string::npos) << out;
}

// A file name with a space is completed in double quotes, so that it stays one token; a word that
// begins with a quote completes too.
TEST(ConsoleTerminal, TabQuotesFileNamesWithSpaces)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	ASSERT_EQ(mkdir(home.file("my folder").c_str(), 0700), 0);
	for (const char *name : {"my sound.wav", "other.wav", "my folder/inner.wav"})
		home.writeFile(name, "not a sound"); // found, then refused: FILE_LOAD_FAILED
	const std::string load = "r Wav load w " + home.path();
	const std::string out = typeLines({"w Wav create", load + "/my" + KEY_TAB + "s" + KEY_TAB,
		"r Wav load w \"" + home.path() + "/oth" + KEY_TAB, load + "/my" + KEY_TAB + "f" + KEY_TAB + "in" + KEY_TAB});
	const std::string loaded = "r = 3  FILE_LOAD_FAILED";
	size_t count = 0;
	for (size_t at = out.find(loaded); at != std::string::npos; at = out.find(loaded, at + 1))
		count++;
	EXPECT_EQ(count, 3u) << out;
	EXPECT_EQ(out.find("FILE_NOT_FOUND"), std::string::npos) << out;
	// The history file writes a space as \040.
	const std::string history = readFile(home.file(".cantabo_history"));
	for (const std::string &line : std::vector<std::string>{"\"" + home.path() + "/my\\040sound.wav\"", "/other.wav\"",
		     "/my\\040folder/inner.wav\""})
		EXPECT_NE(history.find(line), std::string::npos) << line << " in\n" << history;
}

TEST(ConsoleTerminal, UpRecallsLinesAndTheHistoryOutlivesTheSession)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	// Up twice: "set a 5" again.
	std::string out = typeLines({"set a 5", "unset a", std::string(KEY_UP) + KEY_UP, "list"});
	EXPECT_NE(out.find(" \"a\" - 0x00000005  5\r\n1 variables found"), std::string::npos) << out;
	EXPECT_NE(readFile(home.file(".cantabo_history")).find("unset"), std::string::npos);
	// A new session recalls the last session's lines: list, then set a 5.
	out = typeLines({std::string(KEY_UP) + KEY_UP, "list"});
	EXPECT_NE(out.find(" \"a\" - 0x00000005  5\r\n1 variables found"), std::string::npos) << out;
}

// The history keeps the newest lines, a bounded number of them.
TEST(ConsoleTerminal, TheHistoryFileIsBounded)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	std::string history = "_HiStOrY_V2_\n";
	for (int i = 1; i <= 1500; i++)
		history += "old" + std::to_string(i) + "\n";
	home.writeFile(".cantabo_history", history);
	// The newest line of the file comes back first.
	const std::string out = typeLines({KEY_UP, "list"});
	EXPECT_NE(out.find("Unknown command \"old1500\" (try help)"), std::string::npos) << out;
	const std::string kept = readFile(home.file(".cantabo_history"));
	size_t lines = 0;
	for (char c : kept)
		lines += c == '\n';
	EXPECT_EQ(lines, 1u + 1000u) << "the header and the newest 1000 lines";
	EXPECT_EQ(kept.find("\nold501\n"), std::string::npos);
	EXPECT_NE(kept.find("\nold502\n"), std::string::npos);
	EXPECT_EQ(kept.find("\nold1500\nold1500\n"), std::string::npos) << "a recalled line is kept once";
	EXPECT_EQ(kept.compare(kept.size() - 5, 5, "list\n"), 0);
}

// A history that is not a regular file of a sensible size is neither read nor written: a folder, a
// link to a device that never ends (or is always full), a file far larger than any history. The
// console starts at once, keeps the lines within the session, and leaves the thing alone.
TEST(ConsoleTerminal, AHistoryThatCannotBeWrittenIsReportedOnce)
{
	const std::string large(5 << 20, 'x');
	const struct
	{
		const char *mKind;
		const char *mLinkTo; // or null
	} cases[] = {{"folder", nullptr}, {"large", nullptr}, {"link", "/dev/zero"}, {"link", "/dev/full"}};
	for (const auto &c : cases)
	{
		ScratchHome home;
		ASSERT_TRUE(home.valid());
		const std::string history = home.file(".cantabo_history");
		const std::string kind = c.mLinkTo ? c.mLinkTo : c.mKind;
		if (c.mLinkTo)
			ASSERT_EQ(symlink(c.mLinkTo, history.c_str()), 0);
		else if (kind == "large")
			home.writeFile(".cantabo_history", large);
		else
			ASSERT_EQ(mkdir(history.c_str(), 0700), 0); // a folder cannot be written as a file
		struct stat before;
		ASSERT_EQ(stat(history.c_str(), &before), 0);
		// Lines are still recalled in the session.
		const std::string out = typeLines({"set a 1", "set b 2", std::string(KEY_UP) + KEY_UP, "list"});
		const std::string warning = "cantabo: cannot write the history file " + history;
		EXPECT_NE(out.find(warning), std::string::npos) << kind << ":\n" << out;
		EXPECT_EQ(out.find(warning), out.rfind(warning)) << "one warning only, " << kind << ":\n" << out;
		EXPECT_NE(out.find(" \"a\" - 0x00000001  1\r\n \"b\" - 0x00000002  2\r\n2 variables found"), std::string::npos)
			<< kind << ":\n" << out;
		struct stat after;
		ASSERT_EQ(stat(history.c_str(), &after), 0);
		EXPECT_EQ(after.st_mode, before.st_mode) << kind;
		EXPECT_EQ(after.st_size, before.st_size) << kind;
		if (kind == "large")
		{
			EXPECT_EQ(readFile(history), large);
		}
	}
}

// Ctrl-C drops the line being typed; a second one in a row quits, closing the engines' devices
// (the WAV file ALSA writes gets its sizes when the device is closed).
TEST(ConsoleTerminal, CtrlCClearsTheLineAndASecondQuitsCleanly)
{
	FileCapture device;
	ASSERT_TRUE(device.valid());
	TerminalSession terminal;
	ASSERT_TRUE(terminal.valid());
	size_t prompts = 1;
	ASSERT_TRUE(terminal.waitFor(PROMPT, WAIT_MS, prompts)) << terminal.output();
	// Each Ctrl-C comes once the console has shown what was typed before it, as when a person types.
	terminal.type("set b");
	ASSERT_TRUE(terminal.waitFor(PROMPT + "set b", WAIT_MS)) << terminal.output();
	terminal.type(KEY_CTRL_C);
	ASSERT_TRUE(terminal.waitFor(PROMPT, WAIT_MS, ++prompts)) << terminal.output();
	enter(terminal, "set a 3", prompts);
	enter(terminal, "e Cantabo create", prompts);
	enter(terminal, "r Cantabo init e", prompts);
	// Typing after a Ctrl-C makes the next one clear again rather than quit.
	terminal.type(KEY_CTRL_C);
	ASSERT_TRUE(terminal.waitFor(PROMPT, WAIT_MS, ++prompts)) << terminal.output();
	terminal.type("x");
	ASSERT_TRUE(terminal.waitFor(PROMPT + "x", WAIT_MS)) << terminal.output();
	terminal.type(KEY_CTRL_C);
	ASSERT_TRUE(terminal.waitFor(PROMPT, WAIT_MS, ++prompts)) << terminal.output();
	enter(terminal, "list", prompts);
	// The device is open and the audio thread has written to it: the quit must close it.
	ASSERT_TRUE(waitForFileLarger(device.path(), WAV_HEADER_BYTES, WAIT_MS)) << "the engine played";
	terminal.type(KEY_CTRL_C);
	ASSERT_TRUE(terminal.waitFor(PROMPT, WAIT_MS, ++prompts)) << terminal.output();
	terminal.type(KEY_CTRL_C);
	EXPECT_EQ(terminal.waitForExit(WAIT_MS), 0) << terminal.output();
	const std::string &out = terminal.output();
	EXPECT_NE(out.find(" \"a\" - 0x00000003  3\r\n \"e\" - 0x00000001  1\r\n \"r\" - 0x00000000  0\r\n3 variables found"),
		std::string::npos)
		<< out;
	EXPECT_EQ(out.find("set: 2 parameters expected"), std::string::npos) << out;
	EXPECT_NE(out.find("Quiting.."), std::string::npos) << out;
	const std::string bytes = readFile(device.path());
	ASSERT_GT(bytes.size(), WAV_HEADER_BYTES);
	const uint32_t dataSize = (uint32_t)(unsigned char)bytes[40] | (uint32_t)(unsigned char)bytes[41] << 8 |
		(uint32_t)(unsigned char)bytes[42] << 16 | (uint32_t)(unsigned char)bytes[43] << 24;
	EXPECT_EQ(dataSize, bytes.size() - WAV_HEADER_BYTES) << "the device was closed";
}

// Random key streams: every key a person might press by mistake (Esc and Meta keys, quotes, control
// keys, arrow and function keys, bytes of UTF-8 text, Enter) between lines typed on purpose. The
// console must neither crash nor lose a key of the lines that follow.
TEST(ConsoleTerminal, RandomKeysNeitherCrashTheConsoleNorLoseTheLinesAfterThem)
{
	// No Ctrl-C, Ctrl-D, Ctrl-Z or Ctrl-\, whose jobs are to quit or suspend, and no Ctrl-S or
	// Ctrl-Q, which a terminal may keep for flow control. The first stream is the one that crashed
	// libedit's own command line: Esc x, an unmatched quote, Enter.
	const char *keys[] = {"a", "b", "x", "d", "1", " ", "\"", "'", "\x1b", "\x1bx", "\x1bX", "\x1b:", "\x1b" "5",
		"\x1b" "u", "\x1b" "c", "\x1bw", "\x1b_", "\x1b\x08", "\x1b" "b", "\x1b" "f", KEY_TAB, KEY_UP, "\x1b[B",
		"\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[3~", "\x1b[2~", "\x1b[Z", "\x7f", "\x08", "\x01", "\x02",
		"\x05", "\x06", "\x0b", "\x0c", "\x0e", "\x10", "\x12", "\x14", "\x15", "\x16", "\x17", "\x18", "\x18\x18",
		"\x19", "\x1b\x1b", "\xc3\xa9", "\xff", "\x80", KEY_ENTER};
	constexpr size_t KEY_COUNT = sizeof(keys) / sizeof(keys[0]);
	constexpr int ROUNDS = 25;
	constexpr int KEYS_PER_ROUND = 40;
	for (uint32_t seed : {1u, 2u, 3u})
	{
		ScratchHome home;
		ASSERT_TRUE(home.valid());
		TerminalSession terminal;
		ASSERT_TRUE(terminal.valid());
		ASSERT_TRUE(terminal.waitFor(PROMPT, WAIT_MS)) << terminal.output();
		uint32_t state = seed;
		for (int round = 0; round < ROUNDS; round++)
		{
			std::string burst;
			if (round == 0)
				burst = "\x1bx\"\r\x1bx'\r";
			for (int k = 0; k < KEYS_PER_ROUND; k++)
			{
				state = state * 1664525u + 1013904223u;
				burst += keys[(state >> 8) % KEY_COUNT];
			}
			// Whatever the keys left half done (an Esc, half an arrow key, a line) is killed.
			const std::string name = "k" + std::to_string(round);
			terminal.type(burst + "\x15\x15\x15" + KEY_ENTER + "set " + name + " " + std::to_string(round) + KEY_ENTER +
				"help " + name + KEY_ENTER);
			ASSERT_TRUE(terminal.waitFor("Unknown command or object \"" + name + "\"", WAIT_MS))
				<< "seed " << seed << ", round " << round << ":\n" << terminal.output();
		}
		terminal.type(std::string("list") + KEY_ENTER);
		ASSERT_TRUE(terminal.waitFor("variables found", WAIT_MS)) << terminal.output();
		terminal.type(KEY_CTRL_D);
		EXPECT_EQ(terminal.waitForExit(WAIT_MS), 0) << "seed " << seed << ":\n" << terminal.output();
		for (int round = 0; round < ROUNDS; round++)
		{
			char entry[64];
			std::snprintf(entry, sizeof(entry), " \"k%d\" - 0x%08x", round, round);
			EXPECT_NE(terminal.output().find(entry), std::string::npos) << "seed " << seed << ": " << entry;
		}
	}
}

// At a terminal each stored result is said in words, list shows decimals, a line that forgets DEST
// gets a hint, and the prompt is "> " alone: the 0x0E byte that a pipe's prompt starts with would
// switch a Linux text console to its line-drawing characters.
TEST(ConsoleTerminal, ResultsAreAnsweredInWords)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	const struct
	{
		const char *mLine;
		const char *mShown; // what follows the line, up to the next prompt
	} cases[] = {
		{"e Cantabo create", "e = 1  a new Cantabo\r\n"},
		{"w Wav create", "w = 2  a new Wav\r\n"},
		{"r Wav load w nosuch.wav", "r = 2  FILE_NOT_FOUND: the file could not be opened\r\n"},
		{"r Cantabo setMaxActiveVoiceCount e 100000", "r = 1  INVALID_PARAMETER: a parameter is out of range or not allowed here\r\n"},
		{"x Wav setVolume w 0.5", ""}, // a void call says nothing
		{"x Cantabo setGlobalVolume e 0.75", ""},
		// A decimal as the function returned it, and what the variable keeps of it.
		{"v Cantabo getGlobalVolume e", "v = 0.75  (v keeps 0)\r\n"},
		{"s Cantabo get3dSoundSpeed e", "s = 343.3  (s keeps 343)\r\n"},
		{"n Cantabo getMaxActiveVoiceCount e", "n = 16\r\n"},
		{"l Wav getLooping w", "Object \"Wav\" doesn't have function \"getLooping\"\r\n"},
		{"Wav load w tone.wav",
			"Unknown object \"load\"\r\nA call is DEST OBJ FUNC PARAM...: to keep its result in r, type: r Wav load w tone.wav\r\n"},
		{"list", "Current set of variables:\r\n \"e\" - 0x00000001  1\r\n \"w\" - 0x00000002  2\r\n \"r\" - 0x00000001  1\r\n"
				 " \"v\" - 0x00000000  0\r\n \"s\" - 0x00000000  0  (real 343)\r\n \"n\" - 0x00000010  16\r\n6 variables found\r\n"},
	};
	std::vector<std::string> lines;
	for (const auto &c : cases)
		lines.push_back(c.mLine);
	const std::string out = typeLines(lines);
	for (const auto &c : cases)
		EXPECT_NE(out.find(PROMPT + c.mLine + "\r\n" + c.mShown + "> "), std::string::npos) << c.mLine << " in\n" << out;
	EXPECT_EQ(out.find('\x0E'), std::string::npos) << out;
}

// help OBJ wraps its list of functions to the terminal's width, every name kept in its order.
TEST(ConsoleTerminal, HelpListsWrapToTheWidth)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	constexpr unsigned short COLUMNS = 60;
	const std::string out = typeLines({"help Cantabo"}, COLUMNS);
	const std::string header = "Object \"Cantabo\" has the following functions:\r\n";
	const size_t start = out.find(header);
	ASSERT_NE(start, std::string::npos) << out;
	const size_t end = out.find(PROMPT, start);
	ASSERT_NE(end, std::string::npos) << out;
	std::string names;
	size_t lines = 0;
	for (size_t at = start + header.size(); at < end;)
	{
		const size_t next = out.find("\r\n", at);
		EXPECT_LE(next - at, COLUMNS) << out.substr(at, next - at);
		names += out.substr(at, next - at);
		lines++;
		at = next + 2;
	}
	std::string expected;
	size_t count = 0;
	const Cantabo::Console::FlatFunction *functions = Cantabo::Console::flatFunctions(count);
	for (size_t i = 0; i < count; i++)
		if (functions[i].mObject == Cantabo::Flat::Object::Cantabo)
			expected += std::string(functions[i].mName) + " ";
	EXPECT_EQ(names, expected);
	EXPECT_GT(lines, expected.size() / COLUMNS);
}

// The engine object driven from the console: results stored by type, object parameters checked,
// and hostile lines that must end in a clean quit. The sound device is one that cannot be opened,
// so init fails at once.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"
#include "cantabo_console_registry.h"
#include "cantabo_flat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cantabo;
using CantaboTest::consoleOutput;
using CantaboTest::runConsole;

namespace
{
std::string list(const std::vector<std::string> &aEntries)
{
	std::string text = "Current set of variables:\n";
	for (const std::string &entry : aEntries)
		text += entry + "\n";
	return text + std::to_string(aEntries.size()) + " variables found\n";
}

struct Line
{
	const char *mInput;
	std::string mPrinted;
};

// Runs the lines in one console and compares the whole output.
void expectSession(const std::vector<Line> &aLines)
{
	std::string input;
	std::vector<std::string> printed;
	for (const Line &line : aLines)
	{
		input += std::string(line.mInput) + "\n";
		printed.push_back(line.mPrinted);
	}
	int status = -1;
	EXPECT_EQ(runConsole(input, &status), consoleOutput(printed));
	EXPECT_EQ(status, 0);
}

// Runs aInput, which ends with quit, and checks that the console read aLinesRead lines (one prompt
// each, the quit line included) and ended cleanly.
void expectCleanQuit(const std::string &aInput, size_t aLinesRead)
{
	int status = -1;
	const std::string output = runConsole(aInput, &status);
	EXPECT_EQ(status, 0);
	const std::string end = "\x0E> Quiting..\n";
	ASSERT_GE(output.size(), end.size());
	EXPECT_EQ(output.substr(output.size() - end.size()), end);
	size_t prompts = 0;
	for (char c : output)
		prompts += c == '\x0E';
	EXPECT_EQ(prompts, aLinesRead);
}

class ConsoleEngine : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(mNoDevice.valid()); }
	CantaboTest::NoDevice mNoDevice;
};
} // namespace

TEST_F(ConsoleEngine, ResultsAreStoredByType)
{
	expectSession({
		{"e Cantabo create", ""},
		{"e Cantabo create now", "Invalid number of parameters (0 expected)\n"},
		{"v Cantabo getVersion e", ""},
		{"r Cantabo init e", ""},
		// A real result keeps its integer part as a double: 1.75 is stored as 1.0, whose low 32 bits are 0.
		{"x Cantabo setGlobalVolume e 1.75", ""},
		{"g Cantabo getGlobalVolume e", ""},
		{"list", list({" \"e\" - 0x00000001", " \"v\" - 0x00031512", " \"r\" - 0x00000007", " \"g\" - 0x00000000"})},
		// Read as a float, g passes 1.0, a speed the engine accepts; a variable made with set passes
		// its double view, practically 0, which it refuses.
		{"s Cantabo set3dSoundSpeed e g", ""},
		{"set one 1", ""},
		{"t Cantabo set3dSoundSpeed e one", ""},
		{"u Cantabo set3dSoundSpeed e 1", ""},
		{"list", list({" \"e\" - 0x00000001", " \"v\" - 0x00031512", " \"r\" - 0x00000007", " \"g\" - 0x00000000",
					 " \"s\" - 0x00000000", " \"one\" - 0x00000001", " \"t\" - 0x00000001", " \"u\" - 0x00000000"})},
		// The destination may be the object's own variable; it is written after the call.
		{"e Cantabo getMaxActiveVoiceCount e", ""},
		{"w Cantabo getVersion e", "Variable \"e\" does not hold a live Cantabo object\n"},
		{"unset v", ""},
		{"unset g", ""},
		{"unset s", ""},
		{"unset one", ""},
		{"unset t", ""},
		{"unset u", ""},
		{"unset r", ""},
		{"list", list({" \"e\" - 0x00000010"})},
	});
}

TEST_F(ConsoleEngine, ObjectParametersAreRefusedWithOneLine)
{
	expectSession({
		{"e Cantabo create", ""},
		{"set zero 0", ""},
		{"set number 77", ""},
		{"h Cantabo play e nosuch", "Variable \"nosuch\" not found\n"},
		{"h Cantabo play nosuch1 nosuch2", "Variable \"nosuch1\" not found\n"},
		{"h Cantabo play e e", "Variable \"e\" does not hold a live AudioSource object\n"},
		{"h Cantabo play e zero", "Variable \"zero\" does not hold a live AudioSource object\n"},
		{"h Cantabo play number number", "Variable \"number\" does not hold a live Cantabo object\n"},
		{"h Cantabo countAudioSource 1 e", "Variable \"1\" not found\n"},
		{"h Cantabo mix e e 16", "Variable \"e\" cannot be passed as float *: the console has no such objects\n"},
		{"h Cantabo mixSigned16 e zero 16",
			"Variable \"zero\" cannot be passed as short *: the console has no such objects\n"},
		{"h Cantabo setGlobalFilter e 0 e", "Variable \"e\" does not hold a live Filter object (or 0 for none)\n"},
		{"h Cantabo setGlobalFilter e 0 zero", ""},
		{"list", list({" \"e\" - 0x00000001", " \"zero\" - 0x00000000", " \"number\" - 0x0000004d"})},
		{"h Cantabo destroy e", ""},
		{"h Cantabo destroy e", "Variable \"e\" does not hold a live Cantabo object\n"},
		{"h Cantabo getVersion e", "Variable \"e\" does not hold a live Cantabo object\n"},
		{"list", list({" \"e\" - 0x00000001", " \"zero\" - 0x00000000", " \"number\" - 0x0000004d"})},
	});
}

TEST_F(ConsoleEngine, SourcesAreAcceptedAsAudioSource)
{
	expectSession({
		{"e Cantabo create", ""},
		{"b Bus create", ""},
		{"n Cantabo countAudioSource e b", ""},
		{"x Cantabo stopAudioSource e b", ""},
		{"h Cantabo countAudioSource b b", "Variable \"b\" does not hold a live Cantabo object\n"},
		{"h Bus setFilter b 0 b", "Variable \"b\" does not hold a live Filter object (or 0 for none)\n"},
		{"h Bus set3dCollider b b", "Variable \"b\" must hold 0 for AudioCollider *: the console has no such objects\n"},
		{"set none 0", ""},
		{"h Bus set3dAttenuator b none", ""},
		{"x Bus destroy b", ""},
		{"h Cantabo countAudioSource e b", "Variable \"b\" does not hold a live AudioSource object\n"},
		{"list", list({" \"e\" - 0x00000001", " \"b\" - 0x00000002", " \"n\" - 0x00000000", " \"none\" - 0x00000000"})},
	});
}

TEST_F(ConsoleEngine, HostileLinesEndInACleanQuit)
{
	std::string input;
	const char *lines[] = {
		"e Cantabo create",
		"b Bus create",
		"x Cantabo play",
		"x Cantabo play e",
		"x Cantabo play e b b b b b b b b b b b b b b b b",
		"x Cantabo setVolume e 0 nan",
		"x Cantabo setVolume e 0 inf",
		"x Cantabo setVolume e -1 -inf",
		"x Cantabo seek e 4294967295 1e308",
		"x Cantabo initEx e 0 99 0 4294967295 3",
		"x Cantabo setMaxActiveVoiceCount e 0",
		"x Cantabo setMaxActiveVoiceCount e 100000",
		"x Cantabo getInfo e 0 4294967295",
		"x Cantabo getApproximateVolume e 4294967295",
		"x Cantabo setSpeakerPosition e 99 1 1 1",
		"x Cantabo destroyVoiceGroup e 4294967295",
		"x Cantabo addVoiceToGroup e -1 -1",
		"x Cantabo fadeFilterParameter e 0 99 99 nan 1e300",
		"x Cantabo setGlobalFilter e 4294967295 e",
		"\"\"\"\"\"\"",
		"\"unterminated Cantabo create",
		"x \"Cantabo\"\"create\"",
		"\x01\x02\x03\x1b[2J\x7f\xff\xfe",
		"x Cantabo \xff\xfe",
		"x Cantabo destroy e",
		"x Cantabo getVersion e",
		"x Cantabo deinit e",
		"x Bus play b b",
		"x Bus destroy b",
		"x Bus destroy b",
		"help Cantabo mix",
	};
	for (const char *line : lines)
		input += std::string(line) + "\n";
	input += std::string(70000, 'x') + "\n";
	input += std::string("x Cantabo \0 create\n", 19);
	input += "quit\nthis line is never read\n";
	expectCleanQuit(input, sizeof(lines) / sizeof(lines[0]) + 3);
}

TEST_F(ConsoleEngine, RandomCallsOfEveryBuiltFunctionEndInACleanQuit)
{
	// Every function of every object, called in a fixed pseudo-random order with arguments drawn
	// from live, destroyed and foreign objects, odd numbers and text.
	size_t count;
	const Console::FlatFunction *functions = Console::flatFunctions(count);
	const char *arguments[] = {"a", "b", "c", "d", "0", "1", "-1", "7", "4294967295", "2147483648", "nan", "inf",
		"-inf", "1e30", "0.5", "-0.25", "\"two words\"", "xyz", "zero"};
	const char *destinations[] = {"a", "b", "c", "d", "r"};
	uint32_t state = 12345;
	auto next = [&state](uint32_t aRange) {
		state = state * 1664525u + 1013904223u;
		return (state >> 8) % aRange;
	};
	std::string input = "set zero 0\n";
	unsigned int lines = 1;
	for (unsigned int i = 0; i < 1500; ++i)
	{
		const Console::FlatFunction &function = functions[next((uint32_t)count)];
		const std::string object = Flat::OBJECTS[(unsigned int)function.mObject].mName;
		// Objects are made often, so that most calls reach a live one.
		if (next(4) == 0)
		{
			input += std::string(destinations[next(4)]) + " " + object + " create\n";
			++lines;
		}
		std::string line = std::string(destinations[next(5)]) + " " + object + " " + function.mName;
		const size_t parameters = Console::parameterCount(function);
		for (size_t p = 0; p < parameters; ++p)
			line += std::string(" ") + arguments[next(sizeof(arguments) / sizeof(arguments[0]))];
		input += line + "\n";
		++lines;
	}
	input += "quit\n";
	expectCleanQuit(input, lines + 1);
}

TEST_F(ConsoleEngine, MemoryGivenAsTextIsCopiedAndFreedOnce)
{
	// Every loader that takes a block: a length beyond the typed bytes is refused, and every
	// copy/ownership combination leaves no block freed twice or lost (checked when the suite runs
	// under AddressSanitizer, whose leak check fails the program's exit).
	size_t count;
	const Console::FlatFunction *functions = Console::flatFunctions(count);
	unsigned int loaders = 0;
	for (size_t i = 0; i < count; ++i)
	{
		const Console::FlatFunction &function = functions[i];
		if (function.mCall != Flat::CALL_MEM_GIVEN && function.mCall != Flat::CALL_MEM_COPIED &&
			function.mCall != Flat::CALL_MEM_FLAGS)
			continue;
		++loaders;
		const std::string call = std::string(Flat::OBJECTS[(unsigned int)function.mObject].mName) + " " + function.mName;
		const std::string object = Flat::OBJECTS[(unsigned int)function.mObject].mName;
		// Parameters after the block and its length, other than the two flags, get plain values.
		const size_t extra = Console::parameterCount(function) - 3 - (function.mCall == Flat::CALL_MEM_FLAGS ? 2 : 0);
		std::string tail;
		for (size_t p = 0; p < extra; ++p)
			tail += " 1";
		std::vector<std::string> flagSets = {""};
		if (function.mCall == Flat::CALL_MEM_FLAGS)
			flagSets = {" 0 0", " 1 0", " 0 1", " 1 1"};
		std::vector<std::string> inputs = {"o " + object + " create"};
		std::vector<std::string> printed = {""};
		for (const std::string &flags : flagSets)
		{
			inputs.push_back("r " + call + " o \"RIFF data\" 10" + flags + tail);
			printed.push_back("Length 10 is larger than the 9 bytes of \"RIFF data\"\n");
			inputs.push_back("r " + call + " o \"RIFF data\" 9" + flags + tail);
			printed.push_back("");
			inputs.push_back("r " + call + " o xyz 0" + flags + tail);
			printed.push_back("");
		}
		inputs.push_back("x " + object + " destroy o");
		printed.push_back("");
		std::string input;
		for (const std::string &line : inputs)
			input += line + "\n";
		int status = -1;
		EXPECT_EQ(runConsole(input, &status), consoleOutput(printed)) << call;
		EXPECT_EQ(status, 0) << call;
	}
	EXPECT_GT(loaders, 0u);
}

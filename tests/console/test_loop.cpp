// The console program as a user meets it: its whole output for typed lines, global commands,
// tokens, help and lines that are not commands.
#include "cantabo_console_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CantaboTest::consoleOutput;
using CantaboTest::runConsole;

namespace
{
// One console session: mInput is typed as a whole, and expectCases compares everything the program
// prints with what mPrinted leads to.
struct Case
{
	const char *mName;
	std::string mInput;
	// A silent line still needs its empty entry, so "set a 1\nlist\n" has two entries, the first
	// "". An entry that prints something carries its own final newline.
	std::vector<std::string> mPrinted; // what each input line prints
};

// Builds what the list command prints. The entries are not sorted here, so a caller gives them in
// the order the console prints them. The total has no singular form: one entry gives "1 variables
// found", and list({}) gives the heading and "0 variables found".
std::string list(const std::vector<std::string> &aEntries)
{
	std::string text = "Current set of variables:\n";
	for (const std::string &entry : aEntries)
		text += entry + "\n";
	return text + std::to_string(aEntries.size()) + " variables found\n";
}

// Each case is a runConsole call of its own, so no case may count on variables set by an earlier
// one: the listings expected below hold only what their own input set.
void expectCases(const std::vector<Case> &aCases)
{
	for (const Case &c : aCases)
	{
		// Starting at -1 makes the check for 0 fail if runConsole does not store a status.
		int status = -1;
		EXPECT_EQ(runConsole(c.mInput, &status), consoleOutput(c.mPrinted)) << c.mName;
		EXPECT_EQ(status, 0) << c.mName;
	}
}
} // namespace

TEST(ConsoleLoop, BannerPromptAndEndOfInput)
{
	int status = -1;
	// The frame is spelled out here, not built by consoleOutput, so this test pins down the
	// banner, the prompt (byte 0x0E, then "> ") and the closing line that the other tests take
	// from consoleOutput. End of input closes the session with the same words as quit.
	EXPECT_EQ(runConsole("", &status), "Cantabo console CANTABO_VERSION\nType \"help\" for help, \"quit\" to quit\n"
										"\x0E> Quiting..\n");
	EXPECT_EQ(status, 0);
	// A last line without a newline still runs.
	EXPECT_EQ(runConsole("set a 1\nlist"), consoleOutput({"", list({" \"a\" - 0x00000001"})}));
}

// Where a list line follows quit, it must print nothing, or the output would differ from
// consoleOutput({}). Spaces around the word and further words after it do not stop quit from
// working.
TEST(ConsoleLoop, QuitEndsAtOnceInAnyCase)
{
	for (const char *input : {"quit\nlist\n", "QUIT\nlist\n", "Quit\n", "quit now\nlist\n", "  quit  \nlist\n"})
	{
		int status = -1;
		EXPECT_EQ(runConsole(input, &status), consoleOutput({})) << input;
		EXPECT_EQ(status, 0) << input;
	}
}

TEST(ConsoleLoop, GlobalCommandsAndVariables)
{
	// In "numbers", reading stops at the first character that is not a decimal digit: 0x10 gives 0
	// and 12abc gives 12 (0x0c). Values outside 32 bits end at the nearest limit, so 99999999999
	// becomes 0x7fffffff, while -3 shows as 0xfffffffd. A variable's name is tried before the text
	// is read as a number, which is why "set x 5" gives 7 once a variable named 5 holds 7. A name
	// that is neither gives 0.
	expectCases({
		{"empty lines", "\n   \n", {"", ""}},
		{"list with extra words", "List x y\n", {list({})}},
		{"set and list", "set answer 42\nlist\n", {"", list({" \"answer\" - 0x0000002a"})}},
		{"names ignore case, keep first spelling", "set Foo 1\nset FOO 2\nlist\n",
			{"", "", list({" \"Foo\" - 0x00000002"})}},
		{"a variable named 5 reads as its value", "set 5 7\nset x 5\nlist\n",
			{"", "", list({" \"5\" - 0x00000007", " \"x\" - 0x00000007"})}},
		{"numbers", "set a 0x10\nset b -3\nset c 99999999999\nset d -99999999999\nset e 12abc\nset f \" 8\"\nlist\n",
			{"", "", "", "", "", "",
				list({" \"a\" - 0x00000000", " \"b\" - 0xfffffffd", " \"c\" - 0x7fffffff", " \"d\" - 0x80000000",
					" \"e\" - 0x0000000c", " \"f\" - 0x00000008"})}},
		{"copy and missing", "set x 9\nset y x\nset z nosuchvar\nlist\n",
			{"", "", "", list({" \"x\" - 0x00000009", " \"y\" - 0x00000009", " \"z\" - 0x00000000"})}},
		{"unset", "set a 1\nset b 2\nunset A\nunset nosuchvar\nlist\n", {"", "", "", "", list({" \"b\" - 0x00000002"})}},
		{"wrong counts", "unset\nunset a b\nset a\nset a 1 2\nset\nlist\n",
			{"unset: 1 parameter expected\n", "unset: 1 parameter expected\n", "set: 2 parameters expected\n",
				"set: 2 parameters expected\n", "set: 2 parameters expected\n", list({})}},
		{"set reuses the high bits", "set a 1\nset a 2\nlist\n", {"", "", list({" \"a\" - 0x00000002"})}},
	});
}

TEST(ConsoleLoop, LinesThatAreNotCommands)
{
	// With one or two tokens the whole line is reported as an unknown command; from three on, the
	// second is looked up as an object and then the third as its function. The inputs with a NUL
	// pass their length to std::string, since building from the bare literal would stop at the
	// NUL: "fo\0o bar\nlist\n" is 14 bytes.
	expectCases({
		{"one word", "foo\n", {"Unknown command \"foo\" (try help)\n"}},
		{"whole line echoed", "  foo  bar\n", {"Unknown command \"  foo  bar\" (try help)\n"}},
		{"unknown object", "x Nothing create\n", {"Unknown object \"Nothing\"\n"}},
		{"unknown function", "x cantabo NOTAFUNCTION\n",
			{"Object \"cantabo\" doesn't have function \"NOTAFUNCTION\"\n"}},
		{"global command wins over DEST OBJ FUNC", "set Wav create\nlist\n", {"", list({" \"Wav\" - 0x00000000"})}},
		{"carriage return is part of the line", "list\r\n", {"Unknown command \"list\r\" (try help)\n"}},
		{"control bytes", "\x01\x02 \x7f\n", {"Unknown command \"\x01\x02 \x7f\" (try help)\n"}},
		{"NUL ends the line's text", std::string("fo\0o bar\nlist\n", 14),
			{"Unknown command \"fo\" (try help)\n", list({})}},
		{"NUL at the start", std::string("\0set a 1\nlist\n", 13), {"", list({})}},
	});
}

TEST(ConsoleLoop, Tokens)
{
	// The message shows how many tokens were found. In x "No"thing the closing quote splits the
	// word, making three tokens, so the object No is looked up. In x "Not here the open quote
	// takes the rest as one token, making two, so the line is an unknown command.
	expectCases({
		{"quoted token keeps its spaces", "a \"b c\" d\n", {"Unknown object \"b c\"\n"}},
		{"two quotes make no token", "\"\"\n\"\" \"\" x\n", {"", "Unknown command \"\"\" \"\" x\" (try help)\n"}},
		{"a closing quote ends the token", "x \"No\"thing\n", {"Unknown object \"No\"\n"}},
		{"a quote inside a token is a character", "x No\"pe thing\n", {"Unknown object \"No\"pe\"\n"}},
		{"unterminated quote takes the rest", "x \"Not here\n", {"Unknown command \"x \"Not here\" (try help)\n"}},
		{"unterminated quote with three words", "x y \"z w\n", {"Unknown object \"y\"\n"}},
		{"quoted variable name", "set \"a b\" 3\nunset \"A B\"\nset \"c d\" 4\nlist\n",
			{"", "", "", list({" \"c d\" - 0x00000004"})}},
		{"runs of spaces", "set    a     5   \nlist\n", {"", list({" \"a\" - 0x00000005"})}},
		{"tab is not a separator", "set\ta 5\n", {"Unknown command \"set\ta 5\" (try help)\n"}},
	});
}

TEST(ConsoleLoop, LongLinesAreTakenWhole)
{
	// These lengths would show a line or a name being cut to a fixed size. In "many tokens" the z
	// after 20000 spaces has to be read too: without it the line has two tokens and would be
	// reported as an unknown command.
	const std::string name(300, 'n');
	const std::string word(5000, 'w');
	expectCases({
		{"long variable name", "set " + name + " 5\nlist\n", {"", list({" \"" + name + "\" - 0x00000005"})}},
		{"long unknown command", word + "\n", {"Unknown command \"" + word + "\" (try help)\n"}},
		{"many tokens", "x y" + std::string(20000, ' ') + " z\n", {"Unknown object \"y\"\n"}},
	});
}

TEST(ConsoleLoop, Help)
{
	// Each object name is followed by a space, the last one too, so the text ends in a space and a
	// newline. The function lists have the same form.
	const std::string general =
		"Global commands: help, quit, list, set, unset (use \"help cmd\" for more info)\n"
		"General command syntax:\n DEST OBJ FUNC PARAM PARAM PARAM..\nwhere:\n DEST is destination variable name\n"
		" OBJ is a cantabo object type\n FUNC is function in the object\n PARAM is a parameter to the function\n"
		"Objects (do \"help obj\" for more info on the object):\n Cantabo Ay BassboostFilter BiquadResonantFilter Bus "
		"DCRemovalFilter EchoFilter FFTFilter FlangerFilter FreeverbFilter LofiFilter Monotone Noise Openmpt Queue "
		"RobotizeFilter Sfxr Speech TedSid Vic Vizsn Wav WaveShaperFilter WavStream \n";
	const std::string wavFunctions =
		"destroy create load loadMem loadMemEx loadFile loadRawWave8 loadRawWave8Ex loadRawWave16 loadRawWave16Ex "
		"loadRawWave loadRawWaveEx getLength setVolume setLooping setAutoStop set3dMinMaxDistance set3dAttenuation "
		"set3dDopplerFactor set3dListenerRelative set3dDistanceDelay set3dCollider set3dColliderEx set3dAttenuator "
		"setInaudibleBehavior setLoopPoint getLoopPoint setFilter stop \n";
	// Object and function names are found in any case. The heading repeats them as typed, but the
	// declaration keeps the declared spelling: "help Cantabo CREATE" answers with
	// Cantabo_create().
	expectCases({
		{"general help", "help\nHeLp\n", {general, general}},
		{"global command texts", "help help\nhelp quit\nhelp LIST\nhelp set\nHELP SET\nhelp unset\n",
			{"Just use help without parameters for help on help.\n", "Use quit to exit the Cantabo console.\n",
				"List currently existing variables.\n", "Set a variable to an integer value. Example:\n set answer 42\n",
				"Set a variable to an integer value. Example:\n set answer 42\n",
				"Remove a variable. Example:\n unset begone\n"}},
		{"an object's functions", "help wav\n", {"Object \"wav\" has the following functions:\n" + wavFunctions}},
		{"a filter's functions", "help EchoFilter\n",
			{"Object \"EchoFilter\" has the following functions:\ndestroy create setParams setParamsEx getParamCount "
			 "getParamType getParamMax getParamMin \n"}},
		{"unknown topic", "help nothing\n", {"Unknown command or object \"nothing\"\n"}},
		{"function info", "help wav load\n",
			{"Object \"wav\" function \"load\" info:\n int Wav_load( \n    Wav * aWav,\n    const char * aFilename)\n"
			 "(See Cantabo documentation for details)\n"}},
		{"create info", "help Cantabo CREATE\n",
			{"Object \"Cantabo\" function \"CREATE\" info:\n Cantabo * Cantabo_create()\n"
			 "(See Cantabo documentation for details)\n"}},
		{"missing function", "help wav nothing\n", {"Object \"wav\" doesn't have function \"nothing\"\n"}},
		{"missing object", "help nothing load\n", {"Unknown object \"nothing\"\n"}},
		{"too many words", "help a b c\nhelp set x y z\n",
			{"Unexpected number of parameters\n", "Unexpected number of parameters\n"}},
	});
}

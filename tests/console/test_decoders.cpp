// Damaged sound data loaded from the console: the loaders answer with their result and nothing is
// written to standard error.
#include "cantabo_console_runner.h"
#include "cantabo_stderr_capture.h"

#include <gtest/gtest.h>

#include <string>

using CantaboTest::consoleOutput;
using CantaboTest::runConsole;
using CantaboTest::StderrCapture;

TEST(ConsoleDecoders, DamagedMp3DataLeavesStandardErrorAlone)
{
	// An MPEG frame header three times over, with no frame behind it.
	const std::string headers = "\xFF\xFB\x90\x64\xFF\xFB\x90\x64\xFF\xFB\x90\x64";
	const std::string input = "w Wav create\n"
							  "r Wav loadMem w \"" + headers + "\" 12\n"
							  "s WavStream create\n"
							  "q WavStream loadMemEx s \"" + headers + "\" 12 1 0\n"
							  "list\n";
	const std::string listing = "Current set of variables:\n \"w\" - 0x00000001\n \"r\" - 0x00000003\n"
								" \"s\" - 0x00000002\n \"q\" - 0x00000003\n4 variables found\n";
	StderrCapture capture;
	ASSERT_TRUE(capture.valid());
	int status = -1;
	const std::string output = runConsole(input, &status);
	EXPECT_EQ(capture.text(), "");
	EXPECT_EQ(output, consoleOutput({"", "", "", "", listing}));
	EXPECT_EQ(status, 0);
}

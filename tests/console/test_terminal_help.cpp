// At a terminal "help OBJ FUNC" goes on after the declaration with the function's one-line text and
// each parameter's unit; on a pipe it ends with the declaration (the console tests of the bytes).
#include "cantabo_audio_capture.h"
#include "cantabo_terminal_driver.h"

#include <gtest/gtest.h>

#include <string>

using namespace CantaboTest;

TEST(ConsoleTerminal, HelpOnAFunctionAddsItsTextAndUnits)
{
	ScratchHome home;
	ASSERT_TRUE(home.valid());
	TerminalSession terminal({"-q"}, {{"HOME", home.path()}});
	ASSERT_TRUE(terminal.valid());
	struct Case
	{
		const char *mLine;
		const char *mExpected; // after the declaration
	};
	const Case cases[] = {
		// Names in any case; a family function with its class filled in.
		{"help cantabo FADEVOLUME", "(See Cantabo documentation for details)\r\n Fades a voice's volume.\r\n"
									"    aCantabo: Cantabo\r\n    aVoiceHandle: handle\r\n    aTo: gain\r\n"
									"    aTime: seconds\r\n"},
		{"help Wav create", "(See Cantabo documentation for details)\r\n Makes a new Wav with its default settings.\r\n"},
		{"help EchoFilter setParamsEx", "    aDelay: seconds\r\n    aDecay: factor\r\n    aFilter: factor\r\n"},
	};
	for (const Case &c : cases)
	{
		terminal.type(std::string(c.mLine) + "\r");
		EXPECT_TRUE(terminal.waitFor(c.mExpected, 10000)) << c.mLine << "\n" << terminal.output();
	}
	terminal.type("quit\r");
	EXPECT_EQ(terminal.waitForExit(10000), 0);
}

// Voices typed at the console: started, found valid, grouped, stopped and stolen, with the handles the
// engine gives. The engine is never initialised: voices live in the voice table without a device.
#include "cantabo_console_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using CantaboTest::runConsole;

namespace
{
// The value `list` printed last for the variable aName.
unsigned long listed(const std::string &aOutput, const std::string &aName)
{
	const std::string key = " \"" + aName + "\" - 0x";
	const size_t at = aOutput.rfind(key);
	if (at == std::string::npos)
		return 0xDEADBEEFul;
	return std::strtoul(aOutput.substr(at + key.size(), 8).c_str(), nullptr, 16);
}
} // namespace

TEST(ConsoleVoices, VoicesAreStartedGroupedStoppedAndStolen)
{
	std::string input = "e Cantabo create\n"
						"w Wav create\n"
						"r Wav loadRawWave8 w abcdefgh 8\n"
						"h1 Cantabo play e w\n"
						"h2 Cantabo play e w\n"
						"valid1 Cantabo isValidVoiceHandle e h1\n"
						"g Cantabo createVoiceGroup e\n"
						"add1 Cantabo addVoiceToGroup e g h1\n"
						"add2 Cantabo addVoiceToGroup e g h2\n"
						"groupEmpty Cantabo isVoiceGroupEmpty e g\n"
						"x Cantabo stop e g\n"
						"stopped1 Cantabo isValidVoiceHandle e h1\n"
						"stopped2 Cantabo isValidVoiceHandle e h2\n"
						"groupEmptied Cantabo isVoiceGroupEmpty e g\n"
						"stillGroup Cantabo isVoiceGroup e g\n"
						"groupValid Cantabo isValidVoiceHandle e g\n"
						"p1 Cantabo play e w\n"
						"x Cantabo setProtectVoice e p1 1\n"
						"p2 Cantabo play e w\n";
	for (int i = 0; i < 1022; i++) // fills the other 1022 slots
		input += "x Cantabo play e w\n";
	input += "stealer Cantabo play e w\n"
			 "keptProtected Cantabo isValidVoiceHandle e p1\n"
			 "stolen Cantabo isValidVoiceHandle e p2\n"
			 "stealerValid Cantabo isValidVoiceHandle e stealer\n"
			 "count Cantabo getVoiceCount e\n"
			 "x Cantabo stopAll e\n"
			 "none Cantabo getVoiceCount e\n"
			 "list\n";
	int status = -1;
	const std::string output = runConsole(input, &status);
	EXPECT_EQ(status, 0);

	struct Expected
	{
		const char *mName;
		unsigned long mValue;
	};
	const Expected expected[] = {
		{"r", 0},
		{"h1", 0x1},    // slot 0, play index 0
		{"h2", 0x1002}, // slot 1, play index 1
		{"valid1", 1},
		{"g", 0xFFFFF000},
		{"add1", 0},
		{"add2", 0},
		{"groupEmpty", 0},
		{"stopped1", 0},
		{"stopped2", 0},
		{"groupEmptied", 1},
		{"stillGroup", 1},
		{"groupValid", 0},  // a group handle is never a valid voice handle
		{"p1", 0x2001},     // slot 0 again, play index 2
		{"p2", 0x3002},     // slot 1 again, play index 3
		{"stealer", 0x402002}, // the oldest unprotected voice (p2, slot 1) gives way; play index 1026
		{"keptProtected", 1},
		{"stolen", 0},
		{"stealerValid", 1},
		{"count", 1024},
		{"none", 0},
	};
	for (const Expected &e : expected)
		EXPECT_EQ(listed(output, e.mName), e.mValue) << e.mName;
}

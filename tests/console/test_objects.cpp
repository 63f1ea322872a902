// Objects made and ended from the console: handles and class checks.
#include "cantabo_console_runner.h"
#include "cantabo_flat.h"

#include <gtest/gtest.h>

#include <string>

using namespace Cantabo;
using CantaboTest::consoleOutput;
using CantaboTest::runConsole;

TEST(ConsoleObjects, EveryObjectIsCreatedAndDestroyedOnce)
{
	for (const Flat::ObjectInfo &object : Flat::OBJECTS)
	{
		const std::string name = object.mName;
		const std::string input = "o " + name + " create\nlist\nr " + name + " destroy o\nr " + name +
			" destroy o\nr " + name + " create now\nlist\n";
		// The first object gets handle 1; a destroyed object's handle is refused, and the variable stays.
		const std::string listing = "Current set of variables:\n \"o\" - 0x00000001\n1 variables found\n";
		const std::string expected = consoleOutput({"", listing, "",
			"Variable \"o\" does not hold a live " + name + " object\n", "Invalid number of parameters (0 expected)\n",
			listing});
		int status = -1;
		EXPECT_EQ(runConsole(input, &status), expected) << name;
		EXPECT_EQ(status, 0) << name;
	}
}

TEST(ConsoleObjects, HandlesAreDistinctAndNeverReused)
{
	// Objects of two classes; handles count up and are not given out again.
	const std::string a = Flat::OBJECTS[0].mName, b = Flat::OBJECTS[1].mName;
	const std::string input = "x " + a + " create\ny " + b + " create\nr " + a + " destroy x\nz " + a +
		" create\nlist\nr " + b + " destroy x\n";
	const std::string expected = consoleOutput({"", "", "",  "",
		"Current set of variables:\n \"x\" - 0x00000001\n \"y\" - 0x00000002\n \"z\" - 0x00000003\n3 variables found\n",
		"Variable \"x\" does not hold a live " + b + " object\n"});
	EXPECT_EQ(runConsole(input), expected);
}

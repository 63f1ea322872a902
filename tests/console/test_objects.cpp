// Objects made and ended from the console: handles, class checks, and objects not built yet.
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
		std::string expected;
		if (object.mAvailable)
		{
			// The first object gets handle 1; a destroyed object's handle is refused, and the variable stays.
			const std::string listing = "Current set of variables:\n \"o\" - 0x00000001\n1 variables found\n";
			expected = consoleOutput({"", listing, "", "Variable \"o\" does not hold a live " + name + " object\n",
				"Invalid number of parameters (0 expected)\n", listing});
		}
		else
		{
			const std::string missing = "Object \"" + name + "\" is not available yet\n";
			const std::string listing = "Current set of variables:\n0 variables found\n";
			expected = consoleOutput({missing, listing, missing, missing,
				"Invalid number of parameters (0 expected)\n", listing});
		}
		int status = -1;
		EXPECT_EQ(runConsole(input, &status), expected) << name;
		EXPECT_EQ(status, 0) << name;
	}
}

TEST(ConsoleObjects, HandlesAreDistinctAndNeverReused)
{
	// Two objects of whichever classes are built; handles count up and are not given out again.
	const char *first = nullptr;
	const char *second = nullptr;
	for (const Flat::ObjectInfo &object : Flat::OBJECTS)
	{
		if (!object.mAvailable)
			continue;
		if (!first)
			first = object.mName;
		else if (!second)
			second = object.mName;
	}
	if (!first)
		GTEST_SKIP() << "no object is built yet";
	if (!second)
		second = first;
	const std::string a = first, b = second;
	const std::string input = "x " + a + " create\ny " + b + " create\nr " + a + " destroy x\nz " + a +
		" create\nlist\nr " + b + " destroy x\n";
	const std::string expected = consoleOutput({"", "", "",  "",
		"Current set of variables:\n \"x\" - 0x00000001\n \"y\" - 0x00000002\n \"z\" - 0x00000003\n3 variables found\n",
		"Variable \"x\" does not hold a live " + b + " object\n"});
	EXPECT_EQ(runConsole(input), expected);
}

// Tokens, variable cells and the two readings of a parameter token.
#include "cantabo_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Cantabo::Console;

namespace
{
// Keeps just the spelled text of each token, in order, so the cases below compare neither the
// lowered form nor anything else a token holds.
std::vector<std::string> texts(const std::string &aLine)
{
	std::vector<std::string> result;
	for (const Token &token : tokenize(aLine))
		result.push_back(token.text);
	return result;
}
} // namespace

TEST(ConsoleTokens, Tokenize)
{
	struct Case
	{
		std::string mLine;
		std::vector<std::string> mTokens;
	};
	// A quote opens a quoted token only where a token starts, so a"b stays whole, and a closing
	// quote ends the token even with no space after it. An unmatched quote runs to the end of the
	// line, empty quotes give no token, and tab and carriage return do not separate.
	const Case cases[] = {
		{"", {}},
		{"    ", {}},
		{"\"\"", {}},
		{"a \"b c\" d", {"a", "b c", "d"}},
		{"  a  b  ", {"a", "b"}},
		{"a\"b c", {"a\"b", "c"}},
		{"\"a\"b", {"a", "b"}},
		{"\"a b", {"a b"}},
		{"x \"", {"x"}},
		{"\"\" \"\" x", {"x"}},
		{"a\tb\r", {"a\tb\r"}},
		{"\"  \"", {"  "}},
		{"\"a\"\"b\"", {"a", "b"}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(texts(c.mLine), c.mTokens) << "[" << c.mLine << "]";
}

TEST(ConsoleTokens, NamesMatchIgnoringAsciiCase)
{
	EXPECT_EQ(Token("LoadRawWave8Ex").lower, "loadrawwave8ex");
	EXPECT_TRUE(Token("Wav") == Token("wAV"));
	EXPECT_FALSE(Token("Wav") == Token("Wav "));
	// Bytes above 0x7F are left alone.
	EXPECT_EQ(Token("\xC4Z").lower, "\xC4z");
	// These two bytes are one letter's upper and lower case in Latin-1, yet must stay different.
	EXPECT_FALSE(Token("\xC4") == Token("\xE4"));
}

TEST(ConsoleTokens, VariableCellViews)
{
	VariableValue value;
	EXPECT_EQ(value.intValue(), 0);
	EXPECT_EQ(value.realValue(), 0.0);
	value.setRealValue(1.5); // pattern 0x3FF8000000000000
	// Replaces only the low 32 bits: the high half 0x3FF80000 of 1.5 stays, and -1 fills the rest
	// with 0xFFFFFFFF.
	value.setIntValue(-1);
	EXPECT_EQ(value.intValue(), -1);
	uint64_t bits;
	double real = value.realValue();
	std::memcpy(&bits, &real, sizeof(bits));
	EXPECT_EQ(bits, 0x3FF80000FFFFFFFFull);
	// 2.0 is 0x4000000000000000, whose low half is zero, hence the integer 0.
	value.setRealValue(2.0);
	EXPECT_EQ(value.intValue(), 0);

	// A small integer written into a fresh cell reads as a subnormal double.
	VariableValue small;
	// With a zero high half the bits mean 42 * 2^-1074, about 2e-322.
	small.setIntValue(42);
	EXPECT_GT(small.realValue(), 0.0);
	EXPECT_LT(small.realValue(), 1e-300);
}

TEST(ConsoleTokens, ReadIntegerAndReal)
{
	gVariables.clear();
	gVariables.enter(Token("Five")).setIntValue(5);
	// A variable wins over a number of the same spelling, so the token 7 reads as -9.
	gVariables.enter(Token("7")).setIntValue(-9);
	gVariables.enter(Token("half")).setRealValue(0.5);
	struct Case
	{
		const char *mText;
		int32_t mInteger;
		double mReal;
	};
	// The integer reading takes leading decimal digits and clamps to the int32_t range, so 0x10
	// gives 0 and 1e3 gives 1; the real reading also takes hexadecimal and exponents.
	const Case cases[] = {
		{"42", 42, 42.0},
		{"-3", -3, -3.0},
		{"0x10", 0, 16.0},
		{"  12", 12, 12.0},
		{"+8", 8, 8.0},
		{"12abc", 12, 12.0},
		{"abc", 0, 0.0},
		{"2147483647", 2147483647, 2147483647.0},
		{"2147483648", 2147483647, 2147483648.0},
		{"-2147483649", INT32_MIN, -2147483649.0},
		{"99999999999999999999999", 2147483647, 1e23},
		{"2.75", 2, 2.75},
		{"1e3", 1, 1000.0},
		{"0x1p3", 0, 8.0},
		{"FIVE", 5, 0.0},
		{"7", -9, 0.0},
		{"half", 0, 0.5},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(readInteger(Token(c.mText)), c.mInteger) << c.mText;
		const double real = readReal(Token(c.mText));
		// An expected 0.0 also covers cells set as integers, which read as tiny subnormals: FIVE
		// gives 5 * 2^-1074.
		if (c.mReal == 0.0)
			EXPECT_LT(std::fabs(real), 1e-300) << c.mText;
		else
			EXPECT_EQ(real, c.mReal) << c.mText;
	}
	EXPECT_TRUE(std::isinf(readReal(Token("inf"))));
	EXPECT_TRUE(std::isnan(readReal(Token("nan"))));
	// The table is global, so entries left here would change how later tests read the same tokens.
	gVariables.clear();
}

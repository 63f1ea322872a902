// Tokens, variables, the global commands, reading a line and running it.
#include "cantabo_console.h"
#include "cantabo_console_docs.h"
#include "cantabo_console_playback.h"
#include "cantabo_console_terminal.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Cantabo
{
namespace Console
{
TokenMap<VariableValue> gVariables;
std::vector<Token> gTokens;
// Handlers take no arguments: executeLine fills gTokens before it calls one, and the handler finds
// its parameters there.
TokenMap<CommandHandler> gCommands;
TokenMap<TokenMap<FunctionEntry>> gObjects;

// Only A to Z are changed, so matching does not depend on the locale and bytes above 127 stay as
// typed.
Token::Token(const std::string &aText) : text(aText), lower(aText)
{
	for (char &c : lower)
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
}

double VariableValue::realValue() const
{
	// The copy keeps the bit pattern. A cast would convert the integer's value instead, and
	// reading through a double pointer would break the aliasing rules.
	double value;
	std::memcpy(&value, &mBits, sizeof(value));
	return value;
}

void VariableValue::setRealValue(double aValue) { std::memcpy(&mBits, &aValue, sizeof(mBits)); }

void print(const char *aFormat, ...)
{
	va_list args;
	va_start(args, aFormat);
	std::vfprintf(stdout, aFormat, args);
	va_end(args);
}

// Tries one digit more at a time until the text reads back as the same value: 0.1 stops at one
// digit, 1.0 / 3 as a double at 16. A NaN never compares equal, so it runs through all the rounds
// and its text is returned as it is.
std::string decimalText(double aValue, bool aSinglePrecision)
{
	char text[40];
	const int mostDigits = aSinglePrecision ? 9 : 17; // always enough to read back exactly
	for (int digits = 1; digits <= mostDigits; digits++)
	{
		std::snprintf(text, sizeof(text), "%.*g", digits, aValue);
		const double back = std::strtod(text, nullptr);
		if (aSinglePrecision ? (float)back == (float)aValue : back == aValue)
			break;
	}
	return text;
}

namespace
{
Reporting gReporting;
std::string gMessagePrefix;
// Cleared at the start of executeLine, set by failure() and turned into executeLine's result, so a
// handler reports a refused line just by calling failure().
bool gLineFailed = false;
} // namespace

void setReporting(const Reporting &aReporting) { gReporting = aReporting; }
const Reporting &reporting() { return gReporting; }
void setMessagePrefix(const std::string &aPrefix) { gMessagePrefix = aPrefix; }

namespace
{
void printMessage(const char *aFormat, va_list aArguments)
{
	std::fputs(gMessagePrefix.c_str(), stdout);
	std::vfprintf(stdout, aFormat, aArguments);
}
} // namespace

void message(const char *aFormat, ...)
{
	va_list args;
	va_start(args, aFormat);
	printMessage(aFormat, args);
	va_end(args);
}

void failure(const char *aFormat, ...)
{
	gLineFailed = true;
	va_list args;
	va_start(args, aFormat);
	printMessage(aFormat, args);
	va_end(args);
}

void printNames(const std::vector<const char *> &aNames, size_t aColumn)
{
	for (const char *name : aNames)
	{
		const size_t length = std::strlen(name) + 1;
		// The length includes the space after the name. At width 10, \"quit \" and \"help \" fill
		// the line exactly and a third name wraps. A name wider than the line is still printed at
		// column 0, without an empty line before it.
		if (gReporting.mWidth && aColumn > 0 && aColumn + length > gReporting.mWidth)
		{
			print("\n");
			aColumn = 0;
		}
		print("%s ", name);
		aColumn += length;
	}
	print("\n");
}

// The line say \"a b\" c gives say, then a b without its quotes, then c. A quote counts only as
// the first character of a token; inside a word it is ordinary text.
std::vector<Token> tokenize(const std::string &aLine)
{
	std::vector<Token> tokens;
	const size_t end = aLine.size();
	size_t p = 0;
	while (p < end)
	{
		size_t e;
		if (aLine[p] == '"')
		{
			++p;
			e = aLine.find('"', p);
		}
		else
			e = aLine.find(' ', p);
		// The last word, or a quote that is never closed, runs to the end of the line.
		if (e == std::string::npos)
			e = end;
		// Empty pieces are dropped, so repeated spaces and the space after a closing quote add no
		// token. An empty pair of quotes adds none either, so it cannot stand for an empty
		// parameter.
		if (e > p)
			tokens.emplace_back(aLine.substr(p, e - p));
		if (e >= end)
			break;
		p = e + 1;
	}
	return tokens;
}

int32_t readInteger(const Token &aToken)
{
	// Variables come before numbers: after \"set 5 10\", the word 5 reads as 10.
	if (const VariableValue *variable = gVariables.find(aToken))
		return variable->intValue();
	// Read as a 32-bit long would be: out-of-range values saturate.
	long long value = std::strtoll(aToken.text.c_str(), nullptr, 10);
	// 3000000000 becomes 2147483647. Text too long even for 64 bits is already saturated by
	// strtoll and ends at the same limits.
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return (int32_t)value;
}

double readReal(const Token &aToken)
{
	// The cell's 64 bits are taken as a double without conversion, so a variable that was only
	// given an integer does not read as that number here.
	if (const VariableValue *variable = gVariables.find(aToken))
		return variable->realValue();
	return std::strtod(aToken.text.c_str(), nullptr);
}

namespace
{
QuitHandler gQuitHandler = nullptr;
}

void setQuitHandler(QuitHandler aHandler) { gQuitHandler = aHandler; }

void quit()
{
	// If a handler did return, the lines below would still end the process, which keeps the
	// [[noreturn]] promise.
	if (gQuitHandler)
		gQuitHandler();
	print("%s", MSG_QUIT);
	std::fflush(stdout);
	std::exit(0);
}

namespace
{
// The registry entry of (object, function), or null after saying which of the two is missing.
const FunctionEntry *findFunction(const Token &aObject, const Token &aFunction)
{
	const TokenMap<FunctionEntry> *functions = gObjects.find(aObject);
	if (!functions)
	{
		failure(MSG_UNKNOWN_OBJECT, aObject.text.c_str());
		return nullptr;
	}
	const FunctionEntry *function = functions->find(aFunction);
	if (!function)
		failure(MSG_NO_FUNCTION, aObject.text.c_str(), aFunction.text.c_str());
	return function;
}

void quitCommand() { quit(); }

void listCommand()
{
	print("Current set of variables:\n");
	int count = 0;
	for (const auto &variable : gVariables)
	{
		const VariableValue &value = variable.second;
		print(" \"%s\" - 0x%08x", variable.first.text.c_str(), (unsigned int)value.intValue());
		if (gReporting.mAnswers)
		{
			// The decimal beside the hex; a cell last written as a double also shows that reading.
			print("  %d", (int)value.intValue());
			if (value.hasHighBits())
				print("  (real %s)", decimalText(value.realValue(), false).c_str());
		}
		print("\n");
		++count;
	}
	print("%d variables found\n", count);
}

void setCommand()
{
	if (gTokens.size() != 3)
	{
		failure("set: 2 parameters expected\n");
		return;
	}
	// The last word may itself name a variable, so \"set a b\" copies b's integer into a. The high
	// 32 bits of a stay as they were.
	int32_t value = readInteger(gTokens[2]);
	gVariables.enter(gTokens[1]).setIntValue(value);
}

void unsetCommand()
{
	if (gTokens.size() != 2)
	{
		failure("unset: 1 parameter expected\n");
		return;
	}
	// A name that does not exist is no failure: erase then does nothing.
	gVariables.erase(gTokens[1]);
}

// Declared ahead because the command table names helpCommand, while helpCommand walks the table.
void helpCommand();

// The global commands in the order they are entered, with their help texts.
struct GlobalCommand
{
	const char *mName;
	CommandHandler mHandler;
	const char *mHelp;
};

constexpr GlobalCommand GLOBAL_COMMANDS[] = {
	{"quit", quitCommand, "Use quit to exit the Cantabo console."},
	{"help", helpCommand, "Just use help without parameters for help on help."},
	{"list", listCommand, "List currently existing variables."},
	{"set", setCommand, "Set a variable to an integer value. Example:\n set answer 42"},
	{"unset", unsetCommand, "Remove a variable. Example:\n unset begone"},
	{"sleep", sleepCommand, HELP_SLEEP},
	{"status", statusCommand, HELP_STATUS},
};

// Global commands whose names a variable may also have: a line of the DEST OBJ FUNC form that
// begins with one is a call that stores into that variable, as it was before the command existed.
constexpr const char *DESTINATION_NAMES[] = {"sleep", "status"};

bool isCallIntoVariable(const std::vector<Token> &aTokens)
{
	// \"sleep 100\" has too few words for a call, so the command runs. With three words or more,
	// the second one must be a registered object.
	if (aTokens.size() < 3 || !gObjects.find(aTokens[1]))
		return false;
	for (const char *name : DESTINATION_NAMES)
		if (aTokens[0].lower == name)
			return true;
	return false;
}

constexpr const char *HELP_GENERAL =
	"Global commands: help, quit, list, set, unset (use \"help cmd\" for more info)\n"
	"General command syntax:\n DEST OBJ FUNC PARAM PARAM PARAM..\nwhere:\n DEST is destination variable name\n"
	" OBJ is a cantabo object type\n FUNC is function in the object\n PARAM is a parameter to the function\n"
	"Objects (do \"help obj\" for more info on the object):\n ";

void helpCommand()
{
	// The word count, including \"help\" itself, picks the kind of help; executeLine runs no
	// handler on an empty line, so 0 does not come from there.
	switch (gTokens.size())
	{
	case 1:
	{
		print("%s", HELP_GENERAL);
		std::vector<const char *> names;
		for (const auto &object : gObjects)
			names.push_back(object.first.text.c_str());
		// HELP_GENERAL ends with a newline and one space, so the first line of names starts at
		// column 1.
		printNames(names, 1);
		return;
	}
	case 2:
	{
		const Token &topic = gTokens[1];
		// Commands are looked up before objects, so an object with a command's name could not be
		// reached here. The typed topic is compared in lower case, which requires lower-case names
		// in the table.
		for (const GlobalCommand &command : GLOBAL_COMMANDS)
			if (topic.lower == command.mName)
			{
				print("%s\n", command.mHelp);
				return;
			}
		if (const TokenMap<FunctionEntry> *functions = gObjects.find(topic))
		{
			print("Object \"%s\" has the following functions:\n", topic.text.c_str());
			std::vector<const char *> names;
			for (const auto &function : *functions)
				names.push_back(function.first.text.c_str());
			printNames(names, 0);
			return;
		}
		failure("Unknown command or object \"%s\"\n", topic.text.c_str());
		return;
	}
	case 3:
	{
		const FunctionEntry *function = findFunction(gTokens[1], gTokens[2]);
		if (!function)
			return;
		print("Object \"%s\" function \"%s\" info:\n %s\n(See Cantabo documentation for details)\n",
			gTokens[1].text.c_str(), gTokens[2].text.c_str(), function->info);
		if (isTerminal()) // a person reads it: the one-line text and the parameters' units too
			print("%s", functionHelpDetails(gTokens[1].text, gTokens[2].text).c_str());
		return;
	}
	default:
		failure("Unexpected number of parameters\n");
	}
}
} // namespace

// Fills gCommands and then has gObjects filled. executeLine looks words up in both, so this must
// come before the first line is run.
void startUp(bool aPrintBanner)
{
	for (const GlobalCommand &command : GLOBAL_COMMANDS)
		gCommands.enter(Token(command.mName)) = command.mHandler;
	fillRegistry();
	if (aPrintBanner)
		print("%s", BANNER);
}

namespace
{
// After a line that failed because its first word is an object: the line as a call with a DEST.
void hintDestination(const std::string &aLine)
{
	// The line has at least one token by now, so a character other than a space is always found.
	if (gReporting.mAnswers && gObjects.find(gTokens[0]))
		message(MSG_DEST_HINT, aLine.c_str() + aLine.find_first_not_of(' '));
}
} // namespace

bool executeLine(const std::string &aLine)
{
	gLineFailed = false;
	// A NUL typed in the input ends the line's text.
	const std::string line(aLine.c_str());
	gTokens = tokenize(line);
	// A blank line counts as success.
	if (gTokens.empty())
		return true;
	const CommandHandler *command = gCommands.find(gTokens[0]);
	if (command && !isCallIntoVariable(gTokens))
	{
		(*command)();
		return !gLineFailed;
	}
	if (gTokens.size() < 3)
	{
		failure(MSG_UNKNOWN_COMMAND, line.c_str());
		hintDestination(line);
		return false;
	}
	// findFunction has already printed the failure when it returns null. The second lookup tells a
	// missing object from a missing function, and only a missing object suggests that DEST was
	// left out.
	if (const FunctionEntry *function = findFunction(gTokens[1], gTokens[2]))
		function->handler();
	else if (!gObjects.find(gTokens[1]))
		hintDestination(line);
	return !gLineFailed;
}

LineRead readLine(FILE *aInput, std::string &aLine)
{
	aLine.clear();
	for (;;)
	{
		int c = std::getc(aInput);
		// Text before the end of input is returned as a line first; the next call then reports
		// END.
		if (c == EOF)
			return aLine.empty() ? LineRead::END : LineRead::LINE;
		if (c == '\n')
			return LineRead::LINE;
		// The newline is tested first, so a line of exactly 65536 bytes is accepted and one more
		// byte refuses it.
		if (aLine.size() >= MAX_LINE_BYTES)
		{
			aLine.clear();
			// The byte goes back so that skipRestOfLine or the next read starts with it and
			// nothing is lost unseen.
			std::ungetc(c, aInput);
			return LineRead::TOO_LONG;
		}
		aLine.push_back((char)c);
	}
}

void skipRestOfLine(FILE *aInput)
{
	// The newline is consumed too, so the next readLine starts on the following line.
	for (int c = std::getc(aInput); c != EOF && c != '\n'; c = std::getc(aInput))
	{
	}
}
} // namespace Console
} // namespace Cantabo

// The interactive console: tokens, variables, the global commands, the object registry, reading a
// line and running it. The program around it (where lines come from, how it ends) is in
// cantabo_console_session.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Cantabo
{
namespace Console
{
// The console's string: the text as typed and its ASCII lower-case copy. Names compare by the copy,
// so every console name matches case-insensitively; names are printed as typed.
struct Token
{
	std::string text;
	std::string lower;

	Token() = default;
	explicit Token(const std::string &aText);
	explicit Token(const char *aText) : Token(std::string(aText)) {}
	bool operator==(const Token &aOther) const { return lower == aOther.lower; }
};

// An 8-byte variable cell with two views: the low 32 bits as a signed integer, and all 64 bits as a
// double. Writing the integer keeps the high 32 bits; writing the double replaces all of them.
class VariableValue
{
public:
	int32_t intValue() const { return (int32_t)(uint32_t)(mBits & LOW_BITS); }
	void setIntValue(int32_t aValue) { mBits = (mBits & ~LOW_BITS) | (uint32_t)aValue; }
	double realValue() const;
	void setRealValue(double aValue);
	// True when the high 32 bits are not all zero: the cell was last written as a double.
	bool hasHighBits() const { return (mBits & ~LOW_BITS) != 0; }

private:
	static constexpr uint64_t LOW_BITS = 0xFFFFFFFFull;
	uint64_t mBits = 0;
};

// A table keyed by Token. It iterates in the order the keys were first entered; a key keeps the text
// it was first entered with.
template <class V> class TokenMap
{
public:
	typedef std::pair<Token, V> Entry;

	V *find(const Token &aKey)
	{
		auto it = mIndex.find(aKey.lower);
		return it == mIndex.end() ? nullptr : &mEntries[it->second].second;
	}
	const V *find(const Token &aKey) const
	{
		auto it = mIndex.find(aKey.lower);
		return it == mIndex.end() ? nullptr : &mEntries[it->second].second;
	}
	// The value under aKey, entered value-initialised when missing.
	V &enter(const Token &aKey)
	{
		auto it = mIndex.find(aKey.lower);
		if (it != mIndex.end())
			return mEntries[it->second].second;
		mIndex.emplace(aKey.lower, mEntries.size());
		mEntries.emplace_back(aKey, V());
		return mEntries.back().second;
	}
	void erase(const Token &aKey)
	{
		auto it = mIndex.find(aKey.lower);
		if (it == mIndex.end())
			return;
		size_t position = it->second;
		mIndex.erase(it);
		mEntries.erase(mEntries.begin() + position);
		for (auto &index : mIndex)
			if (index.second > position)
				--index.second;
	}
	void clear()
	{
		mEntries.clear();
		mIndex.clear();
	}
	size_t size() const { return mEntries.size(); }
	typename std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
	typename std::vector<Entry>::const_iterator end() const { return mEntries.end(); }

private:
	std::vector<Entry> mEntries;
	std::unordered_map<std::string, size_t> mIndex;
};

typedef void (*CommandHandler)();

struct FunctionEntry
{
	CommandHandler handler = nullptr;
	const char *info = nullptr;
};

extern TokenMap<VariableValue> gVariables;
extern std::vector<Token> gTokens; // the tokens of the line being executed
extern TokenMap<CommandHandler> gCommands;
extern TokenMap<TokenMap<FunctionEntry>> gObjects;

// Messages of the console.
constexpr const char *BANNER = "Cantabo console CANTABO_VERSION\nType \"help\" for help, \"quit\" to quit\n";
constexpr char PROMPT_CHARACTER = 14; // the prompt is this byte followed by "> "
constexpr const char *MSG_UNKNOWN_COMMAND = "Unknown command \"%s\" (try help)\n";
constexpr const char *MSG_UNKNOWN_OBJECT = "Unknown object \"%s\"\n";
constexpr const char *MSG_NO_FUNCTION = "Object \"%s\" doesn't have function \"%s\"\n";
constexpr const char *MSG_QUIT = "Quiting..\n";
constexpr const char *MSG_LINE_TOO_LONG = "Line longer than %u bytes: not run\n";
// A hint after a line that names an object first, as if DEST were missing ("Wav load w tone.wav").
constexpr const char *MSG_DEST_HINT = "A call is DEST OBJ FUNC PARAM...: to keep its result in r, type: r %s\n";

// The longest line the console reads: a longer one is refused whole, and its bytes are not kept.
constexpr unsigned int MAX_LINE_BYTES = 65536;

// Splits a line at spaces; a token that starts with a double quote runs to the next double quote.
std::vector<Token> tokenize(const std::string &aLine);
// The intValue of the variable aToken names, else the token read as a decimal integer (saturated to
// 32 bits; no digits give 0).
int32_t readInteger(const Token &aToken);
// The realValue of the variable aToken names, else the token read as a real number (none gives 0).
double readReal(const Token &aToken);

#if defined(__GNUC__)
#define CANTABO_CONSOLE_PRINTF __attribute__((format(printf, 1, 2)))
#else
#define CANTABO_CONSOLE_PRINTF
#endif

// The shortest decimal text that reads back as aValue (as a float when aSinglePrecision).
std::string decimalText(double aValue, bool aSinglePrecision);

// printf to standard output.
void print(const char *aFormat, ...) CANTABO_CONSOLE_PRINTF;
// A message about the line being run: printed after the message prefix.
void message(const char *aFormat, ...) CANTABO_CONSOLE_PRINTF;
// A message that the console refused the line (an unknown name, a wrong count, a refused
// parameter): printed as message() does, and the line counts as failed.
void failure(const char *aFormat, ...) CANTABO_CONSOLE_PRINTF;

// What the console says beyond the replies every input gets. By default nothing: a pipe gets
// exactly the replies of the command language.
struct Reporting
{
	bool mAnswers = false;   // after each stored result a line in words, decimals in list, hints
	unsigned int mWidth = 0; // the columns that lists of names are wrapped to; 0 for one line
};
void setReporting(const Reporting &aReporting);
const Reporting &reporting();
// What each message starts with (for example "song.txt:3: "); "" for nothing.
void setMessagePrefix(const std::string &aPrefix);

// Prints aNames each followed by a space, then a newline: on one line, or wrapped to the reporting
// width where the first line already holds aColumn characters.
void printNames(const std::vector<const char *> &aNames, size_t aColumn);

// Enters the global commands and every object function, then prints the banner (unless told not to).
void startUp(bool aPrintBanner = true);
// Fills gObjects from the flat table (cantabo_console_registry.cpp).
void fillRegistry();
// Runs one line as read (its text ends at the first NUL byte). False when the console refused it
// (it printed a failure).
bool executeLine(const std::string &aLine);

enum class LineRead
{
	LINE,     // aLine holds the line
	TOO_LONG, // the line is longer than MAX_LINE_BYTES: its rest is still to be read (skipRestOfLine)
	END       // nothing more to read
};
// Reads one line from aInput without its newline; a last line without a newline counts.
LineRead readLine(FILE *aInput, std::string &aLine);
// Reads and drops what is left of a line, up to and with its newline.
void skipRestOfLine(FILE *aInput);
// Prints the quit message and ends the process with status 0; with a quit handler set, that
// handler quits instead.
[[noreturn]] void quit();
// What the program does on quit, instead of only printing the message and ending; null for that.
// The handler must not return.
typedef void (*QuitHandler)();
void setQuitHandler(QuitHandler aHandler);
} // namespace Console
} // namespace Cantabo

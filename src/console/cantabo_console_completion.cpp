// Tab completion of console lines.
#include "cantabo_console_completion.h"
#include "cantabo_console.h"
#include "cantabo_console_registry.h"

#include <algorithm>

namespace Cantabo
{
namespace Console
{
namespace
{
bool startsWith(const Token &aName, const std::string &aLowerPrefix)
{
	// The prefix must already be in lower case. An empty one matches every name, and a name
	// shorter than the prefix never matches.
	return aName.lower.compare(0, aLowerPrefix.size(), aLowerPrefix) == 0;
}

template <class V> void addMatches(const TokenMap<V> &aTable, const std::string &aLowerPrefix, std::vector<std::string> &aNames)
{
	for (const auto &entry : aTable)
		if (startsWith(entry.first, aLowerPrefix))
			aNames.push_back(entry.first.text);
}

// The declaration of OBJ_FUNC, or null.
const FlatFunction *declarationOf(const Token &aObject, const Token &aFunction)
{
	size_t count = 0;
	const FlatFunction *functions = flatFunctions(count);
	// Both names are wrapped in Tokens so that they compare without regard to case, as the
	// registry lookups do.
	for (size_t i = 0; i < count; i++)
		if (Token(Flat::OBJECTS[(unsigned int)functions[i].mObject].mName) == aObject &&
			Token(functions[i].mName) == aFunction)
			return &functions[i];
	return nullptr;
}

bool isTextParameter(const std::string &aDeclaration)
{
	// 12 and 6 are the lengths of the two literals and must change along with them.
	return aDeclaration.compare(0, 12, "const char *") == 0 || aDeclaration.compare(0, 6, "char *") == 0;
}

// What the word at aIndex (0 is the first) of `DEST OBJ FUNC PARAM...` may be.
void completeCall(const std::vector<Token> &aWords, size_t aIndex, const std::string &aLowerPrefix, Completion &aResult)
{
	if (aIndex == 1)
	{
		addMatches(gObjects, aLowerPrefix, aResult.mNames);
		return;
	}
	// aWords holds the aIndex words before the cursor, so from index 2 on the object's name is
	// there; the function's name follows from index 3 on.
	const TokenMap<FunctionEntry> *functions = gObjects.find(aWords[1]);
	if (!functions)
		return;
	if (aIndex == 2)
	{
		addMatches(*functions, aLowerPrefix, aResult.mNames);
		return;
	}
	const FlatFunction *declaration = declarationOf(aWords[1], aWords[2]);
	if (!declaration)
		return;
	const std::vector<std::string> parameters = parameterDeclarations(*declaration);
	// DEST, OBJ and FUNC take indexes 0 to 2, so the word at index 3 is parameter 0.
	const size_t parameter = aIndex - 3;
	if (parameter >= parameters.size())
		return;
	// File names are not looked up here: the flag leaves that to the caller. Other parameters may
	// name a variable.
	if (isTextParameter(parameters[parameter]))
		aResult.mFileNames = true;
	else
		addMatches(gVariables, aLowerPrefix, aResult.mNames);
}

// What the word at aIndex of a global command's line may be.
void completeCommand(const std::vector<Token> &aWords, size_t aIndex, const std::string &aLowerPrefix, Completion &aResult)
{
	const std::string &command = aWords[0].lower;
	if (command == "help")
	{
		if (aIndex == 1)
		{
			addMatches(gCommands, aLowerPrefix, aResult.mNames);
			addMatches(gObjects, aLowerPrefix, aResult.mNames);
		}
		else if (aIndex == 2)
			if (const TokenMap<FunctionEntry> *functions = gObjects.find(aWords[1]))
				addMatches(*functions, aLowerPrefix, aResult.mNames);
	}
	else if ((command == "set" && aIndex <= 2) || (command == "unset" && aIndex == 1))
		addMatches(gVariables, aLowerPrefix, aResult.mNames);
}

bool lessIgnoringCase(const std::string &aLeft, const std::string &aRight)
{
	const Token left(aLeft), right(aRight);
	// Names that differ only in case are ordered by their exact text, so equal strings always end
	// up side by side.
	return left.lower != right.lower ? left.lower < right.lower : aLeft < aRight;
}

// Where the token that the cursor is in begins, read as tokenize reads the line: at an opening
// double quote that is not closed yet, or else after the last space.
size_t tokenStart(const std::string &aBefore, bool &aQuoted)
{
	// For \"set a\" the result is 4, where a begins. For play \"my so it is 5, the open quote, and
	// aQuoted is set. After a trailing space or a closing quote it is the end of the text, where a
	// new empty word begins.
	aQuoted = false;
	size_t start = 0;
	for (size_t p = 0; p < aBefore.size();)
	{
		start = p;
		size_t e;
		if (aBefore[p] == '"')
		{
			e = aBefore.find('"', p + 1);
			if (e == std::string::npos)
			{
				aQuoted = true;
				return start;
			}
		}
		else
		{
			e = aBefore.find(' ', p);
			if (e == std::string::npos)
				return start;
		}
		p = e + 1;
		start = p;
	}
	return start;
}
} // namespace

Completion complete(const std::string &aBefore)
{
	Completion result;
	const size_t wordStart = tokenStart(aBefore, result.mQuoted);
	result.mWordStart = wordStart;
	// Only the finished words are split, so their count is the index of the word being completed.
	const std::vector<Token> words = tokenize(aBefore.substr(0, wordStart));
	const std::string prefix = Token(aBefore.substr(wordStart + (result.mQuoted ? 1 : 0))).lower;
	const size_t index = words.size();
	// The first word may be a command or the DEST variable of a call.
	if (index == 0)
	{
		addMatches(gCommands, prefix, result.mNames);
		addMatches(gVariables, prefix, result.mNames);
	}
	else if (gCommands.find(words[0]))
		completeCommand(words, index, prefix, result);
	else
		completeCall(words, index, prefix, result);
	if (result.mQuoted)
		result.mNames.clear(); // names hold no spaces: a quote before one is not a name's
	std::sort(result.mNames.begin(), result.mNames.end(), lessIgnoringCase);
	// unique removes only neighbours, so the sort must come first. Duplicates arise when a
	// variable has the same name as a command.
	result.mNames.erase(std::unique(result.mNames.begin(), result.mNames.end()), result.mNames.end());
	return result;
}

std::string fileNameText(const std::string &aName, bool aQuoted, bool aWhole)
{
	if (!aQuoted && aName.find(' ') == std::string::npos)
		return aName;
	// The closing quote is added only to a whole name, so a partly completed one can be typed on:
	// \"my so stays open.
	return "\"" + aName + (aWhole ? "\"" : "");
}

std::string commonPrefix(const std::vector<std::string> &aNames, const std::string &aTyped)
{
	if (aNames.empty())
		return aTyped;
	const Token first(aNames[0]);
	// Starts with the whole first name and shrinks to what each further name shares with it,
	// ignoring case.
	size_t length = first.lower.size();
	bool sameSpelling = true;
	for (const std::string &name : aNames)
	{
		const Token other(name);
		size_t same = 0;
		while (same < length && same < other.lower.size() && other.lower[same] == first.lower[same])
			same++;
		length = same;
	}
	for (const std::string &name : aNames)
		sameSpelling = sameSpelling && name.compare(0, length, aNames[0], 0, length) == 0;
	// When the spellings differ, what was typed is kept and only extended: volume and Volta with
	// vo typed give vo + l. The length test keeps the subtraction below from wrapping around when
	// the names share less than was typed.
	if (sameSpelling || length < aTyped.size())
		return aNames[0].substr(0, length);
	return aTyped + aNames[0].substr(aTyped.size(), length - aTyped.size());
}

} // namespace Console
} // namespace Cantabo

// The object registry of the console, made from the flat declaration table.
#include "cantabo_console_registry.h"
#include "cantabo_console_handlers.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace Cantabo
{
namespace Console
{
namespace
{
#define CANTABO_CONSOLE_ENTRY(X, RESULT, FUNCTION, CALL, PARAMETERS) \
	{Flat::Object::X, #FUNCTION, #RESULT, #PARAMETERS, Flat::CALL, &FlatCall<&X##_##FUNCTION, Flat::CALL>::run},

constexpr FlatFunction FUNCTIONS[] = {CANTABO_FLAT_FUNCTIONS(CANTABO_CONSOLE_ENTRY)};
constexpr size_t FUNCTION_COUNT = sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0]);

#undef CANTABO_CONSOLE_ENTRY

constexpr bool sameText(const char *aLeft, const char *aRight)
{
	while (*aLeft && *aLeft == *aRight)
	{
		++aLeft;
		++aRight;
	}
	return *aLeft == *aRight;
}

constexpr size_t countResults(const char *aResult)
{
	size_t count = 0;
	for (const FlatFunction &function : FUNCTIONS)
		if (sameText(function.mResult, aResult))
			++count;
	return count;
}

constexpr size_t countCalls(Flat::Call aCall)
{
	size_t count = 0;
	for (const FlatFunction &function : FUNCTIONS)
		if (function.mCall == aCall)
			++count;
	return count;
}

// The registry promises 489 functions of 24 objects; every object has one create and one destroy.
static_assert(FUNCTION_COUNT == 489, "the registry holds 489 functions");
static_assert(countCalls(Flat::CALL_CREATE) == Flat::OBJECT_COUNT, "one create per object");
static_assert(countCalls(Flat::CALL_DESTROY) == Flat::OBJECT_COUNT, "one destroy per object");
static_assert(countResults("void") == 280 && countResults("int") == 86 && countResults("unsigned int") == 44 &&
		countResults("unsigned char") == 1 && countResults("float") == 35 && countResults("double") == 19,
	"results by type");

// Splits declared text into words, with every '*' a word of its own.
std::vector<std::string> words(const std::string &aText)
{
	std::vector<std::string> result;
	std::string word;
	for (char c : aText)
	{
		if (std::isspace((unsigned char)c) || c == '*')
		{
			if (!word.empty())
				result.push_back(word);
			word.clear();
			if (c == '*')
				result.push_back("*");
		}
		else
			word.push_back(c);
	}
	if (!word.empty())
		result.push_back(word);
	return result;
}

std::string joinWords(const std::vector<std::string> &aWords, size_t aCount)
{
	std::string text;
	for (size_t i = 0; i < aCount; ++i)
	{
		if (i)
			text += ' ';
		text += aWords[i];
	}
	return text;
}

// The declared parameters, each as "TYPE NAME" with single spaces.
std::vector<std::string> parameters(const char *aParameters)
{
	std::string list(aParameters);
	list = list.substr(1, list.size() - 2); // drop the parentheses
	std::vector<std::string> result;
	size_t start = 0;
	while (start <= list.size())
	{
		size_t comma = list.find(',', start);
		if (comma == std::string::npos)
			comma = list.size();
		std::vector<std::string> parameter = words(list.substr(start, comma - start));
		if (!parameter.empty())
			result.push_back(joinWords(parameter, parameter.size()));
		start = comma + 1;
	}
	return result;
}
} // namespace

bool returnsResultCode(const Token &aFunction)
{
	// The int results of queries (getLooping, isVoiceGroup, countAudioSource, getParamCount, ...)
	// are values; those of loads, inits, setters and seeks are result codes.
	for (const char *query : {"get", "is", "count"})
		if (aFunction.lower.compare(0, std::strlen(query), query) == 0)
			return false;
	return true;
}

const FlatFunction *flatFunctions(size_t &aCount)
{
	aCount = FUNCTION_COUNT;
	return FUNCTIONS;
}

size_t parameterCount(const FlatFunction &aFunction) { return parameters(aFunction.mParameters).size(); }

std::vector<std::string> parameterDeclarations(const FlatFunction &aFunction) { return parameters(aFunction.mParameters); }

std::string infoText(const FlatFunction &aFunction)
{
	std::vector<std::string> result = words(aFunction.mResult);
	std::string text = joinWords(result, result.size());
	text += ' ';
	text += Flat::OBJECTS[(unsigned int)aFunction.mObject].mName;
	text += '_';
	text += aFunction.mName;
	text += '(';
	std::vector<std::string> list = parameters(aFunction.mParameters);
	if (!list.empty())
		text += " \n";
	for (size_t i = 0; i < list.size(); ++i)
	{
		text += "    ";
		text += list[i];
		if (i + 1 < list.size())
			text += ",\n";
	}
	text += ')';
	return text;
}

void fillRegistry()
{
	// The texts live as long as the registry, which is never changed after this.
	static std::vector<std::string> infoTexts;
	infoTexts.clear();
	infoTexts.reserve(FUNCTION_COUNT);
	for (const Flat::ObjectInfo &object : Flat::OBJECTS)
		gObjects.enter(Token(object.mName));
	for (const FlatFunction &function : FUNCTIONS)
	{
		infoTexts.push_back(infoText(function));
		TokenMap<FunctionEntry> *table = gObjects.find(Token(Flat::OBJECTS[(unsigned int)function.mObject].mName));
		FunctionEntry &entry = table->enter(Token(function.mName));
		entry.handler = function.mHandler;
		entry.info = infoTexts.back().c_str();
	}
}
} // namespace Console
} // namespace Cantabo

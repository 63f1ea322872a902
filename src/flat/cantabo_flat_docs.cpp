/*
 * Builds constant tables from the documentation macros and answers lookups in them.
 * findFunctionDoc picks the row for a call, parseParameters splits a declaration into types and
 * names, parameterText finds the words for one name, and parameterUnit takes the unit from those
 * words. The tables are never modified, and searches run from the first entry, so the earlier of
 * two equal keys wins.
 */
#include "cantabo_flat_docs.h"

#include <cstring>

namespace Cantabo
{
namespace Flat
{
namespace
{
// The # operator turns the bare key and function names into the strings that findEntry compares.
constexpr FunctionDoc FUNCTION_DOCS[] = {
#define CANTABO_FLAT_DOC_ENTRY(KEY, FUNCTION, THREAD, SUMMARY, PARAMETERS, RESULT) \
	{#KEY, #FUNCTION, THREAD, SUMMARY, PARAMETERS, RESULT},
	CANTABO_FLAT_DOCS(CANTABO_FLAT_DOC_ENTRY)
#undef CANTABO_FLAT_DOC_ENTRY
};

struct NamedText
{
	const char *mName;
	const char *mText;
};

constexpr NamedText COMMON_PARAMETERS[] = {
#define CANTABO_FLAT_DOC_PARAMETER(NAME, TEXT) {#NAME, TEXT},
	CANTABO_FLAT_DOC_PARAMETERS(CANTABO_FLAT_DOC_PARAMETER)
#undef CANTABO_FLAT_DOC_PARAMETER
};

constexpr NamedText OBJECT_TEXTS[] = {
#define CANTABO_FLAT_DOC_OBJECT(NAME, TEXT) {#NAME, TEXT},
	CANTABO_FLAT_DOC_OBJECTS(CANTABO_FLAT_DOC_OBJECT)
#undef CANTABO_FLAT_DOC_OBJECT
};

// threadText indexes this table with the Thread value, so its order must match that enum.
constexpr const char *THREAD_TEXTS[] = {
#define CANTABO_FLAT_DOC_THREAD_TEXT(NAME, TEXT) TEXT,
	CANTABO_FLAT_DOC_THREADS(CANTABO_FLAT_DOC_THREAD_TEXT)
#undef CANTABO_FLAT_DOC_THREAD_TEXT
};

const FunctionDoc *findEntry(const char *aKey, const char *aFunction)
{
	for (const FunctionDoc &doc : FUNCTION_DOCS)
		if (std::strcmp(doc.mKey, aKey) == 0 && std::strcmp(doc.mFunction, aFunction) == 0)
			return &doc;
	return nullptr;
}

bool isWordChar(char aChar)
{
	return (aChar >= 'a' && aChar <= 'z') || (aChar >= 'A' && aChar <= 'Z') || (aChar >= '0' && aChar <= '9');
}
} // namespace

FunctionDocTable functionDocs() { return {FUNCTION_DOCS, sizeof(FUNCTION_DOCS) / sizeof(FUNCTION_DOCS[0])}; }

const char *threadText(Thread aThread)
{
	return aThread < sizeof(THREAD_TEXTS) / sizeof(THREAD_TEXTS[0]) ? THREAD_TEXTS[aThread] : "";
}

const char *objectText(const char *aObject)
{
	for (const NamedText &entry : OBJECT_TEXTS)
		if (std::strcmp(entry.mName, aObject) == 0)
			return entry.mText;
	return nullptr;
}

// The most specific text wins: the object's own row, then its family's, then LIFECYCLE. The result
// is null if none of them has the function.
const FunctionDoc *findFunctionDoc(const char *aObject, Kind aKind, const char *aFunction)
{
	if (const FunctionDoc *own = findEntry(aObject, aFunction))
		return own;
	const char *family = aKind == Kind::SOURCE ? "SOURCE" : aKind == Kind::FILTER ? "FILTER" : nullptr;
	if (family)
		if (const FunctionDoc *shared = findEntry(family, aFunction))
			return shared;
	return findEntry("LIFECYCLE", aFunction);
}

std::string forObject(const char *aText, const char *aObject)
{
	std::string out;
	for (const char *c = aText; *c; c++)
	{
		// The test on c == aText keeps c[-1] from reading before the text, and c[1] is at worst
		// the closing zero. The X in MAX stays as it is.
		bool alone = *c == 'X' && (c == aText || !isWordChar(c[-1])) && !isWordChar(c[1]);
		if (alone)
			out += aObject;
		else
			out += *c;
	}
	return out;
}

std::string parameterText(const FunctionDoc &aDoc, const char *aObject, const char *aName)
{
	size_t nameLength = std::strlen(aName);
	// The entry's own line "aName (unit): text" wins.
	for (const char *line = aDoc.mParameters; *line;)
	{
		const char *end = std::strchr(line, '\n');
		size_t length = end ? (size_t)(end - line) : std::strlen(line);
		// The space check stops a name from matching a longer one: aOct does not match "aOct0
		// (weight)". The length check comes first to stay within the line.
		if (length > nameLength && std::strncmp(line, aName, nameLength) == 0 && line[nameLength] == ' ')
		{
			std::string text(line + nameLength + 1, length - nameLength - 1);
			size_t colon = text.find("): ");
			if (colon != std::string::npos)
				text.erase(colon + 1, 1); // "(unit) text", as the common parameters are written
			return forObject(text.c_str(), aObject);
		}
		line += length + (end ? 1 : 0);
	}
	for (const NamedText &entry : COMMON_PARAMETERS)
		if (std::strcmp(entry.mName, aName) == 0)
			return entry.mText;
	// For the object Wav, the name aWav gets this text when no table describes it.
	if (aName[0] == 'a' && std::strcmp(aName + 1, aObject) == 0)
		return std::string("(") + aObject + ") the object the call acts on";
	return std::string();
}

// Splits at every comma, so a parameter type must not contain one. "f(Wav *aWav, float aVolume)"
// gives the pairs "Wav *", "aWav" and "float", "aVolume".
std::vector<Parameter> parseParameters(const char *aList)
{
	std::vector<Parameter> parameters;
	std::string list(aList);
	size_t open = list.find('('), close = list.rfind(')');
	if (open == std::string::npos || close == std::string::npos || close <= open)
		return parameters;
	list = list.substr(open + 1, close - open - 1);
	size_t start = 0;
	while (start < list.size())
	{
		size_t comma = list.find(',', start);
		std::string one = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
		size_t last = one.find_last_not_of(' ');
		if (last != std::string::npos)
		{
			// Walks back from the last character over the name; what remains in front is the type,
			// including any asterisk.
			size_t nameStart = last;
			while (nameStart > 0 && (isWordChar(one[nameStart - 1]) || one[nameStart - 1] == '_'))
				nameStart--;
			std::string type = one.substr(0, nameStart);
			size_t first = type.find_first_not_of(' '), typeEnd = type.find_last_not_of(' ');
			type = first == std::string::npos ? std::string() : type.substr(first, typeEnd - first + 1);
			parameters.push_back({type, one.substr(nameStart, last - nameStart + 1)});
		}
		if (comma == std::string::npos)
			break;
		start = comma + 1;
	}
	return parameters;
}

// Expects the form parameterText returns: "(Hz) the rate" gives "Hz". Text without a leading
// bracket has no unit and gives an empty string.
std::string parameterUnit(const std::string &aText)
{
	if (aText.empty() || aText[0] != '(')
		return std::string();
	size_t close = aText.find(')');
	return close == std::string::npos ? std::string() : aText.substr(1, close - 1);
}
} // namespace Flat
} // namespace Cantabo

// The documentation table covers the declaration table: every function has a sentence, a thread
// rule, a text for each parameter with its unit, and a result text exactly when it returns a value.
#include "cantabo_flat_docs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace Cantabo::Flat;

namespace
{
// Turns the declaration table into rows of strings and checks the documentation against them in
// both directions: each declared function must find a complete entry, and each entry must be found
// by some declared function. Parameter names are parsed from the stringified declarations, so the
// comparison follows the real signatures. The last test checks that parsing, and the replacing of
// the object's name, on fixed texts.
struct Declared
{
	const char *mObject;
	Kind mKind;
	const char *mResult;
	const char *mFunction;
	const char *mParameters;
};

// Expands to one if per listed object and relies on the enclosing function's parameter being
// called aObject.
#define TEST_KIND_OF(ARG, X, KIND) \
	if (std::strcmp(aObject, #X) == 0) \
		return Kind::KIND;
// An object missing from the list falls through to ENGINE.
Kind kindOf(const char *aObject)
{
	CANTABO_FLAT_OBJECTS(TEST_KIND_OF, _)
	return Kind::ENGINE;
}
#undef TEST_KIND_OF

std::vector<Declared> declaredFunctions()
{
	std::vector<Declared> all;
// The parameter list keeps its parentheses, so its commas do not split the macro argument and
// #PARAMETERS yields text such as "(Wav * aWav)".
#define TEST_DECLARED(X, RESULT, FUNCTION, CALL, PARAMETERS) \
	all.push_back({#X, kindOf(#X), #RESULT, #FUNCTION, #PARAMETERS});
	CANTABO_FLAT_FUNCTIONS(TEST_DECLARED)
#undef TEST_DECLARED
	return all;
}

// The names an entry's own parameter lines describe.
std::vector<std::string> ownParameterNames(const FunctionDoc &aDoc)
{
	std::vector<std::string> names;
	for (const char *line = aDoc.mParameters; *line;)
	{
		const char *end = std::strchr(line, '\n');
		size_t length = end ? (size_t)(end - line) : std::strlen(line);
		std::string text(line, length);
		// The name ends at the first space; without one, find gives npos and the whole line is
		// taken.
		names.push_back(text.substr(0, text.find(' ')));
		// The last line has no newline to skip, so adding 0 lands on the terminator and ends the
		// loop.
		line += length + (end ? 1 : 0);
	}
	return names;
}
} // namespace

TEST(FlatDocs, EveryFunctionIsDocumentedInEachPart)
{
	for (const Declared &f : declaredFunctions())
	{
		SCOPED_TRACE(std::string(f.mObject) + "_" + f.mFunction);
		const FunctionDoc *doc = findFunctionDoc(f.mObject, f.mKind, f.mFunction);
		// Stops the whole test at the first function without an entry, since doc is dereferenced
		// below.
		ASSERT_NE(doc, nullptr);
		EXPECT_GT(std::strlen(doc->mSummary), 10u);
		EXPECT_EQ(doc->mSummary[std::strlen(doc->mSummary) - 1], '.') << "a summary ends its sentence";
		EXPECT_EQ(std::strchr(doc->mSummary, '\n'), nullptr) << "a summary is one line";
		EXPECT_GT(std::strlen(threadText(doc->mThread)), 0u);
		bool returnsValue = std::strcmp(f.mResult, "void") != 0;
		EXPECT_EQ(doc->mResult[0] != '\0', returnsValue) << "a result text exactly for a value";
		for (const Parameter &p : parseParameters(f.mParameters))
		{
			std::string text = parameterText(*doc, f.mObject, p.mName.c_str());
			EXPECT_FALSE(parameterUnit(text).empty()) << p.mName << " has no unit: \"" << text << "\"";
			// A text that is little more than its unit fails: with a unit of 2 characters it needs
			// at least 7.
			EXPECT_GT(text.size(), parameterUnit(text).size() + 4) << p.mName << " has no meaning";
		}
	}
}

TEST(FlatDocs, EveryEntryDocumentsDeclaredFunctionsAndOnlyTheirParameters)
{
	std::vector<Declared> declared = declaredFunctions();
	FunctionDocTable docs = functionDocs();
	for (unsigned int i = 0; i < docs.mCount; i++)
	{
		const FunctionDoc &doc = docs.mEntries[i];
		SCOPED_TRACE(std::string(doc.mKey) + " " + doc.mFunction);
		unsigned int users = 0;
		for (const Declared &f : declared)
		{
			// Compares addresses, not contents, so the lookup must return pointers into this same
			// table. One entry may serve several functions, and its parameter names must then
			// exist in each of them.
			if (findFunctionDoc(f.mObject, f.mKind, f.mFunction) != &doc)
				continue;
			users++;
			std::set<std::string> names;
			for (const Parameter &p : parseParameters(f.mParameters))
				names.insert(p.mName);
			for (const std::string &own : ownParameterNames(doc))
				EXPECT_EQ(names.count(own), 1u) << f.mObject << "_" << f.mFunction << " has no parameter " << own;
		}
		// Also catches an entry that the lookup never reaches because another one answers first.
		EXPECT_GT(users, 0u) << "an entry for no declared function";
	}
}

TEST(FlatDocs, EveryObjectHasItsParagraph)
{
// A null text counts as empty, so a missing paragraph fails the check instead of passing null to
// strlen.
#define TEST_OBJECT_TEXT(ARG, X, KIND) \
	EXPECT_GT(std::strlen(objectText(#X) ? objectText(#X) : ""), 20u) << #X;
	CANTABO_FLAT_OBJECTS(TEST_OBJECT_TEXT, _)
#undef TEST_OBJECT_TEXT
}

TEST(FlatDocs, ParametersAreReadFromTheDeclaration)
{
	std::vector<Parameter> p = parseParameters("(Wav * aWav, const unsigned char * aMem, unsigned int aLength)");
	ASSERT_EQ(p.size(), 3u);
	EXPECT_EQ(p[0].mType, "Wav *");
	EXPECT_EQ(p[0].mName, "aWav");
	EXPECT_EQ(p[1].mType, "const unsigned char *");
	EXPECT_EQ(p[1].mName, "aMem");
	EXPECT_EQ(p[2].mType, "unsigned int");
	EXPECT_TRUE(parseParameters("()").empty());
	// X is replaced as a whole word and before an underscore, but not at the start of Xylo.
	EXPECT_EQ(forObject("Makes a new X; destroy it with X_destroy. Xylo stays.", "Wav"),
		"Makes a new Wav; destroy it with Wav_destroy. Xylo stays.");
}

// The documentation table (cantabo_flat_doc.h) as data: the console's help, the documentation
// generator and the tests read it through these lookups.
#pragma once

#include "cantabo_flat.h"
#include "cantabo_flat_doc.h"

#include <string>
#include <vector>

namespace Cantabo
{
namespace Flat
{
enum Thread : unsigned int
{
#define CANTABO_FLAT_DOC_THREAD_ID(NAME, TEXT) NAME,
	CANTABO_FLAT_DOC_THREADS(CANTABO_FLAT_DOC_THREAD_ID)
#undef CANTABO_FLAT_DOC_THREAD_ID
};

// One entry of the table; mKey is an object's name, "SOURCE", "FILTER" or "LIFECYCLE".
struct FunctionDoc
{
	const char *mKey;
	const char *mFunction;
	Thread mThread;
	const char *mSummary;
	const char *mParameters;
	const char *mResult;
};

struct FunctionDocTable
{
	const FunctionDoc *mEntries;
	unsigned int mCount;
};
FunctionDocTable functionDocs();

// What a thread kind allows.
const char *threadText(Thread aThread);
// The paragraph about an object, or null.
const char *objectText(const char *aObject);

// The entry that documents aObject's function aFunction: the object's own, else its family's, else
// the lifecycle's; null when there is none.
const FunctionDoc *findFunctionDoc(const char *aObject, Kind aKind, const char *aFunction);

// aText with the family placeholder X (a word of its own or before "_") replaced by aObject.
std::string forObject(const char *aText, const char *aObject);

// The text of parameter aName of aDoc, "(unit): meaning", from the entry's own lines or the common
// parameters; the object parameter (aObject's "a" name) is described as the object. Empty when the
// parameter is documented nowhere.
std::string parameterText(const FunctionDoc &aDoc, const char *aObject, const char *aName);

// One parameter of a declaration: its type as written ("const char *") and its name.
struct Parameter
{
	std::string mType;
	std::string mName;
};
// The parameters of a declaration's parenthesised list as the table spells it, "(Wav * aWav, float aX)".
std::vector<Parameter> parseParameters(const char *aList);

// The unit part of a parameter text, the words inside its leading parentheses ("seconds").
std::string parameterUnit(const std::string &aText);
} // namespace Flat
} // namespace Cantabo

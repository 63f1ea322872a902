/*
 * Turns the engine's declaration macros into the data that the HTML and manual page writers print.
 * objects() expands the object list first and the function list second, attaching each function to
 * its object by name; makeFunction() joins the declared types and names with the documentation
 * table's texts. Filter parameters come from a live filter object, not from a table. Nothing is
 * cached, so each call to objects() builds the model afresh.
 */
#include "cantabo_docgen_model.h"
#include "cantabo_docgen_writers.h"

#include "cantabo_bassboostfilter.h"
#include "cantabo_biquadresonantfilter.h"
#include "cantabo_dcremovalfilter.h"
#include "cantabo_echofilter.h"
#include "cantabo_fftfilter.h"
#include "cantabo_flangerfilter.h"
#include "cantabo_freeverbfilter.h"
#include "cantabo_lofifilter.h"
#include "cantabo_robotizefilter.h"
#include "cantabo_waveshaperfilter.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace DocGen
{
// Any type other than float and int reads as "boolean", so a further parameter type would need its
// own case here.
const char *FilterParameter::typeName() const
{
	return mType == Cantabo::Filter::PARAM_FLOAT ? "float" : mType == Cantabo::Filter::PARAM_INT ? "integer" : "boolean";
}

namespace
{
// Each character that is not a letter or digit becomes one underscore, without merging: "Wet/Dry
// mix" gives "WET_DRY_MIX".
std::string upper(const std::string &aText)
{
	std::string out;
	for (char c : aText)
		out += std::isalnum((unsigned char)c) ? (char)std::toupper((unsigned char)c) : '_';
	return out;
}

// A type and a name as C is usually written: "const char *aName", "int aCount"; a result type
// with an empty name: "Wav *", "int ".
std::string declarator(const std::string &aType, const std::string &aName)
{
	// Splits at the first star, trims the spaces before it and closes up those after it, so "short
	// * *" with the name "aData" gives "short **aData".
	size_t stars = aType.find('*');
	if (stars == std::string::npos)
		return aType + " " + aName;
	std::string base = aType.substr(0, stars);
	base = base.substr(0, base.find_last_not_of(' ') + 1);
	std::string pointer;
	for (char c : aType.substr(stars))
		if (c != ' ')
			pointer += c;
	return base + " " + pointer + aName;
}

// F must be default-constructible; the filter lives only for this call, so its labels are copied
// into strings. A null label becomes an empty name, and the constant then ends in an underscore.
template <class F>
std::vector<FilterParameter> filterParameters(const char *aObject)
{
	std::vector<FilterParameter> parameters;
	F filter;
	for (int i = 0; i < filter.getParamCount(); i++)
	{
		const char *label = filter.getParamLabel((unsigned int)i);
		std::string name = label ? label : "";
		parameters.push_back({(unsigned int)i, name, "CANTABO_" + upper(aObject) + "_" + upper(name),
			filter.getParamType((unsigned int)i), filter.getParamMin((unsigned int)i),
			filter.getParamMax((unsigned int)i)});
	}
	return parameters;
}

// Selects by kind at compile time. A run-time test would still instantiate filterParameters for
// the engine and the sources, and so demand the getParam functions of their classes too.
template <class X, Kind K>
struct FilterTable
{
	static std::vector<FilterParameter> get(const char *) { return {}; }
};
template <class X>
struct FilterTable<X, Kind::FILTER>
{
	static std::vector<FilterParameter> get(const char *aObject) { return filterParameters<X>(aObject); }
};

// aList is the parameter list as source text. Without a documentation entry mDoc is null and the
// descriptive texts stay empty, but names and types are still filled in, so prototype() and
// consoleLine() keep working.
Function makeFunction(const char *aObject, Kind aKind, const char *aResult, const char *aName, const char *aList)
{
	Function f;
	f.mObject = aObject;
	f.mName = aName;
	f.mResult = aResult;
	f.mDoc = Cantabo::Flat::findFunctionDoc(aObject, aKind, aName);
	for (const Parameter &p : Cantabo::Flat::parseParameters(aList))
	{
		std::string text = f.mDoc ? Cantabo::Flat::parameterText(*f.mDoc, aObject, p.mName.c_str()) : "";
		std::string unit = Cantabo::Flat::parameterUnit(text);
		// Drops the unit and the two characters after it: for "seconds", the first nine
		// characters. Without a unit the whole text is the meaning.
		std::string meaning = unit.empty() ? text : text.substr(unit.size() + 2);
		// An empty or blank text gives npos, which substr would answer with an exception.
		size_t start = meaning.find_first_not_of(' ');
		meaning = start == std::string::npos ? std::string() : meaning.substr(start);
		f.mParameters.push_back({p.mType, p.mName, unit, meaning});
	}
	if (f.mDoc)
	{
		f.mSummary = Cantabo::Flat::forObject(f.mDoc->mSummary, aObject);
		f.mResultText = Cantabo::Flat::forObject(f.mDoc->mResult, aObject);
		f.mThreadText = Cantabo::Flat::threadText(f.mDoc->mThread);
	}
	return f;
}
} // namespace

// In C, empty parentheses leave the parameters unspecified, so a function without any gets "void".
// No semicolon is added; a caller that wants one appends it.
std::string Function::prototype() const
{
	std::string text = declarator(mResult, cName()) + "(";
	for (size_t i = 0; i < mParameters.size(); i++)
		text += (i ? ", " : "") + declarator(mParameters[i].mType, mParameters[i].mName);
	return text + (mParameters.empty() ? "void)" : ")");
}

// DEST is written even for a function without a result, because the console's grammar still
// expects the word.
std::string Function::consoleLine() const
{
	std::string line = "DEST " + mObject + " " + mName;
	for (const DocumentedParameter &p : mParameters)
		line += " " + p.mName;
	return line;
}

// With no default case, compilers can warn about an enumerator that is not handled; the final
// return covers values outside the enumeration.
const char *threadName(Cantabo::Flat::Thread aThread)
{
	switch (aThread)
	{
	case Cantabo::Flat::THREAD_ANY:
		return "ANY";
	case Cantabo::Flat::THREAD_OBJECT:
		return "OBJECT";
	case Cantabo::Flat::THREAD_CONTROL:
		return "CONTROL";
	}
	return "";
}

const char *kindName(Kind aKind)
{
	return aKind == Kind::ENGINE ? "engine" : aKind == Kind::SOURCE ? "audio source" : "filter";
}

std::vector<Object> objects()
{
	std::vector<Object> all;
// The braces follow the member order of Object, so the two must change together. The function list
// starts empty and is filled below. objectText() is checked for null first, since a std::string
// cannot be built from a null pointer.
#define DOCGEN_OBJECT(ARG, X, KIND) \
	all.push_back({#X, Kind::KIND, Cantabo::Flat::objectText(#X) ? Cantabo::Flat::objectText(#X) : "", {}, \
		FilterTable<Cantabo::X, Kind::KIND>::get(#X)});
	// Must run before the function list is expanded: a function whose object is not yet in the
	// vector matches nothing and is silently dropped. Functions keep their declaration order
	// within each object.
	CANTABO_FLAT_OBJECTS(DOCGEN_OBJECT, _)
#undef DOCGEN_OBJECT
#define DOCGEN_FUNCTION(X, RESULT, FUNCTION, CALL, PARAMETERS) \
	for (Object &object : all) \
		if (object.mName == #X) \
			object.mFunctions.push_back(makeFunction(#X, object.mKind, #RESULT, #FUNCTION, #PARAMETERS));
	CANTABO_FLAT_FUNCTIONS(DOCGEN_FUNCTION)
#undef DOCGEN_FUNCTION
	return all;
}

// These texts are typed by hand, so a change to Cantabo_resultText has to be repeated here.
std::vector<ExtraFunction> extraFunctions()
{
	return {{"const char *Cantabo_resultText(unsigned int aResult)",
		"Tells the message of a result code, for reports to a person.",
		"A static text such as \"Some parameter is invalid\"; codes above 7 give \"Other error\"."}};
}
} // namespace DocGen

// Writes the Python module's view of the flat interface (cantabo/_table.py) from the declaration
// table, so that the module offers exactly the functions the C header declares, with the same
// parameter names and types:
//   cantabo_python_table OUTPUT
// Every entry keeps the C types as text; the module's runtime (cantabo/_binding.py) turns them into
// ctypes declarations and argument checks. Each function's documentation comes from the
// documentation table beside the declaration table and becomes its docstring; the named constants
// and the few functions outside the declaration table come from the documentation generator's model,
// as they do for the C header.
#include "cantabo_docgen_model.h"
#include "cantabo_flat_docs.h"
#include "cantabo_flat_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Function
{
	const char *mObject;
	const char *mResult;
	const char *mName;
	const char *mCall;
	const char *mParameters; // "(Wav * aWav, const char * aFilename)"
};

constexpr Function FUNCTIONS[] = {
#define CANTABO_PYTHON_FUNCTION(X, RESULT, FUNCTION, CALL, PARAMETERS) {#X, #RESULT, #FUNCTION, #CALL, #PARAMETERS},
	CANTABO_FLAT_FUNCTIONS(CANTABO_PYTHON_FUNCTION)
#undef CANTABO_PYTHON_FUNCTION
};

struct Object
{
	const char *mName;
	const char *mKind;
	Cantabo::Flat::Kind mKindId;
};

constexpr Object OBJECTS[] = {
#define CANTABO_PYTHON_OBJECT(ARG, X, KIND) {#X, #KIND, Cantabo::Flat::Kind::KIND},
	CANTABO_FLAT_OBJECTS(CANTABO_PYTHON_OBJECT, _)
#undef CANTABO_PYTHON_OBJECT
};

// A Python string literal of aText (UTF-8 passes through; the file is UTF-8).
std::string pythonString(const std::string &aText)
{
	std::string out = "\"";
	for (unsigned char c : aText)
	{
		if (c == '\\' || c == '"')
			out += '\\', out += (char)c;
		else if (c == '\n')
			out += "\\n";
		else if (c < 0x20 || c == 0x7f)
		{
			char escaped[8];
			snprintf(escaped, sizeof escaped, "\\x%02x", c);
			out += escaped;
		}
		else
			out += (char)c;
	}
	return out + "\"";
}

const Object *findObject(const char *aName)
{
	for (const Object &object : OBJECTS)
		if (strcmp(object.mName, aName) == 0)
			return &object;
	return nullptr;
}

// The documentation of one function: its summary, each parameter, the result and the thread rule.
std::string docstring(const Function &aFunction, const std::vector<Cantabo::Flat::Parameter> &aParameters)
{
	using namespace Cantabo::Flat;
	const Object *object = findObject(aFunction.mObject);
	const FunctionDoc *doc = object ? findFunctionDoc(aFunction.mObject, object->mKindId, aFunction.mName) : nullptr;
	if (!doc)
		return std::string();
	std::string text = forObject(doc->mSummary, aFunction.mObject);
	std::string parameters;
	for (const Cantabo::Flat::Parameter &parameter : aParameters)
	{
		if (&parameter == &aParameters.front())
			continue; // the object itself: self in Python
		const std::string about = parameterText(*doc, aFunction.mObject, parameter.mName.c_str());
		if (!about.empty())
			parameters += "\n  " + parameter.mName + " " + about;
	}
	if (!parameters.empty())
		text += "\n\nParameters:" + parameters;
	if (*doc->mResult)
		text += "\n\nResult: " + forObject(doc->mResult, aFunction.mObject);
	text += "\n\nThreads: " + std::string(threadText(doc->mThread));
	return text;
}
} // namespace

std::string pythonParameters(const std::vector<Cantabo::Flat::Parameter> &aParameters)
{
	std::string out = "(";
	for (const Cantabo::Flat::Parameter &parameter : aParameters)
		out += "(" + pythonString(parameter.mType) + ", " + pythonString(parameter.mName) + "), ";
	return out + ")";
}

// "const char *Cantabo_resultText(unsigned int aResult)" as (object, function, result type, parameters).
bool writeExtraFunction(const DocGen::ExtraFunction &aFunction, std::string &aOut)
{
	const std::string &prototype = aFunction.mPrototype;
	const size_t open = prototype.find('(');
	if (open == std::string::npos)
		return false;
	size_t nameStart = open;
	while (nameStart > 0 && (isalnum((unsigned char)prototype[nameStart - 1]) || prototype[nameStart - 1] == '_'))
		--nameStart;
	const std::string name = prototype.substr(nameStart, open - nameStart);
	const size_t underscore = name.find('_');
	std::string result = prototype.substr(0, nameStart);
	while (!result.empty() && result.back() == ' ')
		result.pop_back();
	if (underscore == std::string::npos || result.empty())
		return false;
	if (result.back() == '*' && result.size() > 1 && result[result.size() - 2] != ' ')
		result.insert(result.size() - 1, " "); // "const char *", as the table spells types
	aOut += "    (" + pythonString(name.substr(0, underscore)) + ", " + pythonString(name.substr(underscore + 1)) +
		", " + pythonString(result) + ", " +
		pythonParameters(Cantabo::Flat::parseParameters(prototype.c_str() + open)) + ",\n        " +
		pythonString(aFunction.mSummary + "\n\nResult: " + aFunction.mResult) + "),\n";
	return true;
}

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
		return 2;
	}
	std::string out = "# Made by cantabo_python_table from the flat interface's declaration table; do not edit.\n\n";
	out += "# (name, kind) of every object, kind ENGINE, SOURCE or FILTER.\nOBJECTS = (\n";
	for (const Object &object : OBJECTS)
		out += "    (" + pythonString(object.mName) + ", " + pythonString(object.mKind) + "),\n";
	out += ")\n\n";
	out += "# (object, function, result type, call kind, ((parameter type, parameter name), ...), documentation).\n"
		   "FUNCTIONS = (\n";
	for (const Function &function : FUNCTIONS)
	{
		const std::vector<Cantabo::Flat::Parameter> parameters = Cantabo::Flat::parseParameters(function.mParameters);
		bool readable = parameters.size() == (size_t)std::count(function.mParameters, function.mParameters +
			strlen(function.mParameters), ',') + (parameters.empty() ? 0 : 1);
		for (const Cantabo::Flat::Parameter &parameter : parameters)
			readable = readable && !parameter.mType.empty() && !parameter.mName.empty();
		if (!readable)
		{
			fprintf(stderr, "%s_%s: cannot read the parameters %s\n", function.mObject, function.mName,
				function.mParameters);
			return 1;
		}
		out += "    (" + pythonString(function.mObject) + ", " + pythonString(function.mName) + ", " +
			pythonString(function.mResult) + ", " + pythonString(function.mCall) + ", " + pythonParameters(parameters) +
			",\n        " + pythonString(docstring(function, parameters)) + "),\n";
	}
	out += ")\n\n# Functions outside the declaration table that take no object: (object, function, result type,\n"
		   "# parameters, documentation).\nSTATIC_FUNCTIONS = (\n";
	for (const DocGen::ExtraFunction &function : DocGen::extraFunctions())
		if (!writeExtraFunction(function, out))
		{
			fprintf(stderr, "cannot read the prototype %s\n", function.mPrototype.c_str());
			return 1;
		}
	out += ")\n\n# (title, text, ((C name, value as C spells it, comment), ...)) of each group of named constants.\n"
		   "CONSTANTS = (\n";
	for (const DocGen::ConstantGroup &group : DocGen::constantGroups())
	{
		out += "    (" + pythonString(group.mTitle) + ", " + pythonString(group.mText) + ", (\n";
		for (const DocGen::Constant &constant : group.mConstants)
			out += "        (" + pythonString(constant.mName) + ", " + pythonString(constant.mValue) + ", " +
				pythonString(constant.mComment) + "),\n";
		out += "    )),\n";
	}
	out += ")\n\n# The paragraph about each object.\nOBJECT_DOCS = {\n";
	for (const Object &object : OBJECTS)
		if (const char *text = Cantabo::Flat::objectText(object.mName))
			out += "    " + pythonString(object.mName) + ": " + pythonString(text) + ",\n";
	out += "}\n";

	FILE *file = fopen(argv[1], "wb");
	if (!file || fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0)
	{
		fprintf(stderr, "%s: cannot write\n", argv[1]);
		return 1;
	}
	return 0;
}

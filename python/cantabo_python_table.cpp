// Writes the Python module's view of the flat interface (cantabo/_table.py) from the declaration
// table, so that the module offers exactly the functions the C header declares, with the same
// parameter names and types:
//   cantabo_python_table OUTPUT
// Every entry keeps the C types as text; the module's runtime (cantabo/_binding.py) turns them into
// ctypes declarations and argument checks.
#include "cantabo_flat_table.h"

#include <cctype>
#include <cstdio>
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
};

constexpr Object OBJECTS[] = {
#define CANTABO_PYTHON_OBJECT(ARG, X, KIND) {#X, #KIND},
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

// Collapses runs of white space to one space and trims the ends.
std::string tidy(const std::string &aText)
{
	std::string out;
	for (char c : aText)
	{
		const bool space = c == ' ' || c == '\t' || c == '\n';
		if (space && (out.empty() || out.back() == ' '))
			continue;
		out += space ? ' ' : c;
	}
	if (!out.empty() && out.back() == ' ')
		out.pop_back();
	return out;
}

struct Parameter
{
	std::string mType;
	std::string mName;
};

// Splits "(T1 a1, T2 a2)" into types and names; the name is the last identifier of each part.
bool parseParameters(const std::string &aList, std::vector<Parameter> &aOut)
{
	if (aList.size() < 2 || aList.front() != '(' || aList.back() != ')')
		return false;
	const std::string inner = aList.substr(1, aList.size() - 2);
	size_t start = 0;
	while (start <= inner.size())
	{
		size_t comma = inner.find(',', start);
		if (comma == std::string::npos)
			comma = inner.size();
		const std::string part = tidy(inner.substr(start, comma - start));
		start = comma + 1;
		if (part.empty())
		{
			if (aOut.empty() && comma == inner.size())
				break; // ()
			return false;
		}
		size_t nameStart = part.size();
		while (nameStart > 0 && (isalnum((unsigned char)part[nameStart - 1]) || part[nameStart - 1] == '_'))
			--nameStart;
		if (nameStart == 0 || nameStart == part.size())
			return false;
		aOut.push_back({tidy(part.substr(0, nameStart)), part.substr(nameStart)});
	}
	return true;
}
} // namespace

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
	out += "# (object, function, result type, call kind, ((parameter type, parameter name), ...)).\nFUNCTIONS = (\n";
	for (const Function &function : FUNCTIONS)
	{
		std::vector<Parameter> parameters;
		if (!parseParameters(function.mParameters, parameters))
		{
			fprintf(stderr, "%s_%s: cannot read the parameters %s\n", function.mObject, function.mName,
				function.mParameters);
			return 1;
		}
		out += "    (" + pythonString(function.mObject) + ", " + pythonString(function.mName) + ", " +
			pythonString(tidy(function.mResult)) + ", " + pythonString(function.mCall) + ", (";
		for (const Parameter &parameter : parameters)
			out += "(" + pythonString(parameter.mType) + ", " + pythonString(parameter.mName) + "), ";
		out += ")),\n";
	}
	out += ")\n";

	FILE *file = fopen(argv[1], "wb");
	if (!file || fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0)
	{
		fprintf(stderr, "%s: cannot write\n", argv[1]);
		return 1;
	}
	return 0;
}

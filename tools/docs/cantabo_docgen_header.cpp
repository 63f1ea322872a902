// The installed C header: every prototype written out, with its documentation as a comment above it.
#include "cantabo_docgen_writers.h"

#include <cstdio>

namespace DocGen
{
namespace
{
// aText wrapped to lines of at most aWidth characters, each begun with aPrefix.
std::string wrap(const std::string &aText, const std::string &aPrefix, size_t aWidth = 100)
{
	// line holds the line being built and out the finished ones. A line longer than the prefix has
	// something on it already, which is how the loop below tells when a space or a break is due.
	std::string out, line = aPrefix;
	size_t start = 0;
	while (start < aText.size())
	{
		size_t end = aText.find(' ', start);
		std::string word = aText.substr(start, end == std::string::npos ? std::string::npos : end - start);
		// The 1 is the joining space: at width 100, a line of 90 takes a word of 9 but not one of
		// 10. A word too long for any line is not split and runs past the width.
		if (line.size() > aPrefix.size() && line.size() + 1 + word.size() > aWidth)
		{
			out += line + "\n";
			// Continuation lines are indented by two more spaces, and the word then follows
			// without a joining space.
			line = aPrefix + "  ";
		}
		else if (line.size() > aPrefix.size())
			line += " ";
		line += word;
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return out + line + "\n";
}

// Comments hold no "*/" of their own.
std::string safe(std::string aText)
{
	for (size_t at = aText.find("*/"); at != std::string::npos; at = aText.find("*/"))
		aText.replace(at, 2, "* /");
	return aText;
}
} // namespace

// Emits macros, then types, then prototypes, since a prototype can only name types already
// declared. Text that varied between runs, such as a time, would defeat writeFile's comparison and
// rebuild whatever includes the header.
std::string writeHeader()
{
	std::string out =
		"/* cantabo_c.h: the C interface of the Cantabo sound engine.\n"
		" *\n"
		" * One function per engine operation, named object, underscore, operation. Objects are opaque\n"
		" * pointers: X_create makes one that the caller owns, X_destroy frees it (null is ignored). Sources\n"
		" * must be destroyed before the engine that played them. int results of loading, initialising and\n"
		" * setting functions are result codes (CANTABO_NO_ERROR is 0); unsigned int results of play functions\n"
		" * are voice handles (0 is no voice). Booleans are int, any non-zero value being true.\n"
		" *\n"
		" * Each function says whether it may be called while the engine plays, from another thread:\n";
	// The opening comment is still unclosed here; the text appended after these three lines ends
	// it.
	out += wrap(std::string("ANY: ") + Cantabo::Flat::threadText(Cantabo::Flat::THREAD_ANY), " *   ");
	out += wrap(std::string("OBJECT: ") + Cantabo::Flat::threadText(Cantabo::Flat::THREAD_OBJECT), " *   ");
	out += wrap(std::string("CONTROL: ") + Cantabo::Flat::threadText(Cantabo::Flat::THREAD_CONTROL), " *   ");
	out += " *\n * Generated at build time from the engine's declaration and documentation tables; compiles as C99\n"
		   " * and as C++ (where the types are the engine's classes in namespace Cantabo). */\n"
		   "#ifndef CANTABO_C_H\n#define CANTABO_C_H\n\n";

	for (const ConstantGroup &group : constantGroups())
	{
		out += "/* " + group.mTitle + ": " + safe(group.mText) + " */\n";
		for (const Constant &c : group.mConstants)
			out += "#define " + c.mName + " " + c.mValue + " /* " + safe(c.mComment) + " */\n";
		out += "\n";
	}

	std::vector<Object> all = objects();
	out += "#ifdef __cplusplus\nnamespace Cantabo\n{\nclass AudioSource;\nclass Filter;\nclass File;\n"
		   "class AudioCollider;\nclass AudioAttenuator;\n";
	for (const Object &object : all)
		out += "class " + object.mName + ";\n";
	out += "extern \"C\"\n{\n#else\ntypedef struct AudioSource AudioSource;\ntypedef struct Filter Filter;\n"
		   "typedef struct File File;\ntypedef struct AudioCollider AudioCollider;\n"
		   "typedef struct AudioAttenuator AudioAttenuator;\n";
	// C99 rejects a repeated typedef, so objects() must not name any of the five types written out
	// above.
	for (const Object &object : all)
		out += "typedef struct " + object.mName + " " + object.mName + ";\n";
	out += "#endif\n";

	for (const Object &object : all)
	{
		out += "\n/* ==== " + object.mName + " (" + kindName(object.mKind) + ") ====\n";
		out += wrap(safe(object.mText), " * ");
		out += " */\n";
		for (const Function &f : object.mFunctions)
		{
			out += "\n/* " + safe(f.mSummary) + "\n";
			for (const DocumentedParameter &p : f.mParameters)
				out += wrap(safe(p.mName + " (" + p.mUnit + "): " + p.mMeaning), " *   ");
			if (!f.mResultText.empty())
				out += wrap(safe("Returns: " + f.mResultText), " * ");
			// mDoc can be null, and the thread name is then left empty.
			out += std::string(" * Threads: ") + (f.mDoc ? threadName(f.mDoc->mThread) : "") + ". */\n";
			out += f.prototype() + ";\n";
		}
	}
	out += "\n/* ==== Other functions ==== */\n";
	// The thread rule is fixed as ANY for these, so a function with a stricter one does not belong
	// in extraFunctions().
	for (const ExtraFunction &f : extraFunctions())
	{
		out += "\n/* " + safe(f.mSummary) + "\n" + wrap(safe("Returns: " + f.mResult), " * ") + " * Threads: ANY. */\n";
		out += f.mPrototype + ";\n";
	}
	// Closes in reverse order what the C++ branch opened, then the include guard.
	out += "\n#ifdef __cplusplus\n} /* extern \"C\" */\n} /* namespace Cantabo */\n#endif\n\n#endif /* CANTABO_C_H */\n";
	return out;
}
} // namespace DocGen

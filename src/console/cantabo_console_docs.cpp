/*
 * Finds a function by running one comparison per entry of the flat function table, then builds its
 * help from the documentation: a summary line and one line per parameter. Case is ignored in the
 * match; the table's spelling is used from there on.
 */
#include "cantabo_console_docs.h"
#include "cantabo_flat_docs.h"

#include <strings.h>

namespace Cantabo
{
namespace Console
{
std::string functionHelpDetails(const std::string &aObject, const std::string &aFunction)
{
	std::string details;
// Expanded below detailsOf, so it can call that lambda. Once details has text, later entries are
// skipped.
#define CANTABO_CONSOLE_DOC_DETAILS(X, RESULT, FUNCTION, CALL, PARAMETERS) \
	if (details.empty() && strcasecmp(aObject.c_str(), #X) == 0 && strcasecmp(aFunction.c_str(), #FUNCTION) == 0) \
		details = detailsOf(#X, Flat::OBJECTS[(unsigned int)Flat::Object::X].mKind, #FUNCTION, #PARAMETERS);
	auto detailsOf = [](const char *aX, Flat::Kind aKind, const char *aName, const char *aParameters) {
		const Flat::FunctionDoc *doc = Flat::findFunctionDoc(aX, aKind, aName);
		if (!doc)
			return std::string();
		std::string text = " " + Flat::forObject(doc->mSummary, aX) + "\n";
		for (const Flat::Parameter &p : Flat::parseParameters(aParameters))
		{
			std::string unit = Flat::parameterUnit(Flat::parameterText(*doc, aX, p.mName.c_str()));
			text += "    " + p.mName + ": " + unit + "\n";
		}
		return text;
	};
	CANTABO_FLAT_FUNCTIONS(CANTABO_CONSOLE_DOC_DETAILS)
#undef CANTABO_CONSOLE_DOC_DETAILS
	return details;
}
} // namespace Console
} // namespace Cantabo

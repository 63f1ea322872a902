// What the console adds to "help OBJ FUNC" at a terminal: the function's one-line text and its
// parameters' units, from the documentation table.
#pragma once

#include <string>

namespace Cantabo
{
namespace Console
{
// The lines for function aFunction of object aObject (names in any case), each ending in a newline;
// empty when the function is not documented.
std::string functionHelpDetails(const std::string &aObject, const std::string &aFunction);
} // namespace Console
} // namespace Cantabo

// What Tab offers at the console: the global commands, object names, each object's function names
// after the object, and variable names where a value goes, all matched case-insensitively.
#pragma once

#include <string>
#include <vector>

namespace Cantabo
{
namespace Console
{
struct Completion
{
	std::vector<std::string> mNames; // the names that complete the word, sorted, as registered or created
	bool mFileNames = false;          // the word is a text parameter: offer file names instead
};

// The completions of the word that ends the text aBefore (the line up to the cursor): the word is
// what follows the last space; the words before it say what it may be. Nothing is offered inside a
// double-quoted token.
Completion complete(const std::string &aBefore);

// What replaces the typed word aTyped when aNames (which all start with it, ignoring case) complete
// it: the longest prefix the names share, ignoring case. It is spelled as the names spell it where
// they all agree, and otherwise as typed followed by the first name's letters.
std::string commonPrefix(const std::vector<std::string> &aNames, const std::string &aTyped);
} // namespace Console
} // namespace Cantabo

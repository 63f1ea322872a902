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
	size_t mWordStart = 0;            // where the word begins in the text: after the last space, or at
	                                  // its opening double quote
	bool mQuoted = false;             // the word begins with a double quote that is not closed yet
};

// The completions of the word that ends the text aBefore (the line up to the cursor): the word is
// what follows the last space, or a double-quoted token not closed yet; the words before it say
// what it may be. Inside an open quote only file names are offered.
Completion complete(const std::string &aBefore);

// The text that replaces a word completed to the file name aName: in double quotes where the
// word began with one or the name holds a space (the console's tokens split at spaces), the
// closing quote only when aWhole (the name is complete: one file, not a folder or a shared prefix).
std::string fileNameText(const std::string &aName, bool aQuoted, bool aWhole);

// What replaces the typed word aTyped when aNames (which all start with it, ignoring case) complete
// it: the longest prefix the names share, ignoring case. It is spelled as the names spell it where
// they all agree, and otherwise as typed followed by the first name's letters.
std::string commonPrefix(const std::vector<std::string> &aNames, const std::string &aTyped);
} // namespace Console
} // namespace Cantabo

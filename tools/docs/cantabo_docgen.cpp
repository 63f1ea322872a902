// Writes the documentation from the declaration and documentation tables:
//   cantabo_docgen OUTPUT_DIR HEADER [EXAMPLE_FILE...]
// makes OUTPUT_DIR/man/cantabo.1, OUTPUT_DIR/html/ (the reference, with the examples given) and the
// C header HEADER. A file whose contents are unchanged is not rewritten, so
// that what depends on it is not rebuilt.
#include "cantabo_docgen_writers.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool makeFolders(const std::string &aPath)
{
	for (size_t slash = aPath.find('/', 1); slash != std::string::npos; slash = aPath.find('/', slash + 1))
		mkdir(aPath.substr(0, slash).c_str(), 0777);
	return mkdir(aPath.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string readFile(const std::string &aPath)
{
	std::ifstream in(aPath, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

bool writeFile(const std::string &aPath, const std::string &aText)
{
	size_t slash = aPath.rfind('/');
	if (slash != std::string::npos && !makeFolders(aPath.substr(0, slash)))
		return false;
	struct stat info;
	if (lstat(aPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
		unlink(aPath.c_str()); // a link left by an older build tree: never write through it
	else if (readFile(aPath) == aText)
		return true;
	std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
	out << aText;
	return bool(out);
}
} // namespace

int main(int aCount, char **aArguments)
{
	if (aCount < 3)
	{
		std::fprintf(stderr, "usage: cantabo_docgen OUTPUT_DIR HEADER [EXAMPLE_FILE...]\n");
		return 2;
	}
	std::string output = aArguments[1];
	std::map<std::string, std::string> examples;
	std::string header = aArguments[2];
	for (int i = 3; i < aCount; i++)
	{
		std::string path = aArguments[i];
		examples[path.substr(path.rfind('/') + 1)] = readFile(path);
	}
	bool ok = writeFile(output + "/man/cantabo.1", DocGen::writeManPage()) &&
		writeFile(header, DocGen::writeHeader());
	for (const auto &file : DocGen::writeHtml(examples))
		ok = ok && writeFile(output + "/html/" + file.first, file.second);
	if (!ok)
		std::fprintf(stderr, "cantabo_docgen: cannot write into %s\n", output.c_str());
	return ok ? 0 : 1;
}

/*
 * Creates uniquely named folders and deletes whole trees; a TempDir does the first when built and
 * the second when destroyed, with an empty path marking failed creation.
 */
#include "cantabo_temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>

namespace CantaboTest
{
namespace
{
int removeEntry(const char *aPath, const struct stat *, int, struct FTW *)
{
	return ::remove(aPath);
}
} // namespace

std::string tempRoot()
{
	const char *tmp = std::getenv("TMPDIR");
	return tmp && *tmp ? tmp : "/tmp";
}

std::string makeTempFolder(const std::string &aPrefix)
{
	std::string pattern = tempRoot() + "/" + aPrefix + "XXXXXX";
	return mkdtemp(&pattern[0]) ? pattern : std::string();
}

void removeTree(const std::string &aPath)
{
	// FTW_DEPTH visits contents before their folder, since remove() fails on a folder that still
	// has entries.
	if (!aPath.empty())
		nftw(aPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

TempDir::TempDir(const std::string &aPrefix) : mPath(makeTempFolder(aPrefix)) {}

TempDir::~TempDir()
{
	removeTree(mPath);
}
} // namespace CantaboTest

// Temporary folders for tests, under $TMPDIR (or /tmp when it is not set).
#pragma once

#include <string>

namespace CantaboTest
{
// The folder temporary files go in.
std::string tempRoot();
// Makes a new, private folder named aPrefix plus a unique suffix under tempRoot(); "" on failure.
std::string makeTempFolder(const std::string &aPrefix);
// Removes a folder with everything in it (links are removed, not followed).
void removeTree(const std::string &aPath);

// A temporary folder removed with everything in it when the object goes.
class TempDir
{
public:
	explicit TempDir(const std::string &aPrefix = "cantabo_files_");
	~TempDir();
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;

	bool valid() const { return !mPath.empty(); }
	const std::string &path() const { return mPath; }
	std::string file(const std::string &aName) const { return mPath + "/" + aName; }

	std::string mPath;
};
} // namespace CantaboTest

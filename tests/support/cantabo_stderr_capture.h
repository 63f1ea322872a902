// Catches what this process (and any child it starts meanwhile) writes to standard error, for tests
// that check nothing is written there.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace CantaboTest
{
// From construction to text(), file descriptor 2 points at a temporary file.
class StderrCapture
{
public:
	StderrCapture()
	{
		fflush(stderr);
		char name[] = "/tmp/cantabo_stderr_XXXXXX";
		mFile = mkstemp(name);
		if (mFile >= 0)
		{
			unlink(name);
			mSaved = dup(2);
			dup2(mFile, 2);
		}
	}
	~StderrCapture()
	{
		restore();
		if (mFile >= 0)
			close(mFile);
	}
	bool valid() const { return mFile >= 0 && mSaved >= 0; }
	// Puts standard error back and returns what was written to it meanwhile.
	std::string text()
	{
		restore();
		std::string out;
		if (mFile < 0)
			return out;
		lseek(mFile, 0, SEEK_SET);
		char buffer[4096];
		ssize_t n;
		while ((n = ::read(mFile, buffer, sizeof(buffer))) > 0)
			out.append(buffer, (size_t)n);
		return out;
	}
	StderrCapture(const StderrCapture &) = delete;
	StderrCapture &operator=(const StderrCapture &) = delete;

private:
	void restore()
	{
		if (mSaved >= 0)
		{
			fflush(stderr);
			dup2(mSaved, 2);
			close(mSaved);
			mSaved = -1;
		}
	}
	int mFile = -1;
	int mSaved = -1;
};
} // namespace CantaboTest

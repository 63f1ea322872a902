// Runs the real console program on a piece of input, for tests that compare its whole output.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CantaboTest
{
// The bytes the console prints as its prompt.
extern const char *const CONSOLE_PROMPT;
// The banner the console prints at start.
extern const char *const CONSOLE_BANNER;

// Starts the console (CANTABO_EXE) with aInput as its standard input and returns everything it wrote
// to standard output once it has ended. Standard error passes through to this process's.
// aExitStatus, when given, receives the exit status (128 + the signal number if a signal ended it,
// -1 if it could not be started). The console inherits this process's environment, with each pair of
// aEnv set on top of it (for example {"HOME", folder} for a private ALSA configuration).
std::string runConsole(const std::string &aInput, int *aExitStatus = nullptr,
	const std::vector<std::pair<std::string, std::string>> &aEnv = {});

// The whole output of a console run on some lines of input: the banner, then for each input line the
// prompt followed by aPrinted[i] (what that line printed), then the prompt at the end of input and
// the quit message.
std::string consoleOutput(const std::vector<std::string> &aPrinted);

// The console (CANTABO_EXE) as a child process fed one line at a time, for tests that let sound
// play between lines: its standard output and error go to a log file, and the prompts in it show
// how far it has read. Writing to a console that has ended is ignored (a session makes this
// process ignore SIGPIPE from then on).
class ConsoleSession
{
public:
	explicit ConsoleSession(const std::string &aLogPath);
	// Quits the console if it still runs.
	~ConsoleSession();
	ConsoleSession(const ConsoleSession &) = delete;
	ConsoleSession &operator=(const ConsoleSession &) = delete;

	bool valid() const { return mInput >= 0; }
	void send(const std::string &aLine);
	// Prompts printed so far: one before each line the console reads.
	size_t prompts() const;
	// Waits up to aTimeoutMs until more than aLines prompts are printed, that is until the console
	// has run aLines lines and waits for the next. True when it has.
	bool waitForLines(size_t aLines, int aTimeoutMs);
	// Everything the console has printed so far.
	std::string output() const;
	// Types quit, waits for the console to end and returns its exit status (128 + the signal
	// number if a signal ended it, -1 if it never started).
	int finish();

private:
	std::string mLogPath;
	int mInput = -1;
	int mChild = -1;
};
} // namespace CantaboTest

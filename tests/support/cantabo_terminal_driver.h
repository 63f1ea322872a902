// The console program on a pseudo-terminal, typed at as a person would: keys go in, and the test
// waits for what the terminal shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CantaboTest
{
// Keys as a terminal sends them.
constexpr const char *KEY_UP = "\x1b[A";
constexpr const char *KEY_TAB = "\t";
constexpr const char *KEY_ENTER = "\r";
constexpr const char *KEY_CTRL_C = "\x03";
constexpr const char *KEY_CTRL_D = "\x04";

// Longest wait for the line editor to take the terminal before keys are typed anyway.
constexpr int RAW_MODE_WAIT_MS = 5000;

class TerminalSession
{
public:
	// Starts CANTABO_EXE with aArguments on a new pseudo-terminal (TERM=xterm) of aColumns columns,
	// with aEnv set on top of this process's environment (for example {"HOME", folder}). The default
	// width is wide, so that no line the tests type wraps.
	explicit TerminalSession(const std::vector<std::string> &aArguments = {},
		const std::vector<std::pair<std::string, std::string>> &aEnv = {}, unsigned short aColumns = 200);
	// Ends the console if it still runs.
	~TerminalSession();
	TerminalSession(const TerminalSession &) = delete;
	TerminalSession &operator=(const TerminalSession &) = delete;

	bool valid() const { return mTerminal >= 0; }
	void type(const std::string &aKeys);
	// Waits up to aTimeoutMs until the terminal has shown aText aCount times in all. True when it has.
	bool waitFor(const std::string &aText, int aTimeoutMs, size_t aCount = 1);
	// Everything the terminal has shown so far.
	const std::string &output() const { return mOutput; }
	// Waits up to aTimeoutMs for the console to end by itself and returns its exit status (128 +
	// the signal number if a signal ended it); -1 when it did not end (it is then killed).
	int waitForExit(int aTimeoutMs);

private:
	// Reads what has arrived, waiting at most aTimeoutMs for the first bytes: the number of bytes
	// read (0 when none came), -1 once the terminal has closed.
	int readSome(int aTimeoutMs);

	int mTerminal = -1;
	int mChild = -1;
	std::string mOutput;
};
} // namespace CantaboTest

// Drives the console on a pseudo-terminal made by forkpty.
#include "cantabo_terminal_driver.h"
#include "cantabo_console_command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CantaboTest
{
namespace
{
size_t occurrences(const std::string &aText, const std::string &aPart)
{
	size_t count = 0;
	// The search resumes after the whole match, so matches never overlap: "aa" in "aaaa" counts 2.
	// aPart must not be empty, since the search advances by its length.
	for (size_t at = aText.find(aPart); at != std::string::npos; at = aText.find(aPart, at + aPart.size()))
		count++;
	return count;
}

// Turns a waitpid status into one number; a console ended by signal 9 gives 128 + 9 = 137.
int exitStatus(int aStatus)
{
	if (WIFEXITED(aStatus))
		return WEXITSTATUS(aStatus);
	if (WIFSIGNALED(aStatus))
		return 128 + WTERMSIG(aStatus);
	return -1;
}
} // namespace

TerminalSession::TerminalSession(const std::vector<std::string> &aArguments,
	const std::vector<std::pair<std::string, std::string>> &aEnv, unsigned short aColumns)
{
	int terminal = -1;
	winsize size = {};
	size.ws_row = 24;
	size.ws_col = aColumns;
	pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
	// Both members stay -1 here, which makes valid() false and the other methods give up at once.
	if (child < 0)
		return;
	if (child == 0)
	{
		setenv("TERM", "xterm", 1);
		// Never returns, so the child cannot reach the assignments below. TERM is set first so
		// that aEnv can override it.
		execConsole(aArguments, aEnv);
	}
	mTerminal = terminal;
	mChild = (int)child;
}

TerminalSession::~TerminalSession()
{
	// With no time allowed, this still collects a console that has already ended and kills one
	// that has not. It reads from the terminal, so the close comes after it.
	if (mChild >= 0)
		waitForExit(0);
	if (mTerminal >= 0)
		close(mTerminal);
}

void TerminalSession::type(const std::string &aKeys)
{
	// A person types at the line editor: keys wait until it has the terminal in its own (non-canonical)
	// mode, since keys typed before that would pass through the line discipline's editing instead.
	for (int waited = 0; mTerminal >= 0 && waited < RAW_MODE_WAIT_MS; waited++)
	{
		struct termios mode;
		if (tcgetattr(mTerminal, &mode) != 0 || !(mode.c_lflag & ICANON))
			break;
		usleep(1000);
	}
	size_t written = 0;
	while (mTerminal >= 0 && written < aKeys.size())
	{
		// The terminal may take only part of the keys; the next turn goes on from the first
		// unwritten byte.
		ssize_t n = write(mTerminal, aKeys.data() + written, aKeys.size() - written);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return;
		written += (size_t)n;
	}
}

int TerminalSession::readSome(int aTimeoutMs)
{
	if (mTerminal < 0)
		return -1;
	pollfd fd = {mTerminal, POLLIN, 0};
	int ready = poll(&fd, 1, aTimeoutMs);
	if (ready < 0)
		return errno == EINTR ? 0 : -1;
	if (ready == 0)
		return 0;
	char buffer[4096];
	ssize_t n = read(mTerminal, buffer, sizeof(buffer));
	if (n < 0 && errno == EINTR)
		return 0;
	if (n <= 0)
		return -1; // the console has ended and the terminal closed
	mOutput.append(buffer, (size_t)n);
	return (int)n;
}

// Counts over everything shown since the start, so waiting for a second prompt needs aCount 2, not
// another call with 1.
bool TerminalSession::waitFor(const std::string &aText, int aTimeoutMs, size_t aCount)
{
	typedef std::chrono::steady_clock Clock;
	const Clock::time_point end = Clock::now() + std::chrono::milliseconds(aTimeoutMs);
	while (occurrences(mOutput, aText) < aCount)
	{
		// Recomputed each turn, so output arriving in small pieces cannot stretch the total wait.
		const long left = (long)std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
		if (left <= 0 || readSome((int)left) < 0)
			break;
	}
	return occurrences(mOutput, aText) >= aCount;
}

int TerminalSession::waitForExit(int aTimeoutMs)
{
	if (mChild < 0)
		return -1;
	typedef std::chrono::steady_clock Clock;
	const Clock::time_point end = Clock::now() + std::chrono::milliseconds(aTimeoutMs);
	int status = 0;
	for (;;)
	{
		pid_t done = waitpid((pid_t)mChild, &status, WNOHANG);
		if (done == (pid_t)mChild)
		{
			// The process is collected and its number may be reused, so no later call may wait for
			// it or signal it.
			mChild = -1;
			// Last output can still sit in the terminal after the exit; this collects it for
			// output() until 50 ms pass without any.
			while (readSome(50) > 0)
			{
			}
			return exitStatus(status);
		}
		if (Clock::now() >= end)
			break;
		readSome(10); // keeps the terminal drained, so the console never blocks on its output
	}
	kill((pid_t)mChild, SIGKILL);
	while (waitpid((pid_t)mChild, &status, 0) < 0 && errno == EINTR)
	{
	}
	mChild = -1;
	return -1;
}
} // namespace CantaboTest

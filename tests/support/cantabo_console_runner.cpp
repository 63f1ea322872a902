// Runs the console program as a child process with its input from a file and its output in a pipe.
#include "cantabo_console_runner.h"
#include "cantabo_temp_dir.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CantaboTest
{
const char *const CONSOLE_PROMPT = "\x0E> ";
const char *const CONSOLE_BANNER = "Cantabo console CANTABO_VERSION\nType \"help\" for help, \"quit\" to quit\n";

namespace
{
// Writes all of aSize bytes to aFd; false when it cannot.
bool writeAll(int aFd, const char *aData, size_t aSize)
{
	// write() may take fewer bytes than asked, so the loop goes on from what was accepted; an
	// interrupted call is simply repeated.
	size_t written = 0;
	while (written < aSize)
	{
		ssize_t n = write(aFd, aData + written, aSize - written);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		written += (size_t)n;
	}
	return true;
}

// A temporary file holding the input, so that the child reads it at its own pace.
int inputFile(const std::string &aInput)
{
	std::string pattern = tempRoot() + "/cantabo_console_input_XXXXXX";
	int fd = mkstemp(&pattern[0]);
	if (fd < 0)
		return -1;
	// The file vanishes with its last descriptor, whichever way the run ends.
	unlink(pattern.c_str());
	if (!writeAll(fd, aInput.data(), aInput.size()))
	{
		close(fd);
		return -1;
	}
	lseek(fd, 0, SEEK_SET);
	return fd;
}
} // namespace

std::string runConsole(const std::string &aInput, int *aExitStatus,
	const std::vector<std::pair<std::string, std::string>> &aEnv)
{
	// Set before anything can fail, so each early return below reports -1.
	if (aExitStatus)
		*aExitStatus = -1;
	int input = inputFile(aInput);
	if (input < 0)
		return "";
	int output[2];
	if (pipe(output) != 0)
	{
		close(input);
		return "";
	}
	pid_t child = fork();
	if (child < 0)
	{
		close(input);
		close(output[0]);
		close(output[1]);
		return "";
	}
	if (child == 0)
	{
		dup2(input, 0);
		dup2(output[1], 1);
		close(input);
		close(output[0]);
		close(output[1]);
		for (const auto &variable : aEnv)
			setenv(variable.first.c_str(), variable.second.c_str(), 1);
		execl(CANTABO_EXE, CANTABO_EXE, (char *)nullptr);
		_exit(127);
	}
	close(input);
	// With the parent's write end gone, read() returns 0 once the console and whatever inherited
	// its output have closed theirs.
	close(output[1]);
	std::string result;
	char buffer[65536];
	for (;;)
	{
		ssize_t n = read(output[0], buffer, sizeof(buffer));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		result.append(buffer, (size_t)n);
	}
	close(output[0]);
	int status = 0;
	// Reaped only after the pipe is drained: waiting first could hang on a console blocked by a
	// full pipe.
	while (waitpid(child, &status, 0) < 0 && errno == EINTR)
	{
	}
	if (aExitStatus)
	{
		if (WIFEXITED(status))
			*aExitStatus = WEXITSTATUS(status);
		else if (WIFSIGNALED(status))
			*aExitStatus = 128 + WTERMSIG(status);
	}
	return result;
}

// If the log, pipe or fork fails, mInput and mChild both keep -1, so valid() is false, send() does
// nothing and finish() returns -1.
ConsoleSession::ConsoleSession(const std::string &aLogPath) : mLogPath(aLogPath)
{
	signal(SIGPIPE, SIG_IGN);
	// Truncating matters because prompts() counts over the whole log, and prompts from an earlier
	// session would be included.
	int log = open(aLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	int input[2];
	if (log < 0)
		return;
	if (pipe(input) != 0)
	{
		close(log);
		return;
	}
	pid_t child = fork();
	if (child < 0)
	{
		close(log);
		close(input[0]);
		close(input[1]);
		return;
	}
	if (child == 0)
	{
		dup2(input[0], 0);
		// Both streams share one open file and thus one offset, so output and errors follow each
		// other instead of overwriting.
		dup2(log, 1);
		dup2(log, 2);
		close(input[0]);
		// If the child kept this write end, its own standard input would never end when the parent
		// closes its side.
		close(input[1]);
		close(log);
		execl(CANTABO_EXE, CANTABO_EXE, (char *)nullptr);
		_exit(127);
	}
	close(log);
	close(input[0]);
	mInput = input[1];
	mChild = (int)child;
}

ConsoleSession::~ConsoleSession()
{
	if (mChild >= 0)
		finish();
}

void ConsoleSession::send(const std::string &aLine)
{
	if (mInput < 0)
		return;
	const std::string line = aLine + "\n";
	writeAll(mInput, line.data(), line.size());
}

std::string ConsoleSession::output() const
{
	std::ifstream in(mLogPath, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Rereads the whole log on each call, so the count depends only on what has reached the file.
size_t ConsoleSession::prompts() const
{
	const std::string text = output();
	size_t count = 0;
	for (size_t at = text.find(CONSOLE_PROMPT); at != std::string::npos; at = text.find(CONSOLE_PROMPT, at + 1))
		count++;
	return count;
}

// The prompt comes before each line is read, so after two lines have run there are three prompts:
// waitForLines(2) needs a count of at least 3.
bool ConsoleSession::waitForLines(size_t aLines, int aTimeoutMs)
{
	constexpr int pollMs = 10;
	for (int waited = 0; waited < aTimeoutMs; waited += pollMs)
	{
		if (prompts() > aLines)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
	}
	// Catches a prompt that came during the last sleep, and is the only check when aTimeoutMs is 0
	// or less.
	return prompts() > aLines;
}

int ConsoleSession::finish()
{
	if (mChild < 0)
		return -1;
	send("quit");
	// Closing after the quit line also gives the console end of file. The wait below has no time
	// limit.
	close(mInput);
	mInput = -1;
	int status = 0;
	while (waitpid((pid_t)mChild, &status, 0) < 0 && errno == EINTR)
	{
	}
	// Marks the child as reaped, so the destructor does not wait for it again and a second
	// finish() returns -1.
	mChild = -1;
	if (WIFEXITED(status))
		return WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return -1;
}

// For {"a\n"} the result is banner, prompt, "a\n", prompt, quit message; each entry must bring its
// own newline, and an empty one leaves two prompts side by side.
std::string consoleOutput(const std::vector<std::string> &aPrinted)
{
	std::string text = CONSOLE_BANNER;
	for (const std::string &printed : aPrinted)
		text += CONSOLE_PROMPT + printed;
	text += CONSOLE_PROMPT;
	text += "Quiting..\n";
	return text;
}
} // namespace CantaboTest

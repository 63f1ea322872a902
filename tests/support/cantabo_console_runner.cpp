// Runs the console program as a child process with its input from a file and its output in a pipe.
#include "cantabo_console_runner.h"

#include <cerrno>
#include <cstdio>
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
// A temporary file holding the input, so that the child reads it at its own pace.
int inputFile(const std::string &aInput)
{
	const char *tmp = std::getenv("TMPDIR");
	std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cantabo_console_input_XXXXXX";
	int fd = mkstemp(&pattern[0]);
	if (fd < 0)
		return -1;
	unlink(pattern.c_str());
	size_t written = 0;
	while (written < aInput.size())
	{
		ssize_t n = write(fd, aInput.data() + written, aInput.size() - written);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
		{
			close(fd);
			return -1;
		}
		written += (size_t)n;
	}
	lseek(fd, 0, SEEK_SET);
	return fd;
}
} // namespace

std::string runConsole(const std::string &aInput, int *aExitStatus,
	const std::vector<std::pair<std::string, std::string>> &aEnv)
{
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

// Runs the console program with arguments, its output and errors in two pipes.
#include "cantabo_console_command.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CantaboTest
{
namespace
{
// Returns a descriptor for a nameless temporary file holding aInput, or -1; the caller closes it.
int inputFile(const std::string &aInput)
{
	const char *tmp = std::getenv("TMPDIR");
	std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cantabo_command_input_XXXXXX";
	int fd = mkstemp(&pattern[0]);
	if (fd < 0)
		return -1;
	// The open descriptor keeps the data alive after the name is gone, so no path has to delete
	// the file later.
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
	// The child shares this offset through dup2, so without the rewind it would meet end of file
	// at once.
	lseek(fd, 0, SEEK_SET);
	return fd;
}
} // namespace

CommandRun runConsoleCommand(const std::vector<std::string> &aArguments, const std::string &aInput,
	const std::vector<std::pair<std::string, std::string>> &aEnv)
{
	CommandRun run;
	int input = inputFile(aInput);
	int out[2], err[2];
	if (input < 0 || pipe(out) != 0)
		return run;
	if (pipe(err) != 0)
	{
		close(out[0]);
		close(out[1]);
		return run;
	}
	pid_t child = fork();
	if (child == 0)
	{
		dup2(input, 0);
		dup2(out[1], 1);
		dup2(err[1], 2);
		close(input);
		close(out[0]);
		close(out[1]);
		close(err[0]);
		close(err[1]);
		execConsole(aArguments, aEnv);
	}
	// While the parent holds a write end, its reads never reach end of file and the loop below
	// would not finish.
	close(input);
	close(out[1]);
	close(err[1]);
	if (child < 0)
	{
		close(out[0]);
		close(err[0]);
		return run;
	}
	// Both pipes are drained together, because a child blocked on one full pipe would never close
	// the other.
	pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
	std::string *texts[2] = {&run.mOut, &run.mErr};
	int open = 2;
	while (open > 0)
	{
		if (poll(fds, 2, -1) < 0)
		{
			if (errno == EINTR)
				continue;
			break;
		}
		for (int i = 0; i < 2; i++)
		{
			// A hang-up can arrive without POLLIN; it still has to reach read(), whose 0 closes
			// that stream.
			if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
				continue;
			char buffer[65536];
			ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
			{
				close(fds[i].fd);
				// poll() skips negative descriptors, so the other stream can go on alone.
				fds[i].fd = -1;
				open--;
				continue;
			}
			texts[i]->append(buffer, (size_t)n);
		}
	}
	for (pollfd &fd : fds)
		if (fd.fd >= 0)
			close(fd.fd);
	int status = 0;
	while (waitpid(child, &status, 0) < 0 && errno == EINTR)
	{
	}
	// An exit code of 3 gives 3; death by SIGKILL (9) gives 137.
	if (WIFEXITED(status))
		run.mExitStatus = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		run.mExitStatus = 128 + WTERMSIG(status);
	return run;
}
void execConsole(const std::vector<std::string> &aArguments,
	const std::vector<std::pair<std::string, std::string>> &aEnv)
{
	for (const auto &variable : aEnv)
		setenv(variable.first.c_str(), variable.second.c_str(), 1);
	std::vector<char *> argv;
	argv.push_back(const_cast<char *>(CANTABO_EXE));
	for (const std::string &argument : aArguments)
		argv.push_back(const_cast<char *>(argument.c_str()));
	argv.push_back(nullptr);
	execv(CANTABO_EXE, argv.data());
	// _exit leaves out the exit handlers and stdio buffers copied from the test process by fork.
	_exit(127);
}
} // namespace CantaboTest

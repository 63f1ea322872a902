// Runs the console program with command-line arguments, for tests of its flags: standard output and
// standard error come back separately.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CantaboTest
{
struct CommandRun
{
	std::string mOut;
	std::string mErr;
	int mExitStatus = -1; // 128 + the signal number if a signal ended it, -1 if it could not start
};

// Starts CANTABO_EXE with aArguments, aInput as its standard input (a file, read at its own pace),
// and aEnv set on top of this process's environment; returns once it has ended.
CommandRun runConsoleCommand(const std::vector<std::string> &aArguments, const std::string &aInput = "",
	const std::vector<std::pair<std::string, std::string>> &aEnv = {});

// In a child process: sets aEnv on top of the environment and becomes CANTABO_EXE with aArguments
// (exits with 127 when that fails).
[[noreturn]] void execConsole(const std::vector<std::string> &aArguments,
	const std::vector<std::pair<std::string, std::string>> &aEnv);
} // namespace CantaboTest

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
} // namespace CantaboTest

// The console program's command line.
#include "cantabo_console_options.h"
#include "cantabo_flat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Cantabo
{
namespace Console
{
namespace
{
constexpr const char *WAIT_FLAG = "--wait";

// "--wait" without a value waits as long as it takes; "--wait=SECONDS" at most that long.
bool readWaitSeconds(const char *aValue, double &aSeconds)
{
	char *end = nullptr;
	double seconds = std::strtod(aValue, &end);
	if (end == aValue || *end != '\0' || !std::isfinite(seconds) || seconds < 0)
		return false;
	aSeconds = seconds;
	return true;
}
} // namespace

ParseOutcome parseOptions(int aCount, const char *const *aArguments, Options &aOptions, std::string &aError)
{
	bool optionsEnd = false;
	for (int i = 0; i < aCount; i++)
	{
		const std::string argument = aArguments[i];
		if (optionsEnd || argument.empty() || argument[0] != '-')
		{
			aOptions.mInputs.push_back({ScriptInput::FILE_PATH, argument});
			continue;
		}
		if (argument == "-")
			aOptions.mInputs.push_back({ScriptInput::STANDARD_INPUT, ""});
		else if (argument == "--")
			optionsEnd = true;
		else if (argument == "--help")
			return ParseOutcome::HELP;
		else if (argument == "--version")
			return ParseOutcome::VERSION;
		else if (argument == "-q" || argument == "--quiet")
			aOptions.mQuiet = true;
		else if (argument == "-v" || argument == "--verbose")
			aOptions.mVerbose = true;
		else if (argument == "-e")
		{
			if (i + 1 >= aCount)
			{
				aError = std::string(PROGRAM_NAME) + ": option '-e' needs a line to run";
				return ParseOutcome::USAGE_ERROR;
			}
			aOptions.mInputs.push_back({ScriptInput::LINE, aArguments[++i]});
		}
		else if (argument == WAIT_FLAG)
		{
			aOptions.mWait = true;
			aOptions.mWaitSeconds = -1;
		}
		else if (argument.compare(0, std::strlen(WAIT_FLAG) + 1, std::string(WAIT_FLAG) + "=") == 0)
		{
			const std::string value = argument.substr(std::strlen(WAIT_FLAG) + 1);
			if (!readWaitSeconds(value.c_str(), aOptions.mWaitSeconds))
			{
				aError = std::string(PROGRAM_NAME) + ": option '--wait' needs a number of seconds, not '" + value + "'";
				return ParseOutcome::USAGE_ERROR;
			}
			aOptions.mWait = true;
		}
		else
		{
			aError = std::string(PROGRAM_NAME) + ": unknown option '" + argument + "'";
			return ParseOutcome::USAGE_ERROR;
		}
	}
	if (aOptions.mInputs.empty())
		aOptions.mInputs.push_back({ScriptInput::STANDARD_INPUT, ""});
	return ParseOutcome::RUN;
}

std::string versionText()
{
	return std::string(PROGRAM_NAME) + " " + CANTABO_RELEASE + " (engine version " + std::to_string(VERSION) + ")\n" +
		COPYRIGHT + "\n";
}
} // namespace Console
} // namespace Cantabo

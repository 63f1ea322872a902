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
// Turns the argument list into an Options record and tells the caller what to do next.
// parseOptions walks the arguments once from left to right; isOption and optionValue serve the
// options that take a value in either spelling, and readWaitSeconds checks the number of --wait.
// Files, -e lines and "-" go into one list, which keeps their order. Help, version, a device
// listing or an error returns at once, so later arguments are not examined.
constexpr const char *WAIT_FLAG = "--wait";

// "--wait" without a value waits as long as it takes; "--wait=SECONDS" at most that long.
bool readWaitSeconds(const char *aValue, double &aSeconds)
{
	char *end = nullptr;
	double seconds = std::strtod(aValue, &end);
	// The whole text must be a number: "2.5s" stops at the s and is refused, as is an empty value.
	// The finite test refuses "inf", "nan" and an overflowing "1e999". aSeconds is unchanged on
	// failure.
	if (end == aValue || *end != '\0' || !std::isfinite(seconds) || seconds < 0)
		return false;
	aSeconds = seconds;
	return true;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; false (aError set) when missing.
bool optionValue(const std::string &aArgument, const char *aName, int aCount, const char *const *aArguments, int &aIndex,
	std::string &aValue, std::string &aError)
{
	const std::string name = aName;
	// "--device=hw:0" matches on its first 9 characters and yields "hw:0". Otherwise the next
	// argument is taken, even one that begins with a dash, and aIndex moves past it so that the
	// caller's loop does not read it again.
	if (aArgument.compare(0, name.size() + 1, name + "=") == 0)
		aValue = aArgument.substr(name.size() + 1);
	else if (aIndex + 1 < aCount)
		aValue = aArguments[++aIndex];
	else
		aValue.clear();
	// An empty value counts as missing in both forms, so "--device=" is an error.
	if (!aValue.empty())
		return true;
	aError = std::string(PROGRAM_NAME) + ": option '" + name + "' needs a value";
	return false;
}

bool isOption(const std::string &aArgument, const char *aName)
{
	const std::string name = aName;
	// Including the '=' keeps "--render-format=float" from matching --render.
	return aArgument == name || aArgument.compare(0, name.size() + 1, name + "=") == 0;
}
} // namespace

ParseOutcome parseOptions(int aCount, const char *const *aArguments, Options &aOptions, std::string &aError)
{
	bool optionsEnd = false;
	for (int i = 0; i < aCount; i++)
	{
		const std::string argument = aArguments[i];
		// After "--" even "-" and "--help" are file paths.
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
		else if (argument == "--list-devices")
			return ParseOutcome::LIST_DEVICES;
		else if (argument == "--no-wait")
			aOptions.mNoWait = true;
		else if (argument == "--meter")
			aOptions.mMeter = true;
		else if (isOption(argument, "--device"))
		{
			if (!optionValue(argument, "--device", aCount, aArguments, i, aOptions.mDevice, aError))
				return ParseOutcome::USAGE_ERROR;
		}
		else if (isOption(argument, "--render"))
		{
			if (!optionValue(argument, "--render", aCount, aArguments, i, aOptions.mRenderPath, aError))
				return ParseOutcome::USAGE_ERROR;
		}
		else if (isOption(argument, "--render-format"))
		{
			std::string format;
			if (!optionValue(argument, "--render-format", aCount, aArguments, i, format, aError))
				return ParseOutcome::USAGE_ERROR;
			if (format != "pcm16" && format != "float")
			{
				aError = std::string(PROGRAM_NAME) + ": option '--render-format' takes pcm16 or float, not '" + format + "'";
				return ParseOutcome::USAGE_ERROR;
			}
			aOptions.mRenderFormat = format == "float" ? RENDER_FLOAT32 : RENDER_PCM16;
		}
		else if (argument == WAIT_FLAG)
		{
			// The bare flag never takes the next argument: in "--wait 5" the 5 becomes a file. The
			// -1 also lifts a limit set by an earlier --wait=SECONDS.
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
	// Options alone, such as "-q", still leave standard input to be read.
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

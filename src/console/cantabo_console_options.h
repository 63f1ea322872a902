// The console program's command line: what to run, how to report and when to quit.
#pragma once

#include <string>
#include <vector>

namespace Cantabo
{
namespace Console
{
constexpr const char *PROGRAM_NAME = "cantabo";
constexpr const char *COPYRIGHT = "Copyright (c) 2026 the Cantabo developers. MIT License.";
constexpr const char *USAGE =
	"Usage: cantabo [OPTION]... [FILE]...\n"
	"Cantabo's sound engine console: runs the lines typed at a terminal (with line editing, history\n"
	"and Tab completion), read from standard input, or given as -e LINE or in script FILEs.\n"
	"\n"
	"  -e LINE           run LINE as if it were typed; may be given more than once\n"
	"  -q, --quiet       print no banner and no prompts, only the replies\n"
	"  -v, --verbose     answer each stored result in words, as at a terminal, and begin each\n"
	"                    message with the FILE:LINE: of the line it is about\n"
	"  --wait[=SECONDS]  at the end of input, before quitting, wait until what was played has\n"
	"                    been heard (at most SECONDS); FILE and -e inputs always wait so\n"
	"  --no-wait         quit at the end of FILE and -e inputs without waiting\n"
	"  --device NAME     play on the ALSA device NAME (as aplay -D; default: $CANTABO_DEVICE,\n"
	"                    else \"default\")\n"
	"  --list-devices    print the ALSA devices with their descriptions and exit\n"
	"  --render FILE     every init writes the mix into the WAV file FILE instead of a device,\n"
	"                    as fast as it mixes (a second engine's file is FILE-2, and so on);\n"
	"                    sleep mixes exactly its seconds, the end renders until all is heard\n"
	"  --render-format pcm16|float  the render's samples (default pcm16)\n"
	"  --meter           at a terminal, keep a line of levels on standard error while sleeping\n"
	"                    and waiting\n"
	"  --help            print this help and exit\n"
	"  --version         print the version and exit\n"
	"\n"
	"Each -e LINE and FILE runs in the order given, then the console quits; - is standard input.\n"
	"Without them the console reads standard input until \"quit\" or the end of input.\n"
	"\n"
	"At a terminal each call that stores a result is answered in words: a decimal as the\n"
	"function returned it, a result code by name and meaning, a new object by class, any other\n"
	"number in decimal. list shows decimals beside the hex, and help wraps to the window.\n"
	"In a FILE or -e LINE, a line whose first non-blank character is # is a comment and a\n"
	"carriage return before the newline is dropped. The exit status is 1 when the console\n"
	"refused a line of a FILE or -e LINE (an unknown name, a wrong parameter count, a variable\n"
	"not found, an object refused), and 0 otherwise. Lines longer than 65536 bytes are refused.\n";

// One piece of input, in the order given.
struct ScriptInput
{
	enum Kind
	{
		LINE,           // one -e LINE
		FILE_PATH,      // the lines of a file
		STANDARD_INPUT  // "-", or nothing else given
	};
	Kind mKind;
	std::string mText; // the line, or the file's path
};

struct Options
{
	bool mQuiet = false;
	bool mVerbose = false; // answers in words and file:line: before each message, on every input
	bool mWait = false;
	bool mNoWait = false;      // FILE and -e inputs quit without waiting
	std::string mDevice;       // --device
	std::string mRenderPath;   // --render
	unsigned int mRenderFormat = 0; // --render-format: RENDER_PCM16 or RENDER_FLOAT32
	bool mMeter = false;       // --meter
	double mWaitSeconds = -1; // the longest wait; below 0 for no limit
	std::vector<ScriptInput> mInputs; // standard input alone when none are given
};

enum class ParseOutcome
{
	RUN,
	HELP,         // print USAGE on standard output, exit 0
	VERSION,      // print versionText() on standard output, exit 0
	LIST_DEVICES, // print the ALSA devices on standard output, exit 0
	USAGE_ERROR   // print aError's line and USAGE on standard error, exit 2
};

constexpr int EXIT_USAGE = 2; // a command line that cannot be run

// Reads the arguments after the program name. On USAGE_ERROR aError holds the one line that says
// what is wrong (without its newline).
ParseOutcome parseOptions(int aCount, const char *const *aArguments, Options &aOptions, std::string &aError);
// The text --version prints, ending in a newline: the release (the build's CANTABO_RELEASE) and
// the engine's version number.
std::string versionText();
} // namespace Console
} // namespace Cantabo

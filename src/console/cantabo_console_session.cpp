// The console program: lines from -e, script files, a pipe or an edited terminal line, one after
// another, and a clean end whichever way the session finishes.
#include "cantabo_console_session.h"
#include "cantabo_console.h"
#include "cantabo_console_devices.h"
#include "cantabo_console_engines.h"
#include "cantabo_console_options.h"
#include "cantabo_console_output.h"
#include "cantabo_console_playback.h"
#include "cantabo_console_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cantabo
{
namespace Console
{
namespace
{
// Where the lines of one input come from, read as the console reads standard input.
struct LineInput
{
	ScriptInput mInput;
	FILE *mFile = nullptr;  // a script file, or stdin
	size_t mNext = 0;       // for a -e line: where the next line starts
	unsigned int mLineNumber = 0; // of the line read last, from 1 (-e lines count on across -e)
};

// Where messages say a line came from: the file, -e, or standard input.
constexpr const char *LINE_ARGUMENT_NAME = "-e";
constexpr const char *STANDARD_INPUT_NAME = "<stdin>";

Options gOptions;
bool gScriptInputs = false; // a FILE or -e input was given
bool gScriptFailed = false; // a line of a FILE or -e was refused: the exit status is 1
unsigned int gArgumentLines = 0; // the -e lines read so far
volatile std::sig_atomic_t gStopWaiting = 0;

void onInterruptWhileWaiting(int) { gStopWaiting = 1; }

// Whether the end waits until what was played has been heard: FILE and -e inputs do unless
// --no-wait, standard input with --wait; a render always renders its end unless --no-wait.
bool waitsAtTheEnd()
{
	if (gOptions.mNoWait)
		return false;
	return rendering() || gOptions.mWait || gScriptInputs;
}

// Ends the session: waits until the sound has been heard (see waitsAtTheEnd; Ctrl-C meanwhile
// stops it and ends with status 130), prints the quit message when asked, deinitialises every
// engine so that what they queued is played out, their devices closed and their files finished,
// and ends the process.
[[noreturn]] void finish(bool aPrintMessage)
{
	std::fflush(stdout);
	if (waitsAtTheEnd())
	{
		struct sigaction action, previous;
		std::memset(&action, 0, sizeof(action));
		action.sa_handler = onInterruptWhileWaiting;
		sigemptyset(&action.sa_mask);
		gStopWaiting = 0;
		sigaction(SIGINT, &action, &previous);
		// A quit line runs with Ctrl-C held back; while waiting it must get through.
		sigset_t interrupt;
		sigemptyset(&interrupt);
		sigaddset(&interrupt, SIGINT);
		pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
		waitForSilence(gOptions.mWaitSeconds, &gStopWaiting, refreshMeterLine);
		clearMeterLine();
		if (gStopWaiting)
			interruptedExit();
		sigaction(SIGINT, &previous, nullptr);
	}
	if (aPrintMessage)
		print("%s", MSG_QUIT);
	std::fflush(stdout);
	deinitEngines();
	std::exit(gScriptFailed ? EXIT_FAILURE : 0);
}

// A quit line: its reply is printed even when quiet.
void quitLine() { finish(true); }

// The end of input: the quit message stands in for the quit line, except when quiet.
[[noreturn]] void endOfInput() { finish(!gOptions.mQuiet); }

LineRead nextLine(LineInput &aInput, std::string &aLine)
{
	if (aInput.mInput.mKind != ScriptInput::LINE)
		return readLine(aInput.mFile, aLine);
	const std::string &text = aInput.mInput.mText;
	if (aInput.mNext > text.size() || (aInput.mNext == text.size() && !text.empty()))
		return LineRead::END;
	// The text reads as input would: its newlines separate lines; an empty -e is one empty line.
	size_t end = text.find('\n', aInput.mNext);
	if (end == std::string::npos)
		end = text.size();
	const size_t start = aInput.mNext;
	aInput.mNext = end + 1;
	if (end - start > MAX_LINE_BYTES)
		return LineRead::TOO_LONG;
	aLine = text.substr(start, end - start);
	return LineRead::LINE;
}

// A script's line as the console runs it: a carriage return before the newline is dropped (a
// script saved on Windows), and a line whose first non-blank character is # is a comment, so that
// "#!/usr/bin/env cantabo" makes a script executable.
std::string scriptLine(std::string aLine)
{
	if (!aLine.empty() && aLine.back() == '\r')
		aLine.pop_back();
	const size_t first = aLine.find_first_not_of(" \t");
	if (first != std::string::npos && aLine[first] == '#')
		aLine.clear();
	return aLine;
}

// Runs a line of aInput that nextLine gave as aRead; false when it failed at the console.
bool runLine(LineInput &aInput, LineRead aRead, const std::string &aLine)
{
	aInput.mLineNumber = aInput.mInput.mKind == ScriptInput::LINE ? ++gArgumentLines : aInput.mLineNumber + 1;
	if (gOptions.mVerbose)
	{
		const ScriptInput::Kind kind = aInput.mInput.mKind;
		const std::string name = kind == ScriptInput::FILE_PATH ? aInput.mInput.mText
			: kind == ScriptInput::LINE                         ? LINE_ARGUMENT_NAME
																: STANDARD_INPUT_NAME;
		setMessagePrefix(name + ":" + std::to_string(aInput.mLineNumber) + ": ");
	}
	if (aRead == LineRead::TOO_LONG)
	{
		failure(MSG_LINE_TOO_LONG, MAX_LINE_BYTES);
		std::fflush(stdout);
		if (aInput.mFile)
			skipRestOfLine(aInput.mFile);
		return false;
	}
	// Standard input reads as the command language always has; scripts may hold comments.
	return executeLine(aInput.mInput.mKind == ScriptInput::STANDARD_INPUT ? aLine : scriptLine(aLine));
}

// Runs a typed line with Ctrl-C held back: the threads it starts (an engine's audio thread) never
// take the signal, and a Ctrl-C meanwhile reaches the editor only once the line has run.
void executeLineQuietly(const std::string &aLine)
{
	sigset_t interrupt, previous;
	sigemptyset(&interrupt);
	sigaddset(&interrupt, SIGINT);
	pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
	executeLine(aLine);
	pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Standard input at a terminal, edited; returns at its end (Ctrl-D), so that inputs given after it
// still run.
void runTerminal()
{
	Terminal terminal(defaultHistoryPath());
	const Reporting piped = reporting();
	setMessagePrefix("");
	std::string line;
	for (;;)
	{
		// A person at a terminal is answered in words, with lists wrapped to the window's width.
		Reporting answering;
		answering.mAnswers = true;
		answering.mWidth = terminalColumns();
		setReporting(answering);
		switch (terminal.readLine(gOptions.mQuiet ? "" : TERMINAL_PROMPT, line))
		{
		case ReadResult::LINE:
			setInteractive(true);
			executeLineQuietly(scriptLine(line));
			setInteractive(false);
			break;
		case ReadResult::TOO_LONG:
			failure(MSG_LINE_TOO_LONG, MAX_LINE_BYTES);
			break;
		case ReadResult::INTERRUPT:
			print("\n");
			if (terminal.interruptedTwice())
				endOfInput();
			break;
		case ReadResult::END:
			print("\n");
			setReporting(piped);
			return;
		}
	}
}

bool openInput(LineInput &aInput)
{
	if (aInput.mInput.mKind == ScriptInput::STANDARD_INPUT)
		aInput.mFile = stdin;
	if (aInput.mInput.mKind != ScriptInput::FILE_PATH)
		return true;
	const char *path = aInput.mInput.mText.c_str();
	aInput.mFile = std::fopen(path, "r");
	int failure = aInput.mFile ? 0 : errno;
	struct stat status;
	if (aInput.mFile && fstat(fileno(aInput.mFile), &status) == 0 && S_ISDIR(status.st_mode))
	{
		failure = EISDIR;
		std::fclose(aInput.mFile);
		aInput.mFile = nullptr;
	}
	if (aInput.mFile)
		return true;
	std::fprintf(stderr, "%s: cannot open %s: %s\n", PROGRAM_NAME, path, std::strerror(failure));
	return false;
}
} // namespace

int runProgram(int aCount, char **aArguments)
{
	std::string error;
	switch (parseOptions(aCount - 1, aArguments + 1, gOptions, error))
	{
	case ParseOutcome::HELP:
		std::fputs(USAGE, stdout);
		return 0;
	case ParseOutcome::VERSION:
		std::fputs(versionText().c_str(), stdout);
		return 0;
	case ParseOutcome::LIST_DEVICES:
		return listDevices(stdout) ? 0 : EXIT_FAILURE;
	case ParseOutcome::USAGE_ERROR:
		std::fprintf(stderr, "%s\n%s", error.c_str(), USAGE);
		return EXIT_USAGE;
	case ParseOutcome::RUN:
		break;
	}
	std::vector<LineInput> inputs;
	for (const ScriptInput &input : gOptions.mInputs)
	{
		inputs.push_back(LineInput{input});
		if (!openInput(inputs.back()))
			return EXIT_FAILURE;
	}

	for (const ScriptInput &input : gOptions.mInputs)
		gScriptInputs = gScriptInputs || input.mKind != ScriptInput::STANDARD_INPUT;
	setOutputChoice({gOptions.mDevice, gOptions.mRenderPath, gOptions.mRenderFormat});
	setMeterLine(gOptions.mMeter && isatty(STDERR_FILENO));
	// At a terminal a device that cannot be opened says why (the backend's log, on standard error).
	if (isTerminal())
		setenv("CANTABO_LOG", "1", 0);
	setQuitHandler(quitLine);
	Reporting reporting;
	reporting.mAnswers = gOptions.mVerbose;
	setReporting(reporting);
	startUp(!gOptions.mQuiet);
	std::string line;
	bool prompted = false;
	for (LineInput &input : inputs)
	{
		if (input.mInput.mKind == ScriptInput::STANDARD_INPUT && isTerminal())
		{
			runTerminal();
			prompted = false;
			continue;
		}
		for (;;)
		{
			if (!prompted && !gOptions.mQuiet)
			{
				print("%c> ", PROMPT_CHARACTER);
				std::fflush(stdout);
			}
			prompted = true;
			const LineRead read = nextLine(input, line);
			if (read == LineRead::END)
				break;
			prompted = false;
			if (!runLine(input, read, line) && input.mInput.mKind != ScriptInput::STANDARD_INPUT)
				gScriptFailed = true;
		}
	}
	endOfInput();
}
} // namespace Console
} // namespace Cantabo

// Line editing at a terminal: the console's lines read through libedit, with the history kept in
// a file between runs and Tab completing what the console knows.
#pragma once

#include <string>

namespace Cantabo
{
namespace Console
{
constexpr const char *HISTORY_FILE = ".cantabo_history"; // in the home folder
constexpr int HISTORY_LINES = 1000;                       // lines kept, the newest
// A history file larger than this is not one the console wrote (a thousand ordinary lines are far
// smaller): it is neither read nor replaced.
constexpr long long MAX_HISTORY_BYTES = 4 << 20;
// The prompt at a terminal. Without the 0x0E byte that a pipe's prompt starts with: a Linux text
// console takes that byte as "switch to the line-drawing characters" and garbles all that follows.
constexpr const char *TERMINAL_PROMPT = "> ";
constexpr unsigned int DEFAULT_COLUMNS = 80; // when the terminal does not say how wide it is

// True when standard input and output are both a terminal, so lines are edited there.
bool isTerminal();
// The width of the terminal on standard output, in columns.
unsigned int terminalColumns();

enum class ReadResult
{
	LINE,        // a line was entered
	INTERRUPT,   // Ctrl-C: the line was dropped
	TOO_LONG,    // a line longer than MAX_LINE_BYTES was entered: it is dropped, and kept nowhere
	END          // Ctrl-D on an empty line, or the terminal closed
};

// The terminal's line editor; one exists at a time.
class Terminal
{
public:
	// Loads the history from aHistoryPath ("" to keep none) and catches Ctrl-C. The history is read
	// and written only where aHistoryPath is a regular file of at most MAX_HISTORY_BYTES, or nothing
	// yet; anything else (a folder, a link to a device) is reported once on standard error.
	explicit Terminal(const std::string &aHistoryPath);
	// Gives Ctrl-C its default action back.
	~Terminal();
	Terminal(const Terminal &) = delete;
	Terminal &operator=(const Terminal &) = delete;

	// Shows aPrompt and reads one edited line into aLine. An entered line that is not blank joins the
	// history, which is saved at once; a history file that cannot be written is reported once on
	// standard error and then left alone.
	ReadResult readLine(const char *aPrompt, std::string &aLine);
	// True after an INTERRUPT when nothing was typed since the Ctrl-C before it: that quits.
	bool interruptedTwice() const { return mInterruptedTwice; }

private:
	std::string mHistoryPath;
	std::string mLastEntry; // a line repeated at once is kept once
	bool mHistoryWarned = false;
	bool mInterruptedTwice = false;
};

// $HOME/.cantabo_history, or "" when there is no home folder.
std::string defaultHistoryPath();
} // namespace Console
} // namespace Cantabo

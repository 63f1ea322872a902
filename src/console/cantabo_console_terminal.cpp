// The console's line editor on libedit's readline interface.
#include "cantabo_console_terminal.h"
#include "cantabo_console.h"
#include "cantabo_console_completion.h"
#include "cantabo_console_options.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <editline/readline.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

namespace Cantabo
{
namespace Console
{
namespace
{
volatile std::sig_atomic_t gInterrupted = 0; // Ctrl-C since the line began
bool gTypedSinceInterrupt = true;             // a key arrived after the last Ctrl-C
int gWake[2] = {-1, -1};                      // the Ctrl-C handler writes a byte here
struct sigaction gPreviousInterrupt;

// Whichever thread the signal lands on, the byte in the pipe wakes the read below.
void onInterrupt(int)
{
	const int saved = errno;
	gInterrupted = 1;
	if (gWake[1] >= 0)
	{
		const char byte = 1;
		ssize_t ignored = write(gWake[1], &byte, 1);
		(void)ignored;
	}
	errno = saved;
}

void drainWake()
{
	char bytes[64];
	while (gWake[0] >= 0 && read(gWake[0], bytes, sizeof(bytes)) > 0)
	{
	}
}

// Reads the terminal for libedit. After a Ctrl-C it answers "no character", which ends the line at
// once; readLine tells that from Ctrl-D by the flag.
int readKey(FILE *)
{
	for (;;)
	{
		if (gInterrupted)
			return EOF;
		pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {gWake[0], POLLIN, 0}};
		if (poll(ready, gWake[0] >= 0 ? 2 : 1, -1) < 0)
		{
			if (errno == EINTR)
				continue;
			return EOF;
		}
		if (ready[1].revents)
			drainWake();
		if (!ready[0].revents)
			continue;
		unsigned char key;
		ssize_t n = read(STDIN_FILENO, &key, 1);
		if (n == 1)
		{
			gTypedSinceInterrupt = true;
			return key;
		}
		if (n < 0 && errno == EINTR)
			continue;
		return EOF;
	}
}

char *copyText(const std::string &aText)
{
	char *copy = static_cast<char *>(std::malloc(aText.size() + 1));
	if (copy)
		std::memcpy(copy, aText.c_str(), aText.size() + 1);
	return copy;
}

// The matches in readline's form: the common prefix that replaces the word, then every name, each
// malloc'ed (libedit frees them).
char **matchList(const std::vector<std::string> &aNames, const std::string &aTyped)
{
	char **list = static_cast<char **>(std::calloc(aNames.size() + 2, sizeof(char *)));
	if (!list)
		return nullptr;
	list[0] = copyText(aNames.size() == 1 ? aNames[0] : commonPrefix(aNames, aTyped));
	if (aNames.size() > 1)
		for (size_t i = 0; i < aNames.size(); i++)
			list[i + 1] = copyText(aNames[i]);
	return list;
}

// File names for the word: libedit's word (from aWordStart, after the last space) is replaced, but
// the console's word may begin earlier, at an open double quote, and a name with a space must be
// quoted to stay one token.
char **completeFileName(const std::string &aBefore, const Completion &aCompletion, size_t aWordStart)
{
	const size_t nameStart = aCompletion.mWordStart + (aCompletion.mQuoted ? 1 : 0);
	const std::string typed = aBefore.substr(nameStart);
	std::vector<std::string> names;
	for (int state = 0;; state++)
	{
		char *name = rl_filename_completion_function(typed.c_str(), state);
		if (!name)
			break;
		names.push_back(name);
		std::free(name);
	}
	if (names.empty())
		return nullptr;
	std::string name = names.size() == 1 ? names[0] : commonPrefix(names, typed);
	// A single folder is completed with its slash, ready for what is inside.
	struct stat status;
	const bool folder = names.size() == 1 && stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
	if (folder)
		name += "/";
	const bool whole = names.size() == 1 && !folder;
	rl_completion_append_character = whole ? ' ' : '\0';
	// What stands between the console's word and libedit's is typed already and stays.
	const std::string text = fileNameText(name, aCompletion.mQuoted, whole);
	const size_t kept = aWordStart > aCompletion.mWordStart ? aWordStart - aCompletion.mWordStart : 0;
	std::vector<std::string> replacement = {text.substr(std::min(kept, text.size()))};
	if (names.size() > 1)
		replacement.insert(replacement.end(), names.begin(), names.end());
	char **list = static_cast<char **>(std::calloc(replacement.size() + 1, sizeof(char *)));
	if (!list)
		return nullptr;
	for (size_t i = 0; i < replacement.size(); i++)
		list[i] = copyText(replacement[i]);
	return list;
}

char **completeWord(const char *aWord, int aStart, int)
{
	rl_attempted_completion_over = 1;
	const std::string before = std::string(rl_line_buffer, (size_t)aStart) + aWord;
	const Completion completion = complete(before);
	rl_completion_append_character = ' ';
	if (completion.mFileNames)
		return completeFileName(before, completion, (size_t)aStart);
	if (completion.mNames.empty())
		return nullptr;
	return matchList(completion.mNames, aWord);
}

// libedit's emacs keys offer more than the console means to: a command line of the editor's own
// (Esc x, whose parser crashes on an unmatched quote), repeat counts, quoted insertion of control
// bytes, case changes, marks and regions, incremental search. The console offers typing, moving
// by character and word, deleting and killing, yanking, the history, Tab and clearing the screen;
// every other key is bound to do nothing. Bytes 0x80 and above are typed text (UTF-8 file names),
// not Meta keys.
constexpr unsigned char ESCAPE = 0x1b;
constexpr unsigned char IGNORED_KEYS[] = {
	0x00, // quoted insert
	0x12, // ^R incremental search
	0x16, // ^V quoted insert
	0x18, // ^X leads to the exchange of point and mark
};
// Esc followed by these keeps its meaning: word moves and word deletes.
constexpr unsigned char KEPT_META_KEYS[] = {'b', 'B', 'f', 'F', 'd', 'D', 0x08, 0x7f};
// Esc followed by these leads the terminal's arrow and function keys (Esc Esc their Meta forms).
constexpr unsigned char SEQUENCE_KEYS[] = {'[', 'O', ESCAPE};

bool isOneOf(unsigned char aKey, const unsigned char *aKeys, size_t aCount)
{
	return std::memchr(aKeys, aKey, aCount) != nullptr;
}

// A key as libedit's bind reads it: an octal escape, its backslash doubled for bind's tokenizer.
std::string keyName(unsigned char aKey)
{
	char name[8];
	std::snprintf(name, sizeof(name), "\\\\%03o", aKey);
	return name;
}

void bind(const std::string &aKeys, const char *aCommand)
{
	rl_parse_and_bind(("bind " + aKeys + " " + aCommand).c_str());
}

void bindKeys()
{
	for (unsigned char key : IGNORED_KEYS)
		bind(keyName(key), "ed-ignore");
	for (int key = '0'; key <= '9'; key++)
		bind(keyName((unsigned char)key), "ed-insert"); // never a repeat count
	for (int key = 0x80; key <= 0xff; key++)
		bind(keyName((unsigned char)key), "ed-insert");
	// Esc NUL is left out: bind reads its key as a C string.
	for (int key = 1; key <= 0xff; key++)
		if (!isOneOf((unsigned char)key, KEPT_META_KEYS, sizeof(KEPT_META_KEYS)) &&
			!isOneOf((unsigned char)key, SEQUENCE_KEYS, sizeof(SEQUENCE_KEYS)))
			bind("^[" + keyName((unsigned char)key), "ed-ignore");
	rl_parse_and_bind("bind -r ^[[2~"); // the Insert key: quoted insert
}

bool blank(const std::string &aLine) { return aLine.find_first_not_of(' ') == std::string::npos; }
} // namespace

bool isTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

unsigned int terminalColumns()
{
	winsize size;
	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
		return size.ws_col;
	return DEFAULT_COLUMNS;
}

std::string defaultHistoryPath()
{
	const char *home = std::getenv("HOME");
	if (!home || !*home)
	{
		const passwd *user = getpwuid(getuid());
		home = user ? user->pw_dir : nullptr;
	}
	if (!home || !*home)
		return "";
	return std::string(home) + "/" + HISTORY_FILE;
}

Terminal::Terminal(const std::string &aHistoryPath) : mHistoryPath(aHistoryPath)
{
	rl_readline_name = PROGRAM_NAME;
	rl_catch_signals = 0;
	rl_getc_function = readKey;
	rl_attempted_completion_function = completeWord;
	rl_basic_word_break_characters = " ";
	rl_initialize();
	bindKeys();
	stifle_history(HISTORY_LINES);
	// A link to /dev/zero would never end being read, and libedit changes the mode of the file it
	// writes: only a regular file of a sensible size, or none yet, is the history.
	struct stat status;
	if (!mHistoryPath.empty() && stat(mHistoryPath.c_str(), &status) == 0)
	{
		const char *refusal = !S_ISREG(status.st_mode) ? "not a regular file"
			: status.st_size > MAX_HISTORY_BYTES      ? "larger than a history the console keeps"
													  : nullptr;
		if (refusal)
		{
			std::fprintf(stderr, "%s: cannot write the history file %s (%s); history is not kept\n", PROGRAM_NAME,
				mHistoryPath.c_str(), refusal);
			mHistoryPath.clear();
		}
	}
	if (!mHistoryPath.empty())
		read_history(mHistoryPath.c_str()); // none yet is fine
	if (HIST_ENTRY **entries = history_list())
		for (size_t i = 0; entries[i]; i++)
			if (entries[i]->line)
				mLastEntry = entries[i]->line;
	if (pipe(gWake) == 0)
		for (int end : gWake)
			fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
	else
		gWake[0] = gWake[1] = -1;
	struct sigaction action;
	std::memset(&action, 0, sizeof(action));
	action.sa_handler = onInterrupt;
	sigemptyset(&action.sa_mask);
	action.sa_flags = 0; // no restart: a Ctrl-C ends the pending read
	sigaction(SIGINT, &action, &gPreviousInterrupt);
}

Terminal::~Terminal()
{
	sigaction(SIGINT, &gPreviousInterrupt, nullptr);
	for (int &end : gWake)
		if (end >= 0)
		{
			close(end);
			end = -1;
		}
}

ReadResult Terminal::readLine(const char *aPrompt, std::string &aLine)
{
	std::fflush(stdout);
	// A Ctrl-C while the last line ran is dropped with it.
	drainWake();
	gInterrupted = 0;
	char *line = readline(aPrompt);
	if (gInterrupted)
	{
		std::free(line);
		gInterrupted = 0;
		mInterruptedTwice = !gTypedSinceInterrupt;
		gTypedSinceInterrupt = false;
		return ReadResult::INTERRUPT;
	}
	if (!line)
		return ReadResult::END;
	const bool tooLong = std::strlen(line) > MAX_LINE_BYTES;
	if (!tooLong)
		aLine = line;
	std::free(line);
	if (tooLong)
		return ReadResult::TOO_LONG;
	if (blank(aLine))
		return ReadResult::LINE;
	if (aLine != mLastEntry)
		add_history(aLine.c_str());
	mLastEntry = aLine;
	if (!mHistoryPath.empty() && !mHistoryWarned)
	{
		errno = 0;
		int failure = write_history(mHistoryPath.c_str());
		if (failure)
		{
			mHistoryWarned = true;
			std::fprintf(stderr, "%s: cannot write the history file %s (%s); history is not kept\n", PROGRAM_NAME,
				mHistoryPath.c_str(), std::strerror(failure > 0 ? failure : (errno ? errno : EIO)));
		}
	}
	return ReadResult::LINE;
}
} // namespace Console
} // namespace Cantabo

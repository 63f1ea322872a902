// The manual page cantabo(1): the console, its options and language, the result codes and every
// object's functions.
#include "cantabo_docgen_writers.h"

#include "cantabo_console_options.h"
#include "cantabo_types.h"

#include <cstdio>
#include <sstream>

namespace DocGen
{
namespace
{
// Text made safe for roff: backslashes doubled as \e, a line never begins with a control character.
std::string roff(const std::string &aText)
{
	std::string out;
	// Starts as true because the text may be placed at the beginning of an output line. If it
	// lands in the middle of one, the added \& has no width and does no harm.
	bool lineStart = true;
	for (char c : aText)
	{
		// A line starting with a dot or an apostrophe would be read as a request and vanish from
		// the page. With the guard, ".5" becomes "\&.5" and prints as typed.
		if (lineStart && (c == '.' || c == '\''))
			out += "\\&";
		// A bare hyphen may be set as a typographic hyphen, which breaks options copied from the
		// page; \- prints as a minus.
		if (c == '\\')
			out += "\\e";
		else if (c == '-')
			out += "\\-";
		else
			out += c;
		lineStart = c == '\n';
	}
	return out;
}

// Takes plain text and escapes it, so text that has been through roff() must not be passed in. The
// closing \fR returns to roman, whatever font was in use before.
std::string bold(const std::string &aText) { return "\\fB" + roff(aText) + "\\fR"; }
std::string italic(const std::string &aText) { return "\\fI" + roff(aText) + "\\fR"; }

// The options as the console's --help lists them: "  -e LINE   text" with continuation lines.
std::string options()
{
	// Parsing the usage text itself keeps this section in step with --help, but makes the layout
	// of USAGE part of the contract: two spaces before an option, at least four before a
	// continuation line.
	std::istringstream usage(Cantabo::Console::USAGE);
	std::string line, out;
	bool inList = false;
	while (std::getline(usage, line))
	{
		if (line.compare(0, 3, "  -") == 0)
		{
			// The search starts at 2 to skip the indentation, and the first double space ends the
			// option. In "  -e LINE   text" the gap is at 9, so the tag is "-e LINE" and the text
			// starts at 12. An option line must carry its text after such a gap, because substr
			// throws when handed npos.
			size_t gap = line.find("  ", 2);
			out += ".TP\n" + bold(line.substr(2, gap - 2)) + "\n";
			size_t text = line.find_first_not_of(' ', gap);
			out += roff(line.substr(text)) + "\n";
			// Continuation lines count only directly after an option or another continuation; any
			// other line resets this, so indented text elsewhere in the usage stays out of the
			// section.
			inList = true;
		}
		else if (inList && line.compare(0, 4, "    ") == 0)
			out += roff(line.substr(line.find_first_not_of(' '))) + "\n";
		else
			inList = false;
	}
	return out;
}
} // namespace

// The literals below are already roff source, with their own escapes and font changes, while texts
// taken from tables pass through roff(), bold() or italic(). Keep the two apart: escaping a
// literal would print its requests, and leaving a table text raw could let it act as one.
std::string writeManPage()
{
	// .nh turns off hyphenation and .ad l aligns left, so long function names are not split and
	// words are not spread out to fill a line.
	std::string out = ".TH CANTABO 1 \"\" \"Cantabo\" \"User Commands\"\n.nh\n.ad l\n";
	out += ".SH NAME\ncantabo \\- console of the Cantabo sound engine\n";
	out += ".SH SYNOPSIS\n.B cantabo\n[\\fIOPTION\\fR]... [\\fIFILE\\fR]...\n";
	out += ".SH DESCRIPTION\n"
		   "The console reads one line at a time and runs it: a global command, or a call of one function of one "
		   "engine object, whose result it keeps in a variable. So an engine is made, initialised, given sources "
		   "and filters, and played, all by typing. At a terminal the console edits lines, keeps a history and "
		   "completes names with Tab; it reads standard input, the lines given with \\fB\\-e\\fR, and script "
		   "files, in the order given.\n"
		   ".PP\nThe same functions form the C interface of the library (\\fIcantabo_c.h\\fR); the HTML reference "
		   "under \\fIshare/doc/cantabo\\fR holds the same texts with an example per feature.\n";
	out += ".SH OPTIONS\n" + options();
	out += ".SH LINE GRAMMAR\n"
		   "A line is split into words at spaces; a word that begins with a double quote runs to the next "
		   "double quote and may hold spaces. Names of variables, commands, objects and functions match "
		   "without regard to case.\n"
		   ".TP\n\\fIDEST OBJ FUNC PARAM\\fR ...\n"
		   "calls function \\fIFUNC\\fR of object \\fIOBJ\\fR with the parameters and stores the result in the "
		   "variable \\fIDEST\\fR; a function without a result leaves \\fIDEST\\fR as it is, but the word is "
		   "still given. Each parameter is a number or the name of a variable that holds one: integers are "
		   "decimal, real numbers may be written as any C floating literal; a text parameter is a word or a "
		   "quoted text; an object parameter names the variable that holds the object.\n"
		   ".TP\n\\fIDEST OBJ\\fR create\nmakes a new object and keeps its address in \\fIDEST\\fR.\n";
	out += ".SH VARIABLES\n"
		   "A variable holds an integer or an object's address. A call's result or \\fBset\\fR gives it a value, "
		   "\\fBunset\\fR removes it, \\fBlist\\fR shows every variable. Destroying an object does not clear the "
		   "variables that hold its address.\n";
	out += ".SH GLOBAL COMMANDS\n"
		   ".TP\n.B help\nwithout a word, the line grammar and the objects; \\fBhelp\\fR \\fIOBJ\\fR lists the "
		   "object's functions; \\fBhelp\\fR \\fIOBJ FUNC\\fR shows the function's declaration (and, at a terminal, "
		   "its one-line text and its parameters' units); \\fBhelp\\fR \\fIcommand\\fR explains a global command.\n"
		   ".TP\n.B quit\nends the console.\n"
		   ".TP\n.B list\nshows the variables and their values.\n"
		   ".TP\n\\fBset\\fR \\fINAME VALUE\\fR\ngives a variable an integer value.\n"
		   ".TP\n\\fBunset\\fR \\fINAME\\fR\nremoves a variable.\n";
	out += ".SH RESULT CODES\nFunctions that can fail return one of these codes:\n";
	// The code is used directly as the index, so RESULT_CODE_TEXTS must hold its entries in code
	// order and have at least RESULT_CODE_COUNT of them.
	for (Cantabo::result code = 0; code < Cantabo::RESULT_CODE_COUNT; code++)
	{
		const Cantabo::ResultCodeText &text = Cantabo::RESULT_CODE_TEXTS[code];
		out += ".TP\n" + bold(std::to_string(code) + " " + text.mName) + "\n" + roff(text.mMessage) + ": " +
			roff(text.mMeaning) + ".\n";
	}
	out += ".SH THREADS\nEach function tells whether it may be called while the engine plays, from another "
		   "thread:\n";
	// The values are listed by hand; a new thread class has to be added here and in threadName().
	for (Cantabo::Flat::Thread t : {Cantabo::Flat::THREAD_ANY, Cantabo::Flat::THREAD_OBJECT, Cantabo::Flat::THREAD_CONTROL})
		out += ".TP\n" + bold(threadName(t)) + "\n" + roff(Cantabo::Flat::threadText(t)) + "\n";
	out += ".SH OBJECTS\n";
	for (const Object &object : objects())
	{
		out += ".SS " + object.mName + "\n" + roff(object.mText) + " (" + kindName(object.mKind) + ")\n";
		for (const FilterParameter &p : object.mFilterParameters)
		{
			// The longest result, "boolean" with two 12-character numbers, takes 37 characters, so
			// 64 is ample. The text goes through roff() afterwards, which also turns the sign of a
			// negative minimum into \-.
			char range[64];
			std::snprintf(range, sizeof(range), "%s, %g to %g",
				p.typeName(), p.mMin, p.mMax);
			// .br forces a new line; without it the parameters would be filled into one running
			// paragraph.
			out += ".br\nParameter " + std::to_string(p.mIndex) + ", " + bold(p.mConstant) + ": " + roff(p.mLabel) +
				" (" + roff(range) + ")\n";
		}
		for (const Function &f : object.mFunctions)
		{
			// .TP takes the next line as its tag, so the function's name must stand alone there;
			// what follows becomes the indented body, broken up by .br.
			out += ".TP\n" + bold(f.cName()) + "\n" + roff(f.mSummary) + "\n.br\n" + italic(f.consoleLine()) +
				"\n.br\nC: " + roff(f.prototype()) + "\n";
			for (const DocumentedParameter &p : f.mParameters)
				out += ".br\n" + italic(p.mName) + " (" + roff(p.mUnit) + "): " + roff(p.mMeaning) + "\n";
			if (!f.mResultText.empty())
				out += ".br\nReturns: " + roff(f.mResultText) + "\n";
			out += ".br\nThreads: " + std::string(f.mDoc ? threadName(f.mDoc->mThread) : "") + ".\n";
		}
	}
	// .nf and .fi keep the command's two lines as typed, and the \e at the end of the first prints
	// the shell's continuation backslash. The second line begins with spaces, so nothing in it can
	// be taken for a request.
	out += ".SH EXAMPLES\nPlay a sound file and quit once it has been heard:\n.PP\n.nf\n"
		   "cantabo \\-\\-wait \\-e 'e Cantabo create' \\-e 'r Cantabo init e' \\e\n"
		   "  \\-e 'w Wav create' \\-e 'r Wav load w \"bell.wav\"' \\-e 'h Cantabo play e w'\n.fi\n";
	out += ".SH SEE ALSO\nThe HTML reference in \\fIshare/doc/cantabo/index.html\\fR and the C header "
		   "\\fIinclude/cantabo/cantabo_c.h\\fR.\n";
	return out;
}
} // namespace DocGen

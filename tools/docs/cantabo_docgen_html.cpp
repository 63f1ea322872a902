// The HTML reference: an index, one page per object, the constants and the examples.
#include "cantabo_docgen_writers.h"

#include <cctype>
#include <cstdio>

namespace DocGen
{
namespace
{
// Works byte by byte, so UTF-8 sequences pass through unchanged, which fits the charset that
// page() declares. The single quote is not escaped, so the result may stand in element text or in
// a double-quoted attribute, not in a single-quoted one. Apply it once per text: a second pass
// would turn the ampersands of the first into visible entities.
std::string html(const std::string &aText)
{
	std::string out;
	for (char c : aText)
	{
		switch (c)
		{
		case '&':
			out += "&amp;";
			break;
		case '<':
			out += "&lt;";
			break;
		case '>':
			out += "&gt;";
			break;
		case '"':
			out += "&quot;";
			break;
		default:
			out += c;
		}
	}
	return out;
}

// aTitle is plain text and is escaped here; aBody is inserted as it stands, so the caller must
// have escaped the texts inside it. aUp is the path from the page's folder back to the one holding
// index.html: empty for pages beside it, "../" for pages under examples/.
std::string page(const std::string &aTitle, const std::string &aBody, const std::string &aUp = "")
{
	return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + html(aTitle) +
		" - Cantabo</title>\n<style>body{font-family:sans-serif;max-width:60em;margin:auto;padding:1em}"
		"code,pre{background:#f4f4f4}pre{padding:.5em;overflow:auto}dt{font-weight:bold;margin-top:1em}"
		"table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em;text-align:left}</style>\n"
		"</head>\n<body>\n<p><a href=\"" +
		aUp + "index.html\">Cantabo reference</a></p>\n<h1>" + html(aTitle) + "</h1>\n" + aBody + "</body>\n</html>\n";
}

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 44100 gives "44100"
// and 1000000 gives "1e+06". A float in this form takes at most 12 characters, so the buffer has
// room to spare.
std::string floatText(float aValue)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%g", aValue);
	return text;
}

// Whether aSource names aObject as a word of its own ("Wav_load", "Wav sound", not "WavStream").
bool mentions(const std::string &aSource, const std::string &aObject)
{
	// The search resumes one character after a rejected match, so a later one still counts: for
	// "Wav" in "WavStream Wav", the match at 0 fails because S follows, and the match at 10
	// succeeds.
	for (size_t at = aSource.find(aObject); at != std::string::npos; at = aSource.find(aObject, at + 1))
	{
		// An underscore is not alphanumeric and therefore ends a word, which is what lets
		// "Wav_load" count as a mention of Wav. The cast is needed because isalnum is undefined
		// for negative char values.
		bool before = at == 0 || !std::isalnum((unsigned char)aSource[at - 1]);
		size_t end = at + aObject.size();
		bool after = end == aSource.size() || !std::isalnum((unsigned char)aSource[end]);
		if (before && after)
			return true;
	}
	return false;
}


// The id is the bare function name, without the object. That is unique enough because each page
// holds one object, and it must stay equal to the fragment that writeHtml puts in the index links.
std::string functionEntry(const Function &f)
{
	std::string out = "<dt id=\"" + f.mName + "\"><code>" + html(f.cName()) + "</code></dt>\n<dd>\n<p>" +
		html(f.mSummary) + "</p>\n<pre>" + html(f.prototype()) + ";</pre>\n<p>Console: <code>" +
		html(f.consoleLine()) + "</code></p>\n";
	if (!f.mParameters.empty())
	{
		out += "<table>\n<tr><th>parameter</th><th>unit</th><th>meaning</th></tr>\n";
		for (const DocumentedParameter &p : f.mParameters)
			out += "<tr><td><code>" + html(p.mName) + "</code></td><td>" + html(p.mUnit) + "</td><td>" +
				html(p.mMeaning) + "</td></tr>\n";
		out += "</table>\n";
	}
	if (!f.mResultText.empty())
		out += "<p>Returns: " + html(f.mResultText) + "</p>\n";
	// mDoc is null when the documentation table has no entry for the function; the thread name is
	// then left empty instead of being read through the null pointer.
	out += "<p>Threads: <b>" + std::string(f.mDoc ? threadName(f.mDoc->mThread) : "") + "</b> - " +
		html(f.mThreadText) + "</p>\n</dd>\n";
	return out;
}
} // namespace

// Builds the whole reference in memory; the caller gets path and contents pairs and does the
// storing. The keys double as link targets, so a renamed page must change both here and in the
// index. Examples appear in the order of their names, since they come from a std::map.
std::map<std::string, std::string> writeHtml(const std::map<std::string, std::string> &aExamples)
{
	std::map<std::string, std::string> files;
	std::vector<Object> all = objects();

	std::string index = "<p>Cantabo is a real-time sound engine with a C interface (<code>cantabo_c.h</code>) and an "
						"interactive console (<code>man cantabo</code>). Every function below is documented once; "
						"the functions every audio source and every filter share are shown on each class's page.</p>\n"
						"<h2>Objects</h2>\n<table>\n<tr><th>object</th><th>kind</th><th>what it is</th></tr>\n";
	for (const Object &object : all)
		index += "<tr><td><a href=\"" + object.mName + ".html\">" + object.mName + "</a></td><td>" +
			kindName(object.mKind) + "</td><td>" + html(object.mText) + "</td></tr>\n";
	index += "</table>\n<h2>Constants</h2>\n<p><a href=\"constants.html\">Named constants</a>: result codes, "
			 "flags, resamplers, attenuation models, filter types and parameters, waveforms, presets.</p>\n"
			 "<h2>Examples</h2>\n<ul>\n";
	for (const auto &example : aExamples)
		index += "<li><a href=\"examples/" + example.first + ".html\">" + html(example.first) + "</a></li>\n";
	index += "</ul>\n<h2>All functions</h2>\n<ul>\n";
	for (const Object &object : all)
		for (const Function &f : object.mFunctions)
			index += "<li><a href=\"" + object.mName + ".html#" + f.mName + "\"><code>" + f.cName() + "</code></a> - " +
				html(f.mSummary) + "</li>\n";
	// These functions belong to no object and have no page to link to, so their prototype and
	// result text go straight into the index.
	for (const ExtraFunction &f : extraFunctions())
		index += "<li><code>" + html(f.mPrototype) + "</code> - " + html(f.mSummary) + " " + html(f.mResult) + "</li>\n";
	index += "</ul>\n";
	files["index.html"] = page("Cantabo reference", index);

	for (const Object &object : all)
	{
		std::string body = "<p>" + html(object.mText) + " (" + kindName(object.mKind) + ")</p>\n";
		if (!object.mFilterParameters.empty())
		{
			body += "<h2>Live parameters</h2>\n<table>\n<tr><th>index</th><th>constant</th><th>name</th><th>type</th>"
					"<th>min</th><th>max</th></tr>\n";
			// The label is free text and is escaped; the constant is not, because upper() leaves
			// nothing but letters, digits and underscores in it.
			for (const FilterParameter &p : object.mFilterParameters)
				body += "<tr><td>" + std::to_string(p.mIndex) + "</td><td><code>" + p.mConstant + "</code></td><td>" +
					html(p.mLabel) + "</td><td>" + p.typeName() + "</td><td>" + floatText(p.mMin) +
					"</td><td>" + floatText(p.mMax) + "</td></tr>\n";
			body += "</table>\n";
		}
		if (object.mKind != Kind::ENGINE)
			body += std::string("<p>Besides its own functions, the ") + object.mName + " has those of every " +
				(object.mKind == Kind::SOURCE ? "audio source" : "filter") + ", shown here with its name.</p>\n";
		// Links are found by searching each example's source for the object's name, so a new
		// example shows up on the pages of the objects it uses without being registered anywhere.
		std::string uses;
		for (const auto &example : aExamples)
			if (mentions(example.second, object.mName))
				uses += " <a href=\"examples/" + example.first + ".html\">" + html(example.first) + "</a>";
		if (!uses.empty())
			body += "<p>Examples:" + uses + "</p>\n";
		body += "<h2>Functions</h2>\n<dl>\n";
		for (const Function &f : object.mFunctions)
			body += functionEntry(f);
		body += "</dl>\n";
		files[object.mName + ".html"] = page(object.mName, body);
	}

	std::string constants;
	for (const ConstantGroup &group : constantGroups())
	{
		constants += "<h2>" + html(group.mTitle) + "</h2>\n<p>" + html(group.mText) + "</p>\n<table>\n";
		for (const Constant &c : group.mConstants)
			constants += "<tr><td><code>" + c.mName + "</code></td><td>" + html(c.mValue) + "</td><td>" +
				html(c.mComment) + "</td></tr>\n";
		constants += "</table>\n";
	}
	files["constants.html"] = page("Constants", constants);

	// Example pages lie one folder down, hence the "../" for the link back to the index. The pre
	// element keeps the source's line breaks and indentation.
	for (const auto &example : aExamples)
		files["examples/" + example.first + ".html"] =
			page("Example " + example.first, "<pre>" + html(example.second) + "</pre>\n", "../");
	return files;
}
} // namespace DocGen

// Whole console sessions: each input is a run of console lines, typed one after the other into the
// console. Engines initialise on the offline backend (an init line is carried out there, with its
// own result stored as the console would store it), and every live engine mixes a short block after
// each line, so voices, filters, fades and destroys in any order meet a running mixer. At the end
// of the session everything still alive is destroyed and every variable removed.
#include "cantabo_console.h"
#include "cantabo_console_objects.h"
#include "cantabo_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Cantabo;
using namespace Cantabo::Console;
using Engine = ::Cantabo::Cantabo;

namespace
{
constexpr size_t MAX_LINES = 100;             // lines typed per session at most
constexpr size_t FUZZ_LINE_BYTES = 2048;      // longer lines are cut
constexpr unsigned int MIX_FRAMES = 128;      // frames each live engine mixes after a line
constexpr unsigned int MAX_OFFLINE_FRAMES = 4096; // offline blocks kept small, so that sessions stay fast

bool is(const Token &aToken, const char *aLowerText) { return aToken.lower == aLowerText; }

Engine *engineNamed(const Token &aToken)
{
	ConsoleObject *object = objects().find((uint32_t)readInteger(aToken));
	return object && object->mClass == Flat::Object::Cantabo ? (Engine *)object->mAddress : nullptr;
}

// "DEST Cantabo init ENGINE" and "DEST Cantabo initEx ENGINE FLAGS BACKEND RATE BUFFER CHANNELS" on
// the offline backend; true when the line was one of them.
bool initOffline(const std::vector<Token> &aTokens)
{
	if (aTokens.size() < 4 || !is(aTokens[1], "cantabo") || !(is(aTokens[2], "init") || is(aTokens[2], "initex")))
		return false;
	const bool extended = is(aTokens[2], "initex");
	if (aTokens.size() != (extended ? 9u : 4u))
		return false; // the console reports the wrong count itself
	Engine *engine = engineNamed(aTokens[3]);
	if (!engine)
		return false; // the console refuses what is not an engine
	result r;
	if (extended)
	{
		unsigned int frames = (unsigned int)readInteger(aTokens[7]);
		r = engine->initOffline_internal((unsigned int)readInteger(aTokens[4]), (unsigned int)readInteger(aTokens[6]),
			frames > MAX_OFFLINE_FRAMES ? MAX_OFFLINE_FRAMES : frames, (unsigned int)readInteger(aTokens[8]));
	}
	else
	{
		r = engine->initOffline_internal(FLAG_ROUNDOFF_CLIP, 0, 0, 2);
	}
	executeLine("set \"" + aTokens[0].text + "\" " + std::to_string(r));
	return true;
}

void mixEveryEngine()
{
	static float block[MIX_FRAMES * MAX_CHANNELS];
	objects().forEach([](uint32_t, ConsoleObject &aObject) {
		if (aObject.mClass == Flat::Object::Cantabo)
			((Engine *)aObject.mAddress)->mix(block, MIX_FRAMES);
	});
}

void endSession()
{
	std::vector<std::pair<uint32_t, Flat::Object>> alive;
	objects().forEach([&alive](uint32_t aHandle, ConsoleObject &aObject) { alive.push_back({aHandle, aObject.mClass}); });
	for (const auto &object : alive)
	{
		executeLine("set fuzz_object " + std::to_string(object.first));
		executeLine(std::string("_ ") + Flat::OBJECTS[(unsigned int)object.second].mName + " destroy fuzz_object");
	}
	std::vector<Token> names;
	for (const auto &variable : gVariables)
		names.push_back(variable.first);
	for (const Token &name : names)
		gVariables.erase(name);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	startUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	size_t start = 0;
	for (size_t lines = 0; start < aSize && lines < MAX_LINES; lines++)
	{
		size_t end = start;
		while (end < aSize && aData[end] != '\n')
			end++;
		std::string line((const char *)aData + start, (const char *)aData + end);
		start = end + 1;
		line.resize(std::min(std::strlen(line.c_str()), FUZZ_LINE_BYTES)); // the console reads to a NUL
		const std::vector<Token> tokens = tokenize(line);
		if (!tokens.empty() && is(tokens[0], "quit"))
			continue; // would end the process
		if (!initOffline(tokens))
			executeLine(line);
		mixEveryEngine();
	}
	endSession();
	return 0;
}

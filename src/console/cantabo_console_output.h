// Where the console's engines play: the device --device names, or the file --render names, which
// every engine initialisation typed at the console then follows; and the render clock that sleep
// and the end of input move on.
#pragma once

#include "cantabo_flat.h"

#include <string>

namespace Cantabo
{
namespace Console
{
struct OutputChoice
{
	std::string mDevice;       // the ALSA PCM init opens; empty for the library's own choice
	std::string mRenderPath;   // the file every init renders into; empty to play on a device
	unsigned int mRenderFormat = RENDER_PCM16;
};

void setOutputChoice(const OutputChoice &aChoice);
bool rendering();

// The file the aNumber-th initialisation of a session renders into (counted from 1): the path itself
// for the first, then the path with "-2", "-3", ... before its extension.
std::string renderPathFor(const std::string &aPath, unsigned int aNumber);

// The engine initialisations as the console calls them, with the flat functions' signatures: on the
// chosen device, or into the next render file. A failure says why on standard error where the
// library cannot (a render file that cannot be created, settings a render refuses).
int initEngine(Cantabo *aCantabo);
int initEngineEx(Cantabo *aCantabo, unsigned int aFlags, unsigned int aBackend, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels);
int initEngineOnDevice(Cantabo *aCantabo, const char *aDevice, unsigned int aFlags, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels);

// What an engine plays into, for status: "ALSA device \"default\"", "file \"song.wav\"", or "" when
// the console did not initialise it (or it has no output).
std::string outputOf(Cantabo *aCantabo);

// The handler calls these in place of the flat functions.
template <auto FUNCTION> struct Route
{
	static constexpr auto CALL = FUNCTION;
};
template <> struct Route<&Cantabo_init>
{
	static constexpr auto CALL = &initEngine;
};
template <> struct Route<&Cantabo_initEx>
{
	static constexpr auto CALL = &initEngineEx;
};
template <> struct Route<&Cantabo_initDevice>
{
	static constexpr auto CALL = &initEngineOnDevice;
};
} // namespace Console
} // namespace Cantabo

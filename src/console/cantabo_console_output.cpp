// The console's engines on the chosen device or in render files.
#include "cantabo_console_output.h"
#include "cantabo_console_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Cantabo
{
namespace Console
{
namespace
{
// Decides what an engine's initialisation opens and remembers it for outputOf. initEngine hands
// fixed settings to initEngineEx, which picks a render file, the chosen device or the plain
// library call; initEngineOnDevice does the same for a call that may name its device. Each init
// reads gChoice afresh, so setOutputChoice must come before the first one it is meant to affect.
OutputChoice gChoice;
unsigned int gRenders = 0;                // render files started this session
std::map<Cantabo *, std::string> gOutputs; // what each engine the console initialised plays into

int initRenderEngine(Cantabo *aCantabo, unsigned int aFlags, unsigned int aSamplerate, unsigned int aBufferSize,
	unsigned int aChannels)
{
	// The number is only tried here; gRenders rises after success, so a failed init leaves its
	// file name to the next attempt.
	const std::string path = renderPathFor(gChoice.mRenderPath, gRenders + 1);
	const int r = Cantabo_initRender(aCantabo, path.c_str(), gChoice.mRenderFormat, aFlags, aSamplerate,
		aBufferSize, aChannels);
	// errno is saved at once because later library calls, printing included, may change it.
	const int error = errno;
	if (r == FILE_NOT_FOUND)
		std::fprintf(stderr, "%s: cannot render into %s: %s\n", PROGRAM_NAME, path.c_str(), std::strerror(error));
	else if (r == INVALID_PARAMETER)
		std::fprintf(stderr,
			"%s: cannot render at %u Hz, %u frames, %u channels: a render takes 0 (the default) or %u to %u Hz, "
			"at most %u frames, and 1, 2, 4, 6 or 8 channels\n",
			PROGRAM_NAME, aSamplerate, aBufferSize, aChannels, MIN_SAMPLERATE, MAX_SAMPLERATE, MAX_BUFFER_FRAMES);
	if (r != NO_ERROR)
		return r;
	++gRenders;
	if (gRenders > 1)
		std::fprintf(stderr, "%s: this engine renders into %s\n", PROGRAM_NAME, path.c_str());
	gOutputs[aCantabo] = "file \"" + path + "\"";
	return r;
}

// The device name init opens, as the library chooses it.
std::string deviceName(const char *aDevice)
{
	if (aDevice && *aDevice)
		return aDevice;
	const char *variable = std::getenv(DEVICE_VARIABLE);
	return variable && *variable ? variable : DEFAULT_DEVICE_NAME;
}

int recordDevice(Cantabo *aCantabo, int aResult, const char *aDevice)
{
	// A failed init, or one on another backend, drops the entry so that an earlier device name is
	// not reported for this engine.
	if (aResult == NO_ERROR && Cantabo_getBackendId(aCantabo) == BACKEND_ALSA)
		gOutputs[aCantabo] = "ALSA device \"" + deviceName(aDevice) + "\"";
	else
		gOutputs.erase(aCantabo);
	return aResult;
}

const char *chosenDevice() { return gChoice.mDevice.empty() ? nullptr : gChoice.mDevice.c_str(); }
} // namespace

void setOutputChoice(const OutputChoice &aChoice) { gChoice = aChoice; }
bool rendering() { return !gChoice.mRenderPath.empty(); }

std::string renderPathFor(const std::string &aPath, unsigned int aNumber)
{
	if (aNumber <= 1)
		return aPath;
	const size_t slash = aPath.rfind('/');
	size_t dot = aPath.rfind('.');
	// A dot marks an extension only inside the last path component and not as its first character.
	// With number 2, "out/song.wav" gives "out/song-2.wav", "a.b/song" gives "a.b/song-2" and
	// ".wav" gives ".wav-2".
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == (slash == std::string::npos ? 0 : slash + 1))
		dot = aPath.size();
	return aPath.substr(0, dot) + "-" + std::to_string(aNumber) + aPath.substr(dot);
}

int initEngine(Cantabo *aCantabo) { return initEngineEx(aCantabo, FLAG_ROUNDOFF_CLIP, BACKEND_AUTO, 0, 0, 2); }

int initEngineEx(Cantabo *aCantabo, unsigned int aFlags, unsigned int aBackend, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels)
{
	// The output choices redirect only an init that would open the sound device.
	const bool device = aBackend == BACKEND_AUTO || aBackend == BACKEND_ALSA;
	// Rendering is tested first, so a render path wins over a chosen device.
	if (device && rendering())
		return initRenderEngine(aCantabo, aFlags, aSamplerate, aBufferSize, aChannels);
	// Cantabo_initEx has no device parameter, so a chosen name goes through initEngineOnDevice,
	// where the null name falls back to chosenDevice.
	if (device && chosenDevice())
		return initEngineOnDevice(aCantabo, nullptr, aFlags, aSamplerate, aBufferSize, aChannels);
	return recordDevice(aCantabo, Cantabo_initEx(aCantabo, aFlags, aBackend, aSamplerate, aBufferSize, aChannels), nullptr);
}

int initEngineOnDevice(Cantabo *aCantabo, const char *aDevice, unsigned int aFlags, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels)
{
	if (rendering())
		return initRenderEngine(aCantabo, aFlags, aSamplerate, aBufferSize, aChannels);
	// A name given in the call wins over the chosen one. With neither, null is passed on and
	// deviceName works out the name to record.
	const char *device = aDevice && *aDevice ? aDevice : chosenDevice();
	return recordDevice(aCantabo, Cantabo_initDevice(aCantabo, device, aFlags, aSamplerate, aBufferSize, aChannels), device);
}

std::string outputOf(Cantabo *aCantabo)
{
	// Entries are not removed when an engine closes, so the backend is checked before the map is
	// trusted.
	if (Cantabo_getBackendId(aCantabo) == 0)
		return "";
	auto it = gOutputs.find(aCantabo);
	return it == gOutputs.end() ? "" : it->second;
}
} // namespace Console
} // namespace Cantabo

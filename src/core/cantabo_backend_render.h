// The render backend: the engine's mix written into a WAV file as fast as it is asked for, with no
// device and no thread; the owner advances it (Cantabo::render). The file is written under a
// temporary name in the same folder and renamed when the backend closes, so the name never holds
// half a file.
#pragma once

#include "cantabo_types.h"

#include <cstdint>

namespace Cantabo
{
constexpr const char *RENDER_BACKEND_NAME = "render";
// Seconds one render call may ask for: a day, far beyond any pause a script means.
constexpr double RENDER_MAX_SECONDS = 86400.0;
// The data a WAV file's 32-bit sizes can hold, with room for the header.
constexpr uint64_t RENDER_MAX_DATA_BYTES = 0xFFFFFFFFull - 64;

// Creates the temporary file beside aPath, writes the header, sizes the engine through
// backendReady_internal for aBufferFrames-frame blocks of aChannels channels at aSamplerate Hz and
// installs the cleanup (which finishes the file and renames it to aPath). FILE_NOT_FOUND when the
// file cannot be created (errno says why), OUT_OF_MEMORY when the buffers cannot be allocated.
result render_init(Cantabo *aEngine, const char *aPath, unsigned int aFormat, unsigned int aFlags,
	unsigned int aSamplerate, unsigned int aBufferFrames, unsigned int aChannels);
// Mixes and writes aSeconds more: the frames up to round(total seconds asked for x rate), in blocks
// of at most the buffer size. INVALID_PARAMETER for a time that is negative, not finite, above
// RENDER_MAX_SECONDS or beyond what the file can hold; OTHER_ERROR when the file cannot be written.
result render_advance(Cantabo *aEngine, double aSeconds);
} // namespace Cantabo

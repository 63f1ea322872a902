#include "cantabo_backend_render.h"

#include "cantabo_backend_alsa.h"
#include "cantabo_engine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Cantabo
{
namespace
{
constexpr unsigned int WAV_FORMAT_PCM = 1;
constexpr unsigned int WAV_FORMAT_FLOAT = 3;
constexpr unsigned int PCM16_BYTES = 2;
constexpr unsigned int FLOAT32_BYTES = 4;
// RIFF header, "fmt " chunk (16 bytes for PCM; 18 and a "fact" chunk for float), "data" header.
constexpr unsigned int PCM_HEADER_BYTES = 44;
constexpr unsigned int FLOAT_HEADER_BYTES = 58;

struct RenderState
{
	std::string finalPath;
	std::string tempPath;
	FILE *file = nullptr;
	unsigned int format = RENDER_PCM16;
	unsigned int channels = 2;
	unsigned int rate = 0;
	unsigned int bufferFrames = 0;
	float *mix = nullptr;            // one block, interleaved
	short *pcm = nullptr;            // the same as 16-bit samples
	unsigned char *bytes = nullptr;  // the same as the file holds it (little-endian)
	double askedSeconds = 0;         // every render call's seconds, added up
	uint64_t framesDone = 0;
	bool failed = false;             // a write failed: the file is not finished but removed
};

unsigned int bytesPerSample(unsigned int aFormat) { return aFormat == RENDER_FLOAT32 ? FLOAT32_BYTES : PCM16_BYTES; }

void put16(unsigned char *&aOut, unsigned int aValue)
{
	*aOut++ = (unsigned char)(aValue & 0xFF);
	*aOut++ = (unsigned char)((aValue >> 8) & 0xFF);
}

void put32(unsigned char *&aOut, uint32_t aValue)
{
	put16(aOut, aValue & 0xFFFF);
	put16(aOut, aValue >> 16);
}

void putTag(unsigned char *&aOut, const char *aTag)
{
	std::memcpy(aOut, aTag, 4);
	aOut += 4;
}

// The header of a file holding aFrames frames; returns its length.
unsigned int header(const RenderState &aState, uint64_t aFrames, unsigned char *aOut)
{
	const bool isFloat = aState.format == RENDER_FLOAT32;
	const unsigned int sampleBytes = bytesPerSample(aState.format);
	const uint32_t dataBytes = (uint32_t)(aFrames * aState.channels * sampleBytes);
	const unsigned int headerBytes = isFloat ? FLOAT_HEADER_BYTES : PCM_HEADER_BYTES;
	unsigned char *p = aOut;
	putTag(p, "RIFF");
	put32(p, headerBytes - 8 + dataBytes);
	putTag(p, "WAVE");
	putTag(p, "fmt ");
	put32(p, isFloat ? 18 : 16);
	put16(p, isFloat ? WAV_FORMAT_FLOAT : WAV_FORMAT_PCM);
	put16(p, aState.channels);
	put32(p, aState.rate);
	put32(p, aState.rate * aState.channels * sampleBytes);
	put16(p, aState.channels * sampleBytes);
	put16(p, sampleBytes * 8);
	if (isFloat)
	{
		put16(p, 0); // no extension
		putTag(p, "fact");
		put32(p, 4);
		put32(p, (uint32_t)aFrames);
	}
	putTag(p, "data");
	put32(p, dataBytes);
	return (unsigned int)(p - aOut);
}

bool writeHeader(RenderState &aState)
{
	unsigned char bytes[FLOAT_HEADER_BYTES];
	const unsigned int length = header(aState, aState.framesDone, bytes);
	return std::fseek(aState.file, 0, SEEK_SET) == 0 && std::fwrite(bytes, 1, length, aState.file) == length;
}

// The mixed block as the file holds it.
unsigned int encode(RenderState &aState, unsigned int aFrames)
{
	const unsigned int samples = aFrames * aState.channels;
	unsigned char *p = aState.bytes;
	if (aState.format == RENDER_FLOAT32)
	{
		for (unsigned int i = 0; i < samples; i++)
		{
			uint32_t bits;
			std::memcpy(&bits, &aState.mix[i], sizeof(bits));
			put32(p, bits);
		}
	}
	else
	{
		// The samples a sound device would be given.
		alsaConvertSamples(aState.mix, aState.pcm, samples);
		for (unsigned int i = 0; i < samples; i++)
			put16(p, (unsigned int)(uint16_t)aState.pcm[i]);
	}
	return (unsigned int)(p - aState.bytes);
}

void release(RenderState *aState)
{
	delete[] aState->mix;
	delete[] aState->pcm;
	delete[] aState->bytes;
	delete aState;
}

// Finishes the file and gives it its name; a file that could not be written whole is removed.
void renderCleanup(Cantabo *aEngine)
{
	RenderState *state = static_cast<RenderState *>(aEngine->mBackendState);
	if (!state)
		return;
	if (state->file)
	{
		bool ok = !state->failed && writeHeader(*state) && std::fflush(state->file) == 0 &&
			fsync(fileno(state->file)) == 0;
		ok = std::fclose(state->file) == 0 && ok;
		state->file = nullptr;
		if (!ok || std::rename(state->tempPath.c_str(), state->finalPath.c_str()) != 0)
			std::remove(state->tempPath.c_str());
	}
	aEngine->mBackendDevice = nullptr;
	aEngine->mBackendState = nullptr;
	release(state);
}

// The temporary name beside aPath, for mkstemp: the folder, a dot, the file's name and a suffix.
std::string temporaryName(const std::string &aPath)
{
	const size_t slash = aPath.rfind('/');
	const std::string folder = slash == std::string::npos ? "" : aPath.substr(0, slash + 1);
	const std::string name = slash == std::string::npos ? aPath : aPath.substr(slash + 1);
	return folder + "." + name + ".XXXXXX";
}

// The mode a new file gets from the process's umask (mkstemp makes it private).
mode_t newFileMode()
{
	const mode_t mask = umask(0);
	umask(mask);
	return (mode_t)(0666 & ~mask);
}
} // namespace

result render_init(Cantabo *aEngine, const char *aPath, unsigned int aFormat, unsigned int aFlags,
	unsigned int aSamplerate, unsigned int aBufferFrames, unsigned int aChannels)
{
	RenderState *state = new (std::nothrow) RenderState;
	if (!state)
		return OUT_OF_MEMORY;
	state->finalPath = aPath;
	state->format = aFormat;
	state->channels = aChannels;
	state->rate = aSamplerate;
	state->bufferFrames = aBufferFrames;
	const unsigned int samples = aBufferFrames * aChannels;
	state->mix = new (std::nothrow) float[samples];
	state->pcm = new (std::nothrow) short[samples];
	state->bytes = new (std::nothrow) unsigned char[(size_t)samples * FLOAT32_BYTES];
	if (!state->mix || !state->pcm || !state->bytes)
	{
		release(state);
		return OUT_OF_MEMORY;
	}
	// A name that is a folder would be replaced by the rename; refuse it as the open would.
	struct stat status;
	if (stat(aPath, &status) == 0 && S_ISDIR(status.st_mode))
	{
		release(state);
		errno = EISDIR;
		return FILE_NOT_FOUND;
	}
	std::string temp = temporaryName(state->finalPath);
	const int fd = mkstemp(&temp[0]);
	if (fd < 0)
	{
		const int error = errno;
		release(state);
		errno = error;
		return FILE_NOT_FOUND;
	}
	fchmod(fd, newFileMode());
	state->tempPath = temp;
	state->file = fdopen(fd, "wb");
	if (!state->file || !writeHeader(*state))
	{
		const int error = state->file ? EIO : errno;
		if (state->file)
			std::fclose(state->file);
		else
			close(fd);
		std::remove(temp.c_str());
		release(state);
		errno = error;
		return FILE_NOT_FOUND;
	}
	aEngine->mBackendState = state;
	aEngine->mBackendShutdown = renderCleanup;
	if (aEngine->backendReady_internal(aSamplerate, samples, aFlags, aChannels) != NO_ERROR)
		return OUT_OF_MEMORY;
	aEngine->mBackendName = RENDER_BACKEND_NAME;
	aEngine->mBackendDevice = state->finalPath.c_str();
	return NO_ERROR;
}

result render_advance(Cantabo *aEngine, double aSeconds)
{
	RenderState *state = static_cast<RenderState *>(aEngine->mBackendState);
	if (!state || !std::isfinite(aSeconds) || aSeconds < 0 || aSeconds > RENDER_MAX_SECONDS)
		return INVALID_PARAMETER;
	const double asked = state->askedSeconds + aSeconds;
	const uint64_t target = (uint64_t)std::llround(asked * state->rate);
	const uint64_t frameBytes = (uint64_t)state->channels * bytesPerSample(state->format);
	if (target * frameBytes > RENDER_MAX_DATA_BYTES)
		return INVALID_PARAMETER;
	if (state->failed)
		return OTHER_ERROR;
	state->askedSeconds = asked;
	while (state->framesDone < target)
	{
		const uint64_t left = target - state->framesDone;
		const unsigned int frames = left < state->bufferFrames ? (unsigned int)left : state->bufferFrames;
		aEngine->mix(state->mix, frames);
		const unsigned int bytes = encode(*state, frames);
		if (std::fwrite(state->bytes, 1, bytes, state->file) != bytes)
		{
			state->failed = true;
			return OTHER_ERROR;
		}
		state->framesDone += frames;
	}
	return NO_ERROR;
}
} // namespace Cantabo

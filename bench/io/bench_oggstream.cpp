// Ogg Vorbis from disk: a WavStream voice against stb_vorbis reading the file itself, for
//   valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' cantabo_bench --callgrind=oggstream
//   valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' cantabo_bench --callgrind=oggstb
// (bench/callgrind_mix.sh prints both per decoded frame). The reference is the packaged library
// (libstb.so), loaded at run time so that its symbols stay apart from the engine's own copy.
#include "bench_ogg.h"
#include "bench_streams.h"
#include "cantabo_wavstream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr unsigned int READ_SAMPLES = 512;


// The callgrindRun_ prefix is what the toggle pattern matches, and noinline keeps the function a
// symbol of its own; inlined, it would leave nothing to match. Counting covers everything in here,
// from opening the file to freeing the voice. Returns the frames decoded, or 0 if the file doesn't
// load.
__attribute__((noinline)) unsigned long callgrindRun_oggstream(const char *aFile)
{
	Cantabo::WavStream stream;
	if (stream.load(aFile) != Cantabo::NO_ERROR)
		return 0;
	Cantabo::AudioSourceInstance *voice = stream.makeInstance();
	voice->init(stream, 0);
	std::vector<float> buffer(READ_SAMPLES * voice->mChannels);
	unsigned long frames = 0;
	for (;;)
	{
		unsigned int got = voice->getAudio(buffer.data(), READ_SAMPLES, READ_SAMPLES);
		// A short last block is still counted; the zero after it ends the loop.
		frames += got;
		if (got == 0)
			break;
	}
	// The voice is owned here and goes before the stream it plays, which is destroyed on return.
	delete voice;
	return frames;
}

// Signatures of the three stb_vorbis functions, with the decoder as an opaque pointer. dlsym
// checks no types, so these must match the library exactly.
typedef void *(*OpenByName)(const char *, int *, const void *);
typedef int (*DecodeFrame)(void *, int *, float ***);
typedef void (*Close)(void *);

__attribute__((noinline)) unsigned long callgrindRun_oggstb(const char *aFile, OpenByName aOpen, DecodeFrame aDecode,
	Close aClose)
{
	int error = 0;
	void *decoder = aOpen(aFile, &error, nullptr);
	if (!decoder)
		return 0;
	unsigned long frames = 0;
	for (;;)
	{
		int channels = 0;
		float **output = nullptr;
		// Returns samples per channel and 0 at the end. The library owns the output arrays, so
		// there is nothing to free here.
		int got = aDecode(decoder, &channels, &output);
		if (got <= 0)
			break;
		frames += (unsigned long)got;
	}
	aClose(decoder);
	return frames;
}
} // namespace

namespace CantaboBench
{
// Returns a process exit status: 0 for success. Any job other than oggwrite and oggstream runs the
// library's decoder. Without a file name a temporary one is written first, outside the measured
// functions.
int oggCallgrind(const char *aJob, const char *aFile)
{
	if (strcmp(aJob, "oggwrite") == 0)
		return aFile && CantaboBench::writeStreamFile(aFile, "ogg") ? 0 : 1;
	std::string path;
	// An array and not a pointer to a literal, because mkstemp writes the final name into it.
	char temp[] = "/tmp/cantabo_bench_oggXXXXXX";
	if (aFile)
		path = aFile;
	else
	{
		int fd = mkstemp(temp);
		if (fd < 0)
			return 1;
		close(fd);
		path = temp;
		if (!CantaboBench::writeStreamFile(path.c_str(), "ogg"))
		{
			fprintf(stderr, "cannot write an Ogg Vorbis file\n");
			return 1;
		}
	}
	unsigned long frames = 0;
	int status = 0;
	if (strcmp(aJob, "oggstream") == 0)
		frames = callgrindRun_oggstream(path.c_str());
	else
	{
		// RTLD_NOW resolves the symbols here, not lazily inside the measured run; RTLD_LOCAL keeps
		// them from serving other libraries.
		void *library = dlopen("libstb.so.0", RTLD_NOW | RTLD_LOCAL);
		OpenByName open = library ? (OpenByName)dlsym(library, "stb_vorbis_open_filename") : nullptr;
		DecodeFrame decode = library ? (DecodeFrame)dlsym(library, "stb_vorbis_get_frame_float") : nullptr;
		Close closeDecoder = library ? (Close)dlsym(library, "stb_vorbis_close") : nullptr;
		if (open && decode && closeDecoder)
			frames = callgrindRun_oggstb(path.c_str(), open, decode, closeDecoder);
		else
		{
			fprintf(stderr, "no libstb.so.0 with stb_vorbis\n");
			status = 1;
		}
		// Only after the run, as the three function pointers are dead once the library is
		// unloaded.
		if (library)
			dlclose(library);
	}
	// A file named by the caller is kept.
	if (!aFile)
		unlink(path.c_str());
	printf("%s: %lu frames\n", aJob, frames);
	// No frames counts as a failure, whatever status says.
	return frames > 0 ? status : 1;
}
} // namespace CantaboBench

// WAV, FLAC and MP3 from disk: a WavStream voice against the decoding library reading the file
// itself, for
//   valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' cantabo_bench --callgrind=stream --file=F
//   valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' cantabo_bench --callgrind=decoder --file=F
// (bench/callgrind_mix.sh prints both per frame, for a file of each format written with
// --callgrind=streamwrite --file=F --format=wav|flac|mp3).
#include "bench_streams.h"
#include "cantabo_wavstream.h"

#include <mpg123.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr unsigned int STREAM_RATE = 44100;
constexpr unsigned int STREAM_SECONDS = 10;
constexpr unsigned int STREAM_CHANNELS = 2;
constexpr unsigned int READ_FRAMES = 512;
} // namespace

namespace CantaboBench
{
// Writes ten seconds of two-tone stereo in the format named. Returns false for an unknown name or
// if the file can't be opened, which includes a libsndfile built without that format.
bool writeStreamFile(const char *aPath, const char *aFormat)
{
	SF_INFO info;
	memset(&info, 0, sizeof(info));
	info.samplerate = STREAM_RATE;
	info.channels = STREAM_CHANNELS;
	if (strcmp(aFormat, "wav") == 0)
		info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	else if (strcmp(aFormat, "flac") == 0)
		info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
	else if (strcmp(aFormat, "mp3") == 0)
		info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
	else if (strcmp(aFormat, "ogg") == 0)
		info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
	else
		return false;
	SNDFILE *file = sf_open(aPath, SFM_WRITE, &info);
	if (!file)
		return false;
	// Holds one second and is refilled for each, so memory use doesn't grow with the length.
	std::vector<float> frames((size_t)STREAM_RATE * STREAM_CHANNELS);
	for (unsigned int second = 0; second < STREAM_SECONDS; second++)
	{
		for (unsigned int i = 0; i < STREAM_RATE; i++)
		{
			// Time counts from the start of the file, not of the second, so the tones run on
			// without a click at the buffer edges: second 1, i = 0 gives t = 1.0.
			double t = (double)(second * STREAM_RATE + i) / STREAM_RATE;
			// The amplitudes add up to at most 0.5 here and 0.4 on the other channel, so nothing
			// clips.
			frames[2 * i] = (float)(0.3 * sin(2 * M_PI * 220 * t) + 0.2 * sin(2 * M_PI * 331 * t));
			frames[2 * i + 1] = (float)(0.3 * sin(2 * M_PI * 277 * t) + 0.1 * sin(2 * M_PI * 1490 * t));
		}
		sf_writef_float(file, frames.data(), STREAM_RATE);
	}
	sf_close(file);
	return true;
}
} // namespace CantaboBench

namespace
{

// The measured part for the engine. As with the two library runs below, the prefix and noinline
// let callgrind's toggle find it, and opening and closing the file are counted in all three, which
// keeps the totals comparable.
__attribute__((noinline)) unsigned long callgrindRun_stream(const char *aFile)
{
	Cantabo::WavStream stream;
	if (stream.load(aFile) != Cantabo::NO_ERROR)
		return 0;
	Cantabo::AudioSourceInstance *voice = stream.makeInstance();
	voice->init(stream, 0);
	std::vector<float> buffer(READ_FRAMES * voice->mChannels);
	unsigned long frames = 0;
	for (;;)
	{
		unsigned int got = voice->getAudio(buffer.data(), READ_FRAMES, READ_FRAMES);
		frames += got;
		if (got == 0)
			break;
	}
	// Freed before the stream it was made from goes out of scope.
	delete voice;
	return frames;
}

__attribute__((noinline)) unsigned long callgrindRun_sndfile(const char *aFile)
{
	SF_INFO info;
	// libsndfile wants the format field zero when it opens a file for reading; it fills in the
	// rest, including the channel count that sizes the buffer.
	memset(&info, 0, sizeof(info));
	SNDFILE *file = sf_open(aFile, SFM_READ, &info);
	if (!file)
		return 0;
	std::vector<float> buffer((size_t)READ_FRAMES * info.channels);
	unsigned long frames = 0;
	for (;;)
	{
		// Takes and returns frames, so the count needs no division by channels.
		sf_count_t got = sf_readf_float(file, buffer.data(), READ_FRAMES);
		if (got <= 0)
			break;
		frames += (unsigned long)got;
	}
	sf_close(file);
	return frames;
}

// Asks for the file's own rate and channel count with 32-bit float samples, so that mpg123
// delivers floats like the other readers. A file that can't be opened or has no readable format
// gives 0 frames.
__attribute__((noinline)) unsigned long callgrindRun_mpg123(const char *aFile)
{
	mpg123_handle *handle = mpg123_new(nullptr, nullptr);
	if (!handle)
		return 0;
	mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
	unsigned long frames = 0;
	long rate = 0;
	int channels = 0, encoding = 0;
	if (mpg123_open(handle, aFile) == MPG123_OK && mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK)
	{
		// Clears the accepted formats so that the next call leaves exactly one. The output then
		// keeps the channel count on which the buffer size and the frame count below depend.
		mpg123_format_none(handle);
		mpg123_format(handle, rate, channels, MPG123_ENC_FLOAT_32);
		std::vector<float> buffer((size_t)READ_FRAMES * channels);
		for (;;)
		{
			size_t done = 0;
			int status = mpg123_read(handle, (unsigned char *)buffer.data(), buffer.size() * sizeof(float), &done);
			// done is in bytes: a full stereo read of 4096 bytes / (4 * 2) is 512 frames. Added
			// before the status is checked, because the read that reports the end may still
			// deliver samples.
			frames += done / (sizeof(float) * channels);
			if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
				break;
		}
	}
	// Also closes the file if it was opened.
	mpg123_delete(handle);
	return frames;
}

bool isMp3(const char *aFile)
{
	size_t n = strlen(aFile);
	// The length test keeps the pointer from starting before the string. The comparison is
	// case-sensitive, so a name ending in .MP3 goes to libsndfile.
	return n >= 4 && strcmp(aFile + n - 4, ".mp3") == 0;
}
} // namespace

namespace CantaboBench
{
// Returns an exit status, 0 for success. Every job needs a file; aFormat matters to streamwrite
// alone, where null means wav. Any job other than streamwrite and stream reads with the library,
// chosen by the file's extension.
int streamCallgrind(const char *aJob, const char *aFile, const char *aFormat)
{
	if (!aFile)
	{
		fprintf(stderr, "%s needs --file=\n", aJob);
		return 1;
	}
	if (strcmp(aJob, "streamwrite") == 0)
		return writeStreamFile(aFile, aFormat ? aFormat : "wav") ? 0 : 1;
	unsigned long frames = 0;
	if (strcmp(aJob, "stream") == 0)
		frames = callgrindRun_stream(aFile);
	else if (isMp3(aFile))
		frames = callgrindRun_mpg123(aFile);
	else
		frames = callgrindRun_sndfile(aFile);
	printf("%s: %lu frames\n", aJob, frames);
	// An unreadable file and one without sound both give 0 frames, and both count as failure.
	return frames > 0 ? 0 : 1;
}
} // namespace CantaboBench

// Loading costs: a damaged Ogg Vorbis setup refused, an MP3 decoded whole, probed as a stream,
// and a stream voice's jump to a sample with the block read after it (the decoder finishes a jump
// when it is next read).
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
// Reads the file whole. One that can't be opened gives an empty vector and no error.
std::vector<unsigned char> fileBytes(const std::string &aPath)
{
	std::ifstream in(aPath, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ten seconds of a stereo chord at 44.1 kHz as MP3, written once.
const std::vector<unsigned char> &mp3Bytes()
{
	// Built on the first call and shared by the MP3 benchmarks. They fetch it ahead of their timed
	// loops, so the encoding isn't measured, and being static it outlives every sound loaded from
	// it.
	static const std::vector<unsigned char> bytes = []() {
		const std::string path = "/tmp/cantabo_bench_loaders.mp3";
		SF_INFO info = {};
		info.channels = 2;
		info.samplerate = 44100;
		info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
		SNDFILE *out = sf_open(path.c_str(), SFM_WRITE, &info);
		std::vector<float> data(2 * 441000);
		for (size_t i = 0; i < 441000; i++)
			for (int c = 0; c < 2; c++)
				data[2 * i + c] = 0.4f * (float)std::sin(2 * M_PI * (330.0 + 110 * c) * i / 44100.0);
		if (out)
		{
			// Counts frames, not floats: 441000 frames are the 882000 values in data.
			sf_writef_float(out, data.data(), 441000);
			sf_close(out);
		}
		std::vector<unsigned char> read = fileBytes(path);
		std::remove(path.c_str());
		return read;
	}();
	return bytes;
}
} // namespace

static void BM_VorbisDamagedSetupRefused(benchmark::State &aState)
{
	std::string here = __FILE__;
	const std::vector<unsigned char> bytes =
		fileBytes(here.substr(0, here.rfind('/')) + "/../tests/fixtures/slow-vorbis-setup.ogg");
	for (auto _ : aState)
	{
		Wav wav;
		benchmark::DoNotOptimize(wav.loadMem(bytes.data(), (unsigned int)bytes.size(), false, false));
	}
	// The rate is taken over the file's full size, however much of it the loader reads before it
	// gives up.
	aState.SetBytesProcessed((int64_t)aState.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_VorbisDamagedSetupRefused)->Unit(benchmark::kMicrosecond);

static void BM_Mp3DecodedWhole(benchmark::State &aState)
{
	const std::vector<unsigned char> &bytes = mp3Bytes();
	for (auto _ : aState)
	{
		// A new object per iteration, so its construction and destruction are part of the time.
		Wav wav;
		benchmark::DoNotOptimize(wav.loadMem(bytes.data(), (unsigned int)bytes.size(), false, false));
	}
	// A plain number, not a rate: divide the time per iteration by it for the cost of one second
	// of sound, so 50 ms would mean 5 ms.
	aState.counters["seconds_of_sound"] = 10;
}
BENCHMARK(BM_Mp3DecodedWhole)->Unit(benchmark::kMillisecond);

static void BM_Mp3StreamProbed(benchmark::State &aState)
{
	const std::vector<unsigned char> &bytes = mp3Bytes();
	for (auto _ : aState)
	{
		WavStream stream;
		benchmark::DoNotOptimize(stream.loadMem(bytes.data(), (unsigned int)bytes.size(), false, false));
	}
}
BENCHMARK(BM_Mp3StreamProbed)->Unit(benchmark::kMillisecond);

static void BM_Mp3StreamVoiceJumps(benchmark::State &aState)
{
	const std::vector<unsigned char> &bytes = mp3Bytes();
	WavStream stream;
	stream.loadMem(bytes.data(), (unsigned int)bytes.size(), false, false);
	// Declared after stream and therefore destroyed before it.
	std::unique_ptr<AudioSourceInstance> voice(stream.makeInstance());
	voice->init(stream, 0);
	static float scratch[4096];
	static float block[2 * 512];
	double at = 0;
	for (auto _ : aState)
	{
		// Positions run 3.7, 7.4, 1.2, 4.9, 8.6, 2.4 and so on. Staying below 9.9 leaves at least
		// 0.1 s, or 4410 frames, for the 512 read after the jump.
		at = std::fmod(at + 3.7, 9.9); // back and forth over the ten seconds
		voice->seek(at, scratch, 4096);
		// Has to stay in the timed loop: the work that a jump puts off is done in this read.
		benchmark::DoNotOptimize(voice->getAudio(block, 512, 512));
	}
}
// The same 512-frame read without a jump, as the baseline for the benchmark above: the difference
// between the two is what a jump costs. A short block sends the voice back to the start, so the
// reads can go on for any number of iterations.
static void BM_Mp3StreamVoiceReads(benchmark::State &aState)
{
	const std::vector<unsigned char> &bytes = mp3Bytes();
	WavStream stream;
	stream.loadMem(bytes.data(), (unsigned int)bytes.size(), false, false);
	stream.setLooping(true);
	std::unique_ptr<AudioSourceInstance> voice(stream.makeInstance());
	voice->init(stream, 0);
	static float block[2 * 512];
	for (auto _ : aState)
		if (voice->getAudio(block, 512, 512) < 512)
			voice->restart();
}
BENCHMARK(BM_Mp3StreamVoiceReads)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Mp3StreamVoiceJumps)->Unit(benchmark::kMicrosecond);

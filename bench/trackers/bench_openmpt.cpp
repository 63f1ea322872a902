// Cost of the module player: frames per second through a voice, the time a voice takes to start and
// a seek to land (the seek posted on the caller's thread, then a read that waits for the worker to
// render there), with the test's tiny module (two notes on two channels) at 44.1 kHz; and how long
// an engine's seek of a voice of a large module holds the audio mutex.
#include "bench_engine.h"
#include "cantabo_openmpt.h"
#include "cantabo_openmpt_ahead.h"
#include "cantabo_mod_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned int READ_FRAMES = 512; // what the mixer asks a source for
constexpr unsigned int SONG_RATE = 44100;
constexpr unsigned int FRAMES = 10 * SONG_RATE; // rendered per iteration
constexpr int REFILL_MS = 5;                    // far longer than the worker takes to fill a ring

bool loadSong(benchmark::State &aState, Cantabo::Openmpt &aSong)
{
	const std::vector<unsigned char> module = ModFixture::makeModule();
	if (aSong.loadMem(module.data(), (unsigned int)module.size(), true, false) == Cantabo::NO_ERROR)
		return true;
	aState.SkipWithError("the module did not load");
	return false;
}

// A looping voice of aSong, as the engine would start it.
std::unique_ptr<Cantabo::AudioSourceInstance> loopingVoice(Cantabo::Openmpt &aSong)
{
	aSong.setLooping(true);
	std::unique_ptr<Cantabo::AudioSourceInstance> voice(aSong.makeInstance());
	voice->init(aSong, 0);
	return voice;
}

// aFrames stereo frames of aVoice in the mixer's reads.
void readFrames(Cantabo::AudioSourceInstance &aVoice, unsigned int aFrames, std::vector<float> &aBuffer)
{
	for (unsigned int done = 0; done < aFrames; done += READ_FRAMES)
		aVoice.getAudio(aBuffer.data(), READ_FRAMES, READ_FRAMES);
	benchmark::DoNotOptimize(aBuffer.data());
}

void countFrames(benchmark::State &aState, unsigned int aFramesPerIteration)
{
	aState.SetItemsProcessed((int64_t)aState.iterations() * aFramesPerIteration);
	aState.counters["ns_per_sample"] = benchmark::Counter((double)aFramesPerIteration,
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// FRAMES stereo frames of a looping voice per iteration, in the mixer's reads. The time is the
// reader's wall time (it waits for the decoding); the CPU time is the whole process's, decoding
// included.
void BM_OpenmptPerSample(benchmark::State &aState)
{
	Cantabo::Openmpt song;
	if (!loadSong(aState, song))
		return;
	auto voice = loopingVoice(song);
	std::vector<float> buffer(2 * READ_FRAMES);
	for (auto _ : aState)
		readFrames(*voice, FRAMES, buffer);
	countFrames(aState, FRAMES);
}
BENCHMARK(BM_OpenmptPerSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// What the audio thread pays: a voice that plays to a deadline copies a ring the worker has filled.
// Between iterations (not timed) the worker fills the ring again.
void BM_OpenmptReaderPerSample(benchmark::State &aState)
{
	Cantabo::Openmpt song;
	if (!loadSong(aState, song))
		return;
	auto voice = loopingVoice(song);
	static_cast<Cantabo::OpenmptInstance *>(voice.get())->mReaderMayWait = false;
	std::vector<float> buffer(2 * READ_FRAMES);
	for (auto _ : aState)
	{
		readFrames(*voice, Cantabo::OPENMPT_MIN_AHEAD_FRAMES, buffer);
		aState.PauseTiming();
		std::this_thread::sleep_for(std::chrono::milliseconds(REFILL_MS));
		aState.ResumeTiming();
	}
	countFrames(aState, Cantabo::OPENMPT_MIN_AHEAD_FRAMES);
}
BENCHMARK(BM_OpenmptReaderPerSample)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A new voice, ready to play, and its end.
void BM_OpenmptStartVoice(benchmark::State &aState)
{
	Cantabo::Openmpt song;
	if (!loadSong(aState, song))
		return;
	for (auto _ : aState)
	{
		std::unique_ptr<Cantabo::AudioSourceInstance> voice(song.makeInstance());
		benchmark::DoNotOptimize(voice.get());
	}
}
BENCHMARK(BM_OpenmptStartVoice)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A seek back to the first note and on to the second, then one read (of what the worker renders there).
void BM_OpenmptSeek(benchmark::State &aState)
{
	Cantabo::Openmpt song;
	if (!loadSong(aState, song))
		return;
	auto voice = loopingVoice(song);
	std::vector<float> buffer(2 * READ_FRAMES);
	std::vector<float> scratch(4096);
	double to = 0.05;
	for (auto _ : aState)
	{
		voice->seek(to, scratch.data(), (unsigned int)scratch.size());
		voice->getAudio(buffer.data(), READ_FRAMES, READ_FRAMES);
		to = to < 0.1 ? ModFixture::SECOND_ROW * ModFixture::ROW_SECONDS + 0.05 : 0.05;
	}
}
BENCHMARK(BM_OpenmptSeek)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A four-channel module of LARGE_PATTERNS patterns played in order, every row a note of one of 31
// samples of LARGE_SAMPLE_BYTES each: about 4 MB, which libopenmpt takes milliseconds to decode.
constexpr unsigned int LARGE_PATTERNS = 64;
constexpr unsigned int LARGE_SAMPLE_BYTES = 0xFFFE * 2; // the longest a ProTracker sample may be
constexpr unsigned int LARGE_SAMPLES = 31;
constexpr double LARGE_SONG_SECONDS = LARGE_PATTERNS * 64 * ModFixture::ROW_SECONDS;

std::vector<unsigned char> makeLargeModule()
{
	const size_t patternBytes = 64 * 4 * 4;
	std::vector<unsigned char> m(1084 + LARGE_PATTERNS * patternBytes + (size_t)LARGE_SAMPLES * LARGE_SAMPLE_BYTES, 0);
	memcpy(m.data(), "cantabo large", 13);
	for (unsigned int i = 0; i < LARGE_SAMPLES; i++)
	{
		unsigned char *s = m.data() + 20 + 30 * i;
		s[22] = (unsigned char)(LARGE_SAMPLE_BYTES / 2 >> 8);
		s[23] = (unsigned char)(LARGE_SAMPLE_BYTES / 2 & 0xFF);
		s[25] = 64;
		s[29] = 1; // no loop
	}
	m[950] = LARGE_PATTERNS;
	m[951] = 127;
	for (unsigned int p = 0; p < LARGE_PATTERNS; p++)
		m[952 + p] = (unsigned char)p;
	memcpy(m.data() + 1080, "M.K.", 4);
	for (unsigned int p = 0; p < LARGE_PATTERNS; p++)
		for (unsigned int row = 0; row < 64; row++)
			for (unsigned int ch = 0; ch < 4; ch++)
			{
				unsigned char *c = m.data() + 1084 + p * patternBytes + (row * 4 + ch) * 4;
				const unsigned int sample = 1 + (p * 64 + row + ch * 7) % LARGE_SAMPLES;
				const unsigned int period = 214 + 16 * ((row + ch) % 8);
				c[0] = (unsigned char)((sample & 0xF0) | (period >> 8));
				c[1] = (unsigned char)(period & 0xFF);
				c[2] = (unsigned char)((sample & 0x0F) << 4);
			}
	// Each sample a sine of its own period, so that the samples are not all alike.
	unsigned char *samples = m.data() + 1084 + LARGE_PATTERNS * patternBytes;
	for (unsigned int i = 0; i < LARGE_SAMPLES; i++)
		for (unsigned int b = 0; b < LARGE_SAMPLE_BYTES; b++)
			samples[(size_t)i * LARGE_SAMPLE_BYTES + b] =
				(unsigned char)(int8_t)std::lround(100 * std::sin(2 * M_PI * b / (16 + i)));
	return m;
}

// Cantabo::seek of one voice of the large module on an offline engine, back and forth between two
// places a minute apart, a block mixed after each (not timed). The time is what the caller holds
// the audio mutex for: the seek does nothing outside it.
void BM_OpenmptEngineSeekLargeModule(benchmark::State &aState)
{
	const std::vector<unsigned char> module = makeLargeModule();
	Cantabo::Openmpt song;
	if (song.loadMem(module.data(), (unsigned int)module.size(), true, false) != Cantabo::NO_ERROR)
	{
		aState.SkipWithError("the large module did not load");
		return;
	}
	if (!(song.getLength() > 0.9 * LARGE_SONG_SECONDS))
	{
		aState.SkipWithError("the large module is shorter than it was written");
		return;
	}
	CantaboBench::OfflineEngine offline(SONG_RATE, READ_FRAMES, 2, 16);
	song.setLooping(true);
	const Cantabo::handle voice = offline.engine().play(song);
	offline.block();
	double to = 60;
	double longestSeconds = 0;
	for (auto _ : aState)
	{
		const auto start = std::chrono::steady_clock::now();
		offline.engine().seek(voice, to);
		const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		aState.PauseTiming();
		longestSeconds = std::max(longestSeconds, took.count());
		offline.block();
		to = to < 100 ? 120 : 60;
		aState.ResumeTiming();
	}
	aState.counters["module_MB"] = (double)module.size() / 1e6;
	aState.counters["longest_us"] = longestSeconds * 1e6;
}
BENCHMARK(BM_OpenmptEngineSeekLargeModule)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);
} // namespace

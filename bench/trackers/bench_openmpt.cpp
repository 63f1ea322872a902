// Cost of the module player: frames per second through a voice, the time a voice takes to start and
// a seek to land (both on the caller's thread, the seek under the audio mutex), with the test's tiny
// module (two notes on two channels) at 44.1 kHz.
#include "cantabo_openmpt.h"
#include "cantabo_mod_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// A seek back to the first note and on to the second, then one read.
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
} // namespace

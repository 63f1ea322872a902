// How long the audio mutex keeps a caller waiting: an audio thread mixes 512-frame blocks at the pace
// of a 44.1 kHz device (255 looping sample voices, four looping Ogg Vorbis streams and a Speech voice)
// while a caller changes a voice's volume every half millisecond. Reports the caller's wait per call
// (median, 99th percentile, maximum) and the audio thread's time in the mixer per block, which is
// where it holds the mutex (an upper bound of the hold).
#include "bench_engine.h"
#include "bench_streams.h"
#include "cantabo_speech_instance.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
typedef std::chrono::steady_clock Clock;

constexpr unsigned int RATE = 44100;
constexpr unsigned int BLOCK_FRAMES = 512;
constexpr unsigned int BLOCKS = 400; // 4.6 s of sound
constexpr unsigned int SAMPLE_VOICES = 255;
constexpr unsigned int STREAMS = 4;

std::string writeOggFile()
{
	char name[] = "/tmp/cantabo_bench_mutexXXXXXX";
	int fd = mkstemp(name);
	if (fd < 0)
		return "";
	close(fd);
	return CantaboBench::writeStreamFile(name, "ogg") ? name : "";
}

double percentile(std::vector<double> aValues, double aShare)
{
	if (aValues.empty())
		return 0.0;
	std::sort(aValues.begin(), aValues.end());
	size_t i = (size_t)(aShare * (double)(aValues.size() - 1));
	return aValues[i];
}

void BM_AudioMutexWait(benchmark::State &aState)
{
	std::string ogg = writeOggFile();
	if (ogg.empty())
	{
		aState.SkipWithError("cannot write an Ogg Vorbis file");
		return;
	}
	for (auto _ : aState)
	{
		CantaboBench::OfflineEngine offline(RATE, BLOCK_FRAMES, 2, 255);
		Cantabo::Cantabo &engine = offline.engine();
		std::vector<float> table(48000);
		for (size_t i = 0; i < table.size(); i++)
			table[i] = 0.5f * (float)sin(0.031 * (double)i);
		Cantabo::Wav wav;
		wav.loadRawWave(table.data(), (unsigned int)table.size(), 48000.0f, 1, true);
		wav.setLooping(true);
		std::vector<Cantabo::WavStream> streams(STREAMS);
		Cantabo::Speech speech;
		speech.setText("The quick brown fox jumps over the lazy dog, again and again, while the music plays.");
		speech.setLooping(true);
		Cantabo::handle first = engine.play(wav, 1.0f / SAMPLE_VOICES);
		for (unsigned int i = 1; i < SAMPLE_VOICES - STREAMS - 1; i++)
			engine.play(wav, 1.0f / SAMPLE_VOICES, -0.8f + 1.6f * (float)i / SAMPLE_VOICES);
		for (Cantabo::WavStream &stream : streams)
		{
			stream.load(ogg.c_str());
			stream.setLooping(true);
			engine.play(stream, 0.1f);
		}
		engine.play(speech, 0.3f);

		std::vector<double> holds, waits;
		holds.reserve(BLOCKS);
		waits.reserve(BLOCKS * 30);
		std::atomic<bool> running{true};
		std::thread audio([&] {
			const auto period = std::chrono::nanoseconds((long long)BLOCK_FRAMES * 1000000000LL / RATE);
			auto next = Clock::now();
			for (unsigned int b = 0; b < BLOCKS; b++)
			{
				auto t0 = Clock::now();
				offline.block();
				holds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
				next += period;
				std::this_thread::sleep_until(next);
			}
			running = false;
		});
		float volume = 1.0f / SAMPLE_VOICES;
		while (running)
		{
			auto t0 = Clock::now();
			engine.setVolume(first, volume);
			waits.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
			volume = volume > 0.5f / SAMPLE_VOICES ? 0.4f / SAMPLE_VOICES : 1.0f / SAMPLE_VOICES;
			std::this_thread::sleep_for(std::chrono::microseconds(500));
		}
		audio.join();
		aState.counters["wait_median_us"] = percentile(waits, 0.5);
		aState.counters["wait_p99_us"] = percentile(waits, 0.99);
		aState.counters["wait_max_us"] = percentile(waits, 1.0);
		aState.counters["mix_median_us"] = percentile(holds, 0.5);
		aState.counters["mix_max_us"] = percentile(holds, 1.0);
		aState.counters["block_us"] = 1e6 * BLOCK_FRAMES / RATE;
	}
	unlink(ogg.c_str());
}
BENCHMARK(BM_AudioMutexWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

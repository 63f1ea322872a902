// Vizsn's real-time factor: seconds of speech synthesized per second of CPU.
#include "cantabo_vizsn.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr unsigned int BLOCK = 512;
const char *const TEXT = "tama on kissa ja mina olen koira, hyvaa paivaa kaikille ystaville";

void BM_VizsnRealTimeFactor(benchmark::State &aState)
{
	Cantabo::Vizsn vizsn;
	vizsn.setText(TEXT);
	float block[BLOCK];
	double samples = 0;
	for (auto _ : aState)
	{
		std::unique_ptr<Cantabo::AudioSourceInstance> voice(vizsn.makeInstance());
		voice->init(vizsn, 0);
		while (!voice->hasFinished())
			samples += voice->getAudio(block, BLOCK, BLOCK);
		benchmark::DoNotOptimize(block[0]);
	}
	// As a rate: seconds of speech per second of running time.
	aState.counters["speech_s_per_s"] =
		benchmark::Counter(samples / Cantabo::VIZSN_SAMPLE_RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VizsnRealTimeFactor)->Unit(benchmark::kMillisecond);
} // namespace

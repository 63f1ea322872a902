// Cost of the synthesizers per output sample at 44.1 kHz, beside the engine's
// own WavStream decoding an Ogg Vorbis file of the same length; and the cost of making one whole
// effect from a preset.
#include "cantabo_noise.h"
#include "cantabo_sfxr.h"
#include "cantabo_vic.h"
#include "cantabo_wavstream.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr unsigned int SYNTH_BLOCK = 512;     // what the mixer asks a source for
constexpr unsigned int STREAM_SECONDS = 10;   // every source renders this long per iteration
constexpr unsigned int SYNTH_RATE = 44100;
constexpr unsigned int SAMPLES = STREAM_SECONDS * SYNTH_RATE;

// Renders SAMPLES samples of a playing instance per iteration (a looping voice, so it never ends),
// counting samples per channel.
void renderSource(benchmark::State &aState, Cantabo::AudioSource &aSource)
{
	aSource.setLooping(true);
	std::unique_ptr<Cantabo::AudioSourceInstance> voice(aSource.makeInstance());
	if (!voice)
	{
		aState.SkipWithError("no instance");
		return;
	}
	voice->init(aSource, 0);
	std::vector<float> buffer(SYNTH_BLOCK * Cantabo::MAX_CHANNELS);
	for (auto _ : aState)
	{
		for (unsigned int done = 0; done < SAMPLES; done += SYNTH_BLOCK)
		{
			if (voice->getAudio(buffer.data(), SYNTH_BLOCK, SYNTH_BLOCK) < SYNTH_BLOCK)
				voice->restart();
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	aState.SetItemsProcessed((int64_t)aState.iterations() * SAMPLES);
	aState.counters["ns_per_sample"] =
		benchmark::Counter((double)SAMPLES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SfxrPerSample(benchmark::State &aState)
{
	Cantabo::Sfxr sfxr;
	sfxr.loadPreset((int)aState.range(0), 3);
	renderSource(aState, sfxr);
}
BENCHMARK(BM_SfxrPerSample)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_NoisePerSample(benchmark::State &aState)
{
	Cantabo::Noise noise;
	noise.setType((int)aState.range(0));
	renderSource(aState, noise);
}
BENCHMARK(BM_NoisePerSample)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_VicPerSample(benchmark::State &aState)
{
	Cantabo::Vic vic;
	for (int reg = 0; reg < 4; reg++)
		vic.setRegister(reg, (unsigned char)(200 + 10 * reg));
	renderSource(aState, vic);
}
BENCHMARK(BM_VicPerSample)->Unit(benchmark::kMillisecond);

// The reference: WavStream decoding an Ogg Vorbis file (mono, 44.1 kHz, STREAM_SECONDS long) of a
// chirp with some noise, as a recorded effect would be.
void BM_WavStreamOggPerSample(benchmark::State &aState)
{
	const std::string path = "/tmp/cantabo_bench_" + std::to_string(getpid()) + ".ogg";
	SF_INFO info = {};
	info.channels = 1;
	info.samplerate = SYNTH_RATE;
	info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
	SNDFILE *out = sf_open(path.c_str(), SFM_WRITE, &info);
	if (!out)
	{
		aState.SkipWithError("cannot write the Ogg file");
		return;
	}
	std::vector<float> data(SAMPLES);
	uint32_t noise = 1;
	for (unsigned int i = 0; i < SAMPLES; i++)
	{
		noise = noise * 1664525u + 1013904223u;
		data[i] = 0.4f * (float)std::sin(0.02 * i + 0.000001 * (double)i * i) + 0.05f * ((float)(noise >> 8) / 16777216.0f - 0.5f);
	}
	sf_writef_float(out, data.data(), SAMPLES);
	sf_close(out);
	Cantabo::WavStream stream;
	if (stream.load(path.c_str()) != Cantabo::NO_ERROR)
	{
		aState.SkipWithError("the Ogg file did not load");
		unlink(path.c_str());
		return;
	}
	renderSource(aState, stream);
	unlink(path.c_str());
}
BENCHMARK(BM_WavStreamOggPerSample)->Unit(benchmark::kMillisecond);

// One whole effect: the preset's parameters, a voice, and every sample until it ends.
void BM_SfxrPresetSound(benchmark::State &aState)
{
	Cantabo::Sfxr sfxr;
	std::vector<float> buffer(SYNTH_BLOCK);
	int64_t samples = 0;
	int seed = 0;
	for (auto _ : aState)
	{
		sfxr.loadPreset((int)aState.range(0), seed++ & 15);
		std::unique_ptr<Cantabo::AudioSourceInstance> voice(sfxr.makeInstance());
		voice->init(sfxr, 0);
		while (!voice->hasFinished())
			samples += voice->getAudio(buffer.data(), SYNTH_BLOCK, SYNTH_BLOCK);
		benchmark::DoNotOptimize(buffer.data());
	}
	aState.counters["samples_per_sound"] = benchmark::Counter((double)samples / (double)aState.iterations());
}
BENCHMARK(BM_SfxrPresetSound)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
} // namespace

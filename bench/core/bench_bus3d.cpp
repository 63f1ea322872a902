// Costs of the 3D update and of mixing voices through a bus instead of straight into the output.
#include "bench_engine.h"
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_bus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned int BENCH_RATE = 44100;
constexpr unsigned int BENCH_FRAMES = 2048;

// An endless sine at the output rate, one channel, copied from a table of one block so that the
// source costs little beside the mixing.
class SineSource : public Cantabo::AudioSource
{
public:
	float mTable[Cantabo::SAMPLE_GRANULARITY];
	SineSource()
	{
		for (unsigned int i = 0; i < Cantabo::SAMPLE_GRANULARITY; i++)
			mTable[i] = 0.25f * sinf(0.031f * (float)i);
	}
	~SineSource() override { stop(); }
	Cantabo::AudioSourceInstance *makeInstance() override;
};

class SineInstance : public Cantabo::AudioSourceInstance
{
public:
	const float *mTable;
	explicit SineInstance(const float *aTable) : mTable(aTable) {}
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int) override
	{
		memcpy(aBuffer, mTable, sizeof(float) * aSamplesToRead);
		return aSamplesToRead;
	}
	bool hasFinished() override { return false; }
};

Cantabo::AudioSourceInstance *SineSource::makeInstance()
{
	return new SineInstance(mTable);
}

// An engine driven by hand, without an audio thread.
struct Engine : CantaboBench::OfflineEngine
{
	explicit Engine(unsigned int aActiveVoices) : OfflineEngine(BENCH_RATE, BENCH_FRAMES, 2, aActiveVoices) {}
};

// One 3D update of aVoices moving voices (argument: voices).
void BM_Update3d(benchmark::State &aState)
{
	const unsigned int voices = (unsigned int)aState.range(0);
	Engine engine(16);
	SineSource sound;
	sound.set3dAttenuation(Cantabo::ATTEN_INVERSE, 1.0f);
	std::vector<Cantabo::handle> handles;
	for (unsigned int i = 0; i < voices; i++)
		handles.push_back(engine.mEngine->play3d(sound, (float)i, 1.0f, -2.0f, -3.0f, 0.0f, 0.0f));
	float step = 0;
	for (auto _ : aState)
	{
		step += 0.01f;
		engine.mEngine->set3dListenerPosition(step, 0.0f, 0.0f);
		engine.mEngine->update3dAudio();
	}
	aState.SetItemsProcessed((int64_t)aState.iterations() * voices);
}
BENCHMARK(BM_Update3d)->ArgName("voices")->Arg(16)->Arg(255)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A 2048-frame block of aVoices sines, mixed straight into the output (argument 1 = 0) or through
// a bus (argument 1 = 1).
void BM_MixBus(benchmark::State &aState)
{
	const unsigned int voices = (unsigned int)aState.range(0);
	const bool throughBus = aState.range(1) != 0;
	Engine engine(voices + 1);
	SineSource sound;
	Cantabo::Bus bus;
	if (throughBus)
		engine.mEngine->play(bus);
	for (unsigned int i = 0; i < voices; i++)
	{
		const float volume = 1.0f / (float)voices;
		if (throughBus)
			bus.play(sound, volume);
		else
			engine.mEngine->play(sound, volume);
	}
	engine.block();
	for (auto _ : aState)
	{
		engine.block();
		benchmark::DoNotOptimize(engine.mOut.data());
	}
	aState.SetItemsProcessed((int64_t)aState.iterations() * BENCH_FRAMES);
}
BENCHMARK(BM_MixBus)->ArgNames({"voices", "bus"})->Args({16, 0})->Args({16, 1})->Unit(benchmark::kMicrosecond);
} // namespace

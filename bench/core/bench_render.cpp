// Rendering into a file (initRender, render): seconds of audio written per second of real time, for
// 16 and 255 looping 48 kHz mono voices mixed to 44.1 kHz stereo 16-bit, file writing included.
//   cantabo_bench --benchmark_filter=Render
// The "audio_s" counter is the rate (seconds of audio per second).
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Measures how fast the engine renders a mix to disk. One looping source holds a precomputed sine
// table, and each voice reads that shared table through its own position, so the sources cost
// little beside the mixing. The benchmark starts its voices once, then each iteration renders one
// more second with the same engine and voices.
constexpr float SOURCE_RATE = 48000.0f;
constexpr unsigned int TABLE_FRAMES = 96000;  // two seconds, looped
constexpr double SECONDS_PER_ITERATION = 1.0;

class LoopSource : public Cantabo::AudioSource
{
public:
	std::vector<float> mTable;
	LoopSource() : mTable(TABLE_FRAMES)
	{
		mChannels = 1;
		mNativeRate = SOURCE_RATE;
		for (unsigned int i = 0; i < TABLE_FRAMES; i++)
			mTable[i] = 0.5f * (float)std::sin(0.031 * i);
		setLooping(true);
	}
	// Voices point into mTable, so they are stopped here, before the members are destroyed.
	~LoopSource() override { stop(); }
	Cantabo::AudioSourceInstance *makeInstance() override;
};

class LoopInstance : public Cantabo::AudioSourceInstance
{
public:
	LoopSource *mParent;
	unsigned int mPosition = 0;
	explicit LoopInstance(LoopSource *aParent) : mParent(aParent) {}
	// The unnamed buffer size would space the channels apart; with one channel there is nothing to
	// space.
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int) override
	{
		for (unsigned int i = 0; i < aSamplesToRead; i++)
		{
			aBuffer[i] = mParent->mTable[mPosition];
			// Wraps inside the read, from 95999 to 0, so every request is filled completely and
			// the voice never reports an end.
			mPosition = mPosition + 1 < TABLE_FRAMES ? mPosition + 1 : 0;
		}
		return aSamplesToRead;
	}
	bool hasFinished() override { return false; }
	Cantabo::result restart() override
	{
		mPosition = 0;
		return Cantabo::NO_ERROR;
	}
};

Cantabo::AudioSourceInstance *LoopSource::makeInstance() { return new LoopInstance(this); }

void Render(benchmark::State &aState)
{
	const unsigned int voices = (unsigned int)aState.range(0);
	// The process id keeps benchmarks running at the same time from writing to one file.
	const std::string path = "/tmp/cantabo_bench_render_" + std::to_string(getpid()) + ".wav";
	Cantabo::Cantabo engine;
	if (engine.initRender(path.c_str(), Cantabo::RENDER_PCM16, 0) != Cantabo::NO_ERROR)
	{
		aState.SkipWithError("the render file cannot be created");
		return;
	}
	engine.setMaxActiveVoiceCount(voices);
	// Declared after the engine, so it is destroyed first and its stop() still finds the engine
	// alive.
	LoopSource source;
	for (unsigned int i = 0; i < voices; i++)
		engine.play(source, 1.0f / voices, 0.0f);
	for (auto _ : aState)
		if (engine.render(SECONDS_PER_ITERATION) != Cantabo::NO_ERROR)
		{
			aState.SkipWithError("the render stopped");
			break;
		}
	aState.counters["audio_s"] = benchmark::Counter(SECONDS_PER_ITERATION * aState.iterations(), benchmark::Counter::kIsRate);
	engine.stopAll();
	engine.deinit();
	std::remove(path.c_str());
}
BENCHMARK(Render)->Arg(16)->Arg(255)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

// Cost of the mixer and the FFT, beside the plain loop that the mixer is measured against.
//
//   cantabo_bench [google benchmark options]
//   cantabo_bench --callgrind=mix|plain --voices=N [--blocks=B]
//       [--channels=C] [--rate=R] [--resampler=0|1|2] [--outputs=O] [--fade=1]
// The second form mixes B blocks of 2048 frames (N looping 48 kHz mono voices, linear resampling,
// stereo output, unless the options change the mixer's job) inside a function named callgrindRun_mix or callgrindRun_plain, for
//   valgrind --tool=callgrind --toggle-collect='*callgrindRun_*' cantabo_bench --callgrind=mix --voices=16
// whose instruction count divided by B x 2048 x N is the cost per output frame and voice
// (bench/callgrind_mix.sh runs both jobs for each case and prints the comparison).
#include "bench_engine.h"
#include "bench_ogg.h"
#include "bench_streams.h"
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_fft.h"
#include "cantabo_fftfilter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned int OUTPUT_RATE = 44100;
constexpr unsigned int BLOCK_FRAMES = 2048;
constexpr float SOURCE_RATE = 48000.0f;
constexpr unsigned int SOURCE_SECONDS = 2;

// A decoded sample held in memory, read the way a stored sound is: copies out of a table.
class TableSource : public Cantabo::AudioSource
{
public:
	std::vector<float> mData; // channel after channel
	unsigned int mLength;
	TableSource(unsigned int aChannels, float aRate, unsigned int aLength) : mLength(aLength)
	{
		mChannels = aChannels;
		mNativeRate = aRate;
		mData.resize((size_t)aLength * aChannels);
		for (unsigned int c = 0; c < aChannels; c++)
			for (unsigned int i = 0; i < aLength; i++)
				mData[(size_t)c * aLength + i] = 0.5f * (float)sin(0.031 * i + c);
		setLooping(true);
	}
	~TableSource() override { stop(); }
	Cantabo::AudioSourceInstance *makeInstance() override;
};

class TableInstance : public Cantabo::AudioSourceInstance
{
public:
	TableSource *mParent;
	unsigned int mPosition = 0;
	explicit TableInstance(TableSource *aParent) : mParent(aParent) {}
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override
	{
		unsigned int left = mParent->mLength - mPosition;
		unsigned int count = aSamplesToRead < left ? aSamplesToRead : left;
		for (unsigned int c = 0; c < mChannels; c++)
			memcpy(aBuffer + c * aBufferSize, mParent->mData.data() + (size_t)c * mParent->mLength + mPosition,
				count * sizeof(float));
		mPosition += count;
		return count;
	}
	bool hasFinished() override { return mPosition >= mParent->mLength; }
	Cantabo::result restart() override
	{
		mPosition = 0;
		mStreamPosition = 0;
		return Cantabo::NO_ERROR;
	}
};

Cantabo::AudioSourceInstance *TableSource::makeInstance()
{
	return new TableInstance(this);
}

// An engine driven by hand (no audio thread), with aVoices looping voices of one source.
struct MixSetup : CantaboBench::OfflineEngine
{
	std::unique_ptr<TableSource> mSource;

	std::vector<Cantabo::handle> mVoices;

	MixSetup(unsigned int aVoices, unsigned int aSourceChannels, unsigned int aResampler, unsigned int aOutputs,
		float aSourceRate = SOURCE_RATE)
		: OfflineEngine(OUTPUT_RATE, BLOCK_FRAMES, aOutputs, aVoices < 255 ? (aVoices ? aVoices : 1) : 255)
	{
		mEngine->setMainResampler(aResampler);
		mSource.reset(new TableSource(aSourceChannels, aSourceRate, (unsigned int)aSourceRate * SOURCE_SECONDS));
		for (unsigned int i = 0; i < aVoices; i++)
			mVoices.push_back(
				mEngine->play(*mSource, 1.0f / (float)aVoices, -0.8f + 1.6f * (float)i / (float)aVoices));
		block(); // first block: ramps settle, buffers are handed out
	}
	// Every voice fades to silence over aSeconds, so that each block ramps its gains.
	void fadeAll(double aSeconds)
	{
		for (Cantabo::handle h : mVoices)
			mEngine->fadeVolume(h, 0.0f, aSeconds);
		block();
	}
	~MixSetup()
	{
		mSource.reset();
		mEngine.reset();
	}
};

// Runs aBlock once per iteration and reports the cost per output frame (and per frame and voice)
// and how many times faster than real time the blocks were made.
template <class Block> void measureBlocks(benchmark::State &aState, unsigned int aVoices, Block aBlock)
{
	auto start = std::chrono::steady_clock::now();
	for (auto _ : aState)
		aBlock();
	double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	double frames = (double)aState.iterations() * BLOCK_FRAMES;
	aState.counters["ns_per_frame"] = ns / frames;
	aState.counters["ns_per_frame_voice"] = ns / (frames * (aVoices ? aVoices : 1));
	aState.counters["realtime_x"] = (frames / OUTPUT_RATE) / (ns * 1e-9);
}

// Arguments: voices, source channels, resampler, output channels.
void BM_Mix(benchmark::State &aState)
{
	unsigned int voices = (unsigned int)aState.range(0);
	MixSetup setup(voices, (unsigned int)aState.range(1), (unsigned int)aState.range(2),
		(unsigned int)aState.range(3));
	measureBlocks(aState, voices, [&]() {
		setup.block();
		benchmark::DoNotOptimize(setup.mOut.data());
	});
}
BENCHMARK(BM_Mix)
	->ArgNames({"voices", "src_ch", "resampler", "out_ch"})
	->ArgsProduct({{1, 16, 64, 255}, {1, 2}, {0, 1, 2}, {2, 8}})
	->Unit(benchmark::kMicrosecond);

// The reference job: linear interpolation of a mono 48 kHz float source at 48000/44100, accumulated
// with a constant gain into a stereo accumulator, one plain loop per voice.
struct PlainSetup
{
	std::vector<float> mSource;
	std::vector<float> mAccumulator;
	std::vector<double> mPosition;
	unsigned int mVoices;
	explicit PlainSetup(unsigned int aVoices)
		: mSource((size_t)SOURCE_RATE * SOURCE_SECONDS + 1), mAccumulator(2 * BLOCK_FRAMES), mPosition(aVoices, 0.0),
		  mVoices(aVoices)
	{
		for (size_t i = 0; i < mSource.size(); i++)
			mSource[i] = 0.5f * (float)sin(0.031 * i);
	}
	void block()
	{
		const double step = SOURCE_RATE / OUTPUT_RATE;
		const double end = (double)(mSource.size() - 1);
		memset(mAccumulator.data(), 0, mAccumulator.size() * sizeof(float));
		for (unsigned int v = 0; v < mVoices; v++)
		{
			const float *src = mSource.data();
			float *acc = mAccumulator.data();
			const float left = 0.5f / mVoices, right = 0.4f / mVoices;
			double pos = mPosition[v];
			for (unsigned int j = 0; j < BLOCK_FRAMES; j++)
			{
				unsigned int i = (unsigned int)pos;
				float f = (float)(pos - i);
				float s = src[i] + (src[i + 1] - src[i]) * f;
				acc[2 * j] += s * left;
				acc[2 * j + 1] += s * right;
				pos += step;
				if (pos >= end)
					pos -= end;
			}
			mPosition[v] = pos;
		}
	}
};

void BM_PlainLoop(benchmark::State &aState)
{
	unsigned int voices = (unsigned int)aState.range(0);
	PlainSetup setup(voices);
	measureBlocks(aState, voices, [&]() {
		setup.block();
		benchmark::DoNotOptimize(setup.mAccumulator.data());
	});
}
BENCHMARK(BM_PlainLoop)->ArgName("voices")->Arg(1)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMicrosecond);

void BM_FFT(benchmark::State &aState)
{
	unsigned int size = (unsigned int)aState.range(0);
	std::vector<float> buffer(size);
	for (unsigned int i = 0; i < size; i++)
		buffer[i] = (float)sin(0.1 * i);
	std::vector<float> work = buffer;
	for (auto _ : aState)
	{
		memcpy(work.data(), buffer.data(), size * sizeof(float));
		Cantabo::FFT::fft(work.data(), size);
		benchmark::DoNotOptimize(work.data());
	}
}
BENCHMARK(BM_FFT)->ArgName("floats")->Arg(256)->Arg(1024);

void BM_IFFT256(benchmark::State &aState)
{
	std::vector<float> buffer(256);
	for (unsigned int i = 0; i < 256; i++)
		buffer[i] = (float)sin(0.1 * i);
	std::vector<float> work = buffer;
	for (auto _ : aState)
	{
		memcpy(work.data(), buffer.data(), sizeof(float) * 256);
		Cantabo::FFT::ifft256(work.data());
		benchmark::DoNotOptimize(work.data());
	}
}
BENCHMARK(BM_IFFT256);

// One 512-sample stereo block through a spectral filter (four frames per channel).
void BM_FFTFilterBlock(benchmark::State &aState)
{
	Cantabo::FFTFilter filter;
	std::unique_ptr<Cantabo::FilterInstance> instance(filter.makeInstance());
	std::vector<float> block(2 * 512);
	auto start = std::chrono::steady_clock::now();
	for (auto _ : aState)
	{
		for (unsigned int i = 0; i < block.size(); i++)
			block[i] = (float)(i % 97) * 0.01f;
		instance->filter(block.data(), 512, 512, 2, (float)OUTPUT_RATE, 0.0);
		benchmark::DoNotOptimize(block.data());
	}
	double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	aState.counters["realtime_x"] = ((double)aState.iterations() * 512 / OUTPUT_RATE) / (ns * 1e-9);
}
BENCHMARK(BM_FFTFilterBlock);

// Entry points for instruction counting; not inlined so that callgrind can toggle on them.
__attribute__((noinline)) void callgrindRun_mix(MixSetup &aSetup, unsigned int aBlocks)
{
	for (unsigned int b = 0; b < aBlocks; b++)
		aSetup.block();
}

__attribute__((noinline)) void callgrindRun_plain(PlainSetup &aSetup, unsigned int aBlocks)
{
	for (unsigned int b = 0; b < aBlocks; b++)
		aSetup.block();
}

const char *option(int aArgc, char **aArgv, const char *aName)
{
	size_t length = strlen(aName);
	for (int i = 1; i < aArgc; i++)
		if (strncmp(aArgv[i], aName, length) == 0)
			return aArgv[i] + length;
	return nullptr;
}

unsigned int numberOption(int aArgc, char **aArgv, const char *aName, unsigned int aDefault)
{
	const char *text = option(aArgc, aArgv, aName);
	return text ? (unsigned int)atoi(text) : aDefault;
}
} // namespace

int main(int argc, char **argv)
{
	if (const char *what = option(argc, argv, "--callgrind="))
	{
		if (strncmp(what, "ogg", 3) == 0)
			return CantaboBench::oggCallgrind(what, option(argc, argv, "--file="));
		if (strncmp(what, "stream", 6) == 0 || strcmp(what, "decoder") == 0)
			return CantaboBench::streamCallgrind(what, option(argc, argv, "--file="), option(argc, argv, "--format="));
		unsigned int voices = numberOption(argc, argv, "--voices=", 16);
		unsigned int blocks = numberOption(argc, argv, "--blocks=", 20);
		if (strcmp(what, "mix") == 0)
		{
			// The mixer's job can be varied: source channels and rate, resampler, output channels, and a
			// volume fade that runs on every voice through all the blocks.
			unsigned int channels = numberOption(argc, argv, "--channels=", 1);
			unsigned int rate = numberOption(argc, argv, "--rate=", (unsigned int)SOURCE_RATE);
			unsigned int resampler = numberOption(argc, argv, "--resampler=", Cantabo::RESAMPLE_LINEAR);
			unsigned int outputs = numberOption(argc, argv, "--outputs=", 2);
			bool fade = numberOption(argc, argv, "--fade=", 0) != 0;
			MixSetup setup(voices, channels, resampler, outputs, (float)rate);
			if (fade)
				setup.fadeAll(1000.0);
			callgrindRun_mix(setup, blocks);
		}
		else
		{
			PlainSetup setup(voices);
			setup.block();
			callgrindRun_plain(setup, blocks);
		}
		printf("%s: %u voices, %u blocks of %u frames = %.0f frame-voices\n", what, voices, blocks, BLOCK_FRAMES,
			(double)voices * blocks * BLOCK_FRAMES);
		return 0;
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

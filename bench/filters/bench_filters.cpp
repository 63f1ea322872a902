// Cost of every filter on a 512-frame stereo block at 44.1 kHz, in ns per frame, beside a plain
// loop of the same arithmetic written here (the "Plain" benchmarks). The spectral filters are
// compared with FFTFilter, whose framework they share.
#include "cantabo_bassboostfilter.h"
#include "cantabo_biquadresonantfilter.h"
#include "cantabo_dcremovalfilter.h"
#include "cantabo_duckfilter.h"
#include "cantabo_echofilter.h"
#include "cantabo_eqfilter.h"
#include "cantabo_fftfilter.h"
#include "cantabo_flangerfilter.h"
#include "cantabo_freeverbfilter.h"
#include "cantabo_lofifilter.h"
#include "cantabo_robotizefilter.h"
#include "cantabo_waveform.h"
#include "cantabo_waveshaperfilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Samples lie channel after channel, not interleaved: sample i of channel c is at c * FRAMES + i,
// so the right channel starts at index 512.
constexpr unsigned int FRAMES = 512;
constexpr unsigned int CHANNELS = 2;
constexpr float RATE = 44100.0f;

// The block every iteration starts from: two channels of a busy signal.
struct Block
{
	// mInput stays as the constructor filled it; mWork is the copy that gets processed in place
	// and overwritten.
	std::vector<float> mInput, mWork;
	Block() : mInput(FRAMES * CHANNELS), mWork(FRAMES * CHANNELS)
	{
		for (unsigned int c = 0; c < CHANNELS; c++)
			for (unsigned int i = 0; i < FRAMES; i++)
				mInput[c * FRAMES + i] = (float)(0.4 * sin(0.05 * i * (c + 1)) + 0.2 * sin(1.7 * i));
	}
	// Restores the work buffer before each run. Without the copy, each iteration would process the
	// output of the last, and the signal would drift away from the intended one. The copy falls
	// inside the timed loop for filters and plain loops alike, so it adds the same cost to both
	// sides.
	float *fresh()
	{
		memcpy(mWork.data(), mInput.data(), mInput.size() * sizeof(float));
		return mWork.data();
	}
};

// The counter multiplies FRAMES by the iterations, divides by the time and inverts the result,
// which gives seconds per frame: 1000 iterations in 5.12 ms are 512,000 frames, so 1e-8 s or 10
// ns. A frame here covers both channels.
void perFrame(benchmark::State &aState)
{
	aState.counters["ns_per_frame"] = benchmark::Counter((double)FRAMES,
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One instance serves the whole run, so whatever it remembers between blocks carries on as it
// would in playback. Set the filter's parameters before calling, since the instance is made here.
void runFilter(benchmark::State &aState, Cantabo::Filter &aFilter)
{
	std::unique_ptr<Cantabo::FilterInstance> instance(aFilter.makeInstance());
	Block block;
	double t = 0;
	instance->filter(block.fresh(), FRAMES, FRAMES, CHANNELS, RATE, t); // sizes its buffers
	for (auto _ : aState)
	{
		// Stream time moves on by one block, 512 / 44100 or about 11.6 ms, before each call. RATE
		// is a float, so this is no integer division.
		t += FRAMES / RATE;
		float *data = block.fresh();
		instance->filter(data, FRAMES, FRAMES, CHANNELS, RATE, t);
		benchmark::DoNotOptimize(data);
		// Together with DoNotOptimize this makes the compiler treat the samples as read, so it
		// can't drop the stores that are being measured.
		benchmark::ClobberMemory();
	}
	perFrame(aState);
}

// ---- The filters ----
void BM_Biquad(benchmark::State &aState)
{
	Cantabo::BiquadResonantFilter f;
	runFilter(aState, f);
}
void BM_Echo(benchmark::State &aState)
{
	Cantabo::EchoFilter f;
	runFilter(aState, f);
}
void BM_Lofi(benchmark::State &aState)
{
	Cantabo::LofiFilter f;
	runFilter(aState, f);
}
void BM_Flanger(benchmark::State &aState)
{
	Cantabo::FlangerFilter f;
	runFilter(aState, f);
}
void BM_DCRemoval(benchmark::State &aState)
{
	Cantabo::DCRemovalFilter f;
	runFilter(aState, f);
}
void BM_WaveShaper(benchmark::State &aState)
{
	Cantabo::WaveShaperFilter f;
	f.setParams(0.6f);
	runFilter(aState, f);
}
void BM_Robotize(benchmark::State &aState)
{
	Cantabo::RobotizeFilter f;
	runFilter(aState, f);
}
void BM_Freeverb(benchmark::State &aState)
{
	Cantabo::FreeverbFilter f;
	runFilter(aState, f);
}
void BM_Duck(benchmark::State &aState)
{
	Cantabo::DuckFilter f; // no engine: the gain ramps, nothing is looked up
	runFilter(aState, f);
}
void BM_FFTFilter(benchmark::State &aState)
{
	Cantabo::FFTFilter f;
	runFilter(aState, f);
}
void BM_Eq(benchmark::State &aState)
{
	Cantabo::EqFilter f;
	f.setParam(2, 2.0f);
	runFilter(aState, f);
}
void BM_Bassboost(benchmark::State &aState)
{
	Cantabo::BassboostFilter f;
	runFilter(aState, f);
}

// ---- Plain loops of the same arithmetic ----
template <class Loop> void runPlain(benchmark::State &aState, Loop aLoop)
{
	Block block;
	aLoop(block.fresh());
	for (auto _ : aState)
	{
		float *data = block.fresh();
		aLoop(data);
		benchmark::DoNotOptimize(data);
		benchmark::ClobberMemory();
	}
	perFrame(aState);
}

// Direct-form biquad with a wet mix, per channel.
void BM_PlainBiquad(benchmark::State &aState)
{
	// Per channel: the last two inputs, then the last two outputs. Loaded into locals for the
	// block and stored back after it, so the recursion runs on across block edges.
	float state[CHANNELS][4] = {};
	const float a0 = 0.0048f, a1 = 0.0096f, a2 = 0.0048f, b1 = -1.9f, b2 = 0.92f, w = 1.0f;
	runPlain(aState, [&](float *aData) {
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			float *x = aData + c * FRAMES;
			float x1 = state[c][0], x2 = state[c][1], y1 = state[c][2], y2 = state[c][3];
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				float in = x[n];
				// b1 and b2 are subtracted, so the negative b1 adds 1.9 * y1. A constant input
				// settles at 0.0192 / (1 - 1.9 + 0.92) = 0.96 of its level.
				float y = a0 * in + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
				x[n] = in + (y - in) * w;
				// The older value must move first, or x2 would receive the new input. The input
				// comes from in because x[n] already holds the output.
				x2 = x1;
				x1 = in;
				y2 = y1;
				y1 = y;
			}
			state[c][0] = x1, state[c][1] = x2, state[c][2] = y1, state[c][3] = y2;
		}
	});
}

// Ring-buffer echo with feedback and smoothing.
void BM_PlainEcho(benchmark::State &aState)
{
	const unsigned int length = 13231;
	std::vector<float> line(length * CHANNELS, 0.0f);
	// Shared by both channels, and moved only after both have run from the same start.
	unsigned int offset = 0;
	const float g = 0.7f, f = 0.0f, w = 1.0f;
	runPlain(aState, [&](float *aData) {
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			float *x = aData + c * FRAMES, *buffer = line.data() + c * length;
			unsigned int p = offset;
			// The sample written just before p. Adding length first keeps the unsigned index from
			// wrapping below zero: p = 0 gives 13230.
			float last = buffer[(p + length - 1) % length];
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				float in = x[n];
				// buffer[p] still holds the value from one full length ago and must be read before
				// the next line replaces it. With g = 0.7 the repeats fade to 0.7, 0.49 and so on.
				float v = in + ((1.0f - f) * buffer[p] + f * last) * g;
				buffer[p] = v;
				last = v;
				x[n] = in + (v - in) * w;
				p = p + 1 == length ? 0 : p + 1;
			}
		}
		offset = (offset + FRAMES) % length;
	});
}

// One-pole DC blocker.
void BM_PlainDCBlocker(benchmark::State &aState)
{
	float state[CHANNELS][2] = {};
	const float r = 0.995f;
	runPlain(aState, [&](float *aData) {
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			float *x = aData + c * FRAMES;
			float x1 = state[c][0], y1 = state[c][1];
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				// A constant input cancels in x[n] - x1, and what is left decays by r per sample:
				// a step of 1 gives 1, 0.995, 0.990, and about 0.37 after 200 samples.
				float y = x[n] - x1 + r * y1;
				// Keep the raw input before the output overwrites it on the next line.
				x1 = x[n];
				x[n] = y;
				y1 = y;
			}
			state[c][0] = x1, state[c][1] = y1;
		}
	});
}

// Moving-average DC removal, as the filter does it.
void BM_PlainMovingAverage(benchmark::State &aState)
{
	const unsigned int length = 4410;
	std::vector<float> window(length * CHANNELS, 0.0f);
	// Running sum of each channel's window. It starts at zero to match the zeroed window, and is a
	// double because rounding errors stay in it from block to block.
	double sums[CHANNELS] = {};
	unsigned int offset = 0;
	const float w = 1.0f;
	runPlain(aState, [&](float *aData) {
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			float *x = aData + c * FRAMES, *buffer = window.data() + c * length;
			unsigned int p = offset;
			double sum = sums[c];
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				// Adds the new sample and takes out the one it replaces, so the sum needs no pass
				// over the 4410 entries. The old entry has to be read before it is overwritten.
				sum += (double)x[n] - buffer[p];
				buffer[p] = x[n];
				// Subtracts the window's mean. With a constant input of 1 the sum reaches 4410
				// once the window is full, and the output becomes 0.
				x[n] += ((x[n] - (float)(sum * (1.0 / length))) - x[n]) * w;
				p = p + 1 == length ? 0 : p + 1;
			}
			sums[c] = sum;
		}
		offset = (offset + FRAMES) % length;
	});
}

// Eight low-pass-feedback combs and four all-passes per channel.
void BM_PlainReverb(benchmark::State &aState)
{
	// A circular buffer with one index for both reading and writing, so the delay equals the
	// buffer's size. mStore is the low-pass memory of the combs; the all-passes leave it alone.
	struct Line
	{
		std::vector<float> mBuffer;
		unsigned int mIndex = 0;
		float mStore = 0;
	};
	const unsigned int combSizes[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
	const unsigned int allpassSizes[4] = {556, 441, 341, 225};
	Line combs[CHANNELS][8], allpasses[CHANNELS][4];
	for (unsigned int c = 0; c < CHANNELS; c++)
	{
		// The second channel's lines are 23 samples longer (1116 becomes 1139). Both channels are
		// fed the same mono input, so equal lengths would give two identical outputs.
		for (unsigned int i = 0; i < 8; i++)
			combs[c][i].mBuffer.assign(combSizes[i] + 23 * c, 0.0f);
		for (unsigned int i = 0; i < 4; i++)
			allpasses[c][i].mBuffer.assign(allpassSizes[i] + 23 * c, 0.0f);
	}
	const float feedback = 0.84f, damp1 = 0.2f, damp2 = 0.8f, gain = 0.015f, wet1 = 3.0f, wet2 = 0.0f, dry = 0.0f;
	runPlain(aState, [&](float *aData) {
		// Written for exactly two channels, unlike the loops that run over CHANNELS.
		float *left = aData, *right = aData + FRAMES;
		for (unsigned int n = 0; n < FRAMES; n++)
		{
			float input = (left[n] + right[n]) * gain;
			float out[CHANNELS] = {0, 0};
			for (unsigned int c = 0; c < CHANNELS; c++)
			{
				for (Line &comb : combs[c])
				{
					float o = comb.mBuffer[comb.mIndex];
					// damp1 and damp2 add up to 1, so the low-pass leaves a steady level unchanged
					// and feedback alone, at 0.84, sets how fast low frequencies die away.
					comb.mStore = o * damp2 + comb.mStore * damp1;
					comb.mBuffer[comb.mIndex] = input + comb.mStore * feedback;
					if (++comb.mIndex == comb.mBuffer.size())
						comb.mIndex = 0;
					out[c] += o;
				}
				for (Line &allpass : allpasses[c])
				{
					float b = allpass.mBuffer[allpass.mIndex];
					// Store before out[c] changes below, as both lines need the stage's input. A
					// single 1 into an empty line gives -1 at once, then 1 and 0.5 one and two
					// line lengths later.
					allpass.mBuffer[allpass.mIndex] = out[c] + b * 0.5f;
					if (++allpass.mIndex == allpass.mBuffer.size())
						allpass.mIndex = 0;
					out[c] = b - out[c];
				}
			}
			float l = left[n], r = right[n];
			left[n] = out[0] * wet1 + out[1] * wet2 + l * dry;
			right[n] = out[1] * wet1 + out[0] * wet2 + r * dry;
		}
	});
}

// Sample and hold with quantisation, and the wet mix.
void BM_PlainLofi(benchmark::State &aState)
{
	float held[CHANNELS] = {}, skip[CHANNELS] = {};
	// Samples to skip between two captures: 44100 / 4000 - 1 = 10.025, the capture itself being
	// the one taken off.
	const float hold = RATE / 4000.0f - 1.0f, m = 8.0f, inv = 1.0f / 8.0f, w = 1.0f;
	runPlain(aState, [&](float *aData) {
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			float *x = aData + c * FRAMES;
			float h = held[c], s = skip[c];
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				if (s > 0)
					s -= 1.0f;
				else
				{
					// Adding instead of assigning keeps the fraction left over, so captures come
					// 11.025 samples apart on average although each gap is a whole number.
					s += hold;
					// Rounds down to steps of 1/8, towards minus infinity: 0.3 becomes 0.25 and
					// -0.3 becomes -0.375.
					h = floorf(m * x[n]) * inv;
				}
				x[n] += (h - x[n]) * w;
			}
			held[c] = h, skip[c] = s;
		}
	});
}

// The shaping curve and the wet mix.
void BM_PlainWaveShaper(benchmark::State &aState)
{
	const float k = 3.0f, w = 1.0f;
	runPlain(aState, [&](float *aData) {
		// No state is kept, so one loop runs straight through both channels.
		for (unsigned int i = 0; i < FRAMES * CHANNELS; i++)
		{
			float x = aData[i];
			// With k = 3 the curve is 4x / (1 + 3|x|): 0.5 becomes 0.8, while 0 and 1 stay where
			// they are.
			aData[i] = x + ((k + 1.0f) * x / (1.0f + k * fabsf(x)) - x) * w;
		}
	});
}

// A delay line read at a cosine-swept delay.
void BM_PlainFlanger(benchmark::State &aState)
{
	const unsigned int length = 4410, maxDelay = 221;
	std::vector<float> line(length * CHANNELS, 0.0f);
	unsigned int offset = 0;
	double phase = 0;
	const double step = 10.0 * 2 * M_PI / RATE;
	const float w = 1.0f;
	runPlain(aState, [&](float *aData) {
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			float *x = aData + c * FRAMES, *buffer = line.data() + c * length;
			unsigned int p = offset;
			double ph = phase;
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				// The cast comes before the division, so this is a whole-number halving: cosine 1
				// gives 442 / 2 = 221, 0 gives 110 and -1 gives 0. The delay has to stay below
				// length.
				unsigned int back = (unsigned int)floor(maxDelay * (cos(ph) + 1.0)) / 2;
				ph += step;
				// Write before reading, so that a delay of 0 returns the current sample and not
				// one from a full length ago.
				buffer[p] = x[n];
				// Avoids an unsigned underflow: p = 100 with a delay of 221 reads index 4289.
				float y = buffer[p >= back ? p - back : p + length - back];
				x[n] += ((x[n] + y) * 0.5f - x[n]) * w;
				p = p + 1 == length ? 0 : p + 1;
			}
		}
		// Advanced once for both channels, which therefore sweep together; fmod keeps the phase
		// small over a long run.
		phase = fmod(phase + step * FRAMES, 2 * M_PI);
		offset = (offset + FRAMES) % length;
	});
}

// An envelope from the shared waveform function.
void BM_PlainRobotize(benchmark::State &aState)
{
	unsigned int position = 0;
	const unsigned int period = 1470;
	const float w = 1.0f;
	runPlain(aState, [&](float *aData) {
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			unsigned int i = position;
			float *x = aData + c * FRAMES;
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				float in = x[n];
				// i stays below period, so the phase passed runs from 0 to 1469/1470 and never
				// reaches 1. At 44.1 kHz one period is 1/30 s.
				x[n] = in + ((Cantabo::waveformSample(0, (float)i / (float)period) + 0.5f) * in - in) * w;
				i = i + 1 == period ? 0 : i + 1;
			}
		}
		position = (position + FRAMES) % period;
	});
}

// A linear gain ramp.
void BM_PlainDuck(benchmark::State &aState)
{
	float gain = 1.0f;
	const float w = 1.0f;
	runPlain(aState, [&](float *aData) {
		float g = gain;
		for (unsigned int c = 0; c < CHANNELS; c++)
		{
			// Each channel starts from the same gain, so both get the same ramp.
			g = gain;
			float *x = aData + c * FRAMES;
			for (unsigned int n = 0; n < FRAMES; n++)
			{
				g = g < 1.0f ? g + 1e-4f : 1.0f;
				x[n] += (g * x[n] - x[n]) * w;
			}
		}
		// Keeps the ramp moving for as long as the benchmark runs: from 0.5 a block ends near
		// 0.551, the next near 0.602, and the gain drops back to 0.5. Left alone it would reach 1
		// and stay there.
		gain = g > 0.6f ? 0.5f : g;
	});
}
} // namespace

// Each filter is followed by its plain loop, so the pairs stand together in the report; DC removal
// has two. The three spectral filters at the end have none.
BENCHMARK(BM_Biquad);
BENCHMARK(BM_PlainBiquad);
BENCHMARK(BM_Echo);
BENCHMARK(BM_PlainEcho);
BENCHMARK(BM_DCRemoval);
BENCHMARK(BM_PlainDCBlocker);
BENCHMARK(BM_PlainMovingAverage);
BENCHMARK(BM_Freeverb);
BENCHMARK(BM_PlainReverb);
BENCHMARK(BM_Lofi);
BENCHMARK(BM_PlainLofi);
BENCHMARK(BM_WaveShaper);
BENCHMARK(BM_PlainWaveShaper);
BENCHMARK(BM_Flanger);
BENCHMARK(BM_PlainFlanger);
BENCHMARK(BM_Robotize);
BENCHMARK(BM_PlainRobotize);
BENCHMARK(BM_Duck);
BENCHMARK(BM_PlainDuck);
BENCHMARK(BM_FFTFilter);
BENCHMARK(BM_Eq);
BENCHMARK(BM_Bassboost);

// The FFT module against a direct DFT, and the spectral filter framework: latency, block independence,
// wet mix, and that a hook sees (and changes) the true spectrum of the real input.
#include "cantabo_fft.h"
#include "cantabo_fftfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <complex>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Cantabo;

namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr float RATE = 44100.0f;

std::vector<float> noise(unsigned int aCount, unsigned int aSeed)
{
	std::mt19937 random(aSeed);
	std::uniform_real_distribution<float> value(-1.0f, 1.0f);
	std::vector<float> v(aCount);
	for (float &x : v)
		x = value(random);
	return v;
}

// Direct transform of interleaved complex points.
std::vector<std::complex<double>> dft(const std::vector<float> &aPoints, int aSign)
{
	size_t n = aPoints.size() / 2;
	std::vector<std::complex<double>> out(n);
	for (size_t k = 0; k < n; k++)
		for (size_t j = 0; j < n; j++)
			out[k] += std::complex<double>(aPoints[2 * j], aPoints[2 * j + 1]) *
				std::polar(1.0, aSign * 2.0 * PI * (double)(j * k % n) / (double)n);
	return out;
}

TEST(FFT, MatchesTheDirectTransformForEverySize)
{
	for (unsigned int size = 4; size <= 2048; size *= 2)
	{
		std::vector<float> x = noise(size, size);
		std::vector<std::complex<double>> expected = dft(x, -1);
		std::vector<float> y = x;
		FFT::fft(y.data(), size);
		double tolerance = 1e-5 * size;
		for (unsigned int k = 0; k < size / 2; k++)
		{
			ASSERT_NEAR(y[2 * k], expected[k].real(), tolerance) << size << " bin " << k;
			ASSERT_NEAR(y[2 * k + 1], expected[k].imag(), tolerance) << size << " bin " << k;
		}
	}
}

TEST(FFT, InverseAfterForwardRestoresTheInput)
{
	for (unsigned int size = 4; size <= 2048; size *= 2)
	{
		std::vector<float> x = noise(size, 7 * size);
		std::vector<float> y = x;
		FFT::fft(y.data(), size);
		FFT::ifft(y.data(), size);
		for (unsigned int i = 0; i < size; i++)
			ASSERT_NEAR(y[i], x[i], 1e-5) << size << " " << i;
	}
}

TEST(FFT, UnitImpulseHasAFlatSpectrum)
{
	for (unsigned int size : {4u, 256u, 1024u})
	{
		std::vector<float> x(size, 0.0f);
		x[0] = 1.0f;
		FFT::fft(x.data(), size);
		for (unsigned int k = 0; k < size / 2; k++)
		{
			ASSERT_FLOAT_EQ(x[2 * k], 1.0f);
			ASSERT_FLOAT_EQ(x[2 * k + 1], 0.0f);
		}
	}
}

TEST(FFT, FixedSizeEntriesAreTheGeneralTransform)
{
	std::vector<float> x = noise(1024, 3);
	std::vector<float> a = x, b = x;
	FFT::fft1024(a.data());
	FFT::fft(b.data(), 1024);
	EXPECT_EQ(a, b);
	std::vector<float> c(x.begin(), x.begin() + 256), d = c;
	FFT::fft256(c.data());
	FFT::fft(d.data(), 256);
	EXPECT_EQ(c, d);
	FFT::ifft256(c.data());
	FFT::ifft(d.data(), 256);
	EXPECT_EQ(c, d);
}

TEST(FFT, SizesThatAreNotPowersOfTwoLeaveTheBuffer)
{
	std::vector<float> x = noise(24, 1), y = x;
	FFT::fft(y.data(), 24);
	EXPECT_EQ(x, y);
	FFT::ifft(y.data(), 2);
	EXPECT_EQ(x, y);
}

TEST(FFT, RealSpectrumSplitGivesTheSpectrumOfTheRealSamples)
{
	std::vector<float> x = noise(256, 11);
	std::vector<float> packed = x;
	FFT::fft(packed.data(), 256);
	float nyquist;
	FFT::realSpectrumFromPacked(packed.data(), 128, nyquist);
	for (unsigned int k = 0; k <= 128; k++)
	{
		std::complex<double> expected;
		for (unsigned int n = 0; n < 256; n++)
			expected += (double)x[n] * std::polar(1.0, -2.0 * PI * (double)(n * k % 256) / 256.0);
		std::complex<double> got = k < 128 ? std::complex<double>(packed[2 * k], packed[2 * k + 1]) : nyquist;
		ASSERT_NEAR(got.real(), expected.real(), 1e-3) << k;
		ASSERT_NEAR(got.imag(), expected.imag(), 1e-3) << k;
	}
	FFT::packedFromRealSpectrum(packed.data(), 128, nyquist);
	FFT::ifft(packed.data(), 256);
	for (unsigned int n = 0; n < 256; n++)
		ASSERT_NEAR(packed[n], x[n], 1e-5) << n;
}

// Every target (x86-64 with or without AVX, ARM with NEON or with plain floats) must compute the
// very same bits, so that what is heard does not depend on the machine. The input comes from integer
// arithmetic, the output is folded into a 64-bit FNV-1a digest; the value was recorded on x86-64 and
// changes only when the transform's arithmetic is changed on purpose.
TEST(FFT, ResultsAreTheSameBitsOnEveryTarget)
{
	uint64_t digest = 1469598103934665603ull;
	auto fold = [&](const float *aValues, unsigned int aCount) {
		for (unsigned int i = 0; i < aCount; i++)
		{
			uint32_t bits;
			memcpy(&bits, aValues + i, sizeof(bits));
			digest = (digest ^ bits) * 1099511628211ull;
		}
	};
	uint32_t state = 12345;
	auto fill = [&](float *aValues, unsigned int aCount) {
		for (unsigned int i = 0; i < aCount; i++)
		{
			state = state * 1664525u + 1013904223u;
			aValues[i] = (float)((int32_t)state >> 8) / 8388608.0f;
		}
	};
	std::vector<float> x(4096);
	for (unsigned int size = 4; size <= 4096; size *= 2)
	{
		fill(x.data(), size);
		FFT::fft(x.data(), size);
		fold(x.data(), size);
		FFT::ifft(x.data(), size);
		fold(x.data(), size);
	}
	fill(x.data(), FFT_FRAME);
	float nyquist;
	FFT::fft(x.data(), FFT_FRAME);
	FFT::realSpectrumFromPacked(x.data(), FFT_BINS, nyquist);
	fold(x.data(), FFT_FRAME);
	fold(&nyquist, 1);
	FFT::packedFromRealSpectrum(x.data(), FFT_BINS, nyquist);
	FFT::ifft(x.data(), FFT_FRAME);
	fold(x.data(), FFT_FRAME);
	EXPECT_EQ(digest, 0x7ee1fc673b57df5aull);
}

// A spectral filter instance whose hook is given by the test; counts the frames it sees.
class HookInstance : public FFTFilterInstance
{
public:
	std::function<void(HookInstance &, float *, unsigned int, float)> mHook;
	unsigned int mFrames = 0;
	void processSpectrum(float *aFFTBuffer, unsigned int aSamples, float aSamplerate, ::Cantabo::time, unsigned int,
		unsigned int) override
	{
		mFrames++;
		EXPECT_EQ(aSamples, FFT_BINS);
		if (mHook)
			mHook(*this, aFFTBuffer, aSamples, aSamplerate);
	}
};

// Runs aInput (aChannels channels of equal length) through the instance in blocks of the given sizes.
std::vector<std::vector<float>> run(FilterInstance &aInstance, std::vector<std::vector<float>> aInput,
	const std::vector<unsigned int> &aBlocks)
{
	size_t length = aInput[0].size();
	unsigned int channels = (unsigned int)aInput.size();
	size_t done = 0;
	for (size_t b = 0; done < length; b++)
	{
		unsigned int n = aBlocks[b % aBlocks.size()];
		if (n > length - done)
			n = (unsigned int)(length - done);
		unsigned int stride = n + 3;
		std::vector<float> block(stride * channels);
		for (unsigned int c = 0; c < channels; c++)
			for (unsigned int i = 0; i < n; i++)
				block[c * stride + i] = aInput[c][done + i];
		aInstance.filter(block.data(), n, stride, channels, RATE, 0.0);
		for (unsigned int c = 0; c < channels; c++)
			for (unsigned int i = 0; i < n; i++)
				aInput[c][done + i] = block[c * stride + i];
		done += n;
	}
	return aInput;
}

TEST(FFTFilter, UnchangedSpectrumGivesTheInputExactlyOneLatencyLate)
{
	const std::vector<std::vector<unsigned int>> cuts = {{100, 300, 512, 1, 135, 1000}, {128}, {4096}, {1, 2, 3}};
	for (const std::vector<unsigned int> &blocks : cuts)
	{
		HookInstance instance;
		std::vector<float> left = noise(5000, 1), right = noise(5000, 2);
		std::vector<std::vector<float>> out = run(instance, {left, right}, blocks);
		for (unsigned int i = 0; i < 5000; i++)
		{
			float expectedLeft = i < FFT_LATENCY ? 0.0f : left[i - FFT_LATENCY];
			float expectedRight = i < FFT_LATENCY ? 0.0f : right[i - FFT_LATENCY];
			ASSERT_NEAR(out[0][i], expectedLeft, 1e-5) << "sample " << i << " blocks of " << blocks[0];
			ASSERT_NEAR(out[1][i], expectedRight, 1e-5) << "sample " << i << " blocks of " << blocks[0];
		}
		EXPECT_EQ(instance.mFrames, 2 * (5000 / FFT_HOP));
	}
}

TEST(FFTFilter, DryMixPassesTheInputWhileTheFramesGoOn)
{
	HookInstance instance;
	instance.setFilterParameter(0, 0.0f);
	std::vector<float> x = noise(1000, 5);
	std::vector<std::vector<float>> out = run(instance, {x}, {333});
	for (unsigned int i = 0; i < 1000; i++)
		ASSERT_EQ(out[0][i], x[i]);
	EXPECT_EQ(instance.mInputPos[0], FFT_INPUT_START + 1000);
	EXPECT_EQ(instance.mFrames, 1000 / FFT_HOP);
}

TEST(FFTFilter, HalfWetMixesInputAndDelayedInput)
{
	HookInstance instance;
	instance.setFilterParameter(0, 0.5f);
	std::vector<float> x = noise(1000, 6);
	std::vector<std::vector<float>> out = run(instance, {x}, {200});
	for (unsigned int i = FFT_LATENCY; i < 1000; i++)
		ASSERT_NEAR(out[0][i], 0.5f * (x[i] + x[i - FFT_LATENCY]), 1e-5) << i;
}

TEST(FFTFilter, BlockShorterThanTheHopMakesNoFrame)
{
	HookInstance instance;
	std::vector<float> x = noise(127, 8);
	std::vector<std::vector<float>> out = run(instance, {x}, {127});
	EXPECT_EQ(instance.mFrames, 0u);
	for (float v : out[0])
		ASSERT_EQ(v, 0.0f); // still inside the latency
	run(instance, {{0.5f}}, {1});
	EXPECT_EQ(instance.mFrames, 1u);
}

TEST(FFTFilter, PositionsKeepWorkingWhenTheyWrapAround)
{
	HookInstance instance;
	const unsigned int shift = 0u - 4 * FFT_RING; // the counters pass 2^32 within the run
	for (unsigned int c = 0; c < MAX_CHANNELS; c++)
	{
		instance.mInputPos[c] += shift;
		instance.mOutputPos[c] += shift;
		instance.mOutputReadPos[c] += shift;
	}
	std::vector<float> x = noise(4000, 9);
	std::vector<std::vector<float>> out = run(instance, {x}, {300});
	for (unsigned int i = FFT_LATENCY; i < 4000; i++)
		ASSERT_NEAR(out[0][i], x[i - FFT_LATENCY], 1e-5) << i;
	EXPECT_LT(instance.mInputPos[0], shift);
}

std::vector<float> tone(double aFrequency, unsigned int aCount, float aAmplitude = 0.5f)
{
	std::vector<float> v(aCount);
	for (unsigned int i = 0; i < aCount; i++)
		v[i] = aAmplitude * (float)sin(2 * PI * aFrequency * i / RATE);
	return v;
}

// Amplitude of the component at aFrequency in samples aFrom .. aFrom + aCount (Hann-windowed).
double amplitudeAt(const std::vector<float> &aSignal, double aFrequency, unsigned int aFrom, unsigned int aCount)
{
	std::complex<double> sum;
	double weight = 0;
	for (unsigned int i = 0; i < aCount; i++)
	{
		double w = 0.5 - 0.5 * cos(2 * PI * i / aCount);
		sum += w * (double)aSignal[aFrom + i] * std::polar(1.0, -2 * PI * aFrequency * (aFrom + i) / RATE);
		weight += w;
	}
	return 2.0 * std::abs(sum) / weight;
}

double decibels(double aRatio)
{
	return 20.0 * log10(aRatio);
}

// The hooks see bins of a real signal: halving every magnitude after the doubling of the
// magnitude/phase form is unity, and a tone comes out at its own frequency only.
TEST(FFTFilter, UnityHookPassesAToneWithoutAnImage)
{
	HookInstance instance;
	instance.mHook = [](HookInstance &aSelf, float *aBins, unsigned int aCount, float) {
		aSelf.toMagnitudePhase(aBins, aCount);
		for (unsigned int i = 0; i < aCount; i++)
			aBins[2 * i] *= 0.5f;
		aSelf.fromMagnitudePhase(aBins, aCount);
	};
	std::vector<float> in = tone(1000.0, 8192);
	std::vector<float> out = run(instance, {in}, {512})[0];
	double level = amplitudeAt(out, 1000.0, 2048, 4096);
	EXPECT_NEAR(level, 0.5, 0.01);
	EXPECT_LT(decibels(amplitudeAt(out, RATE / 2 - 1000.0, 2048, 4096) / level), -40.0);
	EXPECT_LT(decibels(amplitudeAt(out, RATE / 4 + 1000.0, 2048, 4096) / level), -40.0);
	EXPECT_LT(decibels(amplitudeAt(out, RATE / 4 - 1000.0, 2048, 4096) / level), -40.0);
}

TEST(FFTFilter, BinsAreSpacedByTheFrameLength)
{
	const unsigned int bin = 20;
	double frequency = bin * RATE / FFT_FRAME;
	HookInstance instance;
	std::vector<float> magnitude(FFT_BINS, 0.0f);
	instance.mHook = [&](HookInstance &aSelf, float *aBins, unsigned int aCount, float) {
		std::vector<float> copy(aBins, aBins + 2 * aCount);
		aSelf.toMagnitudePhase(copy.data(), aCount);
		for (unsigned int i = 0; i < aCount; i++)
			magnitude[i] = copy[2 * i];
	};
	run(instance, {tone(frequency, 1024)}, {1024});
	for (unsigned int i = 0; i < FFT_BINS; i++)
	{
		if (i == bin)
			continue;
		ASSERT_LT(magnitude[i], 0.01f * magnitude[bin]) << i;
	}
	EXPECT_NEAR(magnitude[bin], 2 * 0.5 * FFT_FRAME / 2, 1.0); // doubled magnitude of a full-frame tone
}

TEST(FFTFilter, ClearingTheUpperBinsRemovesOnlyHighFrequencies)
{
	HookInstance instance;
	instance.mHook = [](HookInstance &, float *aBins, unsigned int aCount, float) {
		for (unsigned int i = aCount / 2; i < aCount; i++)
			aBins[2 * i] = aBins[2 * i + 1] = 0;
	};
	std::vector<float> low = tone(1000.0, 8192, 0.3f), high = tone(15000.0, 8192, 0.3f), mixed(8192);
	for (unsigned int i = 0; i < 8192; i++)
		mixed[i] = low[i] + high[i];
	std::vector<float> out = run(instance, {mixed}, {441})[0];
	EXPECT_NEAR(amplitudeAt(out, 1000.0, 2048, 4096), 0.3, 0.01);
	EXPECT_LT(amplitudeAt(out, 15000.0, 2048, 4096), 0.3 * 0.01);
}

// Tones above and below the centre of their strongest bin (bins are RATE / 256 apart): the phase
// change is wrapped into one turn around the bin's own advance, so both sides are measured alike.
TEST(FFTFilter, PhaseVocoderMeasuresTheTrueFrequency)
{
	for (double frequency : {1234.5, 1350.0, 1100.0, 5000.0, 4950.0})
	{
		SCOPED_TRACE(frequency);
		HookInstance instance;
		float measured = 0;
		instance.mHook = [&](HookInstance &aSelf, float *aBins, unsigned int aCount, float aRate) {
			std::vector<float> copy(aBins, aBins + 2 * aCount);
			aSelf.toMagnitudePhase(copy.data(), aCount);
			aSelf.toMagnitudeFrequency(copy.data(), aCount, aRate, 0);
			unsigned int peak = 0;
			for (unsigned int i = 1; i < aCount; i++)
				if (copy[2 * i] > copy[2 * peak])
					peak = i;
			measured = copy[2 * peak + 1];
		};
		run(instance, {tone(frequency, 4096)}, {512});
		EXPECT_NEAR(measured, frequency, 1.0);
	}
}

TEST(FFTFilter, DefaultHookMovesALowToneUpAnOctave)
{
	FFTFilter filter;
	FilterInstance *instance = filter.makeInstance();
	const double frequency = 700.0;
	std::vector<float> out = run(*instance, {tone(frequency, 16384, 0.25f)}, {512})[0];
	delete instance;
	double up = amplitudeAt(out, 2 * frequency, 4096, 8192);
	double same = amplitudeAt(out, frequency, 4096, 8192);
	EXPECT_GT(up, 0.25);       // the magnitude/phase form doubles it
	EXPECT_LT(same, 0.1 * up);
}

// The default hook analyses and synthesises only the bins it keeps; the same octave shift worked out
// on every bin through the public steps gives the same sound.
TEST(FFTFilter, DefaultHookSoundsLikeTheShiftOverEveryBin)
{
	HookInstance everyBin;
	everyBin.mHook = [](HookInstance &aSelf, float *aBuffer, unsigned int aSamples, float aRate) {
		aSelf.toMagnitudePhase(aBuffer, aSamples);
		aSelf.toMagnitudeFrequency(aBuffer, aSamples, aRate, 0);
		std::vector<float> low(aBuffer, aBuffer + 2 * aSamples);
		std::fill(aBuffer, aBuffer + 2 * aSamples, 0.0f);
		for (unsigned int i = 0; i < aSamples / 8; i++)
		{
			aBuffer[4 * i] = low[2 * i];
			aBuffer[4 * i + 1] = 2.0f * low[2 * i + 1];
		}
		aSelf.fromMagnitudeFrequency(aBuffer, aSamples, aRate, 0);
		aSelf.fromMagnitudePhase(aBuffer, aSamples);
	};
	FFTFilter filter;
	std::unique_ptr<FilterInstance> shipped(filter.makeInstance());
	std::vector<float> input = noise(8192, 99);
	for (unsigned int i = 0; i < input.size(); i++)
		input[i] = 0.5f * input[i] + 0.4f * (float)sin(2.0 * PI * 600.0 * i / RATE);
	std::vector<float> expected = run(everyBin, {input}, {512, 100})[0];
	std::vector<float> got = run(*shipped, {input}, {512, 100})[0];
	bool sounded = false;
	for (size_t i = 0; i < got.size(); i++)
	{
		ASSERT_NEAR(got[i], expected[i], 1e-6f) << "sample " << i;
		sounded = sounded || fabsf(got[i]) > 0.01f;
	}
	EXPECT_TRUE(sounded);
}

// Synthesis phases that have run for hours (here set far out, where a float keeps no fraction of a
// turn) are kept within one turn, so the octave-up tone comes out as it does from a new instance.
TEST(FFTFilter, LongPlayKeepsTheSynthesisPhasesPrecise)
{
	FFTFilter filter;
	const double frequency = 700.0;
	const std::vector<float> input = tone(frequency, 16384, 0.25f);
	std::unique_ptr<FilterInstance> fresh(filter.makeInstance());
	const double expected = amplitudeAt(run(*fresh, {input}, {512})[0], 2 * frequency, 4096, 8192);

	std::unique_ptr<FilterInstance> aged(filter.makeInstance());
	std::vector<float> first(64, 0.0f);
	aged->filter(first.data(), 64, 64, 1, RATE, 0.0); // the tables exist from the first block on
	FFTFilterInstance &spectral = static_cast<FFTFilterInstance &>(*aged);
	for (unsigned int i = 0; i < FFT_PHASE_SLOTS; i++)
		spectral.mPhaseAccum[i] = 3.0e7f;
	std::vector<float> shifted(input.size() - 64);
	std::copy(input.begin() + 64, input.end(), shifted.begin());
	const double heard = amplitudeAt(run(*aged, {shifted}, {512})[0], 2 * frequency, 4096 - 64, 8192);
	EXPECT_NEAR(heard, expected, 0.05 * expected);
}

TEST(FFTFilter, ChannelsBeyondTheFirstBlocksPassThrough)
{
	HookInstance instance;
	run(instance, {noise(300, 1)}, {300});
	std::vector<float> block(2 * 100, 0.25f);
	instance.filter(block.data(), 100, 100, 2, RATE, 0.0);
	for (unsigned int i = 0; i < 100; i++)
		ASSERT_EQ(block[100 + i], 0.25f);
}
} // namespace

// The octave-weighted noise generator: its colours, and the same noise whatever the block sizes.
#include "cantabo_fft.h"
#include "cantabo_noise.h"
#include "cantabo_synth_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Cantabo;
using namespace SynthTest;

namespace
{
constexpr unsigned int FFT_POINTS = 4096;
constexpr unsigned int SEGMENTS = 127; // half-overlapping Hann windows
constexpr double RATE = 44100.0;
constexpr unsigned int BANDS = 7;      // octaves from 86 Hz up to 11 kHz

// Power per bin of what a weighting should give: the fresh value's flat spectrum plus each held
// octave's, an i.i.d. value held H = 2^(j+1) + 1 samples having the power (sin(pi f H) / sin(pi f))^2 / H.
double modelPower(double aCyclesPerSample, const float *aWeights)
{
	double p = 1;
	const double s = std::sin(M_PI * aCyclesPerSample);
	for (unsigned int j = 0; j < NOISE_OCTAVES; j++)
	{
		const double h = (double)(2u << j) + 1;
		const double d = std::sin(M_PI * aCyclesPerSample * h) / s;
		p += (double)aWeights[j] * aWeights[j] * d * d / h;
	}
	return p;
}

// Mean power of octave band b (86.13 * 2^b Hz up to twice that) in dB, by bins of FFT_POINTS.
template <class PowerOfBin> std::vector<double> bandLevels(PowerOfBin aPower)
{
	std::vector<double> levels;
	for (unsigned int b = 0; b < BANDS; b++)
	{
		const double lo = 86.13 * std::pow(2.0, b), hi = 2 * lo;
		const unsigned int first = (unsigned int)(lo / RATE * FFT_POINTS) + 1, last = (unsigned int)(hi / RATE * FFT_POINTS);
		double sum = 0;
		for (unsigned int k = first; k <= last; k++)
			sum += aPower(k);
		levels.push_back(10 * std::log10(sum / (last - first + 1)));
	}
	return levels;
}

TEST(Noise, EachTypesSpectrumFollowsItsOctaveWeights)
{
	// Slope in dB per octave from the 172 Hz octave to the 11 kHz one, as the weights give it: the
	// fastest octaves dominate the white type's few held values, pink-like falls by about 3 dB per
	// octave, brown-like steeper, and the falling weights of type 3 less steeply than brown.
	struct Case
	{
		int mType;
		double mSlope;
	};
	const Case cases[] = {{0, -0.57}, {1, -3.36}, {2, -5.19}, {3, -2.95}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE("type " + std::to_string(c.mType));
		Noise noise;
		noise.setType(c.mType);
		auto voice = instanceOf(noise);
		const size_t length = (size_t)(SEGMENTS + 1) * FFT_POINTS / 2;
		std::vector<float> out = render(*voice, length);
		ASSERT_EQ(out.size(), length);
		std::vector<double> power(FFT_POINTS / 2, 0.0);
		std::vector<float> frame(2 * FFT_POINTS);
		for (unsigned int seg = 0; seg < SEGMENTS; seg++)
		{
			for (unsigned int i = 0; i < FFT_POINTS; i++)
			{
				const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / FFT_POINTS);
				frame[2 * i] = (float)(w * out[(size_t)seg * FFT_POINTS / 2 + i]);
				frame[2 * i + 1] = 0;
			}
			FFT::fft(frame.data(), 2 * FFT_POINTS);
			for (unsigned int k = 0; k < FFT_POINTS / 2; k++)
				power[k] += (double)frame[2 * k] * frame[2 * k] + (double)frame[2 * k + 1] * frame[2 * k + 1];
		}
		std::vector<double> measured = bandLevels([&power](unsigned int k) { return power[k]; });
		std::vector<double> model =
			bandLevels([&noise](unsigned int k) { return modelPower((double)k / FFT_POINTS, noise.mOctaveScale); });
		const double modelSlope = (model[6] - model[1]) / 5, measuredSlope = (measured[6] - measured[1]) / 5;
		EXPECT_NEAR(modelSlope, c.mSlope, 0.01);
		EXPECT_NEAR(measuredSlope, c.mSlope, 0.2);
		// Band by band, the shape (levels relative to the top band) is the model's within 1 dB.
		for (unsigned int b = 0; b < BANDS; b++)
			EXPECT_NEAR(measured[b] - measured[6], model[b] - model[6], 1.0) << "band " << b;
	}
}

TEST(Noise, TheSameSeedGivesTheSameNoiseWhateverTheBlockSizes)
{
	Noise noise;
	noise.setType(NOISE_BROWNISH);
	auto first = instanceOf(noise);
	std::vector<float> whole = render(*first, 20000, 512);
	const unsigned int sizes[] = {1, 3, 100, 511, 512, 513, 1000, 2, 4096};
	for (unsigned int size : sizes)
	{
		auto other = instanceOf(noise);
		std::vector<float> got = render(*other, 20000, size);
		EXPECT_EQ(got, whole) << "blocks of " << size;
	}
	auto mixed = instanceOf(noise);
	std::vector<float> got;
	std::vector<float> buffer(4096);
	for (size_t i = 0; got.size() < 20000; i++)
	{
		unsigned int want = sizes[i % 9] < 20000 - got.size() ? sizes[i % 9] : (unsigned int)(20000 - got.size());
		ASSERT_EQ(mixed->getAudio(buffer.data(), want, 4096), want);
		got.insert(got.end(), buffer.begin(), buffer.begin() + want);
	}
	EXPECT_EQ(got, whole) << "blocks of changing sizes";
	EXPECT_FALSE(mixed->hasFinished());
}

TEST(Noise, EveryOctaveHoldsForItsSpanAcrossBlocks)
{
	// Octave 9 alone, far louder than the fresh value: the output steps where octave 9 draws anew,
	// first after 513 samples and then every 1025, though it is read in blocks of 512.
	Noise noise;
	noise.setOctaveScale(0, 0, 0, 0, 0, 0, 0, 0, 0, 1000);
	auto voice = instanceOf(noise);
	std::vector<float> out = render(*voice, 6000, 512);
	std::vector<size_t> steps;
	for (size_t i = 1; i < out.size(); i++)
		if (std::fabs(out[i] - out[i - 1]) > 0.002f)
			steps.push_back(i);
	EXPECT_EQ(steps, (std::vector<size_t>{512, 1537, 2562, 3587, 4612, 5637}));

	// The fastest octave: held 3 samples, so with type 0 every sample is a fresh value plus one
	// that changes at samples 1, 4, 7, ...
	noise.setOctaveScale(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
	noise.setOctaveScale(1000, 0, 0, 0, 0, 0, 0, 0, 0, 0);
	auto fast = instanceOf(noise);
	out = render(*fast, 40, 5);
	steps.clear();
	for (size_t i = 1; i < out.size(); i++)
		if (std::fabs(out[i] - out[i - 1]) > 0.002f)
			steps.push_back(i);
	for (size_t k = 0; k < steps.size(); k++)
		EXPECT_EQ(steps[k], 1 + 3 * k);
	EXPECT_GE(steps.size(), 12u);
}

TEST(Noise, WeightsThatCouldOverflowOrBlastAreRefused)
{
	struct Case
	{
		const char *mWhat;
		float mWeights[10];
		bool mTaken;
	};
	const Case cases[] = {
		{"ten huge weights, whose sum overflows", {3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f}, false},
		{"one huge weight", {1, 0, 0, 0, 0, 0, 0, 0, 0, 1e30f}, false},
		{"huge weights that cancel", {3e38f, -3e38f, 0, 0, 0, 0, 0, 0, 0, 0}, false},
		{"a tiny weight alone", {1e-30f, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
		{"weights that nearly cancel", {1, -0.999f, 0, 0, 0, 0, 0, 0, 0, 0}, false},
		{"the largest weights taken", {1e6f, 1e6f, 1e6f, 1e6f, 1e6f, 1e6f, 1e6f, 1e6f, 1e6f, 1e6f}, true},
		{"a negative sum", {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
		{"weights that partly cancel", {1, -0.5f, 0.25f, 0, 0, 0, 0, 0, 0, 0}, true},
		{"small weights, that the fresh value outweighs", {1e-3f, 1e-3f, 0, 0, 0, 0, 0, 0, 0, 0}, false},
		{"one weight of a tenth", {0.1f, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
	};
	for (const Case &c : cases)
	{
		Noise noise;
		noise.setType(NOISE_PINKISH);
		const float *w = c.mWeights;
		noise.setOctaveScale(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]);
		for (unsigned int j = 0; j < 10; j++)
			ASSERT_EQ(noise.mOctaveScale[j], c.mTaken ? w[j] : 1.0f) << c.mWhat << ", octave " << j;
		auto voice = instanceOf(noise);
		float peak = 0;
		for (float v : render(*voice, 20000))
		{
			ASSERT_TRUE(std::isfinite(v)) << c.mWhat;
			peak = std::max(peak, std::fabs(v));
		}
		EXPECT_LE(peak, NOISE_PEAK_LIMIT) << c.mWhat;
		EXPECT_GT(peak, 0.0f) << c.mWhat;
	}
}

TEST(Noise, TypesWeightsAndSilence)
{
	Noise noise;
	const float white[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	EXPECT_EQ(std::vector<float>(noise.mOctaveScale, noise.mOctaveScale + 10), std::vector<float>(white, white + 10));
	for (int type : {0, 1, 2, 3, 4, -1})
	{
		noise.setType(type);
		for (unsigned int j = 0; j < 10; j++)
		{
			const float want = type == 1 ? 1.0f : type == 2 ? (float)(j + 1) : type == 3 ? (float)(10 - j) : white[j];
			EXPECT_EQ(noise.mOctaveScale[j], want) << "type " << type << " octave " << j;
		}
	}
	// A weight that is not finite is refused whole.
	noise.setType(NOISE_PINKISH);
	noise.setOctaveScale(1, 2, 3, 4, 5, 6, 7, 8, 9, NAN);
	noise.setOctaveScale(1, 2, 3, INFINITY, 5, 6, 7, 8, 9, 10);
	for (unsigned int j = 0; j < 10; j++)
		EXPECT_EQ(noise.mOctaveScale[j], 1.0f);
	// Weights that sum to 0: silence, not a division by zero.
	noise.setOctaveScale(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
	auto silent = instanceOf(noise);
	for (float v : render(*silent, 2000))
		ASSERT_EQ(v, 0.0f);
	noise.setOctaveScale(1, -1, 0, 0, 0, 0, 0, 0, 0, 0);
	auto cancelled = instanceOf(noise);
	for (float v : render(*cancelled, 2000))
		ASSERT_EQ(v, 0.0f);
	// Weights changed while a voice plays do not reach it.
	noise.setType(NOISE_WHITE);
	auto playing = instanceOf(noise);
	auto reference = instanceOf(noise);
	noise.setType(NOISE_BLUEISH);
	EXPECT_EQ(render(*playing, 3000), render(*reference, 3000));
	EXPECT_EQ(noise.mNativeRate, 44100.0f);
	EXPECT_EQ(noise.mChannels, 1u);
}
} // namespace

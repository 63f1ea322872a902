#include "cantabo_noise.h"

#include <cmath>
#include <cstring>

namespace Cantabo
{
namespace
{
// The sum of the weights, in the order and precision the samples divide by.
float weightSum(const float *aWeights)
{
	float sum = 0;
	for (unsigned int j = 0; j < NOISE_OCTAVES; j++)
		sum += aWeights[j];
	return sum;
}
} // namespace

NoiseInstance::NoiseInstance(Noise *aParent)
{
	memcpy(mOctaveScale, aParent->mOctaveScale, sizeof(mOctaveScale));
	mRand.seed(NOISE_SEED);
	for (unsigned int j = 0; j < NOISE_OCTAVES; j++)
		mOctaveCounter[j] = 1u << j;
	const float sum = weightSum(mOctaveScale);
	mScale = sum != 0 && std::isfinite(1 / sum) ? 1 / sum : 0;
}

unsigned int NoiseInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int)
{
	// Worked on in locals and stored back, so the output's stores cannot make the loop read the
	// weights and the held values again.
	float weight[NOISE_OCTAVES], held[NOISE_OCTAVES];
	uint32_t counter[NOISE_OCTAVES];
	memcpy(weight, mOctaveScale, sizeof(weight));
	memcpy(held, mOctaveValue, sizeof(held));
	memcpy(counter, mOctaveCounter, sizeof(counter));
	const float scale = mScale;
	for (unsigned int i = 0; i < aSamplesToRead; i++)
	{
		float x = mRand.nextFloat() - 0.5f;
		for (unsigned int j = 0; j < NOISE_OCTAVES; j++)
		{
			// Layer j draws a new value every (2 << j) + 1 samples: 3 for layer 0, 5 for layer 1.
			if (++counter[j] > (2u << j))
			{
				counter[j] = 0;
				held[j] = mRand.nextFloat() - 0.5f;
			}
			x += weight[j] * held[j];
		}
		aBuffer[i] = scale * x;
	}
	memcpy(mOctaveValue, held, sizeof(held));
	memcpy(mOctaveCounter, counter, sizeof(counter));
	return aSamplesToRead;
}

bool NoiseInstance::hasFinished() { return false; }

Noise::Noise()
{
	mNativeRate = NOISE_SAMPLERATE;
	setType(NOISE_WHITE);
}

Noise::~Noise() { stop(); }

AudioSourceInstance *Noise::makeInstance() { return new NoiseInstance(this); }

void Noise::setOctaveScale(float aOct0, float aOct1, float aOct2, float aOct3, float aOct4, float aOct5, float aOct6,
	float aOct7, float aOct8, float aOct9)
{
	const float weights[NOISE_OCTAVES] = {aOct0, aOct1, aOct2, aOct3, aOct4, aOct5, aOct6, aOct7, aOct8, aOct9};
	double magnitude = 0;
	for (float w : weights)
	{
		if (!(std::fabs(w) <= NOISE_WEIGHT_LIMIT))
			return; // also not a number
		magnitude += std::fabs((double)w);
	}
	// A sample is at most half of 1 + the weights' magnitudes, divided by their sum.
	const float sum = weightSum(weights);
	if (sum != 0 && 0.5 * (1 + magnitude) > NOISE_PEAK_LIMIT * std::fabs((double)sum))
		return;
	memcpy(mOctaveScale, weights, sizeof(mOctaveScale));
}

void Noise::setType(int aType)
{
	const unsigned int row = aType >= 1 && aType < (int)NOISE_TYPE_COUNT ? (unsigned int)aType : 0;
	memcpy(mOctaveScale, NOISE_TYPE_WEIGHTS[row], sizeof(mOctaveScale));
}
} // namespace Cantabo

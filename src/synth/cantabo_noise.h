// Noise: endless random noise coloured by ten octave weights. Besides a fresh random value per
// sample, octave j adds a random value held for 2^(j+1) + 1 samples, weighted by its weight.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_random.h"

namespace Cantabo
{
class Noise;

constexpr unsigned int NOISE_OCTAVES = 10;
constexpr uint32_t NOISE_SEED = 64222; // every instance starts here
constexpr float NOISE_SAMPLERATE = 44100.0f;
// Weights taken by setOctaveScale: at most this large, so that their sum and the weighted sum of a
// sample stay far from the float range.
constexpr float NOISE_WEIGHT_LIMIT = 1e6f;
// The sum of the weights divides each sample, so weights that nearly cancel make the noise louder
// than they are; weights that would let it peak above this many times full scale are refused.
constexpr double NOISE_PEAK_LIMIT = 16;

// Noise types, by number: the weights setType gives.
enum NOISE_TYPES
{
	NOISE_WHITE = 0,
	NOISE_PINKISH = 1,
	NOISE_BROWNISH = 2,
	NOISE_BLUEISH = 3
};
constexpr unsigned int NOISE_TYPE_COUNT = 4;
constexpr float NOISE_TYPE_WEIGHTS[NOISE_TYPE_COUNT][NOISE_OCTAVES] = {
	{1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // any type not listed
	{1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
	{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
	{10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
};

class NoiseInstance : public AudioSourceInstance
{
public:
	float mOctaveScale[NOISE_OCTAVES];
	RandomGenerator mRand;
	// Each octave's hold counter and held value run on from one block to the next, so that every
	// octave holds for its whole span whatever the block sizes.
	uint32_t mOctaveCounter[NOISE_OCTAVES];
	float mOctaveValue[NOISE_OCTAVES] = {};
	float mScale = 0; // 1 / sum of the weights, or 0 (silence) when they sum to 0

	explicit NoiseInstance(Noise *aParent);
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
};

class Noise : public AudioSource
{
public:
	float mOctaveScale[NOISE_OCTAVES];

	Noise();
	~Noise() override;
	AudioSourceInstance *makeInstance() override;
	// Stores the ten weights. A call is ignored when a weight is not finite or beyond
	// NOISE_WEIGHT_LIMIT, or when the weights nearly cancel, so that the noise could peak above
	// NOISE_PEAK_LIMIT (all ten 0, or a sum of exactly 0, give silence). Voices already playing
	// keep the weights they started with.
	void setOctaveScale(float aOct0, float aOct1, float aOct2, float aOct3, float aOct4, float aOct5, float aOct6,
		float aOct7, float aOct8, float aOct9);
	// 1: all weights 1; 2: 1 to 10; 3: 10 to 1; any other value: 1 and nine 0.
	void setType(int aType);
};
} // namespace Cantabo

// The small pseudo-random generator of the effect synthesizer and the noise generator: WELL512 in
// its common 32-bit form.
#pragma once

#include <cstdint>

namespace Cantabo
{
constexpr unsigned int RANDOM_STATE_WORDS = 16;
constexpr uint32_t RANDOM_TEMPER_MASK = 0xDA442D24;
constexpr float RANDOM_FLOAT_SCALE = 2.3283064365386963e-10f; // 2^-32

class RandomGenerator
{
public:
	uint32_t mState[RANDOM_STATE_WORDS];
	unsigned int mIndex = 0;

	RandomGenerator() { seed(0); }
	// Word k becomes aSeed + k * (aSeed + 1), modulo 2^32; the index starts at 0.
	void seed(uint32_t aSeed);
	// One step of the generator; returns the word it writes.
	uint32_t next();
	// next() scaled into [0, 1).
	float nextFloat() { return (float)next() * RANDOM_FLOAT_SCALE; }
};
} // namespace Cantabo

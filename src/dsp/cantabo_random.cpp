/*
 * Produces pseudo-random words from a circular state seeded from one number; each step rewrites
 * two neighbouring words.
 */
#include "cantabo_random.h"

namespace Cantabo
{
void RandomGenerator::seed(uint32_t aSeed)
{
	mIndex = 0;
	for (uint32_t k = 0; k < RANDOM_STATE_WORDS; k++)
		mState[k] = aSeed + k * (aSeed + 1);
}

uint32_t RandomGenerator::next()
{
	uint32_t a = mState[mIndex];
	uint32_t c = mState[(mIndex + 13) & 15];
	const uint32_t b = a ^ (a << 16) ^ c ^ (c << 15);
	c = mState[(mIndex + 9) & 15];
	c ^= c >> 11;
	a = mState[mIndex] = b ^ c;
	const uint32_t d = a ^ ((a << 5) & RANDOM_TEMPER_MASK);
	// Adding 15 modulo 16 steps back one word: 5 becomes 4, and 0 wraps to 15.
	mIndex = (mIndex + 15) & 15;
	a = mState[mIndex];
	mState[mIndex] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
	return mState[mIndex];
}
} // namespace Cantabo

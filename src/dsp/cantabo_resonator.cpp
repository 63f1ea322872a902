/*
 * Turns a frequency and bandwidth in Hz into the coefficients that the header's per-sample filters
 * apply.
 */
#include "cantabo_resonator.h"

#include <cmath>

namespace Cantabo
{
namespace
{
constexpr float PI_F = 3.14159265358979323846f;
}

void Resonator::setResonator(int aFrequency, int aBandwidth, int aSampleRate)
{
	const float r = std::exp(-PI_F * (float)aBandwidth / (float)aSampleRate);
	mC = -(r * r);
	mB = 2.0f * r * std::cos(2.0f * PI_F * (float)aFrequency / (float)aSampleRate);
	mA = 1.0f - mB - mC;
}

void Resonator::setAntiresonator(int aFrequency, int aBandwidth, int aSampleRate)
{
	setResonator(aFrequency, aBandwidth, aSampleRate);
	// Solving the resonator for its input gives 1/a, -b/a and -c/a, so mA is inverted first.
	mA = 1.0f / mA;
	mB = -mB * mA;
	mC = -mC * mA;
}

void Resonator::clear()
{
	mA = mB = mC = mP1 = mP2 = 0;
}
} // namespace Cantabo

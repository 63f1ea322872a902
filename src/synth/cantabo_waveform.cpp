#include "cantabo_waveform.h"

#include <cmath>

namespace Cantabo
{
namespace
{
constexpr double PI = 3.14159265358979323846;

// Sines are taken in double precision; each term is rounded to float before it is summed.
float sinTerm(double aArgument)
{
	return (float)std::sin(aArgument);
}
} // namespace

float waveformSample(int aWaveform, float aPhase)
{
	const double x = aPhase;
	switch (aWaveform)
	{
	case WAVE_SAW:
		return aPhase - 0.5f;
	case WAVE_SIN:
		return sinTerm(2 * PI * x) * 0.5f;
	case WAVE_TRIANGLE:
		return (aPhase <= 0.5f ? 2 * aPhase : 1 - 2 * (aPhase - 0.5f)) - 0.5f;
	case WAVE_BOUNCE:
		return aPhase < 0.5f ? 0.5f * sinTerm(2 * PI * x) - 0.5f : -0.5f * sinTerm(2 * PI * x) - 0.5f;
	case WAVE_JAWS:
		return aPhase < 0.25f ? 0.5f * sinTerm(2 * PI * x) - 0.5f : -0.5f;
	case WAVE_HUMPS:
		return aPhase < 0.5f ? 0.5f * sinTerm(2 * PI * x) - 0.5f : -0.5f;
	case WAVE_FSQUARE:
	{
		float sum = 0;
		for (unsigned int k = 0; k < FSQUARE_TERMS; k++)
		{
			const int i = 2 * (int)k + 1;
			sum += (float)(4 / (i * PI) * std::sin(2 * PI * i * x));
		}
		return 0.5f * sum;
	}
	case WAVE_FSAW:
	{
		float sum = 0;
		for (int i = 1; i <= (int)FSAW_TERMS; i++)
		{
			const float term = (float)(1 / (i * PI) * std::sin(PI * i * 2 * x));
			sum += (i & 1) ? term : -term;
		}
		return sum;
	}
	default:
		return aPhase > 0.5f ? 0.5f : -0.5f;
	}
}
} // namespace Cantabo

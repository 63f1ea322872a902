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

constexpr unsigned int MAX_HARMONIC = 21;

// The harmonics' amplitudes: 4 / (i pi) for the odd harmonics of the square, 1 / (i pi) for the saw.
struct HarmonicWeights
{
	double mSquare[FSQUARE_TERMS];
	double mSaw[FSAW_TERMS + 1];
};
constexpr HarmonicWeights makeWeights()
{
	HarmonicWeights w{};
	for (unsigned int k = 0; k < FSQUARE_TERMS; k++)
		w.mSquare[k] = 4 / ((int)(2 * k + 1) * PI);
	for (unsigned int i = 1; i <= FSAW_TERMS; i++)
		w.mSaw[i] = 1 / ((int)i * PI);
	return w;
}
constexpr HarmonicWeights WEIGHTS = makeWeights();

// sin(k * 2 pi x) for k = 0 .. aCount - 1 in double precision, by the angle-addition recurrence
// sin((k + 1) t) = 2 cos(t) sin(k t) - sin((k - 1) t): one sine and one cosine instead of one sine per
// harmonic (its error stays near 1e-14, far below what the float terms keep).
void harmonicSines(double aPhase, double *aSines, unsigned int aCount)
{
	const double t = 2 * PI * aPhase;
	const double twoCos = 2 * std::cos(t);
	aSines[0] = 0;
	aSines[1] = std::sin(t);
	for (unsigned int k = 2; k < aCount; k++)
		aSines[k] = twoCos * aSines[k - 1] - aSines[k - 2];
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
		double sines[MAX_HARMONIC + 1];
		harmonicSines(x, sines, 2 * FSQUARE_TERMS);
		float sum = 0;
		for (unsigned int k = 0; k < FSQUARE_TERMS; k++)
		{
			const int i = 2 * (int)k + 1;
			sum += (float)(WEIGHTS.mSquare[k] * sines[i]);
		}
		return 0.5f * sum;
	}
	case WAVE_FSAW:
	{
		double sines[MAX_HARMONIC + 1];
		harmonicSines(x, sines, FSAW_TERMS + 1);
		float sum = 0;
		for (int i = 1; i <= (int)FSAW_TERMS; i++)
		{
			const float term = (float)(WEIGHTS.mSaw[i] * sines[i]);
			sum += (i & 1) ? term : -term;
		}
		return sum;
	}
	default:
		return aPhase > 0.5f ? 0.5f : -0.5f;
	}
}
} // namespace Cantabo

#include "cantabo_waveform.h"
#include "cantabo_floatsine.h"

#include <cmath>

namespace Cantabo
{
namespace
{
constexpr double PI = 3.14159265358979323846;

// Sines are taken in double precision and rounded to float.
float sinTerm(double aArgument)
{
	return floatSine(aArgument);
}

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

// The harmonics are worked out by the angle-addition recurrence
// sin((k + 1) t) = 2 cos(t) sin(k t) - sin((k - 1) t) in double precision: one sine and one cosine
// instead of one sine per harmonic (its error stays near 1e-14, far below what the float terms keep).
// The recurrence runs in registers, and each term is rounded to float and summed as it comes.

// Odd harmonics 1, 3, ..., 21 weighted 4 / (i pi), summed in float.
float squareHarmonics(double aPhase)
{
	const double t = 2 * PI * aPhase;
	const double twoCos = 2 * std::cos(t);
	double previous = 0;        // sin((i - 1) t)
	double current = std::sin(t); // sin(i t), i = 1
	float sum = 0; // then + the first term, as -0 + 0 gives 0
	sum += (float)(WEIGHTS.mSquare[0] * current);
#pragma GCC unroll 16
	for (unsigned int k = 1; k < FSQUARE_TERMS; k++)
	{
		const double even = twoCos * current - previous;
		const double odd = twoCos * even - current;
		previous = even;
		current = odd;
		sum += (float)(WEIGHTS.mSquare[k] * current);
	}
	return sum;
}

// Harmonics 1 to 14 weighted 1 / (i pi) with alternating signs, summed in float.
float sawHarmonics(double aPhase)
{
	const double t = 2 * PI * aPhase;
	const double twoCos = 2 * std::cos(t);
	double previous = 0;
	double current = std::sin(t);
	float sum = 0;
	sum += (float)(WEIGHTS.mSaw[1] * current);
#pragma GCC unroll 16
	for (unsigned int i = 2; i <= FSAW_TERMS; i++)
	{
		const double next = twoCos * current - previous;
		previous = current;
		current = next;
		const float term = (float)(WEIGHTS.mSaw[i] * current);
		sum += (i & 1) ? term : -term;
	}
	return sum;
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
		return 0.5f * squareHarmonics(x);
	case WAVE_FSAW:
		return sawHarmonics(x);
	default:
		return aPhase > 0.5f ? 0.5f : -0.5f;
	}
}
} // namespace Cantabo

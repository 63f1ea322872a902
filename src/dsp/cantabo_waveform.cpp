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

// The same for two phases at once: the recurrence and the weighting of the two run side by side
// in one vector of two doubles (each lane's operations are the ones above, so are its roundings);
// the float terms are summed lane by lane as above.
typedef double DoublePair __attribute__((vector_size(16)));

void squareHarmonicsPair(const float *aPhases, float *aSums)
{
	const DoublePair t = {2 * PI * (double)aPhases[0], 2 * PI * (double)aPhases[1]};
	const DoublePair twoCos = {2 * std::cos(t[0]), 2 * std::cos(t[1])};
	DoublePair previous = {0, 0};
	DoublePair current = {std::sin(t[0]), std::sin(t[1])};
	DoublePair term = WEIGHTS.mSquare[0] * current;
	float sum0 = 0, sum1 = 0;
	sum0 += (float)term[0];
	sum1 += (float)term[1];
#pragma GCC unroll 16
	for (unsigned int k = 1; k < FSQUARE_TERMS; k++)
	{
		const DoublePair even = twoCos * current - previous;
		const DoublePair odd = twoCos * even - current;
		previous = even;
		current = odd;
		term = WEIGHTS.mSquare[k] * current;
		sum0 += (float)term[0];
		sum1 += (float)term[1];
	}
	aSums[0] = sum0;
	aSums[1] = sum1;
}

void sawHarmonicsPair(const float *aPhases, float *aSums)
{
	const DoublePair t = {2 * PI * (double)aPhases[0], 2 * PI * (double)aPhases[1]};
	const DoublePair twoCos = {2 * std::cos(t[0]), 2 * std::cos(t[1])};
	DoublePair previous = {0, 0};
	DoublePair current = {std::sin(t[0]), std::sin(t[1])};
	DoublePair term = WEIGHTS.mSaw[1] * current;
	float sum0 = 0, sum1 = 0;
	sum0 += (float)term[0];
	sum1 += (float)term[1];
#pragma GCC unroll 16
	for (unsigned int i = 2; i <= FSAW_TERMS; i++)
	{
		const DoublePair next = twoCos * current - previous;
		previous = current;
		current = next;
		term = WEIGHTS.mSaw[i] * current;
		const float term0 = (float)term[0], term1 = (float)term[1];
		sum0 += (i & 1) ? term0 : -term0;
		sum1 += (i & 1) ? term1 : -term1;
	}
	aSums[0] = sum0;
	aSums[1] = sum1;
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

void waveformSamples(int aWaveform, const float *aPhases, float *aOut, unsigned int aCount)
{
	unsigned int i = 0;
	if (aWaveform == WAVE_FSQUARE || aWaveform == WAVE_FSAW)
	{
		for (; i + 2 <= aCount; i += 2)
		{
			if (aWaveform == WAVE_FSQUARE)
			{
				squareHarmonicsPair(aPhases + i, aOut + i);
				aOut[i] *= 0.5f;
				aOut[i + 1] *= 0.5f;
			}
			else
				sawHarmonicsPair(aPhases + i, aOut + i);
		}
	}
	for (; i < aCount; i++)
		aOut[i] = waveformSample(aWaveform, aPhases[i]);
}
} // namespace Cantabo

// Iterative radix-2 decimation-in-time FFT: a bit-reversal permutation, then log2(N) butterfly stages.
// Each stage's twiddle factors come from one rotation computed in double precision and stepped by
// complex multiplication, so no table is kept and the factors stay accurate to float rounding.
#include "cantabo_fft.h"
#include "cantabo_simd.h"

#include <cmath>

namespace Cantabo
{
namespace FFT
{
namespace
{
constexpr double TWO_PI = 6.283185307179586476925286766559;

bool isTransformSize(unsigned int aSize)
{
	return aSize >= MIN_FLOATS && (aSize & (aSize - 1)) == 0;
}

void swapPoints(float *aBuffer, unsigned int aA, unsigned int aB)
{
	float re = aBuffer[2 * aA];
	float im = aBuffer[2 * aA + 1];
	aBuffer[2 * aA] = aBuffer[2 * aB];
	aBuffer[2 * aA + 1] = aBuffer[2 * aB + 1];
	aBuffer[2 * aB] = re;
	aBuffer[2 * aB + 1] = im;
}

void bitReverse(float *aBuffer, unsigned int aPoints)
{
	unsigned int j = 0;
	for (unsigned int i = 0; i < aPoints - 1; i++)
	{
		if (i < j)
			swapPoints(aBuffer, i, j);
		unsigned int bit = aPoints >> 1;
		while (j & bit)
		{
			j ^= bit;
			bit >>= 1;
		}
		j |= bit;
	}
}

constexpr unsigned int TABLE_POINTS = 512; // largest transform whose factors are kept on the stack

// The stages from four points up, two neighbouring butterflies per four-lane vector (a vector holds
// two complex numbers). The factors of the last stage are worked out once; every stage of length
// len uses every (aPoints / len)-th of them.
void pairedStages(float *aBuffer, unsigned int aPoints, int aSign)
{
	using Simd::Vec4;
	float factorRe[TABLE_POINTS / 2], factorIm[TABLE_POINTS / 2];
	double angle = aSign * TWO_PI / (double)aPoints;
	double stepRe = cos(angle), stepIm = sin(angle);
	double wRe = 1.0, wIm = 0.0;
	for (unsigned int k = 0; k < aPoints / 2; k++)
	{
		factorRe[k] = (float)wRe;
		factorIm[k] = (float)wIm;
		double nextRe = wRe * stepRe - wIm * stepIm;
		wIm = wRe * stepIm + wIm * stepRe;
		wRe = nextRe;
	}
	const Vec4 alternate = {-1.0f, 1.0f, -1.0f, 1.0f};
	for (unsigned int len = 4; len <= aPoints; len <<= 1)
	{
		unsigned int half = len >> 1;
		unsigned int stride = aPoints / len;
		for (unsigned int start = 0; start < aPoints; start += len)
		{
			for (unsigned int k = 0; k < half; k += 2)
			{
				float *pa = aBuffer + 2 * (start + k);
				float *pb = pa + 2 * half;
				float r0 = factorRe[k * stride], r1 = factorRe[(k + 1) * stride];
				float i0 = factorIm[k * stride], i1 = factorIm[(k + 1) * stride];
				Vec4 wr = {r0, r0, r1, r1}, wi = {i0, i0, i1, i1};
				Vec4 a = Simd::load(pa, Vec4{}), b = Simd::load(pb, Vec4{});
				Vec4 swapped = {b[1], b[0], b[3], b[2]};
				Vec4 t = b * wr + swapped * wi * alternate; // (b.re wr - b.im wi, b.im wr + b.re wi)
				Simd::store(pa, a + t);
				Simd::store(pb, a - t);
			}
		}
	}
}

// aSign -1 for the forward transform, +1 for the inverse.
void transform(float *aBuffer, unsigned int aPoints, int aSign)
{
	bitReverse(aBuffer, aPoints);

	// Two-point butterflies need no twiddle factor.
	for (unsigned int i = 0; i < aPoints; i += 2)
	{
		float *a = aBuffer + 2 * i;
		float re = a[2], im = a[3];
		a[2] = a[0] - re;
		a[3] = a[1] - im;
		a[0] += re;
		a[1] += im;
	}

	if (aPoints <= TABLE_POINTS)
	{
		pairedStages(aBuffer, aPoints, aSign);
		return;
	}
	for (unsigned int len = 4; len <= aPoints; len <<= 1)
	{
		unsigned int half = len >> 1;
		double angle = aSign * TWO_PI / (double)len;
		double stepRe = cos(angle), stepIm = sin(angle);
		double wRe = 1.0, wIm = 0.0;
		for (unsigned int k = 0; k < half; k++)
		{
			float tr = (float)wRe, ti = (float)wIm;
			for (unsigned int i = k; i < aPoints; i += len)
			{
				float *a = aBuffer + 2 * i;
				float *b = aBuffer + 2 * (i + half);
				float re = tr * b[0] - ti * b[1];
				float im = tr * b[1] + ti * b[0];
				b[0] = a[0] - re;
				b[1] = a[1] - im;
				a[0] += re;
				a[1] += im;
			}
			double nextRe = wRe * stepRe - wIm * stepIm;
			wIm = wRe * stepIm + wIm * stepRe;
			wRe = nextRe;
		}
	}
}
} // namespace

void fft(float *aBuffer, unsigned int aSize)
{
	if (!aBuffer || !isTransformSize(aSize))
		return;
	transform(aBuffer, aSize / 2, -1);
}

void ifft(float *aBuffer, unsigned int aSize)
{
	if (!aBuffer || !isTransformSize(aSize))
		return;
	transform(aBuffer, aSize / 2, 1);
	float scale = 1.0f / (float)(aSize / 2);
	for (unsigned int i = 0; i < aSize; i++)
		aBuffer[i] *= scale;
}

void fft1024(float *aBuffer)
{
	fft(aBuffer, SPECTRUM_FFT_FLOATS);
}

void fft256(float *aBuffer)
{
	fft(aBuffer, FILTER_FFT_FLOATS);
}

void ifft256(float *aBuffer)
{
	ifft(aBuffer, FILTER_FFT_FLOATS);
}
} // namespace FFT
} // namespace Cantabo

// Iterative radix-2 decimation-in-time FFT: a bit-reversal permutation, then log2(N) butterfly stages.
// Up to 512 points the permutation and the factors come from tables filled once (each factor worked
// out in double precision); larger transforms step each stage's factors by complex multiplication.
#include "cantabo_fft.h"
#include "cantabo_simd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

constexpr unsigned int TABLE_POINTS = 512; // largest transform that runs on the tables below
constexpr unsigned int TABLE_BITS = 9;      // log2 of TABLE_POINTS
constexpr unsigned int FIRST_TABLE_STAGE = 8; // the stages of 2 and 4 points need no factors
// Floats of one direction's factors: for every stage of length len from 8 up, two vectors per pair
// of butterflies (len / 4 pairs), 2 len floats in all.
constexpr unsigned int FACTOR_FLOATS = 4 * (TABLE_POINTS - FIRST_TABLE_STAGE / 2);

// Tables filled once: the bit-reversed index of every point of the largest table transform, and for
// each direction and stage the butterfly factors w_k = e^(sign 2 pi i k / len), laid out for two
// butterflies per vector: (re_k, re_k, re_k+1, re_k+1) then (-im_k, im_k, -im_k+1, im_k+1).
struct Tables
{
	uint16_t mReverse[TABLE_POINTS];
	float mFactor[2][FACTOR_FLOATS];

	Tables()
	{
		for (unsigned int i = 0; i < TABLE_POINTS; i++)
		{
			unsigned int r = 0;
			for (unsigned int bit = 0; bit < TABLE_BITS; bit++)
				if (i & (1u << bit))
					r |= 1u << (TABLE_BITS - 1 - bit);
			mReverse[i] = (uint16_t)r;
		}
		for (unsigned int direction = 0; direction < 2; direction++)
		{
			double sign = direction == 0 ? -1.0 : 1.0;
			float *f = mFactor[direction];
			for (unsigned int len = FIRST_TABLE_STAGE; len <= TABLE_POINTS; len <<= 1)
				for (unsigned int k = 0; k < len / 2; k += 2, f += 8)
					for (unsigned int h = 0; h < 2; h++)
					{
						double angle = sign * TWO_PI * (double)(k + h) / (double)len;
						float re = (float)cos(angle), im = (float)sin(angle);
						f[2 * h] = re;
						f[2 * h + 1] = re;
						f[4 + 2 * h] = -im;
						f[4 + 2 * h + 1] = im;
					}
		}
	}
};

const Tables &tables()
{
	static const Tables TABLES;
	return TABLES;
}

// b * w for two complex numbers b (one vector) and their factors w (two table vectors).
inline Simd::Vec4 turnBy(Simd::Vec4 aB, const float *aFactor)
{
	using Simd::Vec4;
	return aB * Simd::load(aFactor, Vec4{}) + Simd::swapPairs(aB) * Simd::load(aFactor + 4, Vec4{});
}

// The permutation and the stages of 2, 4 and 8 points in one pass, reading a copy of the input in
// bit-reversed order. The stages of 2 and 4 points (factors 1 and -+i) run on two groups of four
// points per vector, each lane pair holding one group's point; the eight-point stage then pairs the
// first group with the second.
void firstStages(float *aBuffer, unsigned int aPoints, unsigned int aBits, int aSign)
{
	using Simd::Vec4;
	const Tables &t = tables();
	const unsigned int shift = TABLE_BITS - aBits;
	float copy[2 * TABLE_POINTS];
	memcpy(copy, aBuffer, 2 * aPoints * sizeof(float));
	// Points 4g + 1, 4g + 2 and 4g + 3 come from half, a quarter and three quarters of the way on.
	const unsigned int half = aPoints / 2, quarter = aPoints / 4;
	// x3 - x2 ... is turned by -i (forward) or +i (inverse): (re, im) to (im, -re) or (-im, re).
	const float turn = aSign < 0 ? 1.0f : -1.0f;
	const Vec4 turnSign = {turn, -turn, turn, -turn};
	const float *eight = t.mFactor[aSign < 0 ? 0 : 1];
	for (unsigned int i = 0; i < aPoints; i += 8)
	{
		const float *g0 = copy + 2 * (t.mReverse[i] >> shift);
		const float *g1 = copy + 2 * (t.mReverse[i + 4] >> shift);
		Vec4 x0 = Simd::loadPairs(g0, g1);
		Vec4 x1 = Simd::loadPairs(g0 + 2 * half, g1 + 2 * half);
		Vec4 x2 = Simd::loadPairs(g0 + 2 * quarter, g1 + 2 * quarter);
		Vec4 x3 = Simd::loadPairs(g0 + 2 * (half + quarter), g1 + 2 * (half + quarter));
		Vec4 a0 = x0 + x1, a1 = x0 - x1, a2 = x2 + x3;
		Vec4 a3 = Simd::swapPairs(x2 - x3) * turnSign;
		Vec4 y0 = a0 + a2, y2 = a0 - a2, y1 = a1 + a3, y3 = a1 - a3;
		// The eight-point stage: points 0 .. 3 (the first group) with 4 .. 7 (the second) turned by
		// the stage's factors 0 .. 3.
		Vec4 p01 = Simd::lowPairs(y0, y1), p23 = Simd::lowPairs(y2, y3);
		Vec4 t45 = turnBy(Simd::highPairs(y0, y1), eight), t67 = turnBy(Simd::highPairs(y2, y3), eight + 8);
		float *out = aBuffer + 2 * i;
		Simd::store(out, p01 + t45);
		Simd::store(out + 4, p23 + t67);
		Simd::store(out + 8, p01 - t45);
		Simd::store(out + 12, p23 - t67);
	}
}

// The permutation and the first three stages, then the stages from 16 points up on the tables, two
// butterflies per four-lane vector (a vector holds two complex numbers), two stages at a time where
// they pair up (the same butterflies, kept in registers between the stages).
void tableTransform(float *aBuffer, unsigned int aPoints, unsigned int aBits, int aSign)
{
	using Simd::Vec4;
	if (aPoints < 8)
	{
		// 2 and 4 points: the permutation and the radix-2 stages one by one.
		bitReverse(aBuffer, aPoints);
		for (unsigned int len = 2; len <= aPoints; len <<= 1)
			for (unsigned int start = 0; start < aPoints; start += len)
				for (unsigned int k = 0; k < len / 2; k++)
				{
					float *a = aBuffer + 2 * (start + k), *b = a + len;
					float br = b[0], bi = b[1];
					if (k == 1) // the factor -+i of the four-point stage
					{
						br = aSign < 0 ? b[1] : -b[1];
						bi = aSign < 0 ? -b[0] : b[0];
					}
					b[0] = a[0] - br;
					b[1] = a[1] - bi;
					a[0] += br;
					a[1] += bi;
				}
		return;
	}
	firstStages(aBuffer, aPoints, aBits, aSign);

	const float *factor = tables().mFactor[aSign < 0 ? 0 : 1] + 2 * FIRST_TABLE_STAGE;
	unsigned int len = 2 * FIRST_TABLE_STAGE;
	// With an odd number of stages left, one runs alone first.
	if (((aBits - 3) & 1) != 0)
	{
		const unsigned int half = len >> 1;
		for (unsigned int start = 0; start < aPoints; start += len)
		{
			float *pa = aBuffer + 2 * start;
			float *pb = pa + 2 * half;
			const float *w = factor;
			for (unsigned int k = 0; k < half; k += 2, pa += 4, pb += 4, w += 8)
			{
				Vec4 a = Simd::load(pa, Vec4{});
				Vec4 tb = turnBy(Simd::load(pb, Vec4{}), w);
				Simd::store(pa, a + tb);
				Simd::store(pb, a - tb);
			}
		}
		factor += 4 * half;
		len <<= 1;
	}
	// Stages len and 2 len together: in each block of 2 len points, the quarters a b c d at offset k
	// become (a + w1 b, a - w1 b, c + w1 d, c - w1 d), then a' +- w2 c' and b' +- w3 d', with w1, w2
	// and w3 the factors k of the first stage and k and k + len / 2 of the second.
	for (; len < aPoints; len <<= 2)
	{
		const unsigned int q = len >> 1;
		const float *factor2 = factor + 4 * q;
		for (unsigned int start = 0; start < aPoints; start += 2 * len)
		{
			float *pa = aBuffer + 2 * start;
			const float *w1 = factor, *w2 = factor2, *w3 = factor2 + 4 * q;
			for (unsigned int k = 0; k < q; k += 2, pa += 4, w1 += 8, w2 += 8, w3 += 8)
			{
				float *pb = pa + 2 * q, *pc = pa + 4 * q, *pd = pa + 6 * q;
				Vec4 a = Simd::load(pa, Vec4{}), c = Simd::load(pc, Vec4{});
				Vec4 tb = turnBy(Simd::load(pb, Vec4{}), w1);
				Vec4 td = turnBy(Simd::load(pd, Vec4{}), w1);
				Vec4 a1 = a + tb, b1 = a - tb, c1 = c + td, d1 = c - td;
				Vec4 tc = turnBy(c1, w2);
				Vec4 te = turnBy(d1, w3);
				Simd::store(pa, a1 + tc);
				Simd::store(pc, a1 - tc);
				Simd::store(pb, b1 + te);
				Simd::store(pd, b1 - te);
			}
		}
		factor = factor2 + 8 * q;
	}
}

// aSign -1 for the forward transform, +1 for the inverse.
void transform(float *aBuffer, unsigned int aPoints, int aSign)
{
	if (aPoints <= TABLE_POINTS)
	{
		unsigned int bits = 0;
		while ((1u << bits) < aPoints)
			bits++;
		tableTransform(aBuffer, aPoints, bits, aSign);
		return;
	}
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
	const float scale = 1.0f / (float)(aSize / 2);
	Simd::overBlock((int)aSize, [&](auto aTag, int i) { Simd::store(aBuffer + i, Simd::load(aBuffer + i, aTag) * scale); });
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

// Decimation-in-time FFT. From 16 to 512 points: four quarter-length transforms side by side in the
// vector lanes, in radix-4 stages (a radix-8 first stage where the count of stages is odd), on factor
// tables filled once (each factor worked out in double precision); on x86-64 processors with AVX the
// stages hold a lane point's real and imaginary parts in one 256-bit vector, with the same results.
// Other sizes: radix-2 stages whose factors are stepped by complex multiplication.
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

// From 16 to 512 points the transform runs four interleaved transforms of a quarter of the length
// side by side, one in each vector lane: lane r transforms the points 4m + r, m = 0 .. N / 4 - 1,
// which are the neighbouring lanes of the input as it lies. Inside those quarter transforms every
// vector operation is one plain complex operation in all four lanes at once (real and imaginary parts
// in separate vectors, factors the same in every lane), so no lane moves are needed; only the last
// stage, the four-point combination of the quarters, turns lanes into points. The inverse transform
// runs the same arithmetic with real and imaginary parts swapped on the way in and out.
constexpr unsigned int LANE_MIN_POINTS = 16;
constexpr unsigned int LANE_MAX_POINTS = 512;
constexpr unsigned int QUARTER_MAX_POINTS = LANE_MAX_POINTS / 4;
// The four-point stages inside the quarters combine four parts of L points, L = 4 .. QUARTER_MAX / 4;
// each L has L entries of three factors, each a splatted cosine vector and a sine vector.
constexpr unsigned int INNER_MIN_PART = 4;
constexpr unsigned int INNER_MAX_PART = QUARTER_MAX_POINTS / 4;
constexpr unsigned int FACTOR_ENTRY_FLOATS = 6 * Simd::LANES;
constexpr unsigned int INNER_FLOATS = (2 * INNER_MAX_PART - INNER_MIN_PART) * FACTOR_ENTRY_FLOATS;
// The last stage at N points has N / 4 factor sets w^k, w^2k, w^3k (w = e^(-2 pi i / N)), laid out
// for four neighbouring k per vector; N / 4 runs from 4 to QUARTER_MAX_POINTS.
constexpr unsigned int LAST_FLOATS = (2 * QUARTER_MAX_POINTS - 4) * 6;
constexpr unsigned int REVERSE_BITS = 5; // the first stage's blocks: at most QUARTER_MAX_POINTS / 4

#if defined(__x86_64__) && !CANTABO_SIMD_NEON
#define CANTABO_FFT_AVX 1
#else
#define CANTABO_FFT_AVX 0
#endif

struct Tables
{
	float mInner[INNER_FLOATS];
	float mLast[LAST_FLOATS];
	uint8_t mReverse[1u << REVERSE_BITS];
#if CANTABO_FFT_AVX
	// The same factors for the 256-bit stages, each cosine vector c as {c, c} and each sine vector s
	// as {-s, s} (twice the floats, one load per vector).
	float mInnerAvx[2 * INNER_FLOATS];
	float mLastAvx[2 * LAST_FLOATS];

	static void widen(const float *aFactors, float *aWide, unsigned int aFloats)
	{
		for (unsigned int i = 0; i < aFloats; i += 2 * Simd::LANES, aFactors += 2 * Simd::LANES, aWide += 4 * Simd::LANES)
			for (unsigned int lane = 0; lane < Simd::LANES; lane++)
			{
				aWide[lane] = aWide[Simd::LANES + lane] = aFactors[lane];
				aWide[2 * Simd::LANES + lane] = -aFactors[Simd::LANES + lane];
				aWide[3 * Simd::LANES + lane] = aFactors[Simd::LANES + lane];
			}
	}
#endif

	// The factor e^(-2 pi i aTurns / aPeriod) as its cosine and sine.
	static void factor(unsigned int aTurns, unsigned int aPeriod, float &aCos, float &aSin)
	{
		double angle = -TWO_PI * (double)aTurns / (double)aPeriod;
		aCos = (float)cos(angle);
		aSin = (float)sin(angle);
	}

	Tables()
	{
		for (unsigned int part = INNER_MIN_PART; part <= INNER_MAX_PART; part <<= 1)
		{
			float *f = mInner + innerOffset(part);
			for (unsigned int k = 0; k < part; k++)
				for (unsigned int power = 1; power <= 3; power++, f += 2 * Simd::LANES)
				{
					float c, s;
					factor(power * k, 4 * part, c, s);
					for (unsigned int lane = 0; lane < Simd::LANES; lane++)
					{
						f[lane] = c;
						f[Simd::LANES + lane] = s;
					}
				}
		}
		for (unsigned int quarter = 4; quarter <= QUARTER_MAX_POINTS; quarter <<= 1)
		{
			float *f = mLast + lastOffset(quarter);
			for (unsigned int k0 = 0; k0 < quarter; k0 += Simd::LANES)
				for (unsigned int power = 1; power <= 3; power++, f += 2 * Simd::LANES)
					for (unsigned int lane = 0; lane < Simd::LANES; lane++)
						factor(power * (k0 + lane), 4 * quarter, f[lane], f[Simd::LANES + lane]);
		}
		for (unsigned int i = 0; i < (1u << REVERSE_BITS); i++)
		{
			unsigned int r = 0;
			for (unsigned int bit = 0; bit < REVERSE_BITS; bit++)
				if (i & (1u << bit))
					r |= 1u << (REVERSE_BITS - 1 - bit);
			mReverse[i] = (uint8_t)r;
		}
#if CANTABO_FFT_AVX
		widen(mInner, mInnerAvx, INNER_FLOATS);
		widen(mLast, mLastAvx, LAST_FLOATS);
#endif
	}
	static constexpr unsigned int innerOffset(unsigned int aPart) { return (aPart - INNER_MIN_PART) * FACTOR_ENTRY_FLOATS; }
	static constexpr unsigned int lastOffset(unsigned int aQuarter) { return (aQuarter - 4) * 6; }
};

const Tables &tables()
{
	static const Tables TABLES;
	return TABLES;
}

using Simd::Vec4;

// Everything below the entries is inlined into them, so that each entry compiles it for its own
// instruction set.
#define CANTABO_FFT_INLINE inline __attribute__((always_inline))

// Four complex numbers: real parts, imaginary parts.
struct Lanes
{
	Vec4 re, im;
};
CANTABO_FFT_INLINE Lanes operator+(Lanes a, Lanes b) { return {a.re + b.re, a.im + b.im}; }
CANTABO_FFT_INLINE Lanes operator-(Lanes a, Lanes b) { return {a.re - b.re, a.im - b.im}; }
// a (c + i s), the factor's cosines and sines at aFactor and aFactor + LANES.
CANTABO_FFT_INLINE Lanes turnBy(Lanes a, const float *aFactor)
{
	Vec4 c = Simd::load(aFactor, Vec4{}), s = Simd::load(aFactor + Simd::LANES, Vec4{});
	return {a.re * c - a.im * s, a.re * s + a.im * c};
}

// The four-point transform of (a, c, b, d) in natural order: y0 = a + b + c + d, y1 = a - b - i (c - d),
// y2 = a + b - c - d, y3 = a - b + i (c - d). It is also the last step of combining four parts, with
// b, c and d already turned by their factors.
CANTABO_FFT_INLINE void butterfly4(Lanes a, Lanes b, Lanes c, Lanes d, Lanes &aY0, Lanes &aY1, Lanes &aY2, Lanes &aY3)
{
	Lanes s = a + b, t = a - b, u = c + d, v = c - d;
	aY0 = s + u;
	aY2 = s - u;
	aY1 = {t.re + v.im, t.im - v.re};
	aY3 = {t.re - v.im, t.im + v.re};
}

// The quarter transforms' work area: lane point p (four complex numbers) at 8 p, real parts then
// imaginary parts.
CANTABO_FFT_INLINE Lanes loadLanes(const float *aWork, unsigned int aPoint)
{
	const float *p = aWork + 8 * aPoint;
	return {Simd::load(p, Vec4{}), Simd::load(p + 4, Vec4{})};
}
CANTABO_FFT_INLINE void storeLanes(float *aWork, unsigned int aPoint, Lanes aValue)
{
	float *p = aWork + 8 * aPoint;
	Simd::store(p, aValue.re);
	Simd::store(p + 4, aValue.im);
}

// A lane point of the input: four complex numbers in a row, parts swapped for the inverse.
template <bool INVERSE> CANTABO_FFT_INLINE Lanes inputLanes(const float *aInput)
{
	Lanes x;
	Simd::unzip(Simd::load(aInput, Vec4{}), Simd::load(aInput + 4, Vec4{}), x.re, x.im);
	if (INVERSE)
		return {x.im, x.re};
	return x;
}

// The first stage of the quarter transforms with their bit-reversal permutation: block g of eight
// (or four) lane points is the transform of the points r + j aQuarter / 8 (or / 4), r the bit-reversed g.
template <bool INVERSE> CANTABO_FFT_INLINE void firstEightStage(const Tables &t, const float *aInput, float *aWork, unsigned int aQuarter,
	unsigned int aBits)
{
	const unsigned int stride = aQuarter / 8, shift = REVERSE_BITS - (aBits - 3);
	const Vec4 h = Simd::splat(0.70710678118654752f, Vec4{});
	for (unsigned int g = 0; g < stride; g++)
	{
		const float *in = aInput + 8 * (t.mReverse[g] >> shift);
		const unsigned int step = 8 * stride;
		Lanes e0, e1, e2, e3, o0, o1, o2, o3;
		butterfly4(inputLanes<INVERSE>(in), inputLanes<INVERSE>(in + 4 * step), inputLanes<INVERSE>(in + 2 * step),
			inputLanes<INVERSE>(in + 6 * step), e0, e1, e2, e3);
		butterfly4(inputLanes<INVERSE>(in + step), inputLanes<INVERSE>(in + 5 * step), inputLanes<INVERSE>(in + 3 * step),
			inputLanes<INVERSE>(in + 7 * step), o0, o1, o2, o3);
		// o_k turned by e^(-2 pi i k / 8).
		Lanes t1 = {(o1.re + o1.im) * h, (o1.im - o1.re) * h};
		Lanes t3 = {(o3.im - o3.re) * h, -((o3.re + o3.im) * h)};
		const unsigned int at = 8 * g;
		storeLanes(aWork, at, e0 + o0);
		storeLanes(aWork, at + 4, e0 - o0);
		storeLanes(aWork, at + 1, e1 + t1);
		storeLanes(aWork, at + 5, e1 - t1);
		storeLanes(aWork, at + 2, {e2.re + o2.im, e2.im - o2.re});
		storeLanes(aWork, at + 6, {e2.re - o2.im, e2.im + o2.re});
		storeLanes(aWork, at + 3, e3 + t3);
		storeLanes(aWork, at + 7, e3 - t3);
	}
}

template <bool INVERSE> CANTABO_FFT_INLINE void firstFourStage(const Tables &t, const float *aInput, float *aWork, unsigned int aQuarter,
	unsigned int aBits)
{
	const unsigned int stride = aQuarter / 4, shift = REVERSE_BITS - (aBits - 2);
	for (unsigned int g = 0; g < stride; g++)
	{
		const float *in = aInput + 8 * (t.mReverse[g] >> shift);
		const unsigned int step = 8 * stride;
		Lanes y0, y1, y2, y3;
		butterfly4(inputLanes<INVERSE>(in), inputLanes<INVERSE>(in + 2 * step), inputLanes<INVERSE>(in + step),
			inputLanes<INVERSE>(in + 3 * step), y0, y1, y2, y3);
		storeLanes(aWork, 4 * g, y0);
		storeLanes(aWork, 4 * g + 1, y1);
		storeLanes(aWork, 4 * g + 2, y2);
		storeLanes(aWork, 4 * g + 3, y3);
	}
}

// A four-point stage inside the quarter transforms: each block of 4 aPart lane points holds the
// transforms of its points 4j, 4j + 2, 4j + 1 and 4j + 3 (the order the bit reversal left them in),
// combined with the factors w^k, w^2k, w^3k, w = e^(-2 pi i / (4 aPart)).
CANTABO_FFT_INLINE void innerFourStage(const Tables &t, float *aWork, unsigned int aQuarter, unsigned int aPart)
{
	const float *factors = t.mInner + Tables::innerOffset(aPart);
	for (unsigned int start = 0; start < aQuarter; start += 4 * aPart)
	{
		const float *w = factors;
		// Two butterflies per round give the processor independent work to overlap.
#pragma GCC unroll 2
		for (unsigned int k = start; k < start + aPart; k++, w += FACTOR_ENTRY_FLOATS)
		{
			Lanes a = loadLanes(aWork, k);
			Lanes b = turnBy(loadLanes(aWork, k + aPart), w + 8);
			Lanes c = turnBy(loadLanes(aWork, k + 2 * aPart), w);
			Lanes d = turnBy(loadLanes(aWork, k + 3 * aPart), w + 16);
			Lanes y0, y1, y2, y3;
			butterfly4(a, b, c, d, y0, y1, y2, y3);
			storeLanes(aWork, k, y0);
			storeLanes(aWork, k + aPart, y1);
			storeLanes(aWork, k + 2 * aPart, y2);
			storeLanes(aWork, k + 3 * aPart, y3);
		}
	}
}

// Four complex numbers back in a row, parts swapped back and scaled for the inverse.
template <bool INVERSE> CANTABO_FFT_INLINE void storeOutput(float *aOutput, Lanes aValue, float aScale)
{
	Vec4 low, high;
	if (INVERSE)
		Simd::zip(aValue.im * aScale, aValue.re * aScale, low, high);
	else
		Simd::zip(aValue.re, aValue.im, low, high);
	Simd::store(aOutput, low);
	Simd::store(aOutput + 4, high);
}

// The last stage: the four quarters (lanes 0 .. 3 of each lane point) combined into the output,
// X[k + q N / 4] for q = 0 .. 3, four neighbouring k at a time; the inverse swaps the parts back
// and scales.
template <bool INVERSE> CANTABO_FFT_INLINE void lastStage(const Tables &t, const float *aWork, float *aOutput, unsigned int aQuarter,
	float aScale)
{
	const float *w = t.mLast + Tables::lastOffset(aQuarter);
	for (unsigned int k = 0; k < aQuarter; k += Simd::LANES, w += FACTOR_ENTRY_FLOATS)
	{
		Lanes s0 = loadLanes(aWork, k), s1 = loadLanes(aWork, k + 1);
		Lanes s2 = loadLanes(aWork, k + 2), s3 = loadLanes(aWork, k + 3);
		Simd::transpose(s0.re, s1.re, s2.re, s3.re);
		Simd::transpose(s0.im, s1.im, s2.im, s3.im);
		Lanes y0, y1, y2, y3;
		butterfly4(s0, turnBy(s2, w + 8), turnBy(s1, w), turnBy(s3, w + 16), y0, y1, y2, y3);
		float *out = aOutput + 2 * k;
		const unsigned int step = 2 * aQuarter;
		storeOutput<INVERSE>(out, y0, aScale);
		storeOutput<INVERSE>(out + step, y1, aScale);
		storeOutput<INVERSE>(out + 2 * step, y2, aScale);
		storeOutput<INVERSE>(out + 3 * step, y3, aScale);
	}
}

#if CANTABO_FFT_AVX
// The inner and last stages for the AVX entries, one lane point (real parts, imaginary parts) in one 256-bit
// vector. Each operation is the one the four-lane stage does, on both halves at once: the complex
// product a (c + i s) is a {c, c} + swap(a) {-s, s}, and a.re c + a.im (-s) is exactly a.re c - a.im s;
// a sign flipped on one half and added is exactly the subtraction. So the results are the same bits.
typedef float Vec8 __attribute__((vector_size(8 * sizeof(float))));
typedef int32_t Vec8i __attribute__((vector_size(8 * sizeof(int32_t))));
// Their helpers carry the AVX target themselves: compilers refuse (clang) or warn about (GCC) 256-bit
// vectors passed to functions without it, even ones always inlined.
#define CANTABO_FFT_AVX_INLINE inline __attribute__((always_inline, target("avx")))

CANTABO_FFT_AVX_INLINE Vec8 loadPoint(const float *aWork, unsigned int aPoint)
{
	Vec8 v;
	memcpy(&v, aWork + 8 * aPoint, sizeof(v));
	return v;
}
CANTABO_FFT_AVX_INLINE void storePoint(float *aWork, unsigned int aPoint, Vec8 aValue)
{
	memcpy(aWork + 8 * aPoint, &aValue, sizeof(aValue));
}
CANTABO_FFT_AVX_INLINE Vec8 swapParts(Vec8 a)
{
	return __builtin_shufflevector(a, a, 4, 5, 6, 7, 0, 1, 2, 3);
}
// The real or the imaginary half's signs flipped.
constexpr int32_t SIGN = INT32_MIN;
CANTABO_FFT_AVX_INLINE Vec8 flipReal(Vec8 a)
{
	return (Vec8)((Vec8i)a ^ Vec8i{SIGN, SIGN, SIGN, SIGN, 0, 0, 0, 0});
}
CANTABO_FFT_AVX_INLINE Vec8 flipImaginary(Vec8 a)
{
	return (Vec8)((Vec8i)a ^ Vec8i{0, 0, 0, 0, SIGN, SIGN, SIGN, SIGN});
}
// -i a: {a.im, -a.re}.
CANTABO_FFT_AVX_INLINE Vec8 minusI(Vec8 a)
{
	return flipImaginary(swapParts(a));
}
// a (c + i s), the factor's {c, c} at aFactor and {-s, s} after it.
CANTABO_FFT_AVX_INLINE Vec8 turnPoint(Vec8 a, const float *aFactor)
{
	return a * loadPoint(aFactor, 0) + swapParts(a) * loadPoint(aFactor, 1);
}


// butterfly4 on whole lane points; {v.im, -v.re} is -i v.
CANTABO_FFT_AVX_INLINE void butterfly4Avx(Vec8 a, Vec8 b, Vec8 c, Vec8 d, Vec8 &aY0, Vec8 &aY1, Vec8 &aY2, Vec8 &aY3)
{
	Vec8 s = a + b, t = a - b, u = c + d, v = c - d;
	Vec8 minusIV = minusI(v);
	aY0 = s + u;
	aY2 = s - u;
	aY1 = t + minusIV;
	aY3 = t - minusIV;
}

__attribute__((target("avx"))) void innerFourStageAvx(const Tables &t, float *aWork, unsigned int aQuarter, unsigned int aPart)
{
	const float *factors = t.mInnerAvx + 2 * Tables::innerOffset(aPart);
	for (unsigned int start = 0; start < aQuarter; start += 4 * aPart)
	{
		const float *w = factors;
#pragma GCC unroll 2
		for (unsigned int k = start; k < start + aPart; k++, w += 2 * FACTOR_ENTRY_FLOATS)
		{
			Vec8 a = loadPoint(aWork, k);
			Vec8 b = turnPoint(loadPoint(aWork, k + aPart), w + 16);
			Vec8 c = turnPoint(loadPoint(aWork, k + 2 * aPart), w);
			Vec8 d = turnPoint(loadPoint(aWork, k + 3 * aPart), w + 32);
			Vec8 y0, y1, y2, y3;
			butterfly4Avx(a, b, c, d, y0, y1, y2, y3);
			storePoint(aWork, k, y0);
			storePoint(aWork, k + aPart, y1);
			storePoint(aWork, k + 2 * aPart, y2);
			storePoint(aWork, k + 3 * aPart, y3);
		}
	}
}

template <bool INVERSE> CANTABO_FFT_AVX_INLINE Vec8 inputPoint(const float *aInput)
{
	Lanes x = inputLanes<INVERSE>(aInput);
	return __builtin_shufflevector(x.re, x.im, 0, 1, 2, 3, 4, 5, 6, 7);
}

// firstEightStage on whole lane points.
template <bool INVERSE>
__attribute__((target("avx"))) void firstEightStageAvx(const Tables &t, const float *aInput, float *aWork, unsigned int aQuarter,
	unsigned int aBits)
{
	const unsigned int stride = aQuarter / 8, shift = REVERSE_BITS - (aBits - 3);
	const float h = 0.70710678118654752f;
	for (unsigned int g = 0; g < stride; g++)
	{
		const float *in = aInput + 8 * (t.mReverse[g] >> shift);
		const unsigned int step = 8 * stride;
		Vec8 e0, e1, e2, e3, o0, o1, o2, o3;
		butterfly4Avx(inputPoint<INVERSE>(in), inputPoint<INVERSE>(in + 4 * step), inputPoint<INVERSE>(in + 2 * step),
			inputPoint<INVERSE>(in + 6 * step), e0, e1, e2, e3);
		butterfly4Avx(inputPoint<INVERSE>(in + step), inputPoint<INVERSE>(in + 5 * step), inputPoint<INVERSE>(in + 3 * step),
			inputPoint<INVERSE>(in + 7 * step), o0, o1, o2, o3);
		// {(re + im) h, (im - re) h} and {(im - re) h, -((re + im) h)}.
		Vec8 t1 = (o1 + minusI(o1)) * h;
		Vec8 t3 = flipImaginary((swapParts(o3) + flipReal(o3)) * h);
		const unsigned int at = 8 * g;
		storePoint(aWork, at, e0 + o0);
		storePoint(aWork, at + 4, e0 - o0);
		storePoint(aWork, at + 1, e1 + t1);
		storePoint(aWork, at + 5, e1 - t1);
		storePoint(aWork, at + 2, e2 + minusI(o2));
		storePoint(aWork, at + 6, e2 - minusI(o2));
		storePoint(aWork, at + 3, e3 + t3);
		storePoint(aWork, at + 7, e3 - t3);
	}
}

// lastStage on whole lane points: the two transposes are one set of in-half moves.
CANTABO_FFT_AVX_INLINE void transposeAvx(Vec8 &aR0, Vec8 &aR1, Vec8 &aR2, Vec8 &aR3)
{
	Vec8 t0 = __builtin_shufflevector(aR0, aR1, 0, 8, 1, 9, 4, 12, 5, 13);
	Vec8 t1 = __builtin_shufflevector(aR0, aR1, 2, 10, 3, 11, 6, 14, 7, 15);
	Vec8 t2 = __builtin_shufflevector(aR2, aR3, 0, 8, 1, 9, 4, 12, 5, 13);
	Vec8 t3 = __builtin_shufflevector(aR2, aR3, 2, 10, 3, 11, 6, 14, 7, 15);
	aR0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
	aR1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
	aR2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
	aR3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}
template <bool INVERSE> CANTABO_FFT_AVX_INLINE void storeOutputAvx(float *aOutput, Vec8 aValue, float aScale)
{
	if (INVERSE)
		aValue *= aScale;
	Lanes parts = {__builtin_shufflevector(aValue, aValue, 0, 1, 2, 3), __builtin_shufflevector(aValue, aValue, 4, 5, 6, 7)};
	if (INVERSE)
		parts = {parts.im, parts.re};
	Vec4 low, high;
	Simd::zip(parts.re, parts.im, low, high);
	Simd::store(aOutput, low);
	Simd::store(aOutput + 4, high);
}
template <bool INVERSE>
__attribute__((target("avx"))) void lastStageAvx(const Tables &t, const float *aWork, float *aOutput, unsigned int aQuarter, float aScale)
{
	const float *w = t.mLastAvx + 2 * Tables::lastOffset(aQuarter);
	for (unsigned int k = 0; k < aQuarter; k += Simd::LANES, w += 2 * FACTOR_ENTRY_FLOATS)
	{
		Vec8 s0 = loadPoint(aWork, k), s1 = loadPoint(aWork, k + 1), s2 = loadPoint(aWork, k + 2), s3 = loadPoint(aWork, k + 3);
		transposeAvx(s0, s1, s2, s3);
		Vec8 y0, y1, y2, y3;
		butterfly4Avx(s0, turnPoint(s2, w + 16), turnPoint(s1, w), turnPoint(s3, w + 32), y0, y1, y2, y3);
		float *out = aOutput + 2 * k;
		const unsigned int step = 2 * aQuarter;
		storeOutputAvx<INVERSE>(out, y0, aScale);
		storeOutputAvx<INVERSE>(out + step, y1, aScale);
		storeOutputAvx<INVERSE>(out + 2 * step, y2, aScale);
		storeOutputAvx<INVERSE>(out + 3 * step, y3, aScale);
	}
}
#endif

template <bool INVERSE, bool AVX = false> CANTABO_FFT_INLINE void laneTransform(float *aBuffer, unsigned int aPoints, float aScale)
{
	const Tables &t = tables();
	float work[2 * LANE_MAX_POINTS];
	const unsigned int quarter = aPoints / 4;
	unsigned int bits = 0;
	while ((1u << bits) < quarter)
		bits++;
	unsigned int part;
	if ((bits & 1) != 0)
	{
#if CANTABO_FFT_AVX
		if constexpr (AVX)
			firstEightStageAvx<INVERSE>(t, aBuffer, work, quarter, bits);
		else
#endif
			firstEightStage<INVERSE>(t, aBuffer, work, quarter, bits);
		part = 8;
	}
	else
	{
		firstFourStage<INVERSE>(t, aBuffer, work, quarter, bits);
		part = 4;
	}
	for (; part < quarter; part <<= 2)
	{
#if CANTABO_FFT_AVX
		if constexpr (AVX)
		{
			innerFourStageAvx(t, work, quarter, part);
			continue;
		}
#endif
		innerFourStage(t, work, quarter, part);
	}
#if CANTABO_FFT_AVX
	if constexpr (AVX)
	{
		lastStageAvx<INVERSE>(t, work, aBuffer, quarter, aScale);
		return;
	}
#endif
	lastStage<INVERSE>(t, work, aBuffer, quarter, aScale);
}

// The entries. On x86-64 processors with AVX the same code is also compiled with the VEX encoding
// (three-operand instructions, so fewer register copies); it runs the very same 128-bit operations
// in the same order, so its results are bit for bit those of the plain SSE entry.
void laneForward(float *aBuffer, unsigned int aPoints)
{
	laneTransform<false>(aBuffer, aPoints, 1.0f);
}
void laneInverse(float *aBuffer, unsigned int aPoints, float aScale)
{
	laneTransform<true>(aBuffer, aPoints, aScale);
}
#if CANTABO_FFT_AVX
__attribute__((target("avx"))) void laneForwardAvx(float *aBuffer, unsigned int aPoints)
{
	laneTransform<false, true>(aBuffer, aPoints, 1.0f);
}
__attribute__((target("avx"))) void laneInverseAvx(float *aBuffer, unsigned int aPoints, float aScale)
{
	laneTransform<true, true>(aBuffer, aPoints, aScale);
}
bool hasAvx()
{
	static const bool AVX = __builtin_cpu_supports("avx");
	return AVX;
}
#endif

bool runsInLanes(unsigned int aPoints)
{
	return aPoints >= LANE_MIN_POINTS && aPoints <= LANE_MAX_POINTS;
}

// The other sizes: the bit-reversal permutation, then radix-2 stages whose factors are stepped by
// complex multiplication. aSign -1 for the forward transform, +1 for the inverse.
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
	const unsigned int points = aSize / 2;
	if (runsInLanes(points))
	{
#if CANTABO_FFT_AVX
		if (hasAvx())
		{
			laneForwardAvx(aBuffer, points);
			return;
		}
#endif
		laneForward(aBuffer, points);
	}
	else
		transform(aBuffer, points, -1);
}

void ifft(float *aBuffer, unsigned int aSize)
{
	if (!aBuffer || !isTransformSize(aSize))
		return;
	const unsigned int points = aSize / 2;
	const float scale = 1.0f / (float)points;
	if (runsInLanes(points))
	{
#if CANTABO_FFT_AVX
		if (hasAvx())
		{
			laneInverseAvx(aBuffer, points, scale);
			return;
		}
#endif
		laneInverse(aBuffer, points, scale);
		return;
	}
	transform(aBuffer, points, 1);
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

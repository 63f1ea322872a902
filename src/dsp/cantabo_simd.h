// Four-lane float vectors for the mixer's block loops. Loop bodies are written once as generic lambdas
// and run on Vec4 groups, then on single floats for the rest of a block; they use only what this
// header offers for both (load, store, splat, laneIndex, select, minOf, maxOf, toFloat, arithmetic,
// comparisons, lane reads, and the lane moves zip, unzip, transpose, swapPairs, reverse, lowPairs, highPairs, loadPairs
// and gatherPairs), so that every target runs the same arithmetic:
//  - x86 and targets without NEON: the compiler's generic vectors (SSE on x86-64, plain floats where
//    the target has no vector unit);
//  - ARM with NEON (CANTABO_NEON): NEON intrinsics. The compiler does not put generic float vectors
//    on NEON by itself, because NEON flushes denormals to zero; the mixer's kernels accept that (a
//    denormal sample is silent), so they ask for NEON explicitly, and nothing else in the process
//    changes how it rounds.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(CANTABO_NEON) && defined(__ARM_NEON)
#include <arm_neon.h>
#define CANTABO_SIMD_NEON 1
#else
#define CANTABO_SIMD_NEON 0
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#endif

namespace Cantabo
{
namespace Simd
{
constexpr unsigned int LANES = 4;

#if CANTABO_SIMD_NEON
struct Vec4
{
	float32x4_t v;
	Vec4() : v(vdupq_n_f32(0.0f)) {}
	Vec4(float32x4_t aV) : v(aV) {}
	Vec4(float a0, float a1, float a2, float a3)
	{
		const float lanes[4] = {a0, a1, a2, a3};
		v = vld1q_f32(lanes);
	}
	float operator[](int aLane) const { return v[aLane]; }
};
struct Vec4u
{
	uint32x4_t v;
	Vec4u() : v(vdupq_n_u32(0)) {}
	Vec4u(uint32x4_t aV) : v(aV) {}
	Vec4u(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3)
	{
		const uint32_t lanes[4] = {a0, a1, a2, a3};
		v = vld1q_u32(lanes);
	}
	uint32_t operator[](int aLane) const { return v[aLane]; }
};
// The result of a comparison: all bits set in the lanes where it holds.
struct Mask4
{
	uint32x4_t v;
};

inline Vec4 operator+(Vec4 a, Vec4 b) { return vaddq_f32(a.v, b.v); }
inline Vec4 operator-(Vec4 a, Vec4 b) { return vsubq_f32(a.v, b.v); }
inline Vec4 operator*(Vec4 a, Vec4 b) { return vmulq_f32(a.v, b.v); }
inline Vec4 operator-(Vec4 a) { return vnegq_f32(a.v); }
inline Vec4 operator+(Vec4 a, float b) { return vaddq_f32(a.v, vdupq_n_f32(b)); }
inline Vec4 operator+(float a, Vec4 b) { return vaddq_f32(vdupq_n_f32(a), b.v); }
inline Vec4 operator-(Vec4 a, float b) { return vsubq_f32(a.v, vdupq_n_f32(b)); }
inline Vec4 operator-(float a, Vec4 b) { return vsubq_f32(vdupq_n_f32(a), b.v); }
inline Vec4 operator*(Vec4 a, float b) { return vmulq_n_f32(a.v, b); }
inline Vec4 operator*(float a, Vec4 b) { return vmulq_n_f32(b.v, a); }
inline Vec4 &operator+=(Vec4 &a, Vec4 b) { return a = a + b; }
inline Vec4 &operator-=(Vec4 &a, Vec4 b) { return a = a - b; }
inline Vec4 &operator*=(Vec4 &a, Vec4 b) { return a = a * b; }
inline Mask4 operator<=(Vec4 a, float b) { return {vcleq_f32(a.v, vdupq_n_f32(b))}; }
inline Mask4 operator>=(Vec4 a, float b) { return {vcgeq_f32(a.v, vdupq_n_f32(b))}; }
inline Mask4 operator<(Vec4 a, float b) { return {vcltq_f32(a.v, vdupq_n_f32(b))}; }
inline Mask4 operator>(Vec4 a, float b) { return {vcgtq_f32(a.v, vdupq_n_f32(b))}; }
inline Vec4 select(Mask4 aMask, Vec4 aYes, Vec4 aNo) { return vbslq_f32(aMask.v, aYes.v, aNo.v); }

inline Vec4u operator+(Vec4u a, Vec4u b) { return vaddq_u32(a.v, b.v); }
inline Vec4u operator+(uint32_t a, Vec4u b) { return vaddq_u32(vdupq_n_u32(a), b.v); }
inline Vec4u operator*(Vec4u a, uint32_t b) { return vmulq_n_u32(a.v, b); }
inline Vec4u operator&(Vec4u a, uint32_t b) { return vandq_u32(a.v, vdupq_n_u32(b)); }
inline Vec4u operator>>(Vec4u a, int b) { return vshlq_u32(a.v, vdupq_n_s32(-b)); }
// The lanes read as signed integers, converted to float.
inline Vec4 toFloat(Vec4u a) { return vcvtq_f32_s32(vreinterpretq_s32_u32(a.v)); }

inline Vec4 load(const float *aPointer, Vec4) { return vld1q_f32(aPointer); }
inline void store(float *aPointer, Vec4 aValue) { vst1q_f32(aPointer, aValue.v); }
inline Vec4 splat(float aValue, Vec4) { return vdupq_n_f32(aValue); }

// Lanes a > b ? a : b and a < b ? a : b, b where the two are unordered (b is NaN).
inline Vec4 maxOf(Vec4 a, Vec4 b) { return vbslq_f32(vcgtq_f32(a.v, b.v), a.v, b.v); }
inline Vec4 minOf(Vec4 a, Vec4 b) { return vbslq_f32(vcltq_f32(a.v, b.v), a.v, b.v); }

// aLow = a0 b0 a1 b1, aHigh = a2 b2 a3 b3.
inline void zip(Vec4 a, Vec4 b, Vec4 &aLow, Vec4 &aHigh)
{
	float32x4x2_t z = vzipq_f32(a.v, b.v);
	aLow = z.val[0];
	aHigh = z.val[1];
}
// aEven = a0 a2 b0 b2, aOdd = a1 a3 b1 b3: the two channels of four interleaved stereo frames.
inline void unzip(Vec4 a, Vec4 b, Vec4 &aEven, Vec4 &aOdd)
{
	float32x4x2_t u = vuzpq_f32(a.v, b.v);
	aEven = u.val[0];
	aOdd = u.val[1];
}
// Rows to columns: afterwards aR_k holds lane k of each of the four vectors.
inline void transpose(Vec4 &aR0, Vec4 &aR1, Vec4 &aR2, Vec4 &aR3)
{
	float32x4x2_t t01 = vtrnq_f32(aR0.v, aR1.v); // a0 b0 a2 b2, a1 b1 a3 b3
	float32x4x2_t t23 = vtrnq_f32(aR2.v, aR3.v); // c0 d0 c2 d2, c1 d1 c3 d3
	aR0 = vcombine_f32(vget_low_f32(t01.val[0]), vget_low_f32(t23.val[0]));
	aR1 = vcombine_f32(vget_low_f32(t01.val[1]), vget_low_f32(t23.val[1]));
	aR2 = vcombine_f32(vget_high_f32(t01.val[0]), vget_high_f32(t23.val[0]));
	aR3 = vcombine_f32(vget_high_f32(t01.val[1]), vget_high_f32(t23.val[1]));
}
// b a d c from a b c d: the two halves of each complex number swapped.
inline Vec4 swapPairs(Vec4 a) { return vrev64q_f32(a.v); }
// d c b a from a b c d.
inline Vec4 reverse(Vec4 a)
{
	float32x4_t r = vrev64q_f32(a.v);
	return vcombine_f32(vget_high_f32(r), vget_low_f32(r));
}
// a0 a1 b0 b1 and a2 a3 b2 b3: the low and the high pairs of two vectors.
inline Vec4 lowPairs(Vec4 a, Vec4 b) { return vcombine_f32(vget_low_f32(a.v), vget_low_f32(b.v)); }
inline Vec4 highPairs(Vec4 a, Vec4 b) { return vcombine_f32(vget_high_f32(a.v), vget_high_f32(b.v)); }
// p0[0] p0[1] p1[0] p1[1]: two pairs of floats from two places.
inline Vec4 loadPairs(const float *aP0, const float *aP1) { return vcombine_f32(vld1_f32(aP0), vld1_f32(aP1)); }

// aA = {p0[0], p1[0], p2[0], p3[0]}, aB = {p0[1], p1[1], p2[1], p3[1]}: four neighbouring pairs of
// samples, each read in one go.
inline void gatherPairs(const float *aP0, const float *aP1, const float *aP2, const float *aP3, Vec4 &aA, Vec4 &aB)
{
	float32x4x2_t u = vuzpq_f32(vcombine_f32(vld1_f32(aP0), vld1_f32(aP1)), vcombine_f32(vld1_f32(aP2), vld1_f32(aP3)));
	aA = u.val[0];
	aB = u.val[1];
}
#else
typedef float Vec4 __attribute__((vector_size(4 * sizeof(float))));
typedef uint32_t Vec4u __attribute__((vector_size(4 * sizeof(uint32_t))));
typedef int32_t Vec4i __attribute__((vector_size(4 * sizeof(int32_t))));
typedef Vec4i Mask4;

inline Vec4 select(Mask4 aMask, Vec4 aYes, Vec4 aNo) { return aMask ? aYes : aNo; }
// The lanes read as signed integers, converted to float.
inline Vec4 toFloat(Vec4u a) { return __builtin_convertvector((Vec4i)a, Vec4); }

inline Vec4 load(const float *aPointer, Vec4)
{
	Vec4 v;
	memcpy(&v, aPointer, sizeof(v));
	return v;
}
inline void store(float *aPointer, Vec4 aValue) { memcpy(aPointer, &aValue, sizeof(aValue)); }
inline Vec4 splat(float aValue, Vec4) { return Vec4{aValue, aValue, aValue, aValue}; }

#if defined(__SSE__)
// SSE's own max and min have exactly these semantics.
inline Vec4 maxOf(Vec4 a, Vec4 b) { return (Vec4)_mm_max_ps((__m128)a, (__m128)b); }
inline Vec4 minOf(Vec4 a, Vec4 b) { return (Vec4)_mm_min_ps((__m128)a, (__m128)b); }
#else
inline Vec4 maxOf(Vec4 a, Vec4 b) { return a > b ? a : b; }
inline Vec4 minOf(Vec4 a, Vec4 b) { return a < b ? a : b; }
#endif

inline void zip(Vec4 a, Vec4 b, Vec4 &aLow, Vec4 &aHigh)
{
	aLow = __builtin_shufflevector(a, b, 0, 4, 1, 5);
	aHigh = __builtin_shufflevector(a, b, 2, 6, 3, 7);
}
inline void unzip(Vec4 a, Vec4 b, Vec4 &aEven, Vec4 &aOdd)
{
	aEven = __builtin_shufflevector(a, b, 0, 2, 4, 6);
	aOdd = __builtin_shufflevector(a, b, 1, 3, 5, 7);
}
inline void transpose(Vec4 &aR0, Vec4 &aR1, Vec4 &aR2, Vec4 &aR3)
{
	Vec4 t0 = __builtin_shufflevector(aR0, aR1, 0, 4, 1, 5); // a0 b0 a1 b1
	Vec4 t1 = __builtin_shufflevector(aR0, aR1, 2, 6, 3, 7); // a2 b2 a3 b3
	Vec4 t2 = __builtin_shufflevector(aR2, aR3, 0, 4, 1, 5); // c0 d0 c1 d1
	Vec4 t3 = __builtin_shufflevector(aR2, aR3, 2, 6, 3, 7); // c2 d2 c3 d3
	aR0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
	aR1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
	aR2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
	aR3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
inline Vec4 swapPairs(Vec4 a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2); }
inline Vec4 reverse(Vec4 a) { return __builtin_shufflevector(a, a, 3, 2, 1, 0); }
inline Vec4 lowPairs(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
inline Vec4 highPairs(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7); }
typedef float Vec2_internal __attribute__((vector_size(2 * sizeof(float))));
inline Vec2_internal loadPair_internal(const float *aPointer)
{
	Vec2_internal v;
	memcpy(&v, aPointer, sizeof(v));
	return v;
}
inline Vec4 loadPairs(const float *aP0, const float *aP1)
{
	return __builtin_shufflevector(loadPair_internal(aP0), loadPair_internal(aP1), 0, 1, 2, 3);
}
inline void gatherPairs(const float *aP0, const float *aP1, const float *aP2, const float *aP3, Vec4 &aA, Vec4 &aB)
{
	Vec4 t01 = __builtin_shufflevector(loadPair_internal(aP0), loadPair_internal(aP1), 0, 1, 2, 3);
	Vec4 t23 = __builtin_shufflevector(loadPair_internal(aP2), loadPair_internal(aP3), 0, 1, 2, 3);
	aA = __builtin_shufflevector(t01, t23, 0, 2, 4, 6);
	aB = __builtin_shufflevector(t01, t23, 1, 3, 5, 7);
}
#endif

inline float load(const float *aPointer, float) { return *aPointer; }
inline void store(float *aPointer, float aValue) { *aPointer = aValue; }
inline float splat(float aValue, float) { return aValue; }
inline float select(bool aCondition, float aYes, float aNo) { return aCondition ? aYes : aNo; }
inline float maxOf(float a, float b) { return a > b ? a : b; }
inline float minOf(float a, float b) { return a < b ? a : b; }

// Position of each lane within its group: 0 for a single float, 0 1 2 3 for a vector.
inline float laneIndex(float) { return 0.0f; }
inline Vec4 laneIndex(Vec4) { return Vec4{0.0f, 1.0f, 2.0f, 3.0f}; }

// Runs aBody(tag, j) for j = 0, 4, 8, ... with a Vec4 tag, then for the remaining j one by one with a
// float tag; the tag's type says how many samples the body handles.
template <class Body> inline void overBlock(int aSamples, Body aBody)
{
	int j = 0;
	for (; j + (int)LANES <= aSamples; j += LANES)
		aBody(Vec4{}, j);
	for (; j < aSamples; j++)
		aBody(0.0f, j);
}
} // namespace Simd
} // namespace Cantabo

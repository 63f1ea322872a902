// Four-lane float vectors for the mixer's block loops, through the compiler's generic vectors: SSE on
// x86, NEON on ARM, plain floats where the target has neither. Loop bodies are written once as
// generic lambdas and run on Vec4 groups, then on single floats for the rest of a block.
#pragma once

#include <cstdint>
#include <cstring>

namespace Cantabo
{
namespace Simd
{
typedef float Vec4 __attribute__((vector_size(4 * sizeof(float))));
typedef uint32_t Vec4u __attribute__((vector_size(4 * sizeof(uint32_t))));
typedef int32_t Vec4i __attribute__((vector_size(4 * sizeof(int32_t))));
constexpr unsigned int LANES = 4;

inline float load(const float *aPointer, float)
{
	return *aPointer;
}
inline Vec4 load(const float *aPointer, Vec4)
{
	Vec4 v;
	memcpy(&v, aPointer, sizeof(v));
	return v;
}
inline void store(float *aPointer, float aValue)
{
	*aPointer = aValue;
}
inline void store(float *aPointer, Vec4 aValue)
{
	memcpy(aPointer, &aValue, sizeof(aValue));
}
inline float splat(float aValue, float)
{
	return aValue;
}
inline Vec4 splat(float aValue, Vec4)
{
	return Vec4{aValue, aValue, aValue, aValue};
}
// Position of each lane within its group: 0 for a single float, 0 1 2 3 for a vector.
inline float laneIndex(float)
{
	return 0.0f;
}
inline Vec4 laneIndex(Vec4)
{
	return Vec4{0.0f, 1.0f, 2.0f, 3.0f};
}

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

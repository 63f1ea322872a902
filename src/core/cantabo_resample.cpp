// Resampling kernels into a buffer: the sink-driven kernels of cantabo_resample_kernels.h, storing
// each output.
#include "cantabo_resample.h"
#include "cantabo_resample_kernels.h"

namespace Cantabo
{
namespace Resample
{
namespace
{
// Stores output m at aOut[m].
struct StoreSink
{
	float *mOut;
	float frameOrigin() const { return 0.0f; }
	template <class T> inline void operator()(T, unsigned int aIndex, T aValue) { Simd::store(mOut + aIndex, aValue); }
	inline void operator()(Simd::Vec4, unsigned int aIndex, Simd::Vec4 aValue, Simd::Vec4)
	{
		Simd::store(mOut + aIndex, aValue);
	}
};
} // namespace

void nearest(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep, unsigned int aCount)
{
	StoreSink sink{aOut};
	nearestInto(aSrc, aPrev, aPos, aStep, aCount, sink);
}

void linear(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep, unsigned int aCount)
{
	StoreSink sink{aOut};
	linearInto(aSrc, aPrev, aPos, aStep, aCount, sink);
}

void catmullRom(const float *aSrc, const float *aPrev, float *aOut, uint32_t aPos, uint32_t aStep,
	unsigned int aCount)
{
	StoreSink sink{aOut};
	catmullRomInto(aSrc, aPrev, aPos, aStep, aCount, sink);
}

namespace
{
// Indexed by resampler id.
constexpr Kernel KERNELS[] = {nearest, linear, catmullRom};
} // namespace

Kernel kernelFor(unsigned int aResampler)
{
	if (aResampler < sizeof(KERNELS) / sizeof(KERNELS[0]))
		return KERNELS[aResampler];
	return linear;
}
} // namespace Resample
} // namespace Cantabo

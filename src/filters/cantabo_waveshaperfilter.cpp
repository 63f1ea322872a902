// Wave shaper. The amount in use is kept within [-1, 1] before the steepness is worked out, so no
// live value divides by zero.
#include "cantabo_waveshaperfilter.h"
#include "cantabo_filterkernels.h"

namespace Cantabo
{
namespace
{
// The curve: (k + 1) x / (1 + k |x|) with k = 2a / (1 - a) (WAVESHAPER_FULL_STEEPNESS at a = 1). For
// a negative amount the curve has a pole at |x| = -1/k >= 1; samples of magnitude 1 or more pass
// unchanged there, which continues the curve (it reaches exactly +-1 at |x| = 1).
float waveShaperSteepness(float aAmount)
{
	return aAmount >= 1.0f ? WAVESHAPER_FULL_STEEPNESS : 2.0f * aAmount / (1.0f - aAmount);
}
// The curve for k >= 0, and for k < 0 with the samples beyond the pole passed unchanged.
template <class V> V waveShapeRising(V aX, float aK)
{
	return divideLanes((aK + 1.0f) * aX, 1.0f + aK * absLanes(aX));
}
template <class V> V waveShapeFlattening(V aX, float aK)
{
	V magnitude = absLanes(aX);
	V shaped = divideLanes((aK + 1.0f) * aX, 1.0f + aK * magnitude);
	return Simd::select(magnitude >= 1.0f, aX, shaped);
}
} // namespace

WaveShaperFilterInstance::WaveShaperFilterInstance(WaveShaperFilter *aParent)
{
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
		mParamValue[AMOUNT] = aParent->mAmount;
}

void WaveShaperFilterInstance::filterOneChannel(float *aBuffer, unsigned int aSamples, float, time aTime, unsigned int,
	unsigned int)
{
	advanceParams(aTime);
	if (mNumParams == 0)
		return;
	const float k = waveShaperSteepness(liveParam(*this, WAVESHAPER_TABLE, AMOUNT));
	const float w = liveParam(*this, WAVESHAPER_TABLE, WET);
	// One branch-free loop for each sign of k.
	if (k >= 0)
		Simd::overBlock((int)aSamples, [&](auto aTag, int j) {
			auto x = Simd::load(aBuffer + j, aTag);
			Simd::store(aBuffer + j, x + (waveShapeRising(x, k) - x) * w);
		});
	else
		Simd::overBlock((int)aSamples, [&](auto aTag, int j) {
			auto x = Simd::load(aBuffer + j, aTag);
			Simd::store(aBuffer + j, x + (waveShapeFlattening(x, k) - x) * w);
		});
	keepFinite(aBuffer, aSamples);
}

result WaveShaperFilter::setParams(float aAmount)
{
	if (!paramAccepts(WAVESHAPER_TABLE.at(WaveShaperFilterInstance::AMOUNT), aAmount))
		return INVALID_PARAMETER;
	mAmount = aAmount;
	return NO_ERROR;
}

FilterInstance *WaveShaperFilter::makeInstance()
{
	return new WaveShaperFilterInstance(this);
}
} // namespace Cantabo

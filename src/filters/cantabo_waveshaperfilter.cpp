// Wave shaper. The amount in use is kept within [-1, 1] before the steepness is worked out, so no
// live value divides by zero.
#include "cantabo_waveshaperfilter.h"

namespace Cantabo
{
WaveShaperFilterInstance::WaveShaperFilterInstance(WaveShaperFilter *aParent) : mParent(aParent)
{
	allocateParams(2);
	if (mNumParams == 2)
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

int WaveShaperFilter::getParamCount()
{
	return (int)WAVESHAPER_TABLE.mCount;
}

const char *WaveShaperFilter::getParamLabel(unsigned int aParamIndex)
{
	return WAVESHAPER_TABLE.at(aParamIndex).mLabel;
}

unsigned int WaveShaperFilter::getParamType(unsigned int aParamIndex)
{
	return WAVESHAPER_TABLE.at(aParamIndex).mType;
}

float WaveShaperFilter::getParamMax(unsigned int aParamIndex)
{
	return WAVESHAPER_TABLE.at(aParamIndex).mMax;
}

float WaveShaperFilter::getParamMin(unsigned int aParamIndex)
{
	return WAVESHAPER_TABLE.at(aParamIndex).mMin;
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

// Lo-fi. The hold counter keeps its fraction, so the hold length averages the block's rate over the
// target rate; quantisation rounds towards minus infinity onto steps of 2^-bits.
#include "cantabo_lofifilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>

namespace Cantabo
{
LofiFilterInstance::LofiFilterInstance(LofiFilter *aParent)
{
	for (ChannelState &s : mChannelData)
		s = ChannelState{0, 0};
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
	{
		mParamValue[SAMPLERATE] = aParent->mSampleRate;
		mParamValue[BITDEPTH] = aParent->mBitdepth;
	}
}

void LofiFilterInstance::filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
	unsigned int aChannel, unsigned int)
{
	advanceParams(aTime);
	if (aChannel >= MAX_CHANNELS || mNumParams == 0 || !std::isfinite(aSamplerate) || !(aSamplerate > 0))
		return;
	ChannelState &st = mChannelData[aChannel];
	const float w = liveParam(*this, LOFI_TABLE, WET);
	const float bits = clampParam(mParamValue[BITDEPTH], LOFI_MIN_LIVE_BITDEPTH, LOFI_MAX_LIVE_BITDEPTH);
	const float m = (float)pow(2.0, (double)bits);
	const float invM = 1.0f / m;
	// A target rate of 0 or below takes every sample; others are kept within the advertised range.
	const float rate = mParamValue[SAMPLERATE];
	float hold = 0.0f;
	if (rate > 0)
		hold = aSamplerate / clampParam(rate, LOFI_TABLE.at(SAMPLERATE).mMin, LOFI_TABLE.at(SAMPLERATE).mMax) - 1.0f;
	if (!(hold > 0))
		hold = 0; // a target at or above the block's rate holds nothing
	// A hold left over from a lower rate never outlasts the current one; the counter stays above -1.
	float skip = clampParam(st.mFramesToHold, -1.0f, hold);
	float held = st.mSample;
	for (unsigned int n = 0; n < aSamples;)
	{
		if (skip > 0)
		{
			// The counter would count down once per sample: the whole hold at once. Taking away the
			// run in one step rounds exactly as counting down does.
			float whole = ceilf(skip);
			unsigned int run = whole < (float)(aSamples - n) ? (unsigned int)whole : aSamples - n;
			float *x = aBuffer + n;
			Simd::overBlock((int)run, [&](auto aTag, int j) {
				auto in = Simd::load(x + j, aTag);
				Simd::store(x + j, in + (held - in) * w);
			});
			skip -= (float)run;
			n += run;
			continue;
		}
		float x = aBuffer[n];
		skip += hold;
		held = floorf(m * x) * invM;
		aBuffer[n] = x + (held - x) * w;
		n++;
	}
	st.mFramesToHold = skip;
	st.mSample = std::isfinite(held) ? held : 0.0f;
	keepFinite(aBuffer, aSamples);
}

result LofiFilter::setParams(float aSampleRate, float aBitdepth)
{
	if (!paramAccepts(LOFI_TABLE.at(LofiFilterInstance::SAMPLERATE), aSampleRate) ||
	    !paramAccepts(LOFI_TABLE.at(LofiFilterInstance::BITDEPTH), aBitdepth))
		return INVALID_PARAMETER;
	mSampleRate = aSampleRate;
	mBitdepth = aBitdepth;
	return NO_ERROR;
}

FilterInstance *LofiFilter::makeInstance()
{
	return new LofiFilterInstance(this);
}
} // namespace Cantabo

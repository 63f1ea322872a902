// Resonant biquad. The coefficients are remade only when the type, frequency, resonance or the
// block's sample rate change; the frequency is kept below half the block's rate and the resonance
// above its minimum, so a filter set up for one rate stays stable on a sound at a much lower rate.
#include "cantabo_biquadresonantfilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>

namespace Cantabo
{
namespace
{
constexpr double TWO_PI = 6.283185307179586476925;
constexpr unsigned int SHAPE_MASK = (1u << BiquadResonantFilterInstance::TYPE) |
	(1u << BiquadResonantFilterInstance::FREQUENCY) | (1u << BiquadResonantFilterInstance::RESONANCE);
} // namespace

BiquadResonantFilterInstance::BiquadResonantFilterInstance(BiquadResonantFilter *aParent)
{
	for (ChannelState &s : mState)
		s = ChannelState{0, 0, 0, 0};
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
	{
		mParamValue[TYPE] = (float)aParent->mFilterType;
		mParamValue[FREQUENCY] = aParent->mFrequency;
		mParamValue[RESONANCE] = aParent->mResonance;
	}
	calcBiquadParams();
}

void BiquadResonantFilterInstance::calcBiquadParams()
{
	float frequency = liveParam(*this, BIQUAD_TABLE, FREQUENCY);
	float highest = BIQUAD_MAX_FREQUENCY_RATIO * mSamplerate;
	if (frequency > highest)
		frequency = highest;
	float resonance = liveParam(*this, BIQUAD_TABLE, RESONANCE);
	int type = (int)liveParam(*this, BIQUAD_TABLE, TYPE);

	float omega = (float)((double)frequency * TWO_PI / (double)mSamplerate);
	float s = sinf(omega), c = cosf(omega);
	float alpha = s / (2.0f * resonance);
	float k = 1.0f / (1.0f + alpha);
	switch (type)
	{
	case BiquadResonantFilter::HIGHPASS:
		mA0 = 0.5f * (1.0f + c) * k;
		mA1 = -(1.0f + c) * k;
		mA2 = mA0;
		break;
	case BiquadResonantFilter::BANDPASS:
		mA0 = alpha * k;
		mA1 = 0;
		mA2 = -alpha * k;
		break;
	default:
		mA0 = 0.5f * (1.0f - c) * k;
		mA1 = (1.0f - c) * k;
		mA2 = mA0;
		break;
	}
	mB1 = -2.0f * c * k;
	mB2 = (1.0f - alpha) * k;
}

void BiquadResonantFilterInstance::filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
	unsigned int aChannel, unsigned int)
{
	if (aChannel == 0)
	{
		advanceParams(aTime);
		bool rateUsable = std::isfinite(aSamplerate) && aSamplerate > 0;
		if ((mChangedMask & SHAPE_MASK) || (rateUsable && aSamplerate != mSamplerate))
		{
			if (rateUsable)
				mSamplerate = aSamplerate;
			calcBiquadParams();
		}
		mChangedMask = 0;
	}
	if (aChannel >= MAX_CHANNELS || mNumParams == 0)
		return;

	const float w = liveParam(*this, BIQUAD_TABLE, WET);
	const float a0 = mA0, a1 = mA1, a2 = mA2, b1 = mB1, b2 = mB2;
	ChannelState &st = mState[aChannel];
	float y1 = st.mY1, y2 = st.mY2, x1 = st.mX1, x2 = st.mX2;
	// Every sample is filtered, an odd last one too, so that no input sample is lost at a block end.
	for (unsigned int n = 0; n < aSamples; n++)
	{
		float x = aBuffer[n];
		float y = a0 * x + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
		aBuffer[n] = x + (y - x) * w;
		x2 = x1;
		x1 = x;
		y2 = y1;
		y1 = y;
	}
	st = ChannelState{y1, y2, x1, x2};
	// Memory that is no longer finite would keep the channel silent or loud for ever.
	bool outputFine = keepFinite(aBuffer, aSamples);
	if (!outputFine || !std::isfinite(y1 + y2 + x1 + x2))
		st = ChannelState{0, 0, 0, 0};
}

result BiquadResonantFilter::setParams(int aType, float aFrequency, float aResonance)
{
	using I = BiquadResonantFilterInstance;
	if (aType < 0 || !paramAccepts(BIQUAD_TABLE.at(I::TYPE), (float)aType) ||
	    !paramAccepts(BIQUAD_TABLE.at(I::FREQUENCY), aFrequency) ||
	    !paramAccepts(BIQUAD_TABLE.at(I::RESONANCE), aResonance))
		return INVALID_PARAMETER;
	mFilterType = aType;
	mFrequency = aFrequency;
	mResonance = aResonance;
	return NO_ERROR;
}

FilterInstance *BiquadResonantFilter::makeInstance()
{
	return new BiquadResonantFilterInstance(this);
}
} // namespace Cantabo

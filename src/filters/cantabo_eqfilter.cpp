// Equaliser. The framework hands the hook the true spectrum of each real frame, so a gain of 1 on
// every band passes the sound unchanged: the bins are scaled directly, which keeps their phase.
// The per-bin gains are worked out again only when a band gain changes.
#include "cantabo_eqfilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>

namespace Cantabo
{
EqFilterInstance::EqFilterInstance(EqFilter *aParent) : FFTFilterInstance(aParent)
{
	allocateParams(1 + EQ_BANDS);
	if (mNumParams == 1 + EQ_BANDS)
		for (unsigned int k = 0; k < EQ_BANDS; k++)
			mParamValue[1 + k] = aParent->mBandGain[k];
	for (float &g : mBinGain)
		g = 1.0f;
}

void EqFilterInstance::updateBinGains(unsigned int aBins)
{
	float v[EQ_BANDS];
	for (unsigned int k = 0; k < EQ_BANDS; k++)
		v[k] = liveParam(*this, EQ_TABLE, 1 + k);
	const unsigned int span = aBins / EQ_BANDS; // positions per band
	for (unsigned int i = 0; i < aBins; i++)
	{
		unsigned int b = (unsigned int)floorf((float)aBins * sqrtf((float)i / (float)aBins));
		unsigned int band = b / span;
		if (band >= EQ_BANDS)
			band = EQ_BANDS - 1;
		float t = (float)(b % span) / (float)span;
		float p0 = v[band >= 2 ? band - 2 : 0];
		float p1 = v[band >= 1 ? band - 1 : 0];
		float p2 = v[band];
		float p3 = v[band + 1 < EQ_BANDS ? band + 1 : EQ_BANDS - 1];
		float gain = 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
			(3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t);
		// The curve may overshoot between unequal gains, but never below silence.
		mBinGain[i] = gain > 0 ? gain : 0.0f;
	}
	mGainsStale = false;
}

void EqFilterInstance::processSpectrum(float *aFFTBuffer, unsigned int aSamples, float, time, unsigned int,
	unsigned int)
{
	unsigned int bins = aSamples < FFT_BINS ? aSamples : FFT_BINS;
	if (bins < EQ_BANDS)
		return;
	if (mGainsStale || (mChangedMask >> 1))
	{
		mChangedMask = 0;
		updateBinGains(bins);
	}
	for (unsigned int i = 0; i < bins; i++)
	{
		aFFTBuffer[2 * i] *= mBinGain[i];
		aFFTBuffer[2 * i + 1] *= mBinGain[i];
	}
}

result EqFilter::setParam(unsigned int aBand, float aVolume)
{
	if (aBand < 1 || aBand > EQ_BANDS || !std::isfinite(aVolume) || aVolume < getParamMin(aBand) ||
	    aVolume > getParamMax(aBand))
		return INVALID_PARAMETER;
	mBandGain[aBand - 1] = aVolume;
	return NO_ERROR;
}

FilterInstance *EqFilter::makeInstance()
{
	return new EqFilterInstance(this);
}
} // namespace Cantabo

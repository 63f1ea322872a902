// Bass boost. The framework hands the hook the true spectrum of each real frame, so scaling the two
// lowest bins directly changes those frequencies only.
#include "cantabo_bassboostfilter.h"
#include "cantabo_filterkernels.h"

namespace Cantabo
{
BassboostFilterInstance::BassboostFilterInstance(BassboostFilter *aParent) : FFTFilterInstance(aParent)
{
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
		mParamValue[BOOST] = aParent->mBoost;
}

void BassboostFilterInstance::processSpectrum(float *aFFTBuffer, unsigned int aSamples, float, time, unsigned int,
	unsigned int)
{
	const float gain = 1.0f + liveParam(*this, BASSBOOST_TABLE, BOOST);
	unsigned int bins = aSamples < BASSBOOST_BINS ? aSamples : BASSBOOST_BINS;
	for (unsigned int i = 0; i < 2 * bins; i++)
		aFFTBuffer[i] *= gain;
}

result BassboostFilter::setParams(float aBoost)
{
	if (!paramAccepts(BASSBOOST_TABLE.at(BassboostFilterInstance::BOOST), aBoost))
		return INVALID_PARAMETER;
	mBoost = aBoost;
	return NO_ERROR;
}

FilterInstance *BassboostFilter::makeInstance()
{
	return new BassboostFilterInstance(this);
}
} // namespace Cantabo

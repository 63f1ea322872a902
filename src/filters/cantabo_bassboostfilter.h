// Bass boost on the spectral filter framework: raises the two lowest bins of every frame.
#pragma once

#include "cantabo_fftfilter.h"
#include "cantabo_filterparams.h"

namespace Cantabo
{
class BassboostFilter;

constexpr float BASSBOOST_DEFAULT_BOOST = 2.0f;
constexpr unsigned int BASSBOOST_BINS = 2; // the lowest bins that are raised

constexpr FilterParamInfo BASSBOOST_PARAMS[] = {
	WET_PARAM,
	{"Boost", Filter::PARAM_FLOAT, 0.0f, 10.0f},
};
constexpr FilterParamTable BASSBOOST_TABLE = {BASSBOOST_PARAMS, 2, WET_PARAM};

// The two lowest bins are multiplied by 1 + boost, phase unchanged: a boost of 0 leaves the sound
// as it is, the default of 2 raises the lowest frequencies about 9.5 dB.
class BassboostFilterInstance : public FFTFilterInstance
{
public:
	enum PARAMS
	{
		WET = 0,
		BOOST = 1
	};
	BassboostFilter *mParent;

	explicit BassboostFilterInstance(BassboostFilter *aParent);
	void processSpectrum(float *aFFTBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
};

class BassboostFilter : public TableFilter<FFTFilter>
{
public:
	float mBoost = BASSBOOST_DEFAULT_BOOST;

	BassboostFilter() : TableFilter(BASSBOOST_TABLE) {}
	// INVALID_PARAMETER, changing nothing, unless 0 <= aBoost <= 10.
	result setParams(float aBoost);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

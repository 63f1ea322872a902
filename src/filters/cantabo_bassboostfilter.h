// Bass boost on the spectral filter framework: raises the two lowest bins of every frame.
#pragma once

#include "cantabo_fftfilter.h"
#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class BassboostFilter;

constexpr float BASSBOOST_DEFAULT_BOOST = 2.0f;
constexpr unsigned int BASSBOOST_BINS = 2; // the lowest bins that are raised

constexpr FilterParamInfo BASSBOOST_PARAMS[] = {
	WET_PARAM,
	{"Boost", Filter::PARAM_FLOAT, 0.0f, 10.0f},
};
constexpr FilterParamTable BASSBOOST_TABLE = {BASSBOOST_PARAMS, std::size(BASSBOOST_PARAMS), WET_PARAM};

// The two lowest bins are multiplied by 1 + boost, phase unchanged: a boost of 0 leaves the sound
// as it is, the default of 2 raises the lowest frequencies about 9.5 dB.
// The parameter indices, named on the filter and on its instance.
struct BassboostFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		BOOST,
		PARAM_COUNT
	};
};
static_assert(BassboostFilterParams::PARAM_COUNT == std::size(BASSBOOST_PARAMS), "a name for every parameter");

class BassboostFilterInstance : public FFTFilterInstance, public BassboostFilterParams
{
public:

	explicit BassboostFilterInstance(BassboostFilter *aParent);
	void processSpectrum(float *aFFTBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
};

class BassboostFilter : public TableFilter<FFTFilter>, public BassboostFilterParams
{
public:
	float mBoost = BASSBOOST_DEFAULT_BOOST;

	BassboostFilter() : TableFilter(BASSBOOST_TABLE) {}
	~BassboostFilter() override { detach_internal(); }
	// INVALID_PARAMETER, changing nothing, unless 0 <= aBoost <= 10.
	result setParams(float aBoost);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

// An eight-band equaliser on the spectral filter framework: each frame's bins are scaled by a gain
// that runs smoothly between the eight band gains on a square-root frequency scale.
#pragma once

#include "cantabo_fftfilter.h"
#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class EqFilter;

constexpr unsigned int EQ_BANDS = 8;
constexpr float EQ_DEFAULT_GAIN = 1.0f;

constexpr FilterParamInfo EQ_PARAMS[] = {
	WET_PARAM,
	{"Band 1", Filter::PARAM_FLOAT, 0.0f, 4.0f},
	{"Band 2", Filter::PARAM_FLOAT, 0.0f, 4.0f},
	{"Band 3", Filter::PARAM_FLOAT, 0.0f, 4.0f},
	{"Band 4", Filter::PARAM_FLOAT, 0.0f, 4.0f},
	{"Band 5", Filter::PARAM_FLOAT, 0.0f, 4.0f},
	{"Band 6", Filter::PARAM_FLOAT, 0.0f, 4.0f},
	{"Band 7", Filter::PARAM_FLOAT, 0.0f, 4.0f},
	{"Band 8", Filter::PARAM_FLOAT, 0.0f, 4.0f},
};
constexpr FilterParamTable EQ_TABLE = {EQ_PARAMS, std::size(EQ_PARAMS), {"Wet", Filter::PARAM_FLOAT, 0.0f, 4.0f}};
static_assert(std::size(EQ_PARAMS) == 1 + EQ_BANDS, "the wet parameter, then one gain per band");

// The bands cover the bins on a square-root scale: with aBins bins, bin i lies at position
// floor(aBins x sqrt(i / aBins)), and band k spans the positions k x aBins / 8 up to the next band.
// The gain curve passes through band k's gain (k counted from 0) at the bin where band k + 1 begins
// (the last band's at the top bin); between those bins it follows a Catmull-Rom curve.
constexpr unsigned int eqBandPeakBin(unsigned int aBand, unsigned int aBins = FFT_BINS)
{
	unsigned int bin = aBins * (aBand + 1) * (aBand + 1) / (EQ_BANDS * EQ_BANDS);
	return bin < aBins ? bin : aBins - 1;
}

class EqFilterInstance : public FFTFilterInstance
{
public:
	float mBinGain[FFT_BINS];  // the gain of every bin for the current band gains
	bool mGainsStale = true;

	explicit EqFilterInstance(EqFilter *aParent);
	void processSpectrum(float *aFFTBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;

private:
	void updateBinGains(unsigned int aBins);
};

class EqFilter : public TableFilter<FFTFilter>
{
public:
	float mBandGain[EQ_BANDS] = {EQ_DEFAULT_GAIN, EQ_DEFAULT_GAIN, EQ_DEFAULT_GAIN, EQ_DEFAULT_GAIN,
		EQ_DEFAULT_GAIN, EQ_DEFAULT_GAIN, EQ_DEFAULT_GAIN, EQ_DEFAULT_GAIN};

	EqFilter() : TableFilter(EQ_TABLE) {}
	~EqFilter() override { detach_internal(); }
	// Band aBand (1 to 8) to gain aVolume; INVALID_PARAMETER, changing nothing, for another band or a
	// gain outside the band parameters' range.
	result setParam(unsigned int aBand, float aVolume);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

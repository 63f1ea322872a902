// A second-order resonant filter: low-pass, high-pass or band-pass, set by a cut-off (or centre)
// frequency and a quality factor; every channel has its own memory.
#pragma once

#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class BiquadResonantFilter;

constexpr float BIQUAD_DEFAULT_FREQUENCY = 1000.0f; // Hz
constexpr float BIQUAD_DEFAULT_RESONANCE = 2.0f;    // quality factor
constexpr float BIQUAD_START_SAMPLERATE = 44100.0f; // rate a new instance's coefficients are made for
constexpr float BIQUAD_MAX_FREQUENCY_RATIO = 0.49f; // highest cut-off, as a share of the block's rate

constexpr FilterParamInfo BIQUAD_PARAMS[] = {
	WET_PARAM,
	{"Type", Filter::PARAM_INT, 0.0f, 2.0f},
	{"Frequency", Filter::PARAM_FLOAT, 10.0f, 8000.0f},
	{"Resonance", Filter::PARAM_FLOAT, 0.1f, 20.0f},
};
constexpr FilterParamTable BIQUAD_TABLE = {BIQUAD_PARAMS, std::size(BIQUAD_PARAMS), NO_PARAM};

// The parameter indices, named on the filter and on its instance.
struct BiquadResonantFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		TYPE,
		FREQUENCY,
		RESONANCE,
		PARAM_COUNT
	};
};
static_assert(BiquadResonantFilterParams::PARAM_COUNT == std::size(BIQUAD_PARAMS), "a name for every parameter");

class BiquadResonantFilterInstance : public FilterInstance, public BiquadResonantFilterParams
{
public:
	struct ChannelState
	{
		float mY1, mY2, mX1, mX2; // last two outputs and inputs, newest first
	};

	ChannelState mState[MAX_CHANNELS];
	float mA0 = 0, mA1 = 0, mA2 = 0, mB1 = 0, mB2 = 0;
	float mSamplerate = BIQUAD_START_SAMPLERATE; // the rate the coefficients were made for

	explicit BiquadResonantFilterInstance(BiquadResonantFilter *aParent);
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
	// Makes the coefficients from the live parameters for mSamplerate.
	void calcBiquadParams();
};

class BiquadResonantFilter : public TableFilter<Filter>, public BiquadResonantFilterParams
{
public:
	enum FILTERTYPE
	{
		LOWPASS = 0,
		HIGHPASS = 1,
		BANDPASS = 2
	};

	int mFilterType = LOWPASS;
	float mFrequency = BIQUAD_DEFAULT_FREQUENCY;
	float mResonance = BIQUAD_DEFAULT_RESONANCE;

	BiquadResonantFilter() : TableFilter(BIQUAD_TABLE) {}
	~BiquadResonantFilter() override { detach_internal(); }
	// INVALID_PARAMETER, changing nothing, unless the type, frequency and resonance are within their
	// parameters' ranges.
	result setParams(int aType, float aFrequency, float aResonance);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

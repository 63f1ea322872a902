// Gives a voice a mechanical sound by multiplying it with a periodic envelope at a low frequency.
// The envelope's phase follows the engine's stream time, so blocks and channels stay in step.
#pragma once

#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class RobotizeFilter;

constexpr float ROBOTIZE_DEFAULT_FREQ = 30.0f; // envelope periods per second
constexpr int ROBOTIZE_DEFAULT_WAVEFORM = 0;   // square

constexpr FilterParamInfo ROBOTIZE_PARAMS[] = {
	WET_PARAM,
	{"Frequency", Filter::PARAM_FLOAT, 0.1f, 100.0f},
	{"Waveform", Filter::PARAM_INT, 0.0f, 6.0f},
};
constexpr FilterParamTable ROBOTIZE_TABLE = {ROBOTIZE_PARAMS, std::size(ROBOTIZE_PARAMS), NO_PARAM};

// The parameter indices, named on the filter and on its instance.
struct RobotizeFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		FREQUENCY,
		WAVEFORM,
		PARAM_COUNT
	};
};
static_assert(RobotizeFilterParams::PARAM_COUNT == std::size(ROBOTIZE_PARAMS), "a name for every parameter");

class RobotizeFilterInstance : public FilterInstance, public RobotizeFilterParams
{
public:

	explicit RobotizeFilterInstance(RobotizeFilter *aParent);
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
};

class RobotizeFilter : public TableFilter<Filter>, public RobotizeFilterParams
{
public:
	float mFreq = ROBOTIZE_DEFAULT_FREQ;
	int mWaveform = ROBOTIZE_DEFAULT_WAVEFORM;

	RobotizeFilter() : TableFilter(ROBOTIZE_TABLE) {}
	~RobotizeFilter() override { detach_internal(); }
	// Sets both; a frequency or waveform outside its parameter's range changes nothing.
	void setParams(float aFreq, int aWaveform);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

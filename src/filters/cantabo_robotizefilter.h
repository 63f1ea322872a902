// Gives a voice a mechanical sound by multiplying it with a periodic envelope at a low frequency.
// The envelope's phase follows the engine's stream time, so blocks and channels stay in step.
#pragma once

#include "cantabo_filterparams.h"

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
constexpr FilterParamTable ROBOTIZE_TABLE = {ROBOTIZE_PARAMS, 3, {nullptr, Filter::PARAM_FLOAT, 0.0f, 1.0f}};

class RobotizeFilterInstance : public FilterInstance
{
public:
	enum PARAMS
	{
		WET = 0,
		FREQUENCY = 1,
		WAVEFORM = 2
	};
	RobotizeFilter *mParent;

	explicit RobotizeFilterInstance(RobotizeFilter *aParent);
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
};

class RobotizeFilter : public TableFilter<Filter>
{
public:
	float mFreq = ROBOTIZE_DEFAULT_FREQ;
	int mWaveform = ROBOTIZE_DEFAULT_WAVEFORM;

	RobotizeFilter() : TableFilter(ROBOTIZE_TABLE) {}
	// Sets both; a frequency or waveform outside its parameter's range changes nothing.
	void setParams(float aFreq, int aWaveform);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

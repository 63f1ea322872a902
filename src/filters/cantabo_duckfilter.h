// Ducking: lowers the sound it filters while a bus plays (music under speech, say) and brings it
// back when the bus falls quiet, along linear ramps.
//
// The listened bus must play on the engine that plays the ducked sound, and that engine must
// outlive the filter's instances; the bus records its levels only with visualization enabled.
#pragma once

#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class DuckFilter;

constexpr float DUCK_DEFAULT_ONRAMP = 0.1f;   // seconds from full level down to the ducked level
constexpr float DUCK_DEFAULT_OFFRAMP = 0.5f;  // seconds from the ducked level back up
constexpr float DUCK_DEFAULT_LEVEL = 0.5f;    // gain while ducked
constexpr double DUCK_SHORTEST_RAMP = 0.01;   // ramps this short or shorter act at once
constexpr float DUCK_SOUNDING_LEVEL = 0.01f;  // the bus sounds while its peaks add up to more

constexpr FilterParamInfo DUCK_PARAMS[] = {
	WET_PARAM,
	{"OnRamp", Filter::PARAM_FLOAT, 0.0f, 1.0f},
	{"OffRamp", Filter::PARAM_FLOAT, 0.0f, 1.0f},
	{"Level", Filter::PARAM_FLOAT, 0.0f, 1.0f},
};
constexpr FilterParamTable DUCK_TABLE = {DUCK_PARAMS, std::size(DUCK_PARAMS), NO_PARAM};

// The parameter indices, named on the filter and on its instance.
struct DuckFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		ONRAMP,
		OFFRAMP,
		LEVEL,
		PARAM_COUNT
	};
};
static_assert(DuckFilterParams::PARAM_COUNT == std::size(DUCK_PARAMS), "a name for every parameter");

class DuckFilterInstance : public FilterInstance, public DuckFilterParams
{
public:
	handle mListenedBus = 0;
	Cantabo *mEngine = nullptr;
	float mCurrentLevel = 1.0f;

	explicit DuckFilterInstance(DuckFilter *aParent);
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class DuckFilter : public TableFilter<Filter>, public DuckFilterParams
{
public:
	Cantabo *mEngine = nullptr;
	float mOnRamp = DUCK_DEFAULT_ONRAMP;
	float mOffRamp = DUCK_DEFAULT_OFFRAMP;
	float mLevel = DUCK_DEFAULT_LEVEL;
	handle mListenedBus = 0;

	DuckFilter() : TableFilter(DUCK_TABLE) {}
	~DuckFilter() override { detach_internal(); }
	// Listens to the voice aListenTo of aCantabo. INVALID_PARAMETER, changing nothing, without an
	// engine, for a handle that plays nothing, or for a ramp or level outside [0, 1].
	result setParams(Cantabo *aCantabo, handle aListenTo, float aOnRamp = DUCK_DEFAULT_ONRAMP,
		float aOffRamp = DUCK_DEFAULT_OFFRAMP, float aLevel = DUCK_DEFAULT_LEVEL);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo

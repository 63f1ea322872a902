// Filter descriptions the user owns and the live filter instances the engine owns.
#pragma once

#include "cantabo_types.h"
#include "cantabo_fader.h"
#include "cantabo_thread.h"

namespace Cantabo
{
class FilterInstance;

class Filter
{
public:
	enum PARAMTYPE : unsigned int
	{
		PARAM_FLOAT = 0,
		PARAM_INT = 1,
		PARAM_BOOL = 2
	};

	Filter();
	virtual int getParamCount();
	virtual const char *getParamLabel(unsigned int aParamIndex);
	virtual unsigned int getParamType(unsigned int aParamIndex);
	virtual float getParamMax(unsigned int aParamIndex);
	virtual float getParamMin(unsigned int aParamIndex);
	// A new live instance with the current settings, owned by the caller.
	virtual FilterInstance *makeInstance() = 0;
	// Leaves no source slot, engine slot or live instance referring to the filter.
	virtual ~Filter();

	Filter(const Filter &) = delete;
	Filter &operator=(const Filter &) = delete;

	// Process-wide list of live filters, so that engines can be told when one goes away.
	static bool isLive_internal(const Filter *aFilter);
	// Links of that list.
	Filter *mNextLive_internal = nullptr;
	Filter *mPrevLive_internal = nullptr;
};

class FilterInstance
{
public:
	unsigned int mNumParams = 0;
	unsigned int mChangedMask = 0; // bit i set when parameter i was written or advanced
	float *mParamValue = nullptr;
	Fader *mParamFade = nullptr;

	FilterInstance() = default;
	virtual result allocateParams(int aNumParams);
	// Advances every fading or oscillating parameter to aTime.
	CANTABO_AUDIO_THREAD virtual void advanceParams(time aTime);
	// Processes aChannels channels in place, channel c at aBuffer + c * aBufferSize. Runs on the
	// audio thread, under the audio mutex of the engine whose voice or global slot holds the instance.
	CANTABO_AUDIO_THREAD virtual void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime);
	CANTABO_AUDIO_THREAD virtual void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels);
	virtual float getFilterParameter(unsigned int aAttributeId);
	virtual void setFilterParameter(unsigned int aAttributeId, float aValue);
	virtual void fadeFilterParameter(unsigned int aAttributeId, float aTo, time aTime, time aStartTime);
	virtual void oscillateFilterParameter(unsigned int aAttributeId, float aFrom, float aTo, time aTime,
		time aStartTime);
	virtual ~FilterInstance();

	FilterInstance(const FilterInstance &) = delete;
	FilterInstance &operator=(const FilterInstance &) = delete;
};
} // namespace Cantabo

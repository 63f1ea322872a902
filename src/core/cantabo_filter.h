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
	// A new live instance with the current settings, owned by the caller. The instance copies what
	// it needs: it never reads the filter again, so setters and the filter's end cannot race it.
	virtual FilterInstance *makeInstance() = 0;
	// makeInstance, then the instance's prepare_internal for aChannels channels at aSamplerate Hz:
	// how the engine makes every instance, on the caller's thread, before it takes the audio mutex.
	FilterInstance *makePreparedInstance_internal(float aSamplerate, unsigned int aChannels);
	// Leaves no source slot, engine slot or live instance referring to the filter.
	virtual ~Filter();

	Filter(const Filter &) = delete;
	Filter &operator=(const Filter &) = delete;

	// Takes the filter out of every source slot, engine slot and live instance. Every filter class
	// calls it first in its destructor, so that no engine reaches a filter that is partly destroyed;
	// ~Filter calls it again and then finds nothing.
	void detach_internal();
	// Filters that were still in a slot or had live instances when ~Filter ran: a filter class whose
	// destructor does not detach first. Process-wide, for the tests.
	static unsigned int lateDetachCount_internal();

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
	// Links the instances an engine takes out of its slots under the audio mutex and destroys after
	// letting go of it (see Cantabo::forgetFilter_internal).
	FilterInstance *mNextForgotten_internal = nullptr;

	FilterInstance() = default;
	virtual result allocateParams(int aNumParams);
	// Makes what the instance needs for blocks of aChannels channels at aSamplerate Hz (delay lines,
	// rings), so that its first block need not. The engine calls it on the caller's thread before
	// the instance enters a slot; an instance run without it makes the same on its first block.
	// The base needs nothing.
	virtual void prepare_internal(float aSamplerate, unsigned int aChannels);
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

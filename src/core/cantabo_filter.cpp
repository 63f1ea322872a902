// Filter descriptions, live filter instances with their parameters, and the list of live filters.
#include "cantabo_filter.h"
#include "cantabo_audiosource.h"
#include "cantabo_engine.h"
#include "cantabo_livelist.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <new>

namespace Cantabo
{
namespace
{
// The lock is a plain std::mutex, which is not recursive, so code run while the list is being
// walked must not create or destroy a filter.
typedef LiveList<Filter, std::mutex, &Filter::mNextLive_internal, &Filter::mPrevLive_internal> LiveFilters;

constexpr unsigned int CHANGED_MASK_BITS = 32; // parameters that mChangedMask can flag

std::atomic<unsigned int> gLateDetaches{0};

// Carries the filter into the engine walk and the answer out of it, since the callback gets a
// single untyped pointer.
struct Forgetting
{
	Filter *mFilter;
	bool mFound;
};

void forgetFilterOnEngine(Cantabo *aEngine, void *aForgetting)
{
	// mFound is only ever raised here, so an engine that held nothing cannot erase another
	// engine's hit.
	Forgetting &forgetting = *static_cast<Forgetting *>(aForgetting);
	if (aEngine->forgetFilter_internal(forgetting.mFilter))
		forgetting.mFound = true;
}

// Clears the source slots that would make new instances, then destroys the running ones on every
// engine (under each engine's mutex); true when anything referred to aFilter.
bool forgetEverywhere(Filter *aFilter)
{
	// Source slots go first: a slot cleared after the engines could still supply a new instance to
	// an engine already swept.
	Forgetting forgetting = {aFilter, AudioSource::forgetFilter_internal(aFilter)};
	Cantabo::forEachLiveEngine_internal(forgetFilterOnEngine, &forgetting);
	return forgetting.mFound;
}
} // namespace

Filter::Filter()
{
	LiveFilters::instance().insert(this);
}

Filter::~Filter()
{
	// Leaves the list before the sweep, so isLive_internal already answers false meanwhile. The
	// derived part is gone by now, which is why a hit here counts as a late detach.
	LiveFilters::instance().remove(this);
	if (forgetEverywhere(this))
		gLateDetaches.fetch_add(1);
}

FilterInstance *Filter::makePreparedInstance_internal(float aSamplerate, unsigned int aChannels)
{
	FilterInstance *instance = makeInstance();
	// A null from makeInstance is passed on unprepared, so the caller has to check for it.
	if (instance)
		instance->prepare_internal(aSamplerate, aChannels);
	return instance;
}

void Filter::detach_internal()
{
	forgetEverywhere(this);
}

unsigned int Filter::lateDetachCount_internal()
{
	return gLateDetaches.load();
}

// Compares addresses only and never reads through aFilter, so a pointer to a filter already
// destroyed can be asked about.
bool Filter::isLive_internal(const Filter *aFilter)
{
	return LiveFilters::instance().contains(aFilter);
}

int Filter::getParamCount()
{
	return 1;
}

const char *Filter::getParamLabel(unsigned int)
{
	return "Wet";
}

unsigned int Filter::getParamType(unsigned int)
{
	return PARAM_FLOAT;
}

float Filter::getParamMax(unsigned int)
{
	return 1.0f;
}

float Filter::getParamMin(unsigned int)
{
	return 0.0f;
}

result FilterInstance::allocateParams(int aNumParams)
{
	// The old arrays go and the count drops to zero before any return, so after a failure the
	// accessors reject every index and the destructor deletes null.
	delete[] mParamValue;
	delete[] mParamFade;
	mParamValue = nullptr;
	mParamFade = nullptr;
	mNumParams = 0;
	if (aNumParams < 0)
		return INVALID_PARAMETER;
	if (aNumParams == 0)
		return NO_ERROR;
	mParamValue = new (std::nothrow) float[aNumParams];
	mParamFade = new (std::nothrow) Fader[aNumParams];
	if (!mParamValue || !mParamFade)
	{
		// One of the two allocations may have succeeded; deleting the null one does nothing.
		delete[] mParamValue;
		delete[] mParamFade;
		mParamValue = nullptr;
		mParamFade = nullptr;
		return OUT_OF_MEMORY;
	}
	mNumParams = (unsigned int)aNumParams;
	// new float[] leaves the values unset, whereas each Fader starts idle through its member
	// initialisers.
	for (unsigned int i = 0; i < mNumParams; i++)
		mParamValue[i] = 0;
	mParamValue[0] = 1.0f; // wet
	return NO_ERROR;
}

void FilterInstance::prepare_internal(float, unsigned int) {}

void FilterInstance::advanceParams(time aTime)
{
	for (unsigned int i = 0; i < mNumParams; i++)
	{
		// Skips both IDLE (0) and FINISHED (-1). The call that finishes a fade still returns its
		// end value, so that value is written once before the parameter is skipped.
		if (mParamFade[i].mActive <= 0)
			continue;
		// Shifting a 32-bit value by 32 or more is undefined, so parameters from index 32 on
		// advance without a flag.
		if (i < CHANGED_MASK_BITS)
			mChangedMask |= 1u << i;
		const float value = mParamFade[i].valueAt(aTime);
		if (std::isfinite(value))
			mParamValue[i] = value;
	}
}

void FilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
                            float aSamplerate, time aTime)
{
	// The cast makes the channel offset a size_t product, which would otherwise be computed in
	// unsigned int.
	for (unsigned int c = 0; c < aChannels; c++)
		filterOneChannel(aBuffer + (size_t)c * aBufferSize, aSamples, aSamplerate, aTime, c, aChannels);
}

void FilterInstance::filterOneChannel(float *, unsigned int, float, time, unsigned int, unsigned int) {}

float FilterInstance::getFilterParameter(unsigned int aAttributeId)
{
	if (aAttributeId >= mNumParams)
		return 0;
	return mParamValue[aAttributeId];
}

// A live value that is not finite is ignored: the last good value stays, so one bad call cannot
// silence or blow up a running filter.
void FilterInstance::setFilterParameter(unsigned int aAttributeId, float aValue)
{
	if (aAttributeId >= mNumParams || !std::isfinite(aValue))
		return;
	// Stops a running fade or oscillation, which would otherwise overwrite the new value at the
	// next advanceParams.
	mParamFade[aAttributeId].mActive = Fader::IDLE;
	mParamValue[aAttributeId] = aValue;
	if (aAttributeId < CHANGED_MASK_BITS)
		mChangedMask |= 1u << aAttributeId;
}

void FilterInstance::fadeFilterParameter(unsigned int aAttributeId, float aTo, time aTime, time aStartTime)
{
	if (aAttributeId >= mNumParams || !std::isfinite(aTo) || !std::isfinite(aTime) || !(aTime > 0) ||
	    !std::isfinite(aStartTime) || aTo == mParamValue[aAttributeId])
		return;
	// Starts from the value in force, so a fade that replaces a running one takes over without a
	// jump.
	mParamFade[aAttributeId].startFade(mParamValue[aAttributeId], aTo, aTime, aStartTime);
}

void FilterInstance::oscillateFilterParameter(unsigned int aAttributeId, float aFrom, float aTo, time aTime,
                                              time aStartTime)
{
	if (aAttributeId >= mNumParams || !std::isfinite(aFrom) || !std::isfinite(aTo) || !std::isfinite(aTime) ||
	    !(aTime > 0) || !std::isfinite(aStartTime) || aFrom == aTo)
		return;
	// From 0.2 to 0.8 the value swings 0.3 either side of 0.5. The period was checked to be above
	// zero because the fader divides by it.
	mParamFade[aAttributeId].startOscillation(aFrom, aTo, aTime, aStartTime);
}

FilterInstance::~FilterInstance()
{
	delete[] mParamValue;
	delete[] mParamFade;
}
} // namespace Cantabo

// Global filter slots and the live parameters of voice and global filter instances. A voice handle of 0
// addresses the global slot; filter parameter fades always run on the engine's clock.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"

#include <cmath>
#include <memory>

namespace Cantabo
{
namespace
{
constexpr float NO_FILTER_PARAMETER = 1.0f; // what getFilterParameter reports when nothing is addressed

// aOperation(instance) for the filter instance in slot aFilterId of every voice aVoiceHandle names,
// or of the global slot for handle 0, under the audio mutex.
template <class Op> void forEachFilterInstance(Cantabo &aEngine, handle aVoiceHandle, unsigned int aFilterId, Op aOperation)
{
	if (aFilterId >= FILTERS_PER_STREAM)
		return;
	if (aVoiceHandle == 0)
	{
		AudioMutexLock lock(&aEngine);
		if (FilterInstance *instance = aEngine.mFilterSlotInstance[aFilterId])
			aOperation(instance);
		return;
	}
	aEngine.forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) {
		aEngine.assertAudioMutexHeld_internal();
		if (FilterInstance *instance = aEngine.mVoiceSlots[aSlot]->mFilter[aFilterId])
			aOperation(instance);
	});
}
} // namespace

void Cantabo::setGlobalFilter(unsigned int aFilterId, Filter *aFilter)
{
	if (aFilterId >= FILTERS_PER_STREAM)
		return;
	// Made and prepared for the main mix before the mutex is taken; the old one goes after it is let go.
	std::unique_ptr<FilterInstance> instance(
		aFilter ? aFilter->makePreparedInstance_internal((float)mSamplerate, mChannels) : nullptr);
	{
		AudioMutexLock lock(this);
		mFilter[aFilterId] = aFilter;
		FilterInstance *old = mFilterSlotInstance[aFilterId];
		mFilterSlotInstance[aFilterId] = instance.release();
		instance.reset(old);
	}
}

void Cantabo::setFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId, float aValue)
{
	if (!std::isfinite(aValue))
		return;
	forEachFilterInstance(*this, aVoiceHandle, aFilterId,
		[&](FilterInstance *aInstance) { aInstance->setFilterParameter(aAttributeId, aValue); });
}

float Cantabo::getFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId)
{
	if (aFilterId >= FILTERS_PER_STREAM)
		return NO_FILTER_PARAMETER;
	float value = NO_FILTER_PARAMETER;
	AudioMutexLock lock(this);
	FilterInstance *instance = nullptr;
	if (aVoiceHandle == 0)
		instance = mFilterSlotInstance[aFilterId];
	else if (AudioSourceInstance *voice = voiceOfHandle_internal(aVoiceHandle))
		instance = voice->mFilter[aFilterId];
	if (instance)
		value = instance->getFilterParameter(aAttributeId);
	return value;
}

void Cantabo::fadeFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId, float aTo,
	time aTime)
{
	if (!std::isfinite(aTo) || !std::isfinite(aTime))
		return;
	forEachFilterInstance(*this, aVoiceHandle, aFilterId, [&](FilterInstance *aInstance) {
		assertAudioMutexHeld_internal();
		aInstance->fadeFilterParameter(aAttributeId, aTo, aTime, mStreamTime);
	});
}

void Cantabo::oscillateFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId,
	float aFrom, float aTo, time aTime)
{
	if (!std::isfinite(aFrom) || !std::isfinite(aTo) || !std::isfinite(aTime))
		return;
	forEachFilterInstance(*this, aVoiceHandle, aFilterId, [&](FilterInstance *aInstance) {
		assertAudioMutexHeld_internal();
		aInstance->oscillateFilterParameter(aAttributeId, aFrom, aTo, aTime, mStreamTime);
	});
}
} // namespace Cantabo

// Voices and handles: playing, stopping, counting, choosing slots and the list of voices to mix.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Cantabo
{
namespace
{
constexpr unsigned int SLOT_BITS = 12; // low handle bits: slot index + 1
constexpr unsigned int SLOT_MASK = 0xFFF;
constexpr unsigned int SERIAL_MASK = 0xFFFFF; // play index bits of a handle, after the shift
constexpr unsigned int SORT_STACK_DEPTH = 24; // explicit stack of the active-list partial sort

inline bool isGroupHandle(handle aHandle)
{
	return (aHandle & VOICE_GROUP_MASK) == VOICE_GROUP_MASK;
}

inline void checkVoice(unsigned int aVoice)
{
	if (aVoice >= VOICE_COUNT)
		invariantFailed("aVoice < 1024", __FILE__, __LINE__);
}
} // namespace

int Cantabo::slotOfHandle_internal(handle aVoiceHandle)
{
	if (isGroupHandle(aVoiceHandle))
	{
		const unsigned int *members = groupMembers_internal(aVoiceHandle);
		if (!members)
			return -1;
		aVoiceHandle = members[0];
	}
	if (aVoiceHandle == 0)
		return -1;
	const int slot = (int)(aVoiceHandle & SLOT_MASK) - 1;
	if (slot < 0 || slot >= (int)VOICE_COUNT)
		return -1;
	const AudioSourceInstance *voice = mVoiceSlots[slot];
	if (!voice || (voice->mPlaySerial & SERIAL_MASK) != (aVoiceHandle >> SLOT_BITS))
		return -1;
	return slot;
}

handle Cantabo::handleOfSlot_internal(unsigned int aSlot)
{
	if (aSlot >= VOICE_COUNT || !mVoiceSlots[aSlot])
		return 0;
	return (aSlot + 1) | (mVoiceSlots[aSlot]->mPlaySerial << SLOT_BITS);
}

AudioSourceInstance *Cantabo::voiceOfHandle_internal(handle aVoiceHandle)
{
	const int slot = slotOfHandle_internal(aVoiceHandle);
	return slot < 0 ? nullptr : mVoiceSlots[slot];
}

handle Cantabo::handleOfInstance_internal(const AudioSourceInstance *aInstance)
{
	if (!aInstance)
		return 0;
	for (unsigned int i = 0; i < mSlotLimit; i++)
		if (mVoiceSlots[i] == aInstance)
			return handleOfSlot_internal(i);
	return 0;
}

void Cantabo::stopOrphanedBusVoices_internal()
{
	for (unsigned int i = 0; i < mSlotLimit; i++)
	{
		const AudioSourceInstance *voice = mVoiceSlots[i];
		if (!voice || voice->mOwnerBus == 0)
			continue;
		const AudioSourceInstance *owner = voiceOfHandle_internal(voice->mOwnerBus);
		if (!owner || !owner->isBus_internal())
			stopVoice_internal(i);
	}
}

bool Cantabo::isValidVoiceHandle(handle aVoiceHandle)
{
	if (aVoiceHandle == 0 || isGroupHandle(aVoiceHandle))
		return false;
	AudioMutexLock lock(this);
	const bool valid = slotOfHandle_internal(aVoiceHandle) >= 0;
	return valid;
}

int Cantabo::claimVoiceSlot_internal()
{
	if (mSlotLimit > 0 && !mVoiceSlots[mSlotLimit - 1])
		mSlotLimit--;
	int oldest = -1;
	unsigned int oldestSerial = 0;
	for (unsigned int i = 0; i < VOICE_COUNT; i++)
	{
		const AudioSourceInstance *voice = mVoiceSlots[i];
		if (!voice)
		{
			if (i >= mSlotLimit)
				mSlotLimit = i + 1;
			return (int)i;
		}
		if (!(voice->mFlags & AudioSourceInstance::PROTECTED) && (oldest < 0 || voice->mPlaySerial < oldestSerial))
		{
			oldest = (int)i;
			oldestSerial = voice->mPlaySerial;
		}
	}
	if (oldest >= 0)
		stopVoice_internal((unsigned int)oldest);
	return oldest;
}

void Cantabo::adoptSource_internal(AudioSource &aSound)
{
	// A source plays on one engine at a time; its voices elsewhere would be left without an owner,
	// and its instances waiting in queues there would go on reading it while it is here. Once it has
	// been stopped no instance of it is left anywhere, so nothing reads mEngine while it changes.
	if (aSound.mEngine != this)
	{
		if (aSound.mEngine)
			aSound.stop();
		aSound.mEngine = this;
	}
}

handle Cantabo::play(AudioSource &aSound, float aVolume, float aPan, bool aPaused, handle aBus)
{
	if (aSound.mFlags & AudioSource::SRC_SINGLE)
		aSound.stop();
	adoptSource_internal(aSound);
	// Everything that allocates happens before the mutex is taken. A bus or queue stops its previous
	// voice while it makes the new instance; the filter instances are prepared for the voice's first
	// blocks, at the source's rate and channel count, so that the mixer need not make their memory.
	std::unique_ptr<FilterInstance> filters[FILTERS_PER_STREAM];
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
		if (Filter *filter = aSound.mFilter[i])
			filters[i].reset(filter->makePreparedInstance_internal(aSound.mNativeRate, aSound.mChannels));
	AudioSourceInstance *instance = aSound.makeInstance();
	if (!instance)
		return 0;
	const handle voiceHandle = placeVoice_internal(aSound, instance, filters, aVolume, aPan, aPaused, aBus);
	freeRetiredVoices_internal(); // the voice that made room, and any that ended meanwhile
	return voiceHandle;
}

handle Cantabo::placeVoice_internal(AudioSource &aSound, AudioSourceInstance *aInstance,
	std::unique_ptr<FilterInstance> *aFilters, float aVolume, float aPan, bool aPaused, handle aBus)
{
	AudioSourceInstance *instance = aInstance;
	AudioMutexLock lock(this);
	const int slot = claimVoiceSlot_internal();
	// A voice can only play into a live bus voice; otherwise it would never be mixed. The check
	// comes after the claim, which may have stolen the bus voice.
	const bool busOk = aBus == 0 || (!isGroupHandle(aBus) && voiceOfHandle_internal(aBus) &&
	                                 voiceOfHandle_internal(aBus)->isBus_internal());
	if (slot < 0 || !busOk)
	{
		retireVoice_internal(instance); // play destroys it once the mutex is let go
		return 0;
	}
	if (aSound.mSourceId == 0)
		aSound.mSourceId = AudioSource::nextSourceId_internal();
	mVoiceSlots[slot] = instance;
	instance->mSourceId = aSound.mSourceId;
	instance->mOwnerBus = aBus;
	instance->init(aSound, mPlaySerial);
	mVoice3d[slot].init(aSound);
	mPlaySerial++;
	if (mPlaySerial == PLAY_SERIAL_WRAP)
		mPlaySerial = 0;
	if (aPaused)
		instance->mFlags |= AudioSourceInstance::PAUSED;
	setVoicePan_internal((unsigned int)slot, std::isfinite(aPan) ? aPan : 0.0f);
	setVoiceVolume_internal((unsigned int)slot, aVolume >= 0 && std::isfinite(aVolume) ? aVolume : aSound.mVolume);
	// The first block starts at full gain instead of ramping up from silence.
	for (unsigned int c = 0; c < MAX_CHANNELS; c++)
		instance->mRampChannelVolume[c] = instance->mChannelVolume[c] * instance->mOverallVolume;
	setVoiceRelativePlaySpeed_internal((unsigned int)slot, 1.0f);
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
	{
		instance->mFilterParent[i] = aFilters[i] ? aSound.mFilter[i] : nullptr;
		instance->mFilter[i] = aFilters[i].release();
	}
	mActiveStale = true;
	return handleOfSlot_internal((unsigned int)slot);
}

handle Cantabo::playClocked(time aSoundTime, AudioSource &aSound, float aVolume, float aPan, handle aBus)
{
	const handle voiceHandle = play(aSound, aVolume, aPan, true, aBus);
	// The first clocked play of a block is the reference even when it finds no slot, so the plays
	// after it keep their places on the caller's timeline.
	unsigned int samples = 0;
	{
		AudioMutexLock lock(this);
		samples = clockedDelay_internal(aSoundTime);
	}
	if (voiceHandle == 0)
		return 0;
	setDelaySamples(voiceHandle, samples);
	setPause(voiceHandle, false);
	return voiceHandle;
}

unsigned int Cantabo::clockedDelay_internal(time aSoundTime)
{
	// A time that is not finite cannot be a reference; such a voice starts without delay.
	if (!std::isfinite(aSoundTime))
		return 0;
	if (mClockedReference == 0)
		mClockedReference = aSoundTime;
	// The range is checked in double, before the conversion to an integer.
	const double delay = std::floor((double)mSamplerate * (aSoundTime - mClockedReference));
	return delay >= 0 && delay <= MAX_CLOCKED_DELAY ? (unsigned int)delay : 0;
}

handle Cantabo::playBackground(AudioSource &aSound, float aVolume, bool aPaused, handle aBus)
{
	const handle voiceHandle = play(aSound, aVolume, 0.0f, aPaused, aBus);
	setPanAbsolute(voiceHandle, 1.0f, 1.0f);
	return voiceHandle;
}

void Cantabo::stopVoice_internal(unsigned int aVoice)
{
	checkVoice(aVoice);
	mActiveStale = true;
	AudioSourceInstance *voice = mVoiceSlots[aVoice];
	if (!voice)
		return;
	mVoiceSlots[aVoice] = nullptr;
	// An engine without buffers has no pool, and so no owners to clear.
	if (mResampleOwner)
		for (unsigned int i = 0; i < mMaxActiveVoices; i++)
			if (mResampleOwner[i] == voice)
				mResampleOwner[i] = nullptr;
	retireVoice_internal(voice);
}

void Cantabo::retireVoice_internal(AudioSourceInstance *aVoice)
{
	aVoice->retired_internal();
	aVoice->mNextRetired_internal = mRetiredVoices;
	mRetiredVoices = aVoice;
}

void Cantabo::freeRetiredVoices_internal()
{
	AudioSourceInstance *retired = nullptr;
	{
		AudioMutexLock lock(this);
		retired = mRetiredVoices;
		mRetiredVoices = nullptr;
	}
	while (retired)
	{
		AudioSourceInstance *next = retired->mNextRetired_internal;
		delete retired;
		retired = next;
	}
}

void Cantabo::stop(handle aVoiceHandle)
{
	forEachVoice_internal(aVoiceHandle, [this](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { stopVoice_internal(aSlot); });
	freeRetiredVoices_internal();
}

void Cantabo::stopAll()
{
	{
		AudioMutexLock lock(this);
		for (unsigned int i = 0; i < mSlotLimit; i++)
			stopVoice_internal(i);
	}
	freeRetiredVoices_internal();
}

void Cantabo::stopAudioSource(AudioSource &aSound)
{
	const unsigned int id = aSound.mSourceId;
	if (id == 0)
		return;
	{
		AudioMutexLock lock(this);
		for (unsigned int i = 0; i < mSlotLimit; i++)
			if (mVoiceSlots[i] && mVoiceSlots[i]->mSourceId == id)
				stopVoice_internal(i);
	}
	freeRetiredVoices_internal();
}

int Cantabo::countAudioSource(AudioSource &aSound)
{
	const unsigned int id = aSound.mSourceId;
	if (id == 0)
		return 0;
	int count = 0;
	AudioMutexLock lock(this);
	for (unsigned int i = 0; i < mSlotLimit; i++)
		if (mVoiceSlots[i] && mVoiceSlots[i]->mSourceId == id)
			count++;
	return count;
}

unsigned int Cantabo::getVoiceCount()
{
	unsigned int count = 0;
	AudioMutexLock lock(this);
	for (unsigned int i = 0; i < mSlotLimit; i++)
		if (mVoiceSlots[i])
			count++;
	return count;
}

unsigned int Cantabo::getActiveVoiceCount()
{
	AudioMutexLock lock(this);
	if (mActiveStale)
		rebuildActiveList_internal();
	const unsigned int count = mActiveCount;
	return count;
}

void Cantabo::rebuildActiveList_internal()
{
	mActiveStale = false;
	unsigned int candidates = 0;
	unsigned int mustlive = 0;
	for (unsigned int i = 0; i < mSlotLimit; i++)
	{
		const AudioSourceInstance *voice = mVoiceSlots[i];
		if (!voice)
			continue;
		const unsigned int flags = voice->mFlags;
		const bool ticks = (flags & AudioSourceInstance::TICK_WHEN_INAUDIBLE) != 0;
		if (!ticks && (flags & (AudioSourceInstance::PAUSED | AudioSourceInstance::INAUDIBLE)))
			continue;
		mActiveList[candidates++] = i;
		if (ticks)
		{
			// Voices that must keep running go first, in slot order.
			const unsigned int moved = mActiveList[candidates - 1];
			mActiveList[candidates - 1] = mActiveList[mustlive];
			mActiveList[mustlive] = moved;
			mustlive++;
		}
	}

	if (candidates <= mMaxActiveVoices)
		mActiveCount = candidates;
	else
	{
		mActiveCount = mMaxActiveVoices;
		if (mustlive < mMaxActiveVoices)
		{
			// Partial quicksort of the other candidates, loudest first, that stops once the first k
			// places are settled.
			unsigned int *data = mActiveList + mustlive;
			const int k = (int)mMaxActiveVoices;
			int stack[SORT_STACK_DEPTH];
			int pos = 0;
			int left = 0;
			int len = (int)(candidates - mustlive);
			auto volume = [this, data](int aIndex) CANTABO_REQUIRES(mAudioMutex) { return mVoiceSlots[data[aIndex]]->mOverallVolume; };
			for (;;)
			{
				while (left + 1 < len)
				{
					if (pos == (int)SORT_STACK_DEPTH)
					{
						pos = 0;
						len = stack[0];
					}
					const float pivot = volume(left);
					stack[pos++] = len;
					int right = left - 1;
					for (;;)
					{
						do
							right++;
						while (volume(right) > pivot);
						do
							len--;
						while (pivot > volume(len));
						if (right >= len)
							break;
						const unsigned int swapped = data[right];
						data[right] = data[len];
						data[len] = swapped;
					}
					len++;
				}
				if (pos == 0 || left >= k)
					break;
				left = len;
				len = stack[--pos];
			}
		}
	}
	mapResampleBuffers_internal();
}

void Cantabo::mapResampleBuffers_internal()
{
	// An engine without buffers has no pool: nothing to lend, nothing to take back.
	if (!mResampleOwner || !mResampleBuffers)
		return;
	const unsigned int pairs = mMaxActiveVoices < MAX_ACTIVE_VOICES ? mMaxActiveVoices : MAX_ACTIVE_VOICES;
	bool live[MAX_ACTIVE_VOICES] = {};
	bool served[MAX_ACTIVE_VOICES] = {};
	const unsigned int listed = mActiveCount < pairs ? mActiveCount : pairs;
	for (unsigned int i = 0; i < pairs; i++)
	{
		if (!mResampleOwner[i])
			continue;
		for (unsigned int j = 0; j < listed; j++)
			if (mResampleOwner[i] == mVoiceSlots[mActiveList[j]])
			{
				live[i] = true;
				served[j] = true;
			}
	}
	for (unsigned int i = 0; i < pairs; i++)
		if (mResampleOwner[i] && !live[i])
		{
			mResampleOwner[i]->mResampleBuffers[0] = nullptr;
			mResampleOwner[i]->mResampleBuffers[1] = nullptr;
			mResampleOwner[i] = nullptr;
		}
	unsigned int next = 0;
	for (unsigned int j = 0; j < listed; j++)
	{
		AudioSourceInstance *voice = mVoiceSlots[mActiveList[j]];
		if (served[j] || !voice)
			continue;
		while (next < pairs && mResampleOwner[next])
			next++;
		if (next == pairs)
			break; // cannot happen: there are as many pairs as list places
		mResampleOwner[next] = voice;
		// A voice that (re)enters the list starts its resampling history from silence. Only its own
		// channels are ever read (the rest of a buffer belongs to no channel of this voice).
		const unsigned int channels = voice->mChannels < MAX_CHANNELS ? voice->mChannels : MAX_CHANNELS;
		for (unsigned int b = 0; b < 2; b++)
		{
			float *buffer = mResampleBuffers[2 * next + b];
			voice->mResampleBuffers[b] = buffer;
			std::fill(buffer, buffer + channels * SAMPLE_GRANULARITY, 0.0f);
		}
		// The rest of the block it was playing went with its old buffers: it fetches a new block at
		// once instead of playing out that block as zeros, which would put silence into the sound.
		if (voice->mOwedSamples != 0)
		{
			voice->mOwedSamples = 0;
			voice->mReadPos = 0;
		}
		next++;
	}
}

bool Cantabo::forgetFilter_internal(Filter *aFilter)
{
	// The instances are taken out of their slots under the mutex and destroyed once it is let go.
	FilterInstance *forgotten = nullptr;
	auto forget = [&forgotten](FilterInstance *&aInstance) {
		if (aInstance)
		{
			aInstance->mNextForgotten_internal = forgotten;
			forgotten = aInstance;
		}
		aInstance = nullptr;
	};
	bool found = false;
	{
		AudioMutexLock lock(this);
		for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
			if (mFilter[i] == aFilter)
			{
				forget(mFilterSlotInstance[i]);
				mFilter[i] = nullptr;
				found = true;
			}
		for (unsigned int slot = 0; slot < mSlotLimit; slot++)
		{
			AudioSourceInstance *voice = mVoiceSlots[slot];
			if (!voice)
				continue;
			for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
				if (voice->mFilterParent[i] == aFilter)
				{
					forget(voice->mFilter[i]);
					voice->mFilterParent[i] = nullptr;
					found = true;
				}
		}
	}
	while (forgotten)
	{
		FilterInstance *next = forgotten->mNextForgotten_internal;
		delete forgotten;
		forgotten = next;
	}
	return found;
}
} // namespace Cantabo

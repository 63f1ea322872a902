// The queue: sources played back to back as one voice.
#include "cantabo_queue.h"
#include "cantabo_engine.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace Cantabo
{
namespace
{
inline unsigned int nextRingIndex(unsigned int aIndex)
{
	return (aIndex + 1) % QUEUE_CAPACITY;
}
} // namespace

QueueInstance::QueueInstance(Queue *aParent) : mParent(aParent)
{
	mFlags |= PROTECTED;
}

QueueInstance::~QueueInstance()
{
	if (mRetired)
		return;
	if (mParent->mEngine)
		mParent->mEngine->assertAudioMutexHeld_internal();
	retired_internal();
}

void QueueInstance::retired_internal()
{
	mRetired = true;
	if (mParent->mLiveInstance == this)
	{
		mParent->clearRing_internal();
		mParent->mLiveInstance = nullptr;
		mParent->mQueueVoice = 0;
	}
}

unsigned int QueueInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	// An instance the queue has replaced plays nothing of the ring it no longer owns.
	if (mParent->mLiveInstance != this)
		return 0;
	unsigned int written = 0;
	while (aSamplesToRead > 0 && mParent->mCount > 0)
	{
		AudioSourceInstance *source = mParent->mSource[mParent->mReadIndex];
		unsigned int n = source->getAudio(aBuffer + written, aSamplesToRead, aBufferSize);
		if (n > aSamplesToRead)
			n = aSamplesToRead;
		// Channels the queued source does not have are silent rather than left-overs of old blocks.
		for (unsigned int c = source->mChannels; c < mChannels && c < MAX_CHANNELS; c++)
			memset(aBuffer + c * aBufferSize + written, 0, sizeof(float) * n);
		const bool finished = source->hasFinished();
		written += n;
		aSamplesToRead -= n;
		if (finished)
		{
			mParent->dropHead_internal();
			mLoopCount++;
		}
		else if (n == 0)
		{
			break; // it has nothing for now; asking again within this block would never end
		}
	}
	return written;
}

bool QueueInstance::hasFinished()
{
	if (mParent->mLiveInstance != this)
		return true;
	return mLoopCount != 0 && mParent->mCount == 0;
}

Queue::~Queue()
{
	stop();
	// The queue's voice has released the ring when it ended; this is for a ring left without a voice.
	{
		AudioMutexLock lock(mEngine);
		clearRing_internal();
		mLiveInstance = nullptr;
	}
	if (mEngine)
		mEngine->freeRetiredVoices_internal();
}

bool Queue::isPlaying_internal()
{
	// The queue's voice ends on the audio thread, which clears this under the mutex.
	AudioMutexLock lock(mEngine);
	return mLiveInstance != nullptr;
}

AudioSourceInstance *Queue::makeInstance()
{
	if (isPlaying_internal())
		stop();
	QueueInstance *instance = new QueueInstance(this);
	AudioMutexLock lock(mEngine);
	// A previous instance that the stop did not reach no longer owns the ring.
	mLiveInstance = instance;
	mQueueVoice = 0;
	return instance;
}

void Queue::releaseQueued_internal(AudioSourceInstance *aInstance)
{
	if (!aInstance)
		return;
	// The engine's retired voices are destroyed on a user's thread once the mutex is let go; the
	// audio thread, which drops the ring's head and ends the queue's voice, frees nothing.
	if (mEngine)
		mEngine->retireVoice_internal(aInstance);
	else
		delete aInstance;
}

void Queue::clearRing_internal()
{
	for (unsigned int i = 0; i < QUEUE_CAPACITY; i++)
	{
		releaseQueued_internal(mSource[i]);
		mSource[i] = nullptr;
	}
	mReadIndex = mWriteIndex = mCount = 0;
}

void Queue::dropHead_internal()
{
	releaseQueued_internal(mSource[mReadIndex]);
	mSource[mReadIndex] = nullptr;
	mReadIndex = nextRingIndex(mReadIndex);
	mCount--;
}

void Queue::sourceStopped_internal(unsigned int aSourceId)
{
	if (!mEngine || aSourceId == 0)
		return;
	{
		AudioMutexLock lock(mEngine);
		dropQueuedOf_internal(aSourceId);
	}
	mEngine->freeRetiredVoices_internal();
}

void Queue::dropQueuedOf_internal(unsigned int aSourceId)
{
	// Keep the others in their order, packed from the read position on.
	unsigned int kept = 0;
	unsigned int from = mReadIndex;
	for (unsigned int k = 0; k < mCount; k++, from = nextRingIndex(from))
	{
		AudioSourceInstance *source = mSource[from];
		mSource[from] = nullptr;
		if (source->mSourceId == aSourceId)
		{
			releaseQueued_internal(source);
			continue;
		}
		mSource[(mReadIndex + kept) % QUEUE_CAPACITY] = source;
		kept++;
	}
	mCount = kept;
	mWriteIndex = (mReadIndex + kept) % QUEUE_CAPACITY;
}

handle Queue::queueVoice_internal()
{
	if (mQueueVoice == 0 && mLiveInstance && mEngine)
		mQueueVoice = mEngine->handleOfInstance_internal(mLiveInstance);
	return mQueueVoice;
}

result Queue::play(AudioSource &aSound)
{
	// Playing the queue inside itself would recurse without end.
	if (&aSound == this || !mEngine)
		return INVALID_PARAMETER;
	{
		AudioMutexLock lock(mEngine);
		if (queueVoice_internal() == 0)
			return INVALID_PARAMETER;
		if (mCount >= QUEUE_CAPACITY)
			return OUT_OF_MEMORY;
	}

	// The sounds that finished in the ring since the last call go now, on this thread.
	mEngine->freeRetiredVoices_internal();
	// Like a play: the source now belongs to this engine, whose stops reach the queued instance too.
	mEngine->adoptSource_internal(aSound);
	if (aSound.mSourceId == 0)
		aSound.mSourceId = AudioSource::nextSourceId_internal();
	// Outside the mutex: a bus or queue stops its previous voice while it makes the new instance.
	std::unique_ptr<AudioSourceInstance> instance(aSound.makeInstance());
	if (!instance)
		return OUT_OF_MEMORY;
	instance->init(aSound, 0);
	instance->mSourceId = aSound.mSourceId;

	// The queue's voice may have ended, or the ring filled up, while the instance was made; a refused
	// instance is destroyed after the mutex is let go.
	AudioMutexLock lock(mEngine);
	if (!mLiveInstance || mEngine->voiceOfHandle_internal(mQueueVoice) != mLiveInstance)
		return INVALID_PARAMETER;
	if (mCount >= QUEUE_CAPACITY)
		return OUT_OF_MEMORY;
	mSource[mWriteIndex] = instance.release();
	mWriteIndex = nextRingIndex(mWriteIndex);
	mCount++;
	return NO_ERROR;
}

unsigned int Queue::getQueueCount()
{
	if (!mEngine)
		return 0;
	AudioMutexLock lock(mEngine);
	return mCount;
}

bool Queue::isCurrentlyPlaying(AudioSource &aSound)
{
	if (!mEngine || aSound.mSourceId == 0)
		return false;
	AudioMutexLock lock(mEngine);
	return mCount > 0 && mSource[mReadIndex]->mSourceId == aSound.mSourceId;
}

result Queue::setParamsFromAudioSource(AudioSource &aSound)
{
	mChannels = aSound.mChannels;
	mNativeRate = aSound.mNativeRate;
	return NO_ERROR;
}

result Queue::setParams(float aSamplerate, unsigned int aChannels)
{
	if (aChannels < 1 || aChannels > MAX_CHANNELS || !std::isfinite(aSamplerate) || aSamplerate < 0)
		return INVALID_PARAMETER;
	mChannels = aChannels;
	mNativeRate = aSamplerate;
	return NO_ERROR;
}
} // namespace Cantabo

// A queue: one voice that plays other sources back to back, without gaps.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_engine.h"

namespace Cantabo
{
class QueueInstance;

constexpr unsigned int QUEUE_CAPACITY = 32; // sources a queue holds at once

class Queue : public AudioSource
{
public:
	// Shared with the queue's voice on the audio thread of the engine the queue plays on.
	unsigned int mReadIndex CANTABO_GUARDED_BY(mEngine->mAudioMutex) = 0;  // ring position of the source now playing
	unsigned int mWriteIndex CANTABO_GUARDED_BY(mEngine->mAudioMutex) = 0; // ring position where the next source goes
	unsigned int mCount CANTABO_GUARDED_BY(mEngine->mAudioMutex) = 0;      // queued sources
	// the ring; the queue owns these instances
	AudioSourceInstance *mSource[QUEUE_CAPACITY] CANTABO_GUARDED_BY(mEngine->mAudioMutex) = {};
	QueueInstance *mLiveInstance CANTABO_GUARDED_BY(mEngine->mAudioMutex) = nullptr; // the queue's voice (the engine owns it)
	handle mQueueVoice CANTABO_GUARDED_BY(mEngine->mAudioMutex) = 0; // handle of the queue's voice, looked up while 0

	~Queue() override;
	// Ends the queue's previous voice first: a queue has one voice.
	AudioSourceInstance *makeInstance() override;
	// Drops the queued instances made from the source aSourceId, which is stopping.
	void sourceStopped_internal(unsigned int aSourceId) override;

	// Appends aSound. INVALID_PARAMETER when the queue is not playing or aSound is the queue itself,
	// OUT_OF_MEMORY when the ring is full or aSound cannot make an instance.
	result play(AudioSource &aSound);
	unsigned int getQueueCount();
	// Whether the source now playing in the queue was made from aSound.
	bool isCurrentlyPlaying(AudioSource &aSound);
	// The queue's rate and channel count become aSound's (for the next voice of the queue).
	result setParamsFromAudioSource(AudioSource &aSound);
	// aChannels 1 to 8 and a finite, non-negative rate; otherwise INVALID_PARAMETER and no change.
	result setParams(float aSamplerate, unsigned int aChannels = 2);

	// Lets go of every queued instance; the caller holds the audio mutex (or there is no engine).
	void clearRing_internal() CANTABO_REQUIRES(mEngine->mAudioMutex);
	// Removes the head of the ring after it has finished; the caller holds the audio mutex.
	CANTABO_AUDIO_THREAD void dropHead_internal() CANTABO_REQUIRES(mEngine->mAudioMutex);

private:
	// A queued instance the ring lets go of goes to the engine's retired voices, to be destroyed on a
	// user's thread (at once when there is no engine, and so no audio thread).
	void releaseQueued_internal(AudioSourceInstance *aInstance) CANTABO_REQUIRES(mEngine->mAudioMutex);
	// Lets go of the queued instances made from the source aSourceId, keeping the others in order.
	void dropQueuedOf_internal(unsigned int aSourceId) CANTABO_REQUIRES(mEngine->mAudioMutex);
	// Handle of the queue's voice, looked up if needed, or 0; the caller holds the audio mutex.
	handle queueVoice_internal() CANTABO_REQUIRES(mEngine->mAudioMutex);
	// Whether the queue has a voice (or an instance waiting to become one).
	bool isPlaying_internal();
};

// The queue's voice. Protected, so it is never stolen; mLoopCount counts the queued sources that
// have finished.
class QueueInstance : public AudioSourceInstance
{
public:
	Queue *mParent;

	bool mRetired = false; // retired_internal has run

	explicit QueueInstance(Queue *aParent);
	// Under the audio mutex, as the queue's voice leaves its slot: releases whatever is still queued
	// and forgets the voice.
	void retired_internal() override CANTABO_REQUIRES(mParent->mEngine->mAudioMutex);
	// An instance that never became a voice is destroyed under the mutex and does the same then.
	~QueueInstance() override;
	// Plays the queued sources one after another inside the block. A queued source that delivers
	// nothing without having finished ends the block early; it is asked again at the next one.
	CANTABO_AUDIO_THREAD unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override
		CANTABO_REQUIRES(mParent->mEngine->mAudioMutex);
	// True once a queued source has finished and nothing is left; an empty new queue waits.
	CANTABO_AUDIO_THREAD bool hasFinished() override CANTABO_REQUIRES(mParent->mEngine->mAudioMutex);
};

} // namespace Cantabo

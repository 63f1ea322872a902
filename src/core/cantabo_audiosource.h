// Base classes of every playable sound: the source the user owns and the instance the engine owns.
#pragma once

#include "cantabo_types.h"
#include "cantabo_fader.h"
#include "cantabo_thread.h"

namespace Cantabo
{
class AudioSourceInstance;

class AudioSource
{
public:
	enum FLAGS : unsigned int
	{
		SRC_LOOP = 0x1,             // new voices loop
		SRC_SINGLE = 0x2,           // playing first stops every voice already playing the source
		SRC_VISUALS = 0x4,          // a bus gathers visualization data
		IS_3D = 0x8,                // new voices are processed by the 3D update
		REL_LISTENER = 0x10,        // 3D positions are relative to the listener
		SRC_TRAVEL_DELAY = 0x20,    // a 3D play is delayed by the sound's travel time
		KILL_WHEN_INAUDIBLE = 0x40, // an inaudible voice is stopped
		TICK_WHEN_INAUDIBLE = 0x80, // an inaudible voice keeps advancing
		NO_AUTOSTOP = 0x100         // a finished voice is not stopped
	};

	unsigned int mFlags = 0;
	float mNativeRate = 44100.0f;
	float mVolume = 1.0f;
	unsigned int mChannels = 1;
	unsigned int mSourceId = 0; // given the first time the source is played; 0 = never played
	float m3dMinDistance = 1.0f;
	float m3dMaxDistance = 1000000.0f;
	float m3dRolloff = 1.0f;
	unsigned int m3dAttenuationModel = 0;
	float m3dDopplerFactor = 1.0f;
	Filter *mFilter[FILTERS_PER_STREAM] = {};
	// The engine that last played the source. Every instance of the source lives on that engine (in
	// its voice table or in a queue there); it changes on the user's thread only once the source has
	// been stopped everywhere (Cantabo::adoptSource_internal), so the instances, which read it under
	// that engine's mutex, never see it change.
	Cantabo *mEngine = nullptr;
	AudioCollider *m3dCollider = nullptr;
	AudioAttenuator *m3dAttenuator = nullptr;
	int m3dColliderValue = 0;
	time mLoopPoint = 0;

	AudioSource();
	virtual void setFilter(unsigned int aFilterId, Filter *aFilter);
	// Stops every voice of the source, so that no voice outlives it. Every source class stops them
	// first in its own destructor, before any of its parts goes; this finds none left.
	virtual ~AudioSource();
	// A new playing instance owned by the caller, or null when the source cannot play.
	virtual AudioSourceInstance *makeInstance() = 0;
	// Called for every live source, with no audio mutex held, whenever the source with id aSourceId
	// stops (its stop(), so also its destructor and its loaders). A source that keeps instances of
	// other sources outside the voice table (a queue's ring) destroys the ones made from aSourceId
	// here, under its own engine's audio mutex. The base does nothing.
	virtual void sourceStopped_internal(unsigned int aSourceId);

	void setVolume(float aVolume);
	void setLooping(bool aLoop);
	void setSingleInstance(bool aSingleInstance);
	void setAutoStop(bool aAutoStop);
	void set3dMinMaxDistance(float aMinDistance, float aMaxDistance);
	void set3dAttenuation(unsigned int aAttenuationModel, float aAttenuationRolloffFactor);
	void set3dDopplerFactor(float aDopplerFactor);
	void set3dListenerRelative(bool aListenerRelative);
	void set3dDistanceDelay(bool aDistanceDelay);
	void set3dCollider(AudioCollider *aCollider, int aUserData = 0);
	void set3dAttenuator(AudioAttenuator *aAttenuator);
	void setInaudibleBehavior(bool aMustTick, bool aKill);
	void setLoopPoint(time aLoopPoint);
	time getLoopPoint() const;
	void setVisualizationEnable(bool aEnable);
	// Stops every voice playing this source.
	void stop();

	// Process-wide bookkeeping that keeps typed-in destruction orders safe.
	static unsigned int nextSourceId_internal();
	// Clears mEngine of every live source that points at aEngine (the engine is going away).
	static void detachEngine_internal(Cantabo *aEngine);
	// Clears every source filter slot that holds aFilter (the filter is going away); true when one did.
	static bool forgetFilter_internal(Filter *aFilter);
	// Sources that still had voices when ~AudioSource ran: a source class whose destructor does not
	// stop its voices first (each one's must, as its instances read what it frees). Process-wide, for
	// the tests.
	static unsigned int lateDetachCount_internal();

	AudioSource(const AudioSource &) = delete;
	AudioSource &operator=(const AudioSource &) = delete;

	// Links of the process-wide list of live sources.
	AudioSource *mNextLive_internal = nullptr;
	AudioSource *mPrevLive_internal = nullptr;
};

// The limit of one seek's discarding, shared by the seeks it makes on the way (a bus moving the
// voices that play into it on): the outermost one on a thread starts it, the inner ones keep it.
// The first SEEK_FREE_SAMPLES samples (all channels, all sources) are always discarded, so a seek
// of moderate length lands exactly wherever it runs; beyond them the seek gives up once it has run
// SEEK_TIME_LIMIT_MS.
class SeekDeadline
{
public:
	static constexpr unsigned long long SEEK_FREE_SAMPLES = 1ull << 18;
	SeekDeadline();
	~SeekDeadline();
	// Counts aSamples more discarded samples; true when the seek must give up.
	bool passed(unsigned long long aSamples) const;
	SeekDeadline(const SeekDeadline &) = delete;
	SeekDeadline &operator=(const SeekDeadline &) = delete;

private:
	bool mOutermost;
};

// Once it is in a voice slot (or in a queue's ring) an instance belongs to the engine: every field
// is read and written under that engine's audio mutex, by the mixer on the audio thread and by the
// engine's operations on the user's thread, which reach it only through the guarded voice table.
class AudioSourceInstance
{
public:
	enum FLAGS : unsigned int
	{
		LOOPING = 0x1,
		PROTECTED = 0x2,
		PAUSED = 0x4,
		IS_3D = 0x8,
		REL_LISTENER = 0x10,
		INAUDIBLE = 0x20,
		KILL_WHEN_INAUDIBLE = 0x40,
		TICK_WHEN_INAUDIBLE = 0x80,
		NO_AUTOSTOP = 0x100
	};

	unsigned int mPlaySerial = 0;
	unsigned int mLoopCount = 0;
	unsigned int mFlags = 0;
	float mPan = 0;
	float mChannelVolume[MAX_CHANNELS] = {1, 1, 1, 1, 1, 1, 1, 1};
	float mUserVolume = 1.0f;
	float mOverallVolume = 0;
	float mNativeRate = 44100.0f;
	float mSamplerate = 44100.0f;
	unsigned int mChannels = 1;
	float mUserSpeed = 1.0f;
	float mEffectiveSpeed = 1.0f;
	time mStreamTime = 0;
	time mStreamPosition = 0;
	Fader mPanFader;
	Fader mVolumeFader;
	Fader mSpeedFader;
	Fader mPauseTimer;
	Fader mStopTimer;
	float mRampChannelVolume[MAX_CHANNELS] = {};
	unsigned int mSourceId = 0;
	handle mOwnerBus = 0xFFFFFFFF;
	FilterInstance *mFilter[FILTERS_PER_STREAM] = {};
	float *mResampleBuffers[2] = {nullptr, nullptr};
	// Position in the current resample buffer with 20 fraction bits; 64 bits so that large steps
	// cannot overflow.
	uint64_t mReadPos = 0;
	unsigned int mOwedSamples = 0;
	// How many samples of the current resample block came from the source (the rest is padding).
	unsigned int mBlockSamples_internal = 0;
	unsigned int mDelaySamples = 0;
	time mLoopPoint = 0;
	// The filter each mFilter entry was made from, so that a filter going away can find its instances.
	Filter *mFilterParent[FILTERS_PER_STREAM] = {};
	// The next of the engine's retired voices (see Cantabo::retireVoice_internal).
	AudioSourceInstance *mNextRetired_internal = nullptr;

	AudioSourceInstance() = default;
	virtual ~AudioSourceInstance();
	// Writes up to aSamplesToRead samples per channel, channel c at aBuffer + c * aBufferSize; returns
	// how many samples per channel it wrote.
	CANTABO_AUDIO_THREAD virtual unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) = 0;
	CANTABO_AUDIO_THREAD virtual bool hasFinished() = 0;
	// Generic seek: restart when going backwards, then decode and discard up to the target. A
	// discard that SeekDeadline ends (a target too far for this source) is INVALID_PARAMETER, the
	// voice staying where it got to.
	static constexpr int SEEK_TIME_LIMIT_MS = 100;
	virtual result seek(time aSeconds, float *aScratch, unsigned int aScratchSize);
	virtual result restart();
	virtual float getInfo(unsigned int aInfoKey);
	// True for the instance of a bus voice: only such a voice may be named as the bus of a play.
	virtual bool isBus_internal() const;
	// Peak of channel aChannel in the voice's last mixed block, for voices that record one (a bus
	// with visualization enabled); 0 for every other voice. The caller holds the audio mutex.
	virtual float channelPeak_internal(unsigned int aChannel) const;

	// Called when the instance enters a voice slot.
	void init(AudioSource &aSource, unsigned int aPlayIndex);
	// Called under the engine's audio mutex when the engine takes the instance out of its voice
	// slot; the instance is destroyed later, without the mutex, on a user's thread. Whatever its end
	// must change in state the mutex guards changes here. The base does nothing.
	virtual void retired_internal();

	AudioSourceInstance(const AudioSourceInstance &) = delete;
	AudioSourceInstance &operator=(const AudioSourceInstance &) = delete;
};
} // namespace Cantabo

// A sub-mix: a source whose sound is the mix of the voices that play into it.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_engine.h"

namespace Cantabo
{
class BusInstance;

constexpr unsigned int BUS_WORK_FRAMES = SAMPLE_GRANULARITY;          // frames a bus mixes at a time
constexpr unsigned int BUS_SCRATCH_FLOATS = RESAMPLE_BUFFER_FLOATS; // resampling scratch: 512 samples x 8 channels

class Bus : public AudioSource
{
public:
	// Shared with the bus voice on the audio thread of the engine the bus plays on:
	// the instance of the bus's voice (the engine owns it),
	BusInstance *mLiveInstance CANTABO_GUARDED_BY(mEngine->mAudioMutex) = nullptr;
	handle mBusVoice CANTABO_GUARDED_BY(mEngine->mAudioMutex) = 0; // handle of the bus's voice; 0 until looked up
	// resampler for the voices playing into the bus
	unsigned int mResampler CANTABO_GUARDED_BY(mEngine->mAudioMutex) = RESAMPLE_LINEAR;
	// The visualization switch as the bus voice reads it: it changes under the audio mutex, while the
	// other source flags may change at any time for future voices.
	bool mVisualize_internal CANTABO_GUARDED_BY(mEngine->mAudioMutex) = false;
	// The user's thread's own: the copies the visualization queries return.
	float mSpectrum[VISUALIZATION_SAMPLES] = {};
	float mWaveCopy[VISUALIZATION_SAMPLES] = {};

	Bus();
	// Stops the bus voice and, with it, every voice playing into the bus.
	~Bus() override;
	// Ends the bus's previous voice (and everything playing into it) first: a bus has one voice.
	AudioSourceInstance *makeInstance() override;
	// Like every source, and the playing bus voice picks the change up at once.
	void setFilter(unsigned int aFilterId, Filter *aFilter) override;

	// Plays aSound into the bus; 0 when the bus is not playing.
	handle play(AudioSource &aSound, float aVolume = 1.0f, float aPan = 0.0f, bool aPaused = false);
	handle playClocked(time aSoundTime, AudioSource &aSound, float aVolume = 1.0f, float aPan = 0.0f);
	handle play3d(AudioSource &aSound, float aPosX, float aPosY, float aPosZ, float aVelX = 0.0f, float aVelY = 0.0f,
	              float aVelZ = 0.0f, float aVolume = 1.0f, bool aPaused = false);
	handle play3dClocked(time aSoundTime, AudioSource &aSound, float aPosX, float aPosY, float aPosZ,
	                     float aVelX = 0.0f, float aVelY = 0.0f, float aVelZ = 0.0f, float aVolume = 1.0f);
	// Moves the voices aVoiceHandle names onto the bus; the bus's own voice and the voices of buses
	// it plays into are left where they are.
	void annexSound(handle aVoiceHandle);
	// 1, 2, 4, 6 or 8 channels for the next voice of the bus; anything else is INVALID_PARAMETER.
	result setChannels(unsigned int aChannels);
	unsigned int getResampler() const;
	// 0, 1 or 2; other values are ignored. The playing bus voice uses it from its next block.
	void setResampler(unsigned int aResampler);
	// Records the bus's blocks for its visualization queries, from its next block.
	void setVisualizationEnable(bool aEnable);
	// Voices playing into the bus, paused and inactive ones included.
	unsigned int getActiveVoiceCount();
	// Peak of channel aChannel in the bus's last block (needs visualization enabled).
	float getApproximateVolume(unsigned int aChannel);
	// The bus's last block as a 256-sample mono wave, and its magnitude spectrum; the arrays
	// belong to the bus and keep their old values while the bus is not playing.
	float *waveSnapshot();
	float *computeSpectrum();

	// Handle of the bus voice, looked up if it is not known yet; the caller holds the audio mutex.
	handle busHandle_internal() CANTABO_REQUIRES(mEngine->mAudioMutex);
	// Whether the bus has a live voice (or an instance waiting to become one).
	bool isPlaying_internal();

private:
	handle lockedBusHandle();
};

// The playing sub-mix. It is protected and ticks while inaudible, so it is never stolen, is mixed
// before the voices that play into it, and keeps pulling them while silent.
class BusInstance : public AudioSourceInstance
{
public:
	Bus *mParent;
	unsigned int mWorkFrames = BUS_WORK_FRAMES;
	FloatBuffer mWorkBuffer;                       // resampling scratch for the voices on the bus
	float mChannelPeak[MAX_CHANNELS] = {};         // per-channel peak of the last block
	float mVisualWave[VISUALIZATION_SAMPLES] = {}; // mono sum of the last block
	bool mRetired = false;                         // retired_internal has run

	explicit BusInstance(Bus *aParent);
	// Under the audio mutex, as the bus voice leaves its slot: stops every voice playing into the
	// bus and forgets the bus's reference to this instance.
	void retired_internal() override CANTABO_REQUIRES(mParent->mEngine->mAudioMutex);
	// An instance that never became a voice is destroyed under the mutex and does the same then.
	~BusInstance() override;
	// Mixes the voices playing into the bus; always delivers aSamplesToRead samples.
	CANTABO_AUDIO_THREAD unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override
		CANTABO_REQUIRES(mParent->mEngine->mAudioMutex);
	// A bus plays until it is stopped.
	bool hasFinished() override;
	// Moves the voices that play into the bus on by the same time (each by its own seek), instead
	// of mixing and discarding everything in between; a bus cannot go back (NOT_IMPLEMENTED).
	result seek(time aSeconds, float *aScratch, unsigned int aScratchSize) override
		CANTABO_REQUIRES(mParent->mEngine->mAudioMutex);
	bool isBus_internal() const override;
	float channelPeak_internal(unsigned int aChannel) const override;
};

} // namespace Cantabo

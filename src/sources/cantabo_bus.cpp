// The bus: a voice whose sound is the sub-mix of the voices playing into it.
#include "cantabo_bus.h"
#include "cantabo_engine.h"
#include "cantabo_filter.h"
#include "cantabo_fft.h"
#include "cantabo_mixer.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace Cantabo
{
namespace
{
// The channel counts a bus can mix into.
constexpr unsigned int BUS_CHANNEL_COUNTS[] = {1, 2, 4, 6, 8};

void zeroBlock(float *aBuffer, unsigned int aChannels, unsigned int aStride)
{
	memset(aBuffer, 0, sizeof(float) * aChannels * aStride);
}

// True when aVoice is the voice of aBus or of a bus that aBus plays into, directly or further up.
// The caller holds the audio mutex.
bool enclosesBus(Cantabo &aEngine, handle aBus, handle aVoice) CANTABO_REQUIRES(aEngine.mAudioMutex)
{
	handle current = aBus;
	// A chain of buses is at most as long as there are voices.
	for (unsigned int depth = 0; depth < VOICE_COUNT && current != 0; depth++)
	{
		if (current == aVoice)
			return true;
		const AudioSourceInstance *voice = aEngine.voiceOfHandle_internal(current);
		if (!voice)
			return false;
		current = voice->mOwnerBus;
	}
	return false;
}
} // namespace

BusInstance::BusInstance(Bus *aParent) : mParent(aParent)
{
	mFlags |= PROTECTED | TICK_WHEN_INAUDIBLE;
	if (mWorkBuffer.init(BUS_SCRATCH_FLOATS) == NO_ERROR)
		memset(mWorkBuffer.mData, 0, sizeof(float) * BUS_SCRATCH_FLOATS);
}

BusInstance::~BusInstance()
{
	if (mRetired)
		return;
	if (mParent->mEngine)
		mParent->mEngine->assertAudioMutexHeld_internal();
	retired_internal();
}

void BusInstance::retired_internal()
{
	mRetired = true;
	// Every instance of the bus lives on the engine the bus plays on (a bus moving to another engine
	// ends all of them first).
	if (mParent->mEngine)
	{
		mParent->mEngine->assertAudioMutexHeld_internal();
		// The engine has already emptied this voice's slot. Every voice that plays into a bus that
		// is no longer a live bus voice can never be mixed again: that is every voice of this bus,
		// including those played into it before its handle was ever looked up.
		mParent->mEngine->stopOrphanedBusVoices_internal();
	}
	if (mParent->mLiveInstance == this)
	{
		mParent->mLiveInstance = nullptr;
		mParent->mBusVoice = 0;
	}
}

unsigned int BusInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	const unsigned int channels = mChannels < MAX_CHANNELS ? mChannels : MAX_CHANNELS;
	// Runs under the audio mutex, inside the mixer. The bus learns its own handle here too, so that
	// voices played into it straight through the engine are heard from its first block.
	const handle bus = mParent->mLiveInstance == this && mParent->mEngine ? mParent->busHandle_internal() : 0;
	// The voices are resampled into the scratch with the caller's stride; a stride beyond the
	// scratch's 512 samples per channel would overrun it, so such a request is answered with silence.
	if (bus == 0 || !mWorkBuffer.mData || aBufferSize > mWorkFrames)
	{
		zeroBlock(aBuffer, channels, aBufferSize);
		return aSamplesToRead;
	}
	mParent->mEngine->mixBusBlock_internal(aBuffer, aSamplesToRead, aBufferSize, mWorkBuffer.mData, bus, mSamplerate,
	                                       channels, mParent->mResampler);
	if (mParent->mVisualize_internal)
		Mixer::recordVisualization(aBuffer, aSamplesToRead, aBufferSize, channels, mChannelPeak, mVisualWave);
	return aSamplesToRead;
}

result BusInstance::seek(time aSeconds, float *aScratch, unsigned int aScratchSize)
{
	if (!std::isfinite(aSeconds) || aSeconds < 0)
		return INVALID_PARAMETER;
	const double offset = aSeconds - mStreamPosition;
	if (offset <= 0)
		return NOT_IMPLEMENTED;
	// One deadline for the whole seek, however many voices move on.
	const SeekDeadline deadline;
	const handle bus = mParent->mLiveInstance == this && mParent->mEngine ? mParent->busHandle_internal() : 0;
	result outcome = NO_ERROR;
	if (bus)
		mParent->mEngine->forEachVoiceOfBus_internal(bus, [&](unsigned int, AudioSourceInstance *aVoice) {
			// Each voice's position runs at its own speed.
			const result r =
				aVoice->seek(aVoice->mStreamPosition + offset * (double)aVoice->mEffectiveSpeed, aScratch, aScratchSize);
			if (r != NO_ERROR)
				outcome = r;
		});
	mStreamPosition = aSeconds;
	return outcome;
}

bool BusInstance::hasFinished()
{
	return false;
}

bool BusInstance::isBus_internal() const
{
	return true;
}

float BusInstance::channelPeak_internal(unsigned int aChannel) const
{
	return aChannel < MAX_CHANNELS ? mChannelPeak[aChannel] : 0.0f;
}

Bus::Bus()
{
	mChannels = 2;
}

Bus::~Bus()
{
	stop();
}

bool Bus::isPlaying_internal()
{
	// The bus voice ends on the audio thread, which clears this under the mutex.
	AudioMutexLock lock(mEngine);
	return mLiveInstance != nullptr;
}

AudioSourceInstance *Bus::makeInstance()
{
	// Even a voice whose handle was never looked up is ended, with everything playing into it.
	if (isPlaying_internal())
		stop();
	BusInstance *instance = new BusInstance(this);
	AudioMutexLock lock(mEngine);
	if (!instance->mWorkBuffer.mData)
	{
		delete instance; // under the mutex, where bus instances die
		instance = nullptr;
	}
	// A previous instance that the stop did not reach (it was not a voice of this engine) keeps
	// playing on its own, but no longer counts as the bus's voice.
	mLiveInstance = instance;
	mBusVoice = 0;
	return instance;
}

void Bus::setFilter(unsigned int aFilterId, Filter *aFilter)
{
	if (aFilterId >= FILTERS_PER_STREAM)
		return;
	AudioSource::setFilter(aFilterId, aFilter);
	if (!mEngine)
		return;
	// Made and prepared before the mutex is taken, for the blocks the bus voice will make (the
	// channel count of a bus voice is the one it started with); the instance it replaces goes after
	// the mutex is let go. Made in vain when the bus is not playing.
	std::unique_ptr<FilterInstance> instance;
	if (aFilter)
	{
		unsigned int channels = 0;
		float samplerate = 0;
		{
			AudioMutexLock lock(mEngine);
			if (!mLiveInstance)
				return;
			channels = mLiveInstance->mChannels;
			samplerate = mLiveInstance->mSamplerate;
		}
		instance.reset(aFilter->makePreparedInstance_internal(samplerate, channels));
	}
	AudioMutexLock lock(mEngine);
	if (mLiveInstance)
	{
		FilterInstance *old = mLiveInstance->mFilter[aFilterId];
		mLiveInstance->mFilterParent[aFilterId] = instance ? aFilter : nullptr;
		mLiveInstance->mFilter[aFilterId] = instance.release();
		instance.reset(old);
	}
}

handle Bus::busHandle_internal()
{
	if (mBusVoice == 0 && mLiveInstance && mEngine)
		mBusVoice = mEngine->handleOfInstance_internal(mLiveInstance);
	return mBusVoice;
}

handle Bus::lockedBusHandle()
{
	AudioMutexLock lock(mEngine);
	return mEngine ? busHandle_internal() : 0;
}

handle Bus::play(AudioSource &aSound, float aVolume, float aPan, bool aPaused)
{
	const handle bus = lockedBusHandle();
	return bus ? mEngine->play(aSound, aVolume, aPan, aPaused, bus) : 0;
}

handle Bus::playClocked(time aSoundTime, AudioSource &aSound, float aVolume, float aPan)
{
	const handle bus = lockedBusHandle();
	return bus ? mEngine->playClocked(aSoundTime, aSound, aVolume, aPan, bus) : 0;
}

handle Bus::play3d(AudioSource &aSound, float aPosX, float aPosY, float aPosZ, float aVelX, float aVelY, float aVelZ,
	float aVolume, bool aPaused)
{
	const handle bus = lockedBusHandle();
	return bus ? mEngine->play3d(aSound, aPosX, aPosY, aPosZ, aVelX, aVelY, aVelZ, aVolume, aPaused, bus) : 0;
}

handle Bus::play3dClocked(time aSoundTime, AudioSource &aSound, float aPosX, float aPosY, float aPosZ, float aVelX,
	float aVelY, float aVelZ, float aVolume)
{
	const handle bus = lockedBusHandle();
	return bus ? mEngine->play3dClocked(aSoundTime, aSound, aPosX, aPosY, aPosZ, aVelX, aVelY, aVelZ, aVolume, bus) : 0;
}

void Bus::annexSound(handle aVoiceHandle)
{
	if (!mEngine)
		return;
	AudioMutexLock lock(mEngine);
	const handle bus = busHandle_internal();
	if (bus == 0)
		return;
	Cantabo &engine = *mEngine;
	engine.assertAudioMutexHeld_internal();
	engine.forEachVoiceLocked_internal(aVoiceHandle, [&engine, bus](unsigned int aSlot) {
		engine.assertAudioMutexHeld_internal();
		// Moving the bus into itself or into a bus it feeds would make a loop that nothing mixes.
		const handle voice = engine.handleOfSlot_internal(aSlot);
		if (!enclosesBus(engine, bus, voice))
			engine.voiceOfHandle_internal(voice)->mOwnerBus = bus;
	});
}

result Bus::setChannels(unsigned int aChannels)
{
	for (unsigned int count : BUS_CHANNEL_COUNTS)
		if (aChannels == count)
		{
			mChannels = aChannels;
			return NO_ERROR;
		}
	return INVALID_PARAMETER;
}

unsigned int Bus::getResampler() const
{
	AudioMutexLock lock(mEngine);
	return mResampler;
}

// The bus voice reads both settings while it mixes, so they change under the audio mutex.
void Bus::setResampler(unsigned int aResampler)
{
	if (aResampler > RESAMPLE_CATMULL_ROM)
		return;
	AudioMutexLock lock(mEngine);
	mResampler = aResampler;
}

void Bus::setVisualizationEnable(bool aEnable)
{
	AudioSource::setVisualizationEnable(aEnable);
	AudioMutexLock lock(mEngine);
	mVisualize_internal = aEnable;
}

unsigned int Bus::getActiveVoiceCount()
{
	if (!mEngine)
		return 0;
	AudioMutexLock lock(mEngine);
	const handle bus = busHandle_internal();
	unsigned int count = 0;
	if (bus)
		mEngine->forEachVoiceOfBus_internal(bus, [&count](unsigned int, AudioSourceInstance *) { count++; });
	return count;
}

float Bus::getApproximateVolume(unsigned int aChannel)
{
	if (aChannel >= mChannels || aChannel >= MAX_CHANNELS || !mEngine)
		return 0;
	AudioMutexLock lock(mEngine);
	return mLiveInstance ? mLiveInstance->mChannelPeak[aChannel] : 0.0f;
}

float *Bus::waveSnapshot()
{
	AudioMutexLock lock(mEngine);
	if (mEngine && mLiveInstance)
		memcpy(mWaveCopy, mLiveInstance->mVisualWave, sizeof(mWaveCopy));
	return mWaveCopy;
}

float *Bus::computeSpectrum()
{
	float buffer[FFT::SPECTRUM_FFT_FLOATS];
	{
		AudioMutexLock lock(mEngine);
		if (!mEngine || !mLiveInstance)
			return mSpectrum;
		Mixer::spectrumInput(mLiveInstance->mVisualWave, buffer);
	}
	Mixer::spectrumMagnitudes(buffer, mSpectrum);
	return mSpectrum;
}
} // namespace Cantabo

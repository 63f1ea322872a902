// Voice attributes set through handles: volume, pan, gains, speed, rate, flags, delay and seeking,
// their fades and oscillations, the pause and stop timers, and the global volume fades.
// Values that are not finite are ignored (setters with a result report INVALID_PARAMETER), so a
// stray NaN or infinity typed at the console cannot reach the mixer.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"

#include <cmath>

namespace Cantabo
{
namespace
{
inline bool finite(double aValue)
{
	return std::isfinite(aValue);
}

inline void setFlag(AudioSourceInstance *aVoice, unsigned int aFlag, bool aSet)
{
	if (aSet)
		aVoice->mFlags |= aFlag;
	else
		aVoice->mFlags &= ~aFlag;
}
} // namespace

void Cantabo::setVolume(handle aVoiceHandle, float aVolume)
{
	if (!finite(aVolume))
		return;
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		mVoiceSlots[aSlot]->mVolumeFader.mActive = Fader::IDLE;
		setVoiceVolume_internal(aSlot, aVolume);
	});
}

void Cantabo::setPan(handle aVoiceHandle, float aPan)
{
	if (!finite(aPan))
		return;
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { setVoicePan_internal(aSlot, aPan); });
}

void Cantabo::setPanAbsolute(handle aVoiceHandle, float aLVolume, float aRVolume)
{
	if (!finite(aLVolume) || !finite(aRVolume))
		return;
	aLVolume = boundedVoiceGain(aLVolume);
	aRVolume = boundedVoiceGain(aRVolume);
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		AudioSourceInstance *v = mVoiceSlots[aSlot];
		v->mPanFader.mActive = Fader::IDLE;
		float *gain = v->mChannelVolume;
		gain[0] = aLVolume;
		gain[1] = aRVolume;
		if (v->mChannels == 4)
		{
			gain[2] = aLVolume;
			gain[3] = aRVolume;
		}
		else if (v->mChannels == 6 || v->mChannels == 8)
		{
			// Centre and low-frequency speakers get the mean of both sides.
			gain[2] = gain[3] = (aLVolume + aRVolume) * 0.5f;
			gain[4] = aLVolume;
			gain[5] = aRVolume;
			if (v->mChannels == 8)
			{
				gain[6] = aLVolume;
				gain[7] = aRVolume;
			}
		}
	});
}

void Cantabo::setChannelVolume(handle aVoiceHandle, unsigned int aChannel, float aVolume)
{
	if (!finite(aVolume) || aChannel >= MAX_CHANNELS)
		return;
	aVolume = boundedVoiceGain(aVolume);
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		AudioSourceInstance *v = mVoiceSlots[aSlot];
		if (aChannel < v->mChannels)
			v->mChannelVolume[aChannel] = aVolume;
	});
}

result Cantabo::setRelativePlaySpeed(handle aVoiceHandle, float aSpeed)
{
	if (!finite(aSpeed))
		return INVALID_PARAMETER;
	result res = NO_ERROR;
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		// Setting a speed ends a speed fade, also when the speed itself is refused.
		mVoiceSlots[aSlot]->mSpeedFader.mActive = Fader::IDLE;
		res = setVoiceRelativePlaySpeed_internal(aSlot, aSpeed);
	});
	return res;
}

// A rate of 0 or below has no meaning for a sound and is ignored like one that is not finite.
void Cantabo::setSamplerate(handle aVoiceHandle, float aSamplerate)
{
	if (!finite(aSamplerate) || !(aSamplerate > 0))
		return;
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		mVoiceSlots[aSlot]->mNativeRate = aSamplerate;
		updateVoiceRelativePlaySpeed_internal(aSlot);
	});
}

void Cantabo::setPause(handle aVoiceHandle, bool aPause)
{
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { setVoicePause_internal(aSlot, aPause); });
}

void Cantabo::setPauseAll(bool aPause)
{
	AudioMutexLock lock(this);
	for (unsigned int slot = 0; slot < mSlotLimit; slot++)
		setVoicePause_internal(slot, aPause);
}

void Cantabo::setProtectVoice(handle aVoiceHandle, bool aProtect)
{
	forEachVoice_internal(aVoiceHandle,
		[&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { setFlag(mVoiceSlots[aSlot], AudioSourceInstance::PROTECTED, aProtect); });
}

void Cantabo::setLooping(handle aVoiceHandle, bool aLooping)
{
	forEachVoice_internal(aVoiceHandle,
		[&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { setFlag(mVoiceSlots[aSlot], AudioSourceInstance::LOOPING, aLooping); });
}

void Cantabo::setAutoStop(handle aVoiceHandle, bool aAutoStop)
{
	forEachVoice_internal(aVoiceHandle,
		[&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { setFlag(mVoiceSlots[aSlot], AudioSourceInstance::NO_AUTOSTOP, !aAutoStop); });
}

void Cantabo::setInaudibleBehavior(handle aVoiceHandle, bool aMustTick, bool aKill)
{
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		AudioSourceInstance *v = mVoiceSlots[aSlot];
		setFlag(v, AudioSourceInstance::TICK_WHEN_INAUDIBLE, aMustTick);
		setFlag(v, AudioSourceInstance::KILL_WHEN_INAUDIBLE, aKill);
	});
}

void Cantabo::setLoopPoint(handle aVoiceHandle, time aLoopPoint)
{
	if (!finite(aLoopPoint))
		return;
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { mVoiceSlots[aSlot]->mLoopPoint = aLoopPoint; });
}

void Cantabo::setDelaySamples(handle aVoiceHandle, unsigned int aSamples)
{
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) { mVoiceSlots[aSlot]->mDelaySamples = aSamples; });
}

// Seeks discard into the seek scratch, never into the block that the clip stage may be writing.
result Cantabo::seek(handle aVoiceHandle, time aSeconds)
{
	if (!finite(aSeconds))
		return INVALID_PARAMETER;
	result res = NO_ERROR;
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		result r = mVoiceSlots[aSlot]->seek(aSeconds, mSeekScratch.mData, mSeekScratch.mData ? mSeekScratch.mFloats : 0);
		if (r != NO_ERROR)
			res = r;
	});
	return res;
}

namespace
{
enum class Motion
{
	FADE,
	OSCILLATION
};

// Starts a fade or oscillation of one voice attribute on each voice's own clock, or sets the
// attribute at once (aSet) when there is nothing to move over time.
template <class Set>
void moveAttribute(Cantabo &aEngine, handle aVoiceHandle, Fader AudioSourceInstance::*aFader, Motion aMotion,
	float aFrom, float aTo, time aTime, Set aSet)
{
	if (aTime <= 0 || aTo == aFrom)
	{
		aSet(aTo);
		return;
	}
	aEngine.forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) {
		aEngine.assertAudioMutexHeld_internal();
		AudioSourceInstance *v = aEngine.mVoiceSlots[aSlot];
		if (aMotion == Motion::FADE)
			(v->*aFader).startFade(aFrom, aTo, aTime, v->mStreamTime);
		else
			(v->*aFader).startOscillation(aFrom, aTo, aTime, v->mStreamTime);
	});
}
} // namespace

void Cantabo::fadeVolume(handle aVoiceHandle, float aTo, time aTime)
{
	if (!finite(aTo) || !finite(aTime))
		return;
	moveAttribute(*this, aVoiceHandle, &AudioSourceInstance::mVolumeFader, Motion::FADE, getVolume(aVoiceHandle),
		aTo, aTime, [&](float aValue) { setVolume(aVoiceHandle, aValue); });
}

void Cantabo::fadePan(handle aVoiceHandle, float aTo, time aTime)
{
	if (!finite(aTo) || !finite(aTime))
		return;
	moveAttribute(*this, aVoiceHandle, &AudioSourceInstance::mPanFader, Motion::FADE, getPan(aVoiceHandle), aTo,
		aTime, [&](float aValue) { setPan(aVoiceHandle, aValue); });
}

void Cantabo::fadeRelativePlaySpeed(handle aVoiceHandle, float aTo, time aTime)
{
	if (!finite(aTo) || !finite(aTime))
		return;
	moveAttribute(*this, aVoiceHandle, &AudioSourceInstance::mSpeedFader, Motion::FADE,
		getRelativePlaySpeed(aVoiceHandle), aTo, aTime,
		[&](float aValue) { setRelativePlaySpeed(aVoiceHandle, aValue); });
}

void Cantabo::oscillateVolume(handle aVoiceHandle, float aFrom, float aTo, time aTime)
{
	if (!finite(aFrom) || !finite(aTo) || !finite(aTime))
		return;
	moveAttribute(*this, aVoiceHandle, &AudioSourceInstance::mVolumeFader, Motion::OSCILLATION, aFrom, aTo, aTime,
		[&](float aValue) { setVolume(aVoiceHandle, aValue); });
}

void Cantabo::oscillatePan(handle aVoiceHandle, float aFrom, float aTo, time aTime)
{
	if (!finite(aFrom) || !finite(aTo) || !finite(aTime))
		return;
	moveAttribute(*this, aVoiceHandle, &AudioSourceInstance::mPanFader, Motion::OSCILLATION, aFrom, aTo, aTime,
		[&](float aValue) { setPan(aVoiceHandle, aValue); });
}

void Cantabo::oscillateRelativePlaySpeed(handle aVoiceHandle, float aFrom, float aTo, time aTime)
{
	if (!finite(aFrom) || !finite(aTo) || !finite(aTime))
		return;
	moveAttribute(*this, aVoiceHandle, &AudioSourceInstance::mSpeedFader, Motion::OSCILLATION, aFrom, aTo, aTime,
		[&](float aValue) { setRelativePlaySpeed(aVoiceHandle, aValue); });
}

// Timers run from 1 to 0 over the delay; the mixer acts at the first block that ends after it.
void Cantabo::schedulePause(handle aVoiceHandle, time aTime)
{
	if (!finite(aTime))
		return;
	if (aTime <= 0)
	{
		setPause(aVoiceHandle, true);
		return;
	}
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		AudioSourceInstance *v = mVoiceSlots[aSlot];
		v->mPauseTimer.startFade(1, 0, aTime, v->mStreamTime);
	});
}

void Cantabo::scheduleStop(handle aVoiceHandle, time aTime)
{
	if (!finite(aTime))
		return;
	if (aTime <= 0)
	{
		stop(aVoiceHandle);
		return;
	}
	forEachVoice_internal(aVoiceHandle, [&](unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex) {
		AudioSourceInstance *v = mVoiceSlots[aSlot];
		v->mStopTimer.startFade(1, 0, aTime, v->mStreamTime);
	});
}

// The global volume, its fader and the engine clock are shared with the mixer, so they are read
// and written under the audio mutex (a double is not written in one step on every target).
void Cantabo::fadeGlobalVolume(float aTo, time aTime)
{
	if (!finite(aTo) || !finite(aTime))
		return;
	bool immediate = false;
	{
		AudioMutexLock lock(this);
		const float from = mGlobalVolume;
		immediate = aTime <= 0 || aTo == from;
		if (!immediate)
			mGlobalVolumeFade.startFade(from, aTo, aTime, mStreamTime);
	}
	if (immediate)
		setGlobalVolume(aTo);
}

void Cantabo::oscillateGlobalVolume(float aFrom, float aTo, time aTime)
{
	if (!finite(aFrom) || !finite(aTo) || !finite(aTime))
		return;
	if (aTime <= 0 || aTo == aFrom)
	{
		setGlobalVolume(aTo);
		return;
	}
	AudioMutexLock lock(this);
	mGlobalVolumeFade.startOscillation(aFrom, aTo, aTime, mStreamTime);
}
} // namespace Cantabo

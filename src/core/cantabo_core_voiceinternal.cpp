// Voice operations shared by play, the mixer and the 3D update. The caller holds the audio mutex.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"

#include <cmath>

namespace Cantabo
{
namespace
{
constexpr double QUARTER_PI = 0.78539816339744830962;
constexpr float CENTRE_GAIN = 0.70710677f; // centre speaker of 6 and 8 channel voices
constexpr float LFE_GAIN = 1.0f;           // low-frequency speaker of 6 and 8 channel voices

inline void checkVoice(unsigned int aVoice)
{
	if (aVoice >= VOICE_COUNT)
		invariantFailed("aVoice < 1024", __FILE__, __LINE__);
}
} // namespace

void Cantabo::setVoicePause_internal(unsigned int aVoice, bool aPause)
{
	checkVoice(aVoice);
	mActiveStale = true;
	AudioSourceInstance *voice = mVoiceSlots[aVoice];
	if (!voice)
		return;
	voice->mPauseTimer.mActive = Fader::IDLE;
	if (aPause)
		voice->mFlags |= AudioSourceInstance::PAUSED;
	else
		voice->mFlags &= ~AudioSourceInstance::PAUSED;
}

void Cantabo::setVoicePan_internal(unsigned int aVoice, float aPan)
{
	checkVoice(aVoice);
	AudioSourceInstance *voice = mVoiceSlots[aVoice];
	if (!voice || !std::isfinite(aPan))
		return;
	voice->mPan = aPan;
	const double angle = ((double)aPan + 1.0) * QUARTER_PI; // equal-power pan law
	const float left = (float)std::cos(angle);
	const float right = (float)std::sin(angle);
	float *gain = voice->mChannelVolume;
	gain[0] = left;
	gain[1] = right;
	switch (voice->mChannels)
	{
	case 4:
		gain[2] = left;
		gain[3] = right;
		break;
	case 8:
		gain[6] = left;
		gain[7] = right;
		[[fallthrough]]; // the first six speakers are laid out as for six channels
	case 6:
		gain[2] = CENTRE_GAIN;
		gain[3] = LFE_GAIN;
		gain[4] = left;
		gain[5] = right;
		break;
	default:
		break;
	}
}

void Cantabo::setVoiceVolume_internal(unsigned int aVoice, float aVolume)
{
	checkVoice(aVoice);
	mActiveStale = true;
	AudioSourceInstance *voice = mVoiceSlots[aVoice];
	if (!voice || !std::isfinite(aVolume))
		return;
	voice->mUserVolume = aVolume;
	updateVoiceVolume_internal(aVoice);
}

void Cantabo::updateVoiceVolume_internal(unsigned int aVoice)
{
	checkVoice(aVoice);
	AudioSourceInstance *voice = mVoiceSlots[aVoice];
	CANTABO_ASSERT(voice);
	voice->mOverallVolume = boundedVoiceGain(voice->mUserVolume * mVoice3d[aVoice].mDistanceGain);
	// A paused voice resumes at its new gains instead of ramping from the old ones.
	if (voice->mFlags & AudioSourceInstance::PAUSED)
		for (unsigned int c = 0; c < MAX_CHANNELS; c++)
			voice->mRampChannelVolume[c] = voice->mChannelVolume[c] * voice->mOverallVolume;
}

result Cantabo::setVoiceRelativePlaySpeed_internal(unsigned int aVoice, float aSpeed)
{
	checkVoice(aVoice);
	if (!(aSpeed > 0) || !std::isfinite(aSpeed))
		return INVALID_PARAMETER;
	if (mVoiceSlots[aVoice])
	{
		mVoiceSlots[aVoice]->mUserSpeed = aSpeed;
		updateVoiceRelativePlaySpeed_internal(aVoice);
	}
	return NO_ERROR;
}

void Cantabo::updateVoiceRelativePlaySpeed_internal(unsigned int aVoice)
{
	checkVoice(aVoice);
	AudioSourceInstance *voice = mVoiceSlots[aVoice];
	CANTABO_ASSERT(voice);
	voice->mEffectiveSpeed = mVoice3d[aVoice].mDopplerRatio * voice->mUserSpeed;
	voice->mSamplerate = voice->mNativeRate * voice->mEffectiveSpeed;
}
} // namespace Cantabo

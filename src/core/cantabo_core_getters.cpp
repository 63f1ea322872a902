// Voice attribute queries. A group handle reads its first member; a handle that names no voice
// gives the documented default.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"

namespace Cantabo
{
namespace
{
// aRead(voice) under the audio mutex, or aDefault when the handle names no voice.
template <class T, class Read> T readVoice(Cantabo &aEngine, handle aVoiceHandle, T aDefault, Read aRead)
{
	// The lock spans both the lookup and the read, so the voice cannot be changed by the mixer
	// between them; the caller gets a copy.
	AudioMutexLock lock(&aEngine);
	AudioSourceInstance *v = aEngine.voiceOfHandle_internal(aVoiceHandle);
	// T comes from aDefault alone, so the type of the default decides what the read value is
	// converted to.
	T value = v ? aRead(v) : aDefault;
	return value;
}

bool hasFlag(const AudioSourceInstance *aVoice, unsigned int aFlag)
{
	return (aVoice->mFlags & aFlag) != 0;
}
} // namespace

// Follows a running fade, since the mixer writes each faded value to mUserVolume; fadeVolume
// starts from this result.
float Cantabo::getVolume(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, 0.0f, [](AudioSourceInstance *v) { return v->mUserVolume; });
}

// The factor the mixer multiplies into every channel gain.
float Cantabo::getOverallVolume(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, 0.0f, [](AudioSourceInstance *v) { return v->mOverallVolume; });
}

float Cantabo::getPan(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, 0.0f, [](AudioSourceInstance *v) { return v->mPan; });
}

float Cantabo::getSamplerate(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, 0.0f, [](AudioSourceInstance *v) { return v->mNativeRate; });
}

// The default is 1, so a fade to 1 on a handle without a voice takes the immediate path in
// moveAttribute.
float Cantabo::getRelativePlaySpeed(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, 1.0f, [](AudioSourceInstance *v) { return v->mUserSpeed; });
}

bool Cantabo::getPause(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, false,
		[](AudioSourceInstance *v) { return hasFlag(v, AudioSourceInstance::PAUSED); });
}

bool Cantabo::getProtectVoice(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, false,
		[](AudioSourceInstance *v) { return hasFlag(v, AudioSourceInstance::PROTECTED); });
}

bool Cantabo::getLooping(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, false,
		[](AudioSourceInstance *v) { return hasFlag(v, AudioSourceInstance::LOOPING); });
}

// The flag is stored inverted, so a voice without NO_AUTOSTOP gives true, while a missing voice
// gives false.
bool Cantabo::getAutoStop(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, false,
		[](AudioSourceInstance *v) { return !hasFlag(v, AudioSourceInstance::NO_AUTOSTOP); });
}

time Cantabo::getLoopPoint(handle aVoiceHandle)
{
	// The cast makes T deduce as time; a plain 0 would make it int and cut off fractions.
	return readVoice(*this, aVoiceHandle, (time)0, [](AudioSourceInstance *v) { return v->mLoopPoint; });
}

time Cantabo::getStreamTime(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, (time)0, [](AudioSourceInstance *v) { return v->mStreamTime; });
}

// Advances by block time multiplied by effective speed: a 0.01 s block at speed 2 adds 0.02 s
// here, but 0.01 s to the stream time.
time Cantabo::getStreamPosition(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, (time)0, [](AudioSourceInstance *v) { return v->mStreamPosition; });
}

// Counts successful seeks back to the loop point, so one block of a very short sound can add
// several.
unsigned int Cantabo::getLoopCount(handle aVoiceHandle)
{
	return readVoice(*this, aVoiceHandle, 0u, [](AudioSourceInstance *v) { return v->mLoopCount; });
}

float Cantabo::getInfo(handle aVoiceHandle, unsigned int aInfoKey)
{
	return readVoice(*this, aVoiceHandle, 0.0f, [&](AudioSourceInstance *v) { return v->getInfo(aInfoKey); });
}
} // namespace Cantabo

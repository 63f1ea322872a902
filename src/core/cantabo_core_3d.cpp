// 3D audio: positional plays, the listener, per-voice 3D settings and the update that turns the
// geometry into volumes, speaker gains and doppler speed factors.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"

#include <cmath>

namespace Cantabo
{
namespace
{
// Approach and recession speeds are held to this fraction of the speed of sound (scaled by the
// doppler factor), so the doppler ratio stays finite and positive: between 0.005 and 199.
constexpr float DOPPLER_SPEED_LIMIT = 0.99f;
constexpr unsigned int UPDATE_BATCH = 64; // voices computed outside the mutex per locked apply
constexpr double MAX_DELAY_SAMPLES = 4294967295.0;

struct Vec3
{
	float x, y, z;
};

inline Vec3 vec(const float *aValues)
{
	return {aValues[0], aValues[1], aValues[2]};
}
inline Vec3 sub(Vec3 a, Vec3 b)
{
	return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline float dot(Vec3 a, Vec3 b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b)
{
	return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v)
{
	return sqrtf(dot(v, v));
}
// A vector of length 0 (or one that is not finite) has no direction and becomes (0, 0, 0).
inline Vec3 normalize(Vec3 v)
{
	const float len = length(v);
	if (!(len > 0) || !std::isfinite(len))
		return {0, 0, 0};
	return {v.x / len, v.y / len, v.z / len};
}
inline bool finite3(float aX, float aY, float aZ)
{
	return std::isfinite(aX) && std::isfinite(aY) && std::isfinite(aZ);
}
inline void store(float *aTarget, float aX, float aY, float aZ)
{
	aTarget[0] = aX;
	aTarget[1] = aY;
	aTarget[2] = aZ;
}
// A vector that is not finite is ignored: the target keeps its last value.
inline void storeFinite(float *aTarget, float aX, float aY, float aZ)
{
	if (finite3(aX, aY, aZ))
		store(aTarget, aX, aY, aZ);
}

// Attenuation curves by model number, for a distance d already clamped to [min, max] and above min.
typedef float (*AttenuationCurve)(float aDistance, float aMin, float aMax, float aRolloff);
float attenuateNone(float, float, float, float)
{
	return 1.0f;
}
float attenuateInverse(float aDistance, float aMin, float, float aRolloff)
{
	return aMin / (aMin + aRolloff * (aDistance - aMin));
}
float attenuateLinear(float aDistance, float aMin, float aMax, float aRolloff)
{
	return 1.0f - aRolloff * (aDistance - aMin) / (aMax - aMin);
}
float attenuateExponential(float aDistance, float aMin, float, float aRolloff)
{
	return powf(aDistance / aMin, -aRolloff);
}
constexpr AttenuationCurve ATTENUATION_CURVES[] = {
    attenuateNone,        // ATTEN_NONE (and every model not listed)
    attenuateInverse,     // ATTEN_INVERSE
    attenuateLinear,      // ATTEN_LINEAR
    attenuateExponential, // ATTEN_EXPONENTIAL
};
constexpr unsigned int ATTENUATION_CURVE_COUNT = sizeof(ATTENUATION_CURVES) / sizeof(ATTENUATION_CURVES[0]);

// No attenuation at or inside the minimum distance, nor where a curve has no finite value
// (a zero minimum, equal minimum and maximum).
float attenuation(unsigned int aModel, float aDistance, float aMin, float aMax, float aRolloff)
{
	if (!(aDistance > aMin))
		return 1.0f;
	float d = aDistance;
	if (!(d < aMax))
		d = aMax;
	const float factor =
	    ATTENUATION_CURVES[aModel < ATTENUATION_CURVE_COUNT ? aModel : ATTEN_NONE](d, aMin, aMax, aRolloff);
	return std::isfinite(factor) ? factor : 1.0f;
}

// Speed factor heard by the listener: above 1 while source and listener close in, below 1 while
// they part. aRel points from the listener to the source.
float dopplerRatio(Vec3 aRel, Vec3 aSourceVelocity, Vec3 aListenerVelocity, float aFactor, float aSoundSpeed)
{
	const float distance = length(aRel);
	if (!(aFactor > 0) || !(distance > 0))
		return 1.0f;
	const float limit = aSoundSpeed / aFactor * DOPPLER_SPEED_LIMIT;
	auto clamp = [limit](float aSpeed) { return aSpeed > limit ? limit : (aSpeed < -limit ? -limit : aSpeed); };
	const float listenerApproach = clamp(dot(aRel, aListenerVelocity) / distance);
	const float sourceRecession = clamp(dot(aRel, aSourceVelocity) / distance);
	const float ratio = (aSoundSpeed + aFactor * listenerApproach) / (aSoundSpeed + aFactor * sourceRecession);
	return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0f;
}

inline float finiteOr1(float aValue)
{
	return std::isfinite(aValue) ? aValue : 1.0f;
}

// What one voice's geometry comes to.
struct Voice3dResult
{
	float mVolume;
	float mDoppler;
	float mChannelGain[MAX_CHANNELS];
};

// Listener basis and speaker directions, computed once per update.
struct ListenerFrame
{
	Vec3 mRow[3];
	Vec3 mSpeaker[MAX_CHANNELS];
	bool mCentred[MAX_CHANNELS]; // a speaker at the listener (the low-frequency channel)
	unsigned int mChannels;
	Vec3 mPosition;
	Vec3 mVelocity;
	float mSoundSpeed;

	explicit ListenerFrame(const Cantabo &aEngine)
	{
		const Vec3 z = normalize(vec(aEngine.mListenerAt));
		Vec3 x = normalize(cross(vec(aEngine.mListenerUp), z));
		const Vec3 y = cross(z, x);
		if (aEngine.mFlags & FLAG_LEFT_HANDED_3D)
			x = {-x.x, -x.y, -x.z};
		mRow[0] = x;
		mRow[1] = y;
		mRow[2] = z;
		mChannels = aEngine.mChannels < MAX_CHANNELS ? aEngine.mChannels : MAX_CHANNELS;
		for (unsigned int c = 0; c < MAX_CHANNELS; c++)
		{
			mSpeaker[c] = c < mChannels ? normalize(vec(aEngine.mSpeakerPos + 3 * c)) : Vec3{0, 0, 0};
			mCentred[c] = mSpeaker[c].x == 0 && mSpeaker[c].y == 0 && mSpeaker[c].z == 0;
		}
		mPosition = vec(aEngine.mListenerPos);
		mVelocity = vec(aEngine.mListenerVel);
		mSoundSpeed = aEngine.mSoundSpeed;
	}

	// Position of the record's source relative to the listener.
	Vec3 relative(const Voice3dData &aData) const
	{
		const Vec3 position = vec(aData.mSourcePosition);
		return (aData.mFlags & AudioSourceInstance::REL_LISTENER) ? position : sub(position, mPosition);
	}

	void compute(Cantabo *aEngine, Voice3dData &aData, Voice3dResult &aResult) const
	{
		float volume =
		    aData.mColliderObj ? finiteOr1(aData.mColliderObj->collide(aEngine, aData, aData.mColliderValue)) : 1.0f;
		const Vec3 rel = relative(aData);
		const float distance = length(rel);
		if (aData.mAttenuatorObj)
			volume *= finiteOr1(aData.mAttenuatorObj->attenuate(distance, aData.m3dMinDistance, aData.m3dMaxDistance,
			                                                    aData.m3dRolloff));
		else
			volume *= attenuation(aData.m3dAttenuationModel, distance, aData.m3dMinDistance, aData.m3dMaxDistance,
			                      aData.m3dRolloff);
		aResult.mVolume = volume;
		aResult.mDoppler =
		    dopplerRatio(rel, vec(aData.mSourceVelocity), mVelocity, aData.m3dDopplerFactor, mSoundSpeed);
		const Vec3 direction = normalize({dot(mRow[0], rel), dot(mRow[1], rel), dot(mRow[2], rel)});
		// The speaker gains carry the direction only: the 3D volume reaches the output once, through
		// the voice's overall volume.
		for (unsigned int c = 0; c < MAX_CHANNELS; c++)
			aResult.mChannelGain[c] =
			    c >= mChannels ? 0.0f : (mCentred[c] ? 1.0f : (dot(mSpeaker[c], direction) + 1.0f) * 0.5f);
	}
};

void storeResult(Voice3dData &aData, const Voice3dResult &aResult)
{
	aData.mDistanceGain = aResult.mVolume;
	aData.mDopplerRatio = aResult.mDoppler;
	for (unsigned int c = 0; c < MAX_CHANNELS; c++)
		aData.mChannelVolume[c] = aResult.mChannelGain[c];
}

unsigned int delayFromSamples(double aSamples)
{
	if (!(aSamples > 0))
		return 0;
	return aSamples >= MAX_DELAY_SAMPLES ? 0xFFFFFFFFu : (unsigned int)aSamples;
}
} // namespace

void Cantabo::apply3dToVoices_internal(const unsigned int *aSlots, unsigned int aCount)
{
	const ListenerFrame frame(*this);
	for (unsigned int i = 0; i < aCount; i++)
	{
		Voice3dData &data = mVoice3d[aSlots[i]];
		Voice3dResult outcome;
		frame.compute(this, data, outcome);
		storeResult(data, outcome);
	}
}

// Gives a voice the 3D results stored in its record; the caller holds the mutex and the slot holds
// the voice. Returns false when the voice was inaudible and has been stopped.
static bool take3dResults(Cantabo &aEngine, unsigned int aSlot, float aInaudibleBelow) CANTABO_REQUIRES(aEngine.mAudioMutex)
{
	AudioSourceInstance *voice = aEngine.mVoiceSlots[aSlot];
	const Voice3dData &data = aEngine.mVoice3d[aSlot];
	for (unsigned int c = 0; c < MAX_CHANNELS; c++)
		voice->mChannelVolume[c] = data.mChannelVolume[c];
	aEngine.updateVoiceRelativePlaySpeed_internal(aSlot);
	aEngine.updateVoiceVolume_internal(aSlot);
	if (voice->mOverallVolume < aInaudibleBelow)
	{
		voice->mFlags |= AudioSourceInstance::INAUDIBLE;
		if (voice->mFlags & AudioSourceInstance::KILL_WHEN_INAUDIBLE)
		{
			aEngine.stopVoice_internal(aSlot);
			return false;
		}
	}
	else
	{
		voice->mFlags &= ~AudioSourceInstance::INAUDIBLE;
	}
	return true;
}

// Positions and velocities that are not finite are taken as the origin and as standing still.
static void finiteVector(float *aOut, float aX, float aY, float aZ)
{
	if (finite3(aX, aY, aZ))
		store(aOut, aX, aY, aZ);
	else
		store(aOut, 0, 0, 0);
}

// The common part of play3d and play3dClocked.
static handle start3dVoice(Cantabo &aEngine, AudioSource &aSound, const float *aPosition, const float *aVelocity,
	float aVolume, handle aBus, bool aClocked, time aSoundTime, bool aPaused)
{
	float position[3], velocity[3];
	finiteVector(position, aPosition[0], aPosition[1], aPosition[2]);
	finiteVector(velocity, aVelocity[0], aVelocity[1], aVelocity[2]);
	// Started paused, so that no block plays it before its 3D gains are set.
	const handle voiceHandle = aEngine.play(aSound, aVolume, 0.0f, true, aBus);
	if (voiceHandle == 0)
		return 0;
	int slot = -1;
	unsigned int delay = 0;
	{
		AudioMutexLock lock(&aEngine);
		slot = aEngine.slotOfHandle_internal(voiceHandle);
		if (slot < 0)
			return voiceHandle;
		AudioSourceInstance *voice = aEngine.mVoiceSlots[slot];
		Voice3dData &record = aEngine.mVoice3d[slot];
		record.mVoiceHandle = voiceHandle;
		voice->mFlags |= AudioSourceInstance::IS_3D;
		record.mFlags = voice->mFlags;
		store(record.mSourcePosition, position[0], position[1], position[2]);
		store(record.mSourceVelocity, velocity[0], velocity[1], velocity[2]);
		delay = aClocked ? aEngine.clockedDelay_internal(aSoundTime) : 0;
	}
	Voice3dData &data = aEngine.mVoice3d[slot];

	// Computed outside the mutex: a user collider may call back into the engine.
	const ListenerFrame frame(aEngine);
	if (aSound.mFlags & AudioSource::SRC_TRAVEL_DELAY)
	{
		const float travel = length(frame.relative(data)) / frame.mSoundSpeed * (float)aEngine.mSamplerate;
		const unsigned int travelDelay = delayFromSamples(travel);
		delay = travelDelay > 0xFFFFFFFFu - delay ? 0xFFFFFFFFu : delay + travelDelay;
	}
	Voice3dResult outcome;
	frame.compute(&aEngine, data, outcome);

	{
		AudioMutexLock lock(&aEngine);
		if (aEngine.slotOfHandle_internal(voiceHandle) == slot)
		{
			storeResult(data, outcome);
			if (take3dResults(aEngine, (unsigned int)slot, INAUDIBLE_AT_START))
			{
				// The first block starts at the 3D gains instead of ramping towards them.
				AudioSourceInstance *started = aEngine.mVoiceSlots[slot];
				for (unsigned int c = 0; c < MAX_CHANNELS; c++)
					started->mRampChannelVolume[c] = started->mChannelVolume[c] * started->mOverallVolume;
			}
			aEngine.mActiveStale = true;
		}
	}
	aEngine.freeRetiredVoices_internal(); // a voice inaudible from the start may have been stopped
	aEngine.setDelaySamples(voiceHandle, delay);
	aEngine.setPause(voiceHandle, aPaused);
	return voiceHandle;
}

handle Cantabo::play3d(AudioSource &aSound, float aPosX, float aPosY, float aPosZ, float aVelX, float aVelY,
	float aVelZ, float aVolume, bool aPaused, handle aBus)
{
	const float position[3] = {aPosX, aPosY, aPosZ}, velocity[3] = {aVelX, aVelY, aVelZ};
	return start3dVoice(*this, aSound, position, velocity, aVolume, aBus, false, 0, aPaused);
}

handle Cantabo::play3dClocked(time aSoundTime, AudioSource &aSound, float aPosX, float aPosY, float aPosZ,
	float aVelX, float aVelY, float aVelZ, float aVolume, handle aBus)
{
	const float position[3] = {aPosX, aPosY, aPosZ}, velocity[3] = {aVelX, aVelY, aVelZ};
	return start3dVoice(*this, aSound, position, velocity, aVolume, aBus, true, aSoundTime, false);
}

void Cantabo::update3dAudio()
{
	unsigned int slots[VOICE_COUNT];
	handle handles[VOICE_COUNT];
	unsigned int count = 0;
	{
		AudioMutexLock lock(this);
		for (unsigned int i = 0; i < mSlotLimit; i++)
		{
			const AudioSourceInstance *voice = mVoiceSlots[i];
			if (voice && (voice->mFlags & AudioSourceInstance::IS_3D))
			{
				mVoice3d[i].mFlags = voice->mFlags;
				handles[count] = handleOfSlot_internal(i);
				slots[count++] = i;
			}
		}
	}

	// The geometry is computed without the mutex, so the mixer never waits for it; the results
	// reach the records and the voices under it, a batch at a time.
	const ListenerFrame frame(*this);
	for (unsigned int first = 0; first < count; first += UPDATE_BATCH)
	{
		const unsigned int batch = count - first < UPDATE_BATCH ? count - first : UPDATE_BATCH;
		Voice3dResult outcome[UPDATE_BATCH];
		for (unsigned int i = 0; i < batch; i++)
			frame.compute(this, mVoice3d[slots[first + i]], outcome[i]);
		AudioMutexLock lock(this);
		for (unsigned int i = 0; i < batch; i++)
		{
			const unsigned int slot = slots[first + i];
			// A voice that ended meanwhile, or a new one in its slot, is left alone.
			if (handleOfSlot_internal(slot) != handles[first + i])
				continue;
			storeResult(mVoice3d[slot], outcome[i]);
			take3dResults(*this, slot, INAUDIBLE_AT_UPDATE);
		}
	}
	{
		AudioMutexLock lock(this);
		mActiveStale = true;
	}
	freeRetiredVoices_internal(); // the voices that became inaudible and were to be stopped then
}

result Cantabo::set3dSoundSpeed(float aSpeed)
{
	if (!(aSpeed > 0) || !std::isfinite(aSpeed))
		return INVALID_PARAMETER;
	mSoundSpeed = aSpeed;
	return NO_ERROR;
}

float Cantabo::get3dSoundSpeed() const
{
	return mSoundSpeed;
}

void Cantabo::set3dListenerParameters(float aPosX, float aPosY, float aPosZ, float aAtX, float aAtY, float aAtZ,
                                      float aUpX, float aUpY, float aUpZ, float aVelocityX, float aVelocityY,
                                      float aVelocityZ)
{
	set3dListenerPosition(aPosX, aPosY, aPosZ);
	set3dListenerAt(aAtX, aAtY, aAtZ);
	set3dListenerUp(aUpX, aUpY, aUpZ);
	set3dListenerVelocity(aVelocityX, aVelocityY, aVelocityZ);
}

void Cantabo::set3dListenerPosition(float aPosX, float aPosY, float aPosZ)
{
	storeFinite(mListenerPos, aPosX, aPosY, aPosZ);
}

void Cantabo::set3dListenerAt(float aAtX, float aAtY, float aAtZ)
{
	storeFinite(mListenerAt, aAtX, aAtY, aAtZ);
}

void Cantabo::set3dListenerUp(float aUpX, float aUpY, float aUpZ)
{
	storeFinite(mListenerUp, aUpX, aUpY, aUpZ);
}

void Cantabo::set3dListenerVelocity(float aVelocityX, float aVelocityY, float aVelocityZ)
{
	storeFinite(mListenerVel, aVelocityX, aVelocityY, aVelocityZ);
}

// Runs aWrite on the 3D record of every voice aVoiceHandle names (a group names its members) that
// was started by a 3D play; records of other voices are not touched.
template <class Write> static void forEach3dRecord(Cantabo &aEngine, handle aVoiceHandle, Write aWrite)
{
	AudioMutexLock lock(&aEngine);
	const unsigned int single[2] = {aVoiceHandle, 0};
	const unsigned int *members = aEngine.groupMembers_internal(aVoiceHandle);
	for (members = members ? members : single; *members; ++members)
	{
		const unsigned int slot = (*members & 0xFFF) - 1;
		if (slot < VOICE_COUNT && aEngine.mVoice3d[slot].mVoiceHandle == *members)
			aWrite(aEngine.mVoice3d[slot]);
	}
}

void Cantabo::set3dSourceParameters(handle aVoiceHandle, float aPosX, float aPosY, float aPosZ, float aVelocityX,
                                    float aVelocityY, float aVelocityZ)
{
	set3dSourcePosition(aVoiceHandle, aPosX, aPosY, aPosZ);
	set3dSourceVelocity(aVoiceHandle, aVelocityX, aVelocityY, aVelocityZ);
}

void Cantabo::set3dSourcePosition(handle aVoiceHandle, float aPosX, float aPosY, float aPosZ)
{
	if (finite3(aPosX, aPosY, aPosZ))
		forEach3dRecord(*this, aVoiceHandle,
		                [=](Voice3dData &aData) { store(aData.mSourcePosition, aPosX, aPosY, aPosZ); });
}

void Cantabo::set3dSourceVelocity(handle aVoiceHandle, float aVelocityX, float aVelocityY, float aVelocityZ)
{
	if (finite3(aVelocityX, aVelocityY, aVelocityZ))
		forEach3dRecord(*this, aVoiceHandle,
		                [=](Voice3dData &aData) { store(aData.mSourceVelocity, aVelocityX, aVelocityY, aVelocityZ); });
}

void Cantabo::set3dSourceMinMaxDistance(handle aVoiceHandle, float aMinDistance, float aMaxDistance)
{
	if (std::isfinite(aMinDistance) && std::isfinite(aMaxDistance))
		forEach3dRecord(*this, aVoiceHandle,
		                [=](Voice3dData &aData)
		                {
			                aData.m3dMinDistance = aMinDistance;
			                aData.m3dMaxDistance = aMaxDistance;
		                });
}

void Cantabo::set3dSourceAttenuation(handle aVoiceHandle, unsigned int aAttenuationModel,
                                     float aAttenuationRolloffFactor)
{
	if (std::isfinite(aAttenuationRolloffFactor))
		forEach3dRecord(*this, aVoiceHandle,
		                [=](Voice3dData &aData)
		                {
			                aData.m3dAttenuationModel = aAttenuationModel;
			                aData.m3dRolloff = aAttenuationRolloffFactor;
		                });
}

void Cantabo::set3dSourceDopplerFactor(handle aVoiceHandle, float aDopplerFactor)
{
	if (std::isfinite(aDopplerFactor))
		forEach3dRecord(*this, aVoiceHandle, [=](Voice3dData &aData) { aData.m3dDopplerFactor = aDopplerFactor; });
}
} // namespace Cantabo

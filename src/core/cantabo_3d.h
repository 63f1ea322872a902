// Per-slot 3D state and the user's 3D extension interfaces.
#pragma once

#include "cantabo_types.h"

namespace Cantabo
{
enum ATTENUATION_MODELS : unsigned int
{
	ATTEN_NONE = 0,
	ATTEN_INVERSE = 1,
	ATTEN_LINEAR = 2,
	ATTEN_EXPONENTIAL = 3
};

constexpr float DEFAULT_SOUND_SPEED = 343.3f;
constexpr float INAUDIBLE_AT_START = 0.01f;   // 3D volume below which a new 3D voice is inaudible
constexpr float INAUDIBLE_AT_UPDATE = 0.001f; // the same test at every 3D update

class Voice3dData
{
public:
	float mSourcePosition[3] = {0, 0, 0};
	float mSourceVelocity[3] = {0, 0, 0};
	float m3dMinDistance = 0;
	float m3dMaxDistance = 1000000.0f;
	float m3dRolloff = 1.0f;
	unsigned int m3dAttenuationModel = ATTEN_NONE;
	float m3dDopplerFactor = 1.0f;
	AudioCollider *mColliderObj = nullptr;
	AudioAttenuator *mAttenuatorObj = nullptr;
	int mColliderValue = 0;
	float mDopplerRatio = 0;  // doppler speed factor last computed (1 after a play)
	float mDistanceGain = 0;  // 3D volume last computed (1 after a play)
	float mChannelVolume[MAX_CHANNELS] = {0, 0, 0, 0, 0, 0, 0, 0};
	unsigned int mFlags = 0;  // copy of the voice's flags taken for the computation
	handle mVoiceHandle = 0;  // the 3D voice that owns the record

	// Copies the source's 3D settings into the record at play time.
	void init(AudioSource &aSource);
};

// User-supplied volume factor from the voice's surroundings.
class AudioCollider
{
public:
	virtual ~AudioCollider() = default;
	virtual float collide(Cantabo *aEngine, Voice3dData &aVoice3dData, int aUserData) = 0;
};

// User-supplied attenuation curve that replaces the model's factor.
class AudioAttenuator
{
public:
	virtual ~AudioAttenuator() = default;
	virtual float attenuate(float aDistance, float aMinDistance, float aMaxDistance, float aRolloffFactor) = 0;
};
} // namespace Cantabo

// Positional audio: speaker gains from the direction of a sound, attenuation by distance, doppler
// speed factors, travel delay, and the update that applies moved geometry.
#include "cantabo_engine.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
constexpr float POST_CLIP = 0.95f;

float constant(unsigned long long, unsigned int)
{
	return 0.6f;
}

struct Rig
{
	::Cantabo::Cantabo mEngine;
	TestSource mSound{constant};
	explicit Rig(unsigned int aChannels = 2, unsigned int aFlags = 0)
	{
		CantaboTest::initOffline(mEngine, 44100, 2048, aChannels, aFlags);
		mEngine.setMainResampler(RESAMPLE_NEAREST);
	}
	AudioSourceInstance *voice(handle aVoice)
	{
		mEngine.lockAudioMutex_internal();
		AudioSourceInstance *v = mEngine.voiceOfHandle_internal(aVoice);
		mEngine.unlockAudioMutex_internal();
		return v;
	}
	const Voice3dData &record(handle aVoice) { return mEngine.mVoice3d[(aVoice & 0xFFF) - 1]; }
};

// Gains of the default listener (at the origin, looking down -z, y up) with the default speaker
// layouts: a speaker direction d gives (d . direction + 1) / 2, the speaker at the listener 1.
// a = (2/sqrt(5) + 1) / 2, b = 1 - a; c = (1/sqrt(5) + 1) / 2, e = 1 - c.
constexpr float A = 0.947214f, B = 0.052786f, C = 0.723607f, E = 0.276393f;
} // namespace

TEST(Audio3d, SpeakerGainsForEachLayout)
{
	struct Case
	{
		unsigned int mChannels;
		float mX, mY, mZ;
		float mGain[MAX_CHANNELS];
	};
	const Case cases[] = {
	    {2, 1, 0, 0, {B, A}},
	    {2, 0, 0, -1, {C, C}},
	    {2, -5, 0, 0, {A, B}},
	    {4, 1, 0, 0, {B, A, B, A}},
	    {4, 0, 0, -1, {C, C, E, E}},
	    {6, 1, 0, 0, {B, A, 0.5f, 1, B, A}},
	    {6, 0, 0, -1, {C, C, 1, 1, E, E}},
	    {6, 0, 0, 3, {E, E, 0, 1, C, C}}, // behind: the low-frequency speaker still gets it all
	    {8, 1, 0, 0, {B, A, 0.5f, 1, 0, 1, B, A}},
	    {8, 0, 0, -1, {C, C, 1, 1, 0.5f, 0.5f, E, E}},
	    {1, 1, 0, 0, {0.5f}},
	    {2, 0, 0, 0, {0.5f, 0.5f}}, // at the listener: no direction
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mChannels << " channels, source at (" << c.mX << ", " << c.mY << ", "
		                                << c.mZ << ")");
		Rig rig(c.mChannels);
		handle h = rig.mEngine.play3d(rig.mSound, c.mX, c.mY, c.mZ);
		ASSERT_NE(h, 0u);
		AudioSourceInstance *v = rig.voice(h);
		ASSERT_NE(v, nullptr);
		for (unsigned int ch = 0; ch < MAX_CHANNELS; ch++)
		{
			const float expected = ch < c.mChannels ? c.mGain[ch] : 0.0f;
			EXPECT_NEAR(v->mChannelVolume[ch], expected, 1e-5f) << "channel " << ch;
			EXPECT_NEAR(rig.record(h).mChannelVolume[ch], expected, 1e-5f) << "record channel " << ch;
		}
		EXPECT_TRUE(v->mFlags & AudioSourceInstance::IS_3D);
		EXPECT_EQ(rig.record(h).mVoiceHandle, h);
	}
}

// The speakers turn and move with the listener: the direction of a sound is taken in the listener's
// own frame (rows x = up x at, y = at x x, z = at, each of unit length).
TEST(Audio3d, ListenerFrameTurnsAndMovesTheSpeakers)
{
	// Gains for a direction between -x and -z of the default frame: (1 -+ 1/sqrt(10)) / 2 and
	// (1 + 3/sqrt(10)) / 2.
	constexpr float F = 0.341886f, G = 0.974342f;
	struct Case
	{
		const char *mWhat;
		float mPos[3], mAt[3], mUp[3];
		float mSource[3];
		float mGain[2];
	};
	const Case cases[] = {
	    {"facing +x, sound ahead", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {C, C}},
	    {"facing +x, sound at +z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {B, A}},
	    {"facing +x, sound at -z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {A, B}},
	    {"rolled onto its side, sound above", {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {A, B}},
	    {"rolled onto its side, sound below", {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {B, A}},
	    {"moved, sound beyond it", {10, 0, 0}, {0, 0, -1}, {0, 1, 0}, {11, 0, 0}, {B, A}},
	    {"moved, sound back at the origin", {10, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}, {A, B}},
	    {"long at and up vectors", {0, 0, 0}, {0, 0, -5}, {0, 2, 0}, {1, 0, -1}, {F, G}},
	    {"up leaning forward", {0, 0, 0}, {0, 0, -1}, {0, 1, -1}, {1, 0, -1}, {F, G}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mWhat);
		Rig rig;
		rig.mEngine.set3dListenerParameters(c.mPos[0], c.mPos[1], c.mPos[2], c.mAt[0], c.mAt[1], c.mAt[2], c.mUp[0],
		                                    c.mUp[1], c.mUp[2]);
		handle h = rig.mEngine.play3d(rig.mSound, c.mSource[0], c.mSource[1], c.mSource[2]);
		ASSERT_NE(h, 0u);
		EXPECT_NEAR(rig.voice(h)->mChannelVolume[0], c.mGain[0], 1e-5f);
		EXPECT_NEAR(rig.voice(h)->mChannelVolume[1], c.mGain[1], 1e-5f);
	}
}

TEST(Audio3d, LeftHandedListenerMirrors)
{
	Rig rig(2, FLAG_LEFT_HANDED_3D);
	handle h = rig.mEngine.play3d(rig.mSound, 1, 0, 0);
	EXPECT_NEAR(rig.voice(h)->mChannelVolume[0], A, 1e-5f);
	EXPECT_NEAR(rig.voice(h)->mChannelVolume[1], B, 1e-5f);
}

// Attenuation curves, with the distance clamped to [min, max] and no attenuation at or inside the
// minimum distance or wherever a curve would divide by zero.
TEST(Audio3d, AttenuationModels)
{
	struct Case
	{
		unsigned int mModel;
		float mMin, mMax, mRolloff, mDistance, mVolume;
	};
	const Case cases[] = {
	    {ATTEN_NONE, 1, 1000000, 1, 3, 1.0f},
	    {ATTEN_INVERSE, 1, 1000000, 1, 3, 1.0f / 3},
	    {ATTEN_LINEAR, 1, 11, 1, 3, 0.8f},
	    {ATTEN_EXPONENTIAL, 1, 1000000, 1, 3, 1.0f / 3},
	    {ATTEN_INVERSE, 1, 1000000, 0.5f, 5, 1.0f / 3},
	    {ATTEN_EXPONENTIAL, 2, 1000000, 2, 8, 1.0f / 16},
	    {ATTEN_INVERSE, 1, 2, 1, 3, 0.5f},          // beyond the maximum distance
	    {ATTEN_LINEAR, 1, 11, 1, 20, 0.0f},         // beyond the maximum distance
	    {ATTEN_INVERSE, 1, 1000000, 1, 0.5f, 1.0f}, // inside the minimum distance
	    {ATTEN_LINEAR, 5, 5, 1, 10, 1.0f},          // min = max
	    {ATTEN_LINEAR, 5, 5, 1, 5, 1.0f},
	    {ATTEN_INVERSE, 0, 1000000, 1, 0, 1.0f},     // min 0 at distance 0
	    {ATTEN_EXPONENTIAL, 0, 1000000, 1, 0, 1.0f}, // min 0 at distance 0
	    {7, 1, 1000000, 1, 3, 1.0f},                 // a model that does not exist
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "model " << c.mModel << ", min " << c.mMin << ", max " << c.mMax
		                                << ", roll-off " << c.mRolloff << ", distance " << c.mDistance);
		Rig rig;
		rig.mSound.set3dAttenuation(c.mModel, c.mRolloff);
		rig.mSound.set3dMinMaxDistance(c.mMin, c.mMax);
		handle h = rig.mEngine.play3d(rig.mSound, 0, c.mDistance, 0);
		ASSERT_TRUE(rig.mEngine.isValidVoiceHandle(h));
		EXPECT_NEAR(rig.mEngine.getOverallVolume(h), c.mVolume, 1e-5f);
		EXPECT_NEAR(rig.record(h).mDistanceGain, c.mVolume, 1e-5f);

		// The same through the per-voice setters and an update.
		handle plain = rig.mEngine.play3d(rig.mSound, 0, 0, 0);
		rig.mEngine.set3dSourceAttenuation(plain, c.mModel, c.mRolloff);
		rig.mEngine.set3dSourceMinMaxDistance(plain, c.mMin, c.mMax);
		rig.mEngine.set3dSourcePosition(plain, 0, 0, c.mDistance);
		rig.mEngine.update3dAudio();
		EXPECT_NEAR(rig.mEngine.getOverallVolume(plain), c.mVolume, 1e-5f);
	}
}

// The 3D volume reaches the output once: speaker gain times 3D volume times the voice's volume.
TEST(Audio3d, VolumeCountedOnceInTheOutput)
{
	Rig rig;
	rig.mSound.set3dAttenuation(ATTEN_INVERSE, 1);
	handle h = rig.mEngine.play3d(rig.mSound, 3, 0, 0, 0, 0, 0, 0.5f);
	std::vector<float> out = CantaboTest::mixFrames(rig.mEngine, 256);
	const float volume = 0.5f / 3;
	EXPECT_NEAR(out[2 * 100], 0.6f * volume * B * POST_CLIP, 1e-6f);
	EXPECT_NEAR(out[2 * 100 + 1], 0.6f * volume * A * POST_CLIP, 1e-6f);
	EXPECT_NEAR(rig.mEngine.getOverallVolume(h), volume, 1e-6f);
}

// Doppler: a sound and a listener closing in raise the pitch, parting lowers it; the ratio stays
// finite at and beyond the speed of sound and is 1 where it has no meaning.
TEST(Audio3d, DopplerRatio)
{
	struct Case
	{
		const char *mWhat;
		float mSourceX, mSourceVelX, mListenerVelX, mFactor, mRatio;
	};
	const float c = 343.3f;
	const Case cases[] = {
	    {"source approaching", 10, -34.33f, 0, 1, c / (c - 34.33f)},
	    {"source receding", 10, 34.33f, 0, 1, c / (c + 34.33f)},
	    {"listener approaching", 10, 0, 34.33f, 1, (c + 34.33f) / c},
	    {"listener receding", 10, 0, -34.33f, 1, (c - 34.33f) / c},
	    {"both approaching", 10, -34.33f, 34.33f, 1, (c + 34.33f) / (c - 34.33f)},
	    {"stronger doppler", 10, -34.33f, 0, 2, c / (c - 68.66f)},
	    {"doppler off", 10, -34.33f, 0, 0, 1.0f},
	    {"negative factor", 10, -34.33f, 0, -1, 1.0f},
	    {"at the listener", 0, -34.33f, 0, 1, 1.0f},
	    {"standing still", 10, 0, 0, 1, 1.0f},
	    {"approaching at the speed of sound", 10, -c, 0, 1, 1.0f / (1.0f - 0.99f)},
	    {"receding at the speed of sound", 10, c, 0, 1, 1.0f / (1.0f + 0.99f)},
	    {"listener fleeing faster than sound", 10, 0, -2 * c, 1, (1.0f - 0.99f)},
	};
	for (const Case &k : cases)
	{
		SCOPED_TRACE(k.mWhat);
		Rig rig;
		rig.mSound.set3dDopplerFactor(k.mFactor);
		rig.mEngine.set3dListenerVelocity(k.mListenerVelX, 0, 0);
		handle h = rig.mEngine.play3d(rig.mSound, k.mSourceX, 0, 0, k.mSourceVelX, 0, 0);
		EXPECT_NEAR(rig.record(h).mDopplerRatio, k.mRatio, k.mRatio * 1e-4f);
		EXPECT_NEAR(rig.voice(h)->mSamplerate, 44100.0f * k.mRatio, 44100.0f * k.mRatio * 1e-4f);
		EXPECT_NEAR(rig.voice(h)->mEffectiveSpeed, k.mRatio, k.mRatio * 1e-4f);
	}
}

// Moving a sound or the listener changes nothing until the update, which then applies it.
TEST(Audio3d, ChangesWaitForTheUpdate)
{
	Rig rig;
	handle h = rig.mEngine.play3d(rig.mSound, 10, 0, 0);
	EXPECT_NEAR(rig.voice(h)->mEffectiveSpeed, 1.0f, 1e-6f);
	rig.mEngine.set3dSourceVelocity(h, -34.33f, 0, 0);
	rig.mEngine.set3dListenerPosition(20, 0, 0); // the sound is now on the other side
	EXPECT_NEAR(rig.voice(h)->mEffectiveSpeed, 1.0f, 1e-6f);
	EXPECT_NEAR(rig.voice(h)->mChannelVolume[0], B, 1e-5f);
	rig.mEngine.update3dAudio();
	// Relative to the listener the sound is at -10 and moves further away.
	EXPECT_NEAR(rig.voice(h)->mEffectiveSpeed, 343.3f / (343.3f + 34.33f), 1e-4f);
	EXPECT_NEAR(rig.voice(h)->mChannelVolume[0], A, 1e-5f);
	EXPECT_NEAR(rig.voice(h)->mChannelVolume[1], B, 1e-5f);

	// The listener turned around: what was on the left is on the right.
	rig.mEngine.set3dListenerParameters(20, 0, 0, 0, 0, 1, 0, 1, 0);
	rig.mEngine.update3dAudio();
	EXPECT_NEAR(rig.voice(h)->mChannelVolume[0], B, 1e-5f);

	// A listener-relative sound ignores the listener's position (not its orientation).
	rig.mEngine.set3dListenerParameters(20, 0, 0, 0, 0, -1, 0, 1, 0);
	TestSource relative(constant);
	relative.set3dListenerRelative(true);
	handle r = rig.mEngine.play3d(relative, 0, 0, -1);
	EXPECT_NEAR(rig.voice(r)->mChannelVolume[0], C, 1e-5f);
}

// The setters reach only voices started by a 3D play, also through a group; values that are not
// finite are ignored.
TEST(Audio3d, SettersAddressThreeDVoicesOnly)
{
	Rig rig;
	handle first = rig.mEngine.play3d(rig.mSound, 1, 0, 0);
	TestSource other(constant);
	handle second = rig.mEngine.play3d(other, 1, 0, 0);
	handle flat = rig.mEngine.play(other);
	const int flatSlot = (int)(flat & 0xFFF) - 1;
	const float before = rig.mEngine.mVoice3d[flatSlot].mSourcePosition[0];
	rig.mEngine.set3dSourcePosition(flat, 42, 0, 0);
	EXPECT_EQ(rig.mEngine.mVoice3d[flatSlot].mSourcePosition[0], before);

	handle group = rig.mEngine.createVoiceGroup();
	rig.mEngine.addVoiceToGroup(group, first);
	rig.mEngine.addVoiceToGroup(group, second);
	rig.mEngine.set3dSourcePosition(group, -1, 0, 0);
	rig.mEngine.set3dSourcePosition(first, NAN, 0, 0);
	rig.mEngine.set3dSourceVelocity(second, INFINITY, 0, 0);
	rig.mEngine.set3dListenerPosition(NAN, 0, 0);
	rig.mEngine.set3dListenerAt(0, INFINITY, 0);
	rig.mEngine.update3dAudio();
	for (handle h : {first, second})
	{
		EXPECT_NEAR(rig.voice(h)->mChannelVolume[0], A, 1e-5f);
		EXPECT_NEAR(rig.voice(h)->mEffectiveSpeed, 1.0f, 1e-6f);
	}

	// A stale handle whose slot now holds another voice reaches nothing.
	rig.mEngine.stop(first);
	handle reuse = rig.mEngine.play3d(other, 0, 0, -1);
	rig.mEngine.set3dSourcePosition(first, 5, 0, 0);
	EXPECT_EQ(rig.record(reuse).mSourcePosition[0], 0.0f);
}

TEST(Audio3d, SoundSpeed)
{
	Rig rig;
	EXPECT_EQ(rig.mEngine.get3dSoundSpeed(), 343.3f);
	for (float bad : {0.0f, -1.0f, NAN, INFINITY})
	{
		EXPECT_EQ(rig.mEngine.set3dSoundSpeed(bad), INVALID_PARAMETER) << bad;
		EXPECT_EQ(rig.mEngine.get3dSoundSpeed(), 343.3f);
	}
	EXPECT_EQ(rig.mEngine.set3dSoundSpeed(100), NO_ERROR);
	EXPECT_EQ(rig.mEngine.get3dSoundSpeed(), 100.0f);
	handle h = rig.mEngine.play3d(rig.mSound, 10, 0, 0, -10, 0, 0);
	EXPECT_NEAR(rig.voice(h)->mEffectiveSpeed, 100.0f / 90.0f, 1e-4f);
}

// A sound with travel delay starts as late as sound takes to reach the listener; a clocked 3D play
// adds that to its clock delay.
TEST(Audio3d, TravelDelay)
{
	Rig rig;
	rig.mSound.set3dDistanceDelay(true);
	handle h = rig.mEngine.play3d(rig.mSound, 343.3f, 0, 0);
	EXPECT_EQ(rig.voice(h)->mDelaySamples, 44100u);
	std::vector<float> out = CantaboTest::mixFrames(rig.mEngine, 44100 + 256);
	unsigned int firstSound = 0;
	while (firstSound < 44100 + 256 && out[2 * firstSound + 1] == 0.0f)
		firstSound++;
	EXPECT_EQ(firstSound, 44100u);

	Rig clocked;
	TestSource near(constant), far(constant);
	far.set3dDistanceDelay(true);
	handle first = clocked.mEngine.play3dClocked(1.0, near, 0, 0, -1);
	handle second = clocked.mEngine.play3dClocked(1.01, far, 171.65f, 0, 0); // half a second away
	handle third = clocked.mEngine.play3dClocked(1.1, near, 0, 0, -1);       // too late for this block
	EXPECT_EQ(clocked.voice(first)->mDelaySamples, 0u);
	EXPECT_EQ(clocked.voice(second)->mDelaySamples, 441u + 22050u);
	EXPECT_EQ(clocked.voice(third)->mDelaySamples, 0u);
	EXPECT_FALSE(clocked.mEngine.getPause(second)) << "a clocked play always starts";
	EXPECT_TRUE(clocked.mEngine.getPause(clocked.mEngine.play3d(near, 1, 0, 0, 0, 0, 0, 1, true)));
}

// Sounds too quiet to hear are flagged inaudible (and stopped when they ask for it), at the start
// below 0.01 and at an update below 0.001; coming closer makes them audible again.
TEST(Audio3d, InaudibleVoices)
{
	Rig rig;
	rig.mSound.set3dAttenuation(ATTEN_INVERSE, 1);
	TestSource killed(constant);
	killed.set3dAttenuation(ATTEN_INVERSE, 1);
	killed.setInaudibleBehavior(false, true);
	EXPECT_FALSE(rig.mEngine.isValidVoiceHandle(rig.mEngine.play3d(killed, 200, 0, 0)));
	EXPECT_TRUE(rig.mEngine.isValidVoiceHandle(rig.mEngine.play3d(killed, 50, 0, 0)));

	handle h = rig.mEngine.play3d(rig.mSound, 200, 0, 0);
	EXPECT_TRUE(rig.voice(h)->mFlags & AudioSourceInstance::INAUDIBLE);
	rig.mEngine.update3dAudio();
	EXPECT_FALSE(rig.voice(h)->mFlags & AudioSourceInstance::INAUDIBLE) << "0.005 is audible at an update";
	rig.mEngine.set3dSourcePosition(h, 2000, 0, 0);
	rig.mEngine.update3dAudio();
	EXPECT_TRUE(rig.voice(h)->mFlags & AudioSourceInstance::INAUDIBLE);
	rig.mEngine.set3dSourcePosition(h, 2, 0, 0);
	rig.mEngine.update3dAudio();
	EXPECT_FALSE(rig.voice(h)->mFlags & AudioSourceInstance::INAUDIBLE);
}

// A collider scales the volume, an attenuator replaces the curve; values they return that are
// not finite count as 1.
TEST(Audio3d, ColliderAndAttenuator)
{
	class Wall : public AudioCollider
	{
	public:
		float collide(::Cantabo::Cantabo *, Voice3dData &aData, int aUser) override
		{
			return aData.mSourcePosition[0] > 0 ? 0.25f * (float)aUser : NAN;
		}
	} wall;
	class Steps : public AudioAttenuator
	{
	public:
		float attenuate(float aDistance, float, float, float) override { return aDistance > 4 ? 0.5f : 1.0f; }
	} steps;
	Rig rig;
	rig.mSound.set3dCollider(&wall, 2);
	rig.mSound.set3dAttenuator(&steps);
	EXPECT_NEAR(rig.mEngine.getOverallVolume(rig.mEngine.play3d(rig.mSound, 5, 0, 0)), 0.25f, 1e-6f);
	EXPECT_NEAR(rig.mEngine.getOverallVolume(rig.mEngine.play3d(rig.mSound, 3, 0, 0)), 0.5f, 1e-6f);
	EXPECT_NEAR(rig.mEngine.getOverallVolume(rig.mEngine.play3d(rig.mSound, -5, 0, 0)), 0.5f, 1e-6f);
}

// A 3D play into something that is not a bus starts nothing; a 3D play of a sound that cannot
// make an instance returns 0.
TEST(Audio3d, FailedPlays)
{
	Rig rig;
	handle plain = rig.mEngine.play(rig.mSound);
	TestSource other(constant);
	EXPECT_EQ(rig.mEngine.play3d(other, 1, 0, 0, 0, 0, 0, 1, false, plain), 0u);
	EXPECT_EQ(rig.mEngine.play3dClocked(1.0, other, 1, 0, 0, 0, 0, 0, 1, plain), 0u);
	EXPECT_EQ(rig.mEngine.countAudioSource(other), 0);
	// A position that is not finite is taken as the listener's own.
	handle h = rig.mEngine.play3d(other, NAN, 0, 0);
	EXPECT_NEAR(rig.voice(h)->mChannelVolume[0], 0.5f, 1e-6f);
}

// The geometry is updated on one thread while another mixes and a fade runs on the voices.
TEST(Audio3d, UpdateWhileMixingThread)
{
	Rig rig;
	std::vector<handle> voices;
	for (unsigned int i = 0; i < 8; i++)
		voices.push_back(rig.mEngine.play3d(rig.mSound, 1, 0, (float)i));
	rig.mEngine.fadeVolume(voices[0], 0.5f, 10.0);
	CantaboTest::MixingThread mixer(rig.mEngine);
	for (unsigned int round = 0; round < 300; round++)
	{
		const float x = (round % 2) ? 1.0f : -1.0f;
		for (handle h : voices)
			rig.mEngine.set3dSourceParameters(h, x, 0, 0, 0, 0, 0);
		rig.mEngine.update3dAudio();
	}
	mixer.stop();
	// The last round put every sound on the right (x = 1, round 299 is odd).
	for (handle h : voices)
		EXPECT_NEAR(rig.voice(h)->mChannelVolume[1], A, 1e-5f);
}

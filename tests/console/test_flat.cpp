// The flat functions the console calls: what the short variants fill in for the parameters they
// lack, and flags given as any non-zero integer.
#include "cantabo_audio_capture.h"
#include "cantabo_bus.h"
#include "cantabo_flat.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
constexpr float SOURCE_VOLUME = 3.0f; // a source volume no fixed play volume equals
constexpr unsigned int MIX_FRAMES = 4096;

// An offline engine with a playing bus and a source of its own (a source plays on one engine only).
struct Rig
{
	::Cantabo::Cantabo mEngine;
	Bus mBus;
	TestSource mSource{[](unsigned long long aSample, unsigned int) { return (float)std::sin(aSample * 0.05); }};
	handle mBusVoice = 0;

	Rig()
	{
		CantaboTest::initOffline(mEngine);
		mSource.setVolume(SOURCE_VOLUME);
		mBusVoice = Cantabo_play(&mEngine, &mBus);
	}
	std::vector<float> mix()
	{
		Cantabo_update3dAudio(&mEngine);
		return CantaboTest::mixFrames(mEngine, MIX_FRAMES);
	}
};

typedef std::function<handle(Rig &)> Play;

struct PlayCase
{
	const char *mName;
	Play mShort;
	Play mFull; // the full variant with the values the short one must pass
	float mVolume;
};
} // namespace

TEST(FlatShortVariants, PlaysPassTheirFixedValues)
{
	const PlayCase cases[] = {
	    {"Cantabo_play", [](Rig &r) { return Cantabo_play(&r.mEngine, &r.mSource); },
	     [](Rig &r) { return Cantabo_playEx(&r.mEngine, &r.mSource, -1.0f, 0.0f, 0, 0); }, SOURCE_VOLUME},
	    {"Cantabo_playClocked", [](Rig &r) { return Cantabo_playClocked(&r.mEngine, 0.0, &r.mSource); },
	     [](Rig &r) { return Cantabo_playClockedEx(&r.mEngine, 0.0, &r.mSource, -1.0f, 0.0f, 0); }, SOURCE_VOLUME},
	    {"Cantabo_play3d", [](Rig &r) { return Cantabo_play3d(&r.mEngine, &r.mSource, 1, 2, 3); },
	     [](Rig &r) { return Cantabo_play3dEx(&r.mEngine, &r.mSource, 1, 2, 3, 0, 0, 0, 1.0f, 0, 0); }, 1.0f},
	    {"Cantabo_play3dClocked", [](Rig &r) { return Cantabo_play3dClocked(&r.mEngine, 0.0, &r.mSource, 1, 2, 3); },
	     [](Rig &r) { return Cantabo_play3dClockedEx(&r.mEngine, 0.0, &r.mSource, 1, 2, 3, 0, 0, 0, 1.0f, 0); }, 1.0f},
	    {"Cantabo_playBackground", [](Rig &r) { return Cantabo_playBackground(&r.mEngine, &r.mSource); },
	     [](Rig &r) { return Cantabo_playBackgroundEx(&r.mEngine, &r.mSource, -1.0f, 0, 0); }, SOURCE_VOLUME},
	    // A bus plays at volume 1, not at the source's own volume.
	    {"Bus_play", [](Rig &r) { return Bus_play(&r.mBus, &r.mSource); },
	     [](Rig &r) { return Bus_playEx(&r.mBus, &r.mSource, 1.0f, 0.0f, 0); }, 1.0f},
	    {"Bus_playClocked", [](Rig &r) { return Bus_playClocked(&r.mBus, 0.0, &r.mSource); },
	     [](Rig &r) { return Bus_playClockedEx(&r.mBus, 0.0, &r.mSource, 1.0f, 0.0f); }, 1.0f},
	    {"Bus_play3d", [](Rig &r) { return Bus_play3d(&r.mBus, &r.mSource, 1, 2, 3); },
	     [](Rig &r) { return Bus_play3dEx(&r.mBus, &r.mSource, 1, 2, 3, 0, 0, 0, 1.0f, 0); }, 1.0f},
	    {"Bus_play3dClocked", [](Rig &r) { return Bus_play3dClocked(&r.mBus, 0.0, &r.mSource, 1, 2, 3); },
	     [](Rig &r) { return Bus_play3dClockedEx(&r.mBus, 0.0, &r.mSource, 1, 2, 3, 0, 0, 0, 1.0f); }, 1.0f},
	};
	for (const PlayCase &c : cases)
	{
		// A listener that moves makes any velocity the short variant gave its voice audible.
		auto shortRig = std::make_unique<Rig>(), fullRig = std::make_unique<Rig>();
		Cantabo_set3dListenerVelocity(&shortRig->mEngine, 50, 0, 0);
		Cantabo_set3dListenerVelocity(&fullRig->mEngine, 50, 0, 0);
		const handle shortVoice = c.mShort(*shortRig);
		const handle fullVoice = c.mFull(*fullRig);
		ASSERT_NE(shortVoice, 0u) << c.mName;
		ASSERT_NE(fullVoice, 0u) << c.mName;
		::Cantabo::Cantabo *engine = &shortRig->mEngine;
		EXPECT_EQ(Cantabo_getVolume(engine, shortVoice), c.mVolume) << c.mName;
		EXPECT_EQ(Cantabo_getPan(engine, shortVoice), 0.0f) << c.mName;
		EXPECT_EQ(Cantabo_getPause(engine, shortVoice), 0) << c.mName;
		EXPECT_EQ(shortRig->mix(), fullRig->mix()) << c.mName;
	}
}

TEST(FlatShortVariants, ThreeDimensionalSettersStandStill)
{
	struct Case
	{
		const char *mName;
		std::function<void(Rig &, handle)> mShort, mFull;
	};
	const Case cases[] = {
	    {"Cantabo_set3dSourceParameters",
	     [](Rig &r, handle h) { Cantabo_set3dSourceParameters(&r.mEngine, h, 2, 0, 1); },
	     [](Rig &r, handle h) { Cantabo_set3dSourceParametersEx(&r.mEngine, h, 2, 0, 1, 0, 0, 0); }},
	    {"Cantabo_set3dListenerParameters",
	     [](Rig &r, handle) { Cantabo_set3dListenerParameters(&r.mEngine, 0, 1, 0, 0, 0, -1, 0, 1, 0); },
	     [](Rig &r, handle) { Cantabo_set3dListenerParametersEx(&r.mEngine, 0, 1, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0); }},
	};
	for (const Case &c : cases)
	{
		// Both the voice and the listener move first; the short setters must bring them to rest.
		std::vector<float> mixed[2];
		for (int full = 0; full < 2; ++full)
		{
			Rig rig;
			const handle voice = Cantabo_play3dEx(&rig.mEngine, &rig.mSource, 1, 2, 3, 40, 0, 0, 1.0f, 0, 0);
			ASSERT_NE(voice, 0u) << c.mName;
			Cantabo_set3dListenerVelocity(&rig.mEngine, 0, 0, 30);
			(full ? c.mFull : c.mShort)(rig, voice);
			mixed[full] = rig.mix();
		}
		EXPECT_EQ(mixed[0], mixed[1]) << c.mName;
	}
}

TEST(FlatShortVariants, InitOpensTheDefaultDevice)
{
	CantaboTest::ScratchHome home;
	ASSERT_TRUE(home.valid());
	home.writeAsoundrc("pcm.!default { type null }\nctl.!default { type hw card \"cantabo_no_such_card\" }\n");
	::Cantabo::Cantabo *engine = Cantabo_create();
	ASSERT_NE(engine, nullptr);
	ASSERT_EQ(Cantabo_init(engine), 0);
	EXPECT_EQ(CANTABO_LOCKED(*engine, engine->mFlags), (unsigned int)FLAG_ROUNDOFF_CLIP);
	EXPECT_EQ(Cantabo_getBackendChannels(engine), 2u);
	EXPECT_EQ(Cantabo_getBackendSamplerate(engine), 44100u);
	EXPECT_EQ(Cantabo_getBackendBufferSize(engine), 2048u * 2); // in samples: 2048 frames of two channels
	Cantabo_destroy(engine);
}

TEST(FlatFlags, AnyNonZeroIntegerIsTrue)
{
	// 256 has no bit in its low byte, so a flag narrowed to a byte on its way would read as false.
	for (int value : {0, 1, 2, 256, -1})
	{
		const int expected = value != 0 ? 1 : 0;
		Rig rig;
		::Cantabo::Cantabo *e = &rig.mEngine;
		Bus_setLooping(&rig.mBus, value);
		Bus_setAutoStop(&rig.mBus, value);
		const handle looped = Cantabo_play(e, &rig.mBus);
		EXPECT_EQ(Cantabo_getLooping(e, looped), expected) << value;
		EXPECT_EQ(Cantabo_getAutoStop(e, looped), expected) << value;

		const handle voice = Cantabo_playEx(e, &rig.mSource, 1.0f, 0.0f, value, 0);
		ASSERT_NE(voice, 0u) << value;
		EXPECT_EQ(Cantabo_getPause(e, voice), expected) << value;
		Cantabo_setPause(e, voice, 0);
		Cantabo_setPauseAll(e, value);
		EXPECT_EQ(Cantabo_getPause(e, voice), expected) << value;
		Cantabo_setProtectVoice(e, voice, value);
		EXPECT_EQ(Cantabo_getProtectVoice(e, voice), expected) << value;
		Cantabo_setLooping(e, voice, value);
		EXPECT_EQ(Cantabo_getLooping(e, voice), expected) << value;
		Cantabo_setAutoStop(e, voice, value);
		EXPECT_EQ(Cantabo_getAutoStop(e, voice), expected) << value;
	}
}

TEST(FlatFlags, TruthIsReturnedAsOne)
{
	Rig rig;
	::Cantabo::Cantabo *e = &rig.mEngine;
	const handle voice = Cantabo_play(e, &rig.mSource);
	const handle group = Cantabo_createVoiceGroup(e);
	ASSERT_NE(group, 0u);
	EXPECT_EQ(Cantabo_isValidVoiceHandle(e, voice), 1);
	EXPECT_EQ(Cantabo_isValidVoiceHandle(e, 0), 0);
	EXPECT_EQ(Cantabo_isVoiceGroup(e, group), 1);
	EXPECT_EQ(Cantabo_isVoiceGroupEmpty(e, group), 1);
	ASSERT_EQ(Cantabo_addVoiceToGroup(e, group, voice), 0);
	EXPECT_EQ(Cantabo_isVoiceGroupEmpty(e, group), 0);
	EXPECT_EQ(Cantabo_isVoiceGroup(e, voice), 0);
}

// A C program passes a source where AudioSource * is asked for, and a filter where Filter * is, by a
// plain pointer cast: every object of the flat interface must begin with that base part.
#define CANTABO_TEST_BASE_VIEW(X, VIEW) \
	{ \
		X *object = X##_create(); \
		EXPECT_EQ((void *)X##_##VIEW##_internal(object), (void *)object) << #X; \
		X##_destroy(object); \
		checked++; \
	}
#define CANTABO_TEST_BASE_ENGINE(X)
#define CANTABO_TEST_BASE_SOURCE(X) CANTABO_TEST_BASE_VIEW(X, toAudioSource)
#define CANTABO_TEST_BASE_FILTER(X) CANTABO_TEST_BASE_VIEW(X, toFilter)
#define CANTABO_TEST_BASE(ARG, X, KIND) CANTABO_TEST_BASE_##KIND(X)
TEST(FlatInterface, EverySourceAndFilterBeginsWithItsBasePart)
{
	int checked = 0;
	CANTABO_FLAT_OBJECTS(CANTABO_TEST_BASE, _)
	EXPECT_GT(checked, 0);
}

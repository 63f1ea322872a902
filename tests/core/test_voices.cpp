// Voices and handles: encoding, slot reuse, stealing, play variants, the active list and the
// lifetimes of sources, filters and engines that a person can type in any order.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;
using CantaboTest::TestSourceInstance;

namespace
{
// Tests how the engine hands out, finds, steals and ends voices, and how sources, filters and
// engines let go of each other when destroyed in different orders. The fixture sets up an offline
// engine, so blocks are mixed when a test asks for them and internal fields can be read between
// calls. Small helper classes stand in for a bus, a source that cannot play, a source whose
// instances are counted and a filter that does nothing. Many tests run a table of cases on one
// engine, where each case has to clean up after the one before it. This generator gives the
// sources a steady level, so that differences come from the voice settings.
float constant(unsigned long long, unsigned int)
{
	return 0.25f;
}

// A constant source whose voices are instances of Instance.
template <class Instance> class SourceOf : public TestSource
{
public:
	SourceOf() : TestSource(constant) {}
	// Stops the voices while the derived object is still whole; when the base destructor runs,
	// this class's part is already gone.
	~SourceOf() override { stop(); }
	// The engine takes over the new instance and destroys it with the voice, or at once when the
	// play is refused. Instance needs a constructor that takes a TestSource pointer.
	AudioSourceInstance *makeInstance() override { return new Instance(this); }
};

// An instance that may be named as the bus of a play.
class BusLikeInstance : public TestSourceInstance
{
public:
	using TestSourceInstance::TestSourceInstance;
	// The one difference from an ordinary voice: with it, the voice's handle is accepted as the
	// bus argument of a play.
	bool isBus_internal() const override { return true; }
};
typedef SourceOf<BusLikeInstance> BusLikeSource;

// A source that cannot make instances (as a tracker module without a decoder).
class SilentSource : public AudioSource
{
public:
	~SilentSource() override { stop(); }
	// A null instance makes the play calls return 0.
	AudioSourceInstance *makeInstance() override { return nullptr; }
};

// Counts the instances alive, so a refused play can be seen to leave none behind.
int gLiveCounted = 0;
class CountedInstance : public TestSourceInstance
{
public:
	explicit CountedInstance(TestSource *aParent) : TestSourceInstance(aParent) { gLiveCounted++; }
	~CountedInstance() override { gLiveCounted--; }
};
typedef SourceOf<CountedInstance> CountedSource;

// Overrides no processing function, so tests that use it look at attaching, detaching and
// destruction, not at sound.
class PassFilterInstance : public FilterInstance
{
public:
	PassFilterInstance() { allocateParams(2); }
};
class PassFilter : public Filter
{
public:
	// Each voice and each global filter slot gets an instance of its own, while the Filter itself
	// stays the shared parent that mFilterParent points to.
	FilterInstance *makeInstance() override { return new PassFilterInstance; }
};

class VoicesTest : public ::testing::Test
{
protected:
	::Cantabo::Cantabo engine; // declared first: the sources below go before it
	TestSource tone{constant};
	TestSource other{constant};

	void SetUp() override { CantaboTest::initOffline(engine); }

	// Looks the handle up under the mutex but returns the pointer after unlocking. That is
	// workable here because no audio thread runs; the pointer becomes stale as soon as the voice
	// is stopped or stolen.
	AudioSourceInstance *voice(handle aHandle)
	{
		engine.lockAudioMutex_internal();
		AudioSourceInstance *found = engine.voiceOfHandle_internal(aHandle);
		engine.unlockAudioMutex_internal();
		return found;
	}
	std::vector<unsigned int> activeSlots()
	{
		// Asking for the count also brings mActiveList up to date, so it has to come before the
		// list is read. The slots returned count from 0, unlike the slot bits in a handle.
		const unsigned int count = engine.getActiveVoiceCount();
		std::vector<unsigned int> slots;
		slots.reserve(count);
		for (unsigned int i = 0; i < count; i++)
			slots.push_back(CANTABO_LOCKED(engine, engine.mActiveList[i]));
		return slots;
	}
};
} // namespace

TEST_F(VoicesTest, HandlesEncodeSlotAndPlayIndexAndReuseSlots)
{
	// A handle holds the slot plus 1 in its low 12 bits and the play index above them. The first
	// play has slot 0 and index 0 and gives 0x1; the second has slot 1 and index 1 and gives
	// 0x1002.
	const handle first = engine.play(tone);
	const handle second = engine.play(tone);
	EXPECT_EQ(first, 0x1u);
	EXPECT_EQ(second, 0x1002u);
	engine.stop(first);
	EXPECT_FALSE(engine.isValidVoiceHandle(first));
	const handle third = engine.play(tone);
	EXPECT_EQ(third, 0x2001u); // slot 0 again, play index 2
	EXPECT_FALSE(engine.isValidVoiceHandle(first)) << "an old handle must not reach the new voice in its slot";
	EXPECT_TRUE(engine.isValidVoiceHandle(third));
	EXPECT_TRUE(engine.isValidVoiceHandle(second));
	EXPECT_EQ(engine.getVoiceCount(), 2u);

	struct Case
	{
		handle h;
		bool valid;
	};
	// The slot and the play index must both match a living voice; most of the refused handles get
	// just one of them wrong.
	const Case cases[] = {
	    {0, false},             // no voice
	    {0x1001, false},        // slot 0 with a play index it never had
	    {0x2002, false},        // slot 1 with the index of slot 0's voice
	    {0x1003, false},        // empty slot 2
	    {0x2000, false},        // slot bits 0
	    {0x1000 | 1025, false}, // slot bits beyond the table
	    {0xFFFFF000, false},    // group handle, even if the group exists (it does not here)
	    {third, true},
	};
	for (const Case &c : cases)
		EXPECT_EQ(engine.isValidVoiceHandle(c.h), c.valid) << std::hex << c.h;
}

TEST_F(VoicesTest, PlayIndexWrapsBeforeAllOnes)
{
	{
		AudioMutexLock lock(&engine);
		// Sets the counter directly instead of making around a million plays to reach the wrap.
		engine.mPlaySerial = PLAY_SERIAL_WRAP - 1; // the last index that is used
	}
	const handle last = engine.play(tone);
	EXPECT_EQ(last >> 12, PLAY_SERIAL_WRAP - 1);
	// The counter starts again at 0 instead of reaching all ones, because a handle with all ones
	// in its upper 20 bits stands for a voice group.
	EXPECT_EQ(CANTABO_LOCKED(engine, engine.mPlaySerial), 0u);
	const handle wrapped = engine.play(tone);
	EXPECT_EQ(wrapped, 0x0002u) << "slot 1 with play index 0";
	EXPECT_NE(last & VOICE_GROUP_MASK, VOICE_GROUP_MASK) << "a voice handle never looks like a group";
	EXPECT_TRUE(engine.isValidVoiceHandle(last));
	EXPECT_TRUE(engine.isValidVoiceHandle(wrapped));
}

TEST_F(VoicesTest, FullTableStealsOldestUnprotectedVoice)
{
	struct Case
	{
		unsigned int protectedFirst; // slots 0 .. protectedFirst - 1 are protected
		int stolenSlot;              // -1: nothing may be stolen
	};
	// With the first five slots protected, the oldest voice that may be taken is in slot 5. With
	// all of them protected the play has to fail rather than end a protected voice.
	const Case cases[] = {{0, 0}, {1, 1}, {5, 5}, {VOICE_COUNT - 1, (int)VOICE_COUNT - 1}, {VOICE_COUNT, -1}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.protectedFirst);
		// Empties the table so that play i lands in slot i; the checks below use the expected slot
		// as an index into handles.
		engine.stopAll();
		std::vector<handle> handles;
		for (unsigned int i = 0; i < VOICE_COUNT; i++)
			handles.push_back(engine.play(tone));
		for (unsigned int i = 0; i < c.protectedFirst; i++)
			voice(handles[i])->mFlags |= AudioSourceInstance::PROTECTED;
		ASSERT_EQ(engine.getVoiceCount(), VOICE_COUNT);

		CountedSource counted;
		const handle extra = engine.play(counted);
		if (c.stolenSlot < 0)
		{
			EXPECT_EQ(extra, 0u) << "no slot is not a voice handle";
			EXPECT_EQ(gLiveCounted, 0) << "the refused instance is destroyed";
			EXPECT_EQ(engine.getVoiceCount(), VOICE_COUNT);
			continue;
		}
		// The slot bits count from 1, so 1 is taken off to compare with the table of cases.
		EXPECT_EQ((int)(extra & 0xFFF) - 1, c.stolenSlot);
		EXPECT_FALSE(engine.isValidVoiceHandle(handles[c.stolenSlot]));
		EXPECT_EQ(engine.getVoiceCount(), VOICE_COUNT);
		for (unsigned int i = 0; i < c.protectedFirst; i++)
			EXPECT_TRUE(engine.isValidVoiceHandle(handles[i]));
		engine.stop(extra);
	}
}

TEST_F(VoicesTest, StealingPrefersSmallestPlayIndexNotLowestSlot)
{
	std::vector<handle> handles;
	for (unsigned int i = 0; i < VOICE_COUNT; i++)
		handles.push_back(engine.play(tone));
	// Free slot 0 and refill it: its voice is now the youngest.
	engine.stop(handles[0]);
	const handle young = engine.play(tone);
	ASSERT_EQ(young & 0xFFF, 1u);
	// Filling the table used play indices 0 to 1023, so the voice now in slot 0 has index 1024
	// while slot 1 still holds index 1. A search that simply took the lowest slot would end the
	// youngest voice.
	const handle extra = engine.play(tone);
	EXPECT_EQ(extra & 0xFFF, 2u) << "slot 1 holds the oldest voice";
	EXPECT_TRUE(engine.isValidVoiceHandle(young));
}

TEST_F(VoicesTest, SlotLimitShrinksOnePerClaimAndGrows)
{
	const handle a = engine.play(tone);
	const handle b = engine.play(tone);
	const handle c = engine.play(tone);
	// The limit is one past the highest slot in use: slots 0, 1 and 2 give 3.
	EXPECT_EQ(CANTABO_LOCKED(engine, engine.mSlotLimit), 3u);
	engine.stop(c);
	engine.stop(b);
	EXPECT_EQ(CANTABO_LOCKED(engine, engine.mSlotLimit), 3u) << "stopping does not lower the limit";
	// The functions ending in _internal are called with the audio mutex held by the caller.
	engine.lockAudioMutex_internal();
	// Slots 1 and 2 are free and the limit is 3. The claim drops the empty top slot once, to 2,
	// and then finds slot 1 free below it; it does not go on shrinking to 1.
	EXPECT_EQ(engine.claimVoiceSlot_internal(), 1);
	EXPECT_EQ(engine.mSlotLimit, 2u) << "one step down, then the free slot 1 is inside";
	engine.unlockAudioMutex_internal();
	engine.stop(a);
}

TEST_F(VoicesTest, PlayVariantsUseTheirDefaults)
{
	tone.setVolume(0.25f);
	struct Case
	{
		float volume;
		float expected;
	};
	// A negative volume asks for the source's own, here 0.25, and so does one that is not finite.
	// Zero is a real volume and gives silence, and 2.0 shows that values above 1 are not clamped.
	const Case cases[] = {{-1.0f, 0.25f}, {-0.001f, 0.25f}, {0.0f, 0.0f},     {0.5f, 0.5f},
	                      {2.0f, 2.0f},   {NAN, 0.25f},     {INFINITY, 0.25f}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.volume);
		const handle h = engine.play(tone, c.volume);
		AudioSourceInstance *v = voice(h);
		ASSERT_NE(v, nullptr);
		EXPECT_FLOAT_EQ(v->mUserVolume, c.expected);
		EXPECT_FLOAT_EQ(v->mOverallVolume, c.expected);
		// The first block starts at its target gains, without a ramp from silence.
		for (unsigned int ch = 0; ch < MAX_CHANNELS; ch++)
			EXPECT_FLOAT_EQ(v->mRampChannelVolume[ch], v->mChannelVolume[ch] * c.expected);
		EXPECT_EQ(v->mOwnerBus, 0u);
		EXPECT_FLOAT_EQ(v->mUserSpeed, 1.0f);
		EXPECT_FLOAT_EQ(v->mSamplerate, tone.mNativeRate);
		engine.stop(h);
	}

	const handle plain = engine.play(tone);
	EXPECT_FLOAT_EQ(voice(plain)->mPan, 0.0f);
	// At pan 0 both sides get the cosine of 45 degrees, about 0.7071, so the summed power is the
	// same as for a voice panned fully to one side.
	EXPECT_FLOAT_EQ(voice(plain)->mChannelVolume[0], 0.70710677f);
	EXPECT_FLOAT_EQ(voice(plain)->mChannelVolume[1], 0.70710677f);
	EXPECT_FALSE(voice(plain)->mFlags & AudioSourceInstance::PAUSED);

	const handle paused = engine.play(tone, 1.0f, -1.0f, true);
	EXPECT_TRUE(voice(paused)->mFlags & AudioSourceInstance::PAUSED);
	EXPECT_FLOAT_EQ(voice(paused)->mChannelVolume[0], 1.0f);
	// Compared with a tolerance, because the cosine of a rounded quarter turn is a tiny number and
	// not exactly 0.
	EXPECT_NEAR(voice(paused)->mChannelVolume[1], 0.0f, 1e-7);

	const handle background = engine.playBackground(tone);
	EXPECT_FLOAT_EQ(voice(background)->mUserVolume, 0.25f);
	// Background plays skip the pan law: both channels have gain 1, not 0.7071.
	EXPECT_FLOAT_EQ(voice(background)->mChannelVolume[0], 1.0f);
	EXPECT_FLOAT_EQ(voice(background)->mChannelVolume[1], 1.0f);
}

TEST_F(VoicesTest, PlayCopiesSourceSettingsIntoVoiceAndRecord)
{
	TestSource stereo(constant, 0, 2, 22050.0f);
	stereo.setLooping(true);
	stereo.setLoopPoint(0.5);
	stereo.set3dMinMaxDistance(2.0f, 50.0f);
	stereo.set3dAttenuation(ATTEN_LINEAR, 0.5f);
	stereo.set3dDopplerFactor(0.25f);
	engine.lockAudioMutex_internal();
	// Stale values are planted in the record of slot 0, which the next play will use. Without them
	// the reset checked at the end could pass by luck.
	engine.mVoice3d[0].mDistanceGain = 0.1f; // left over from an earlier voice in the slot
	engine.mVoice3d[0].mDopplerRatio = 3.0f;
	engine.unlockAudioMutex_internal();
	const handle h = engine.play(stereo, 0.5f);
	// The planted record belongs to slot 0, so the rest proves something just when the voice
	// landed there.
	ASSERT_EQ(h & 0xFFF, 1u);
	AudioSourceInstance *v = voice(h);
	EXPECT_EQ(v->mChannels, 2u);
	EXPECT_FLOAT_EQ(v->mNativeRate, 22050.0f);
	EXPECT_FLOAT_EQ(v->mSamplerate, 22050.0f);
	EXPECT_TRUE(v->mFlags & AudioSourceInstance::LOOPING);
	EXPECT_DOUBLE_EQ(v->mLoopPoint, 0.5);
	EXPECT_EQ(v->mSourceId, stereo.mSourceId);
	EXPECT_NE(stereo.mSourceId, 0u);
	EXPECT_EQ(stereo.mEngine, &engine);
	const Voice3dData &record = engine.mVoice3d[0];
	EXPECT_FLOAT_EQ(record.m3dMinDistance, 2.0f);
	EXPECT_FLOAT_EQ(record.m3dMaxDistance, 50.0f);
	EXPECT_EQ(record.m3dAttenuationModel, (unsigned int)ATTEN_LINEAR);
	EXPECT_FLOAT_EQ(record.m3dRolloff, 0.5f);
	EXPECT_FLOAT_EQ(record.m3dDopplerFactor, 0.25f);
	EXPECT_FLOAT_EQ(record.mDistanceGain, 1.0f);
	EXPECT_FLOAT_EQ(record.mDopplerRatio, 1.0f);
	// Volume 0.5 times a distance gain of 1 is 0.5; with the planted gain still in force it would
	// be 0.05.
	EXPECT_FLOAT_EQ(v->mOverallVolume, 0.5f) << "the old record's gain must not leak into the new voice";
}

TEST_F(VoicesTest, ClockedPlaysAreDelayedFromTheFirstOfTheBlock)
{
	struct Case
	{
		double time;
		unsigned int delay;
	};
	// The first time becomes the reference, and the delay is the difference times 44100, cut to
	// whole samples: 1.01 gives 441. Earlier times, times too far ahead and times that are not
	// finite start at once. The half samples in 2048.5 and 2049.5 keep rounding errors away from
	// the limit, which lets 2048 through but not 2049.
	const Case cases[] = {{1.0, 0},
	                      {1.01, 441},
	                      {1.1, 0} /* 4410 is beyond the limit */,
	                      {0.99, 0},
	                      {1.0 + 2048.5 / 44100, 2048},
	                      {1.0 + 2049.5 / 44100, 0},
	                      {NAN, 0},
	                      {INFINITY, 0}};
	// Zero means that no reference is set. Nothing is mixed during the loop, so all its plays
	// count as one block.
	CANTABO_LOCKED(engine, engine.mClockedReference = 0);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.time);
		const handle h = engine.playClocked(c.time, tone);
		AudioSourceInstance *v = voice(h);
		ASSERT_NE(v, nullptr);
		EXPECT_EQ(v->mDelaySamples, c.delay);
		EXPECT_FALSE(v->mFlags & AudioSourceInstance::PAUSED);
	}
	// The later plays, with NAN and INFINITY among them, have not replaced the reference.
	EXPECT_DOUBLE_EQ(CANTABO_LOCKED(engine, engine.mClockedReference), 1.0);

	// A time of 0 cannot serve as the reference: the next clocked play becomes it.
	CANTABO_LOCKED(engine, engine.mClockedReference = 0);
	engine.playClocked(0.0, tone);
	const handle next = engine.playClocked(2.0, tone);
	EXPECT_EQ(voice(next)->mDelaySamples, 0u);
	// The reference is now 2.0, so 0.001 s gives 44.1 samples, cut to 44.
	const handle after = engine.playClocked(2.001, tone);
	EXPECT_EQ(voice(after)->mDelaySamples, 44u);
}

TEST_F(VoicesTest, ClockedPlayThatStartsNothingStillBecomesTheReference)
{
	SilentSource silent;
	struct Case
	{
		const char *name;
		std::function<handle(double)> failingPlay;
	};
	// The three plays fail at different points: no instance can be made, the bus handle is
	// refused, and no slot can be had.
	const Case cases[] = {
	    {"a source without instances", [&](double t) { return engine.playClocked(t, silent); }},
	    {"a bus that is not a bus voice", [&](double t) { return engine.playClocked(t, tone, -1, 0, 0x7005); }},
	    {"a table of protected voices",
	     [&](double t) {
		     std::vector<handle> full;
		     for (unsigned int i = 0; i < VOICE_COUNT; i++)
			     full.push_back(engine.play(other));
		     for (handle h : full)
			     engine.setProtectVoice(h, true);
		     const handle h = engine.playClocked(t, tone);
		     // Clears the protected voices again, since the play that follows in the loop needs a
		     // free slot.
		     engine.stopAll();
		     return h;
	     }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		CANTABO_LOCKED(engine, engine.mClockedReference = 0);
		EXPECT_EQ(c.failingPlay(1.0), 0u);
		// The next play in the same block keeps its place 10 ms after the one that failed.
		const handle h = engine.playClocked(1.01, tone);
		ASSERT_NE(voice(h), nullptr);
		// Counted from 1.0, the time of the failed play. Had that play left no reference, 1.01
		// would itself become the reference and the delay would be 0.
		EXPECT_EQ(voice(h)->mDelaySamples, 441u);
		engine.stop(h);
	}
}

TEST_F(VoicesTest, SingleInstanceSourceKeepsOneVoice)
{
	// With this set, a new play of the source ends its earlier voice instead of adding a second
	// one.
	tone.setSingleInstance(true);
	const handle first = engine.play(tone);
	const handle second = engine.play(tone);
	EXPECT_FALSE(engine.isValidVoiceHandle(first));
	EXPECT_TRUE(engine.isValidVoiceHandle(second));
	EXPECT_EQ(engine.countAudioSource(tone), 1);
	EXPECT_EQ(engine.getVoiceCount(), 1u);
}

TEST_F(VoicesTest, StopAndCountBySource)
{
	EXPECT_EQ(engine.countAudioSource(tone), 0) << "never played";
	// Before its first play the source has id 0, which must not match anything.
	engine.stopAudioSource(tone); // id 0: nothing
	for (int i = 0; i < 3; i++)
		engine.play(tone);
	const handle kept = engine.play(other);
	EXPECT_EQ(engine.countAudioSource(tone), 3);
	EXPECT_EQ(engine.countAudioSource(other), 1);
	engine.stopAudioSource(tone);
	EXPECT_EQ(engine.countAudioSource(tone), 0);
	EXPECT_TRUE(engine.isValidVoiceHandle(kept));
	tone.stop(); // through the source, with nothing left to stop
	// The source remembers the engine that played it, so tone.stop() reaches the right voices
	// without being given an engine.
	engine.play(tone);
	tone.stop();
	EXPECT_EQ(engine.countAudioSource(tone), 0);
	engine.stopAll();
	EXPECT_EQ(engine.getVoiceCount(), 0u);
	EXPECT_EQ(engine.countAudioSource(other), 0);
}

TEST_F(VoicesTest, RefusedPlaysStartNothing)
{
	SilentSource silent;
	EXPECT_EQ(engine.play(silent), 0u);
	EXPECT_EQ(engine.playClocked(1.0, silent), 0u);
	EXPECT_EQ(engine.playBackground(silent), 0u);
	EXPECT_EQ(engine.getVoiceCount(), 0u);
	EXPECT_EQ(silent.mSourceId, 0u) << "a source that never played has no id";

	BusLikeSource bus;
	const handle plain = engine.play(tone);
	const handle busVoice = engine.play(bus);
	const handle group = engine.createVoiceGroup();
	engine.addVoiceToGroup(group, busVoice);
	CountedSource counted;
	struct Case
	{
		const char *name;
		handle bus;
	};
	// A bus has to be named by the exact handle of one living bus voice. A group is refused even
	// when the bus is its one member, and the last case has the right slot but a play index from
	// another time.
	const Case refused[] = {
	    {"a voice that is not a bus", plain},
	    {"a stale handle", 0x7005},
	    {"a group naming the bus", group},
	    {"a bus handle with the wrong play index", (busVoice & 0xFFF) | 0x77000},
	};
	for (const Case &c : refused)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(engine.play(counted, -1, 0, false, c.bus), 0u);
		EXPECT_EQ(engine.playClocked(1.0, counted, -1, 0, c.bus), 0u);
		EXPECT_EQ(engine.playBackground(counted, -1, false, c.bus), 0u);
		// A refused play leaves no instance behind, whichever of the three play calls was used.
		EXPECT_EQ(gLiveCounted, 0);
	}
	// The two voices are the plain one and the bus; the refusals above added nothing and ended
	// nothing.
	EXPECT_EQ(engine.getVoiceCount(), 2u);

	const handle inside = engine.play(counted, -1, 0, false, busVoice);
	ASSERT_NE(inside, 0u);
	EXPECT_EQ(voice(inside)->mOwnerBus, busVoice);
	engine.stop(busVoice);
	// The handle that was accepted just before is refused now, because the bus is looked up anew
	// on each play.
	EXPECT_EQ(engine.play(counted, -1, 0, false, busVoice), 0u) << "the bus voice has ended";
}

TEST_F(VoicesTest, StopOnGroupHandleStopsEveryMember)
{
	const handle a = engine.play(tone);
	const handle b = engine.play(tone);
	const handle outside = engine.play(tone);
	const handle group = engine.createVoiceGroup();
	engine.addVoiceToGroup(group, a);
	engine.addVoiceToGroup(group, b);
	engine.stop(group);
	EXPECT_FALSE(engine.isValidVoiceHandle(a));
	EXPECT_FALSE(engine.isValidVoiceHandle(b));
	EXPECT_TRUE(engine.isValidVoiceHandle(outside));
	// Stopping through the group ends its members but keeps the group, which can be filled again
	// under the same handle.
	EXPECT_TRUE(engine.isVoiceGroup(group));
	EXPECT_TRUE(engine.isVoiceGroupEmpty(group));
}

TEST_F(VoicesTest, ActiveListTakesTheLoudestVoices)
{
	std::vector<handle> handles;
	// Since 7 and 20 have no common factor, (i * 7) % 20 takes each value from 0 to 19 once. The
	// volumes are 0.01 to 0.20 in mixed order, so slot order and loudness do not agree.
	for (int i = 0; i < 20; i++)
		handles.push_back(engine.play(tone, 0.01f * (float)((i * 7) % 20 + 1)));
	EXPECT_EQ(engine.getActiveVoiceCount(), DEFAULT_ACTIVE_VOICES);
	EXPECT_EQ(engine.getVoiceCount(), 20u);
	std::vector<float> mixed;
	for (unsigned int slot : activeSlots())
		mixed.push_back(CANTABO_LOCKED(engine, engine.mVoiceSlots[slot]->mOverallVolume));
	std::sort(mixed.begin(), mixed.end());
	EXPECT_FLOAT_EQ(mixed.front(), 0.05f) << "the four quietest (0.01 to 0.04) are left out";

	// Pausing removes voices from the candidates without stopping them.
	engine.lockAudioMutex_internal();
	// Six of the twenty voices are paused. The remaining 14 fit below the limit of 16, so the
	// quiet ones left out before are now listed too.
	for (unsigned int slot = 0; slot < 6; slot++)
		engine.setVoicePause_internal(slot, true);
	engine.unlockAudioMutex_internal();
	EXPECT_EQ(engine.getActiveVoiceCount(), 14u);
	for (unsigned int slot : activeSlots())
		EXPECT_GE(slot, 6u);
}

TEST_F(VoicesTest, PartialSortFindsTheLoudestForManyOrders)
{
	struct Case
	{
		const char *name;
		unsigned int voices;
		unsigned int limit;
		int pattern; // 0 random, 1 rising, 2 falling, 3 all equal, 4 few distinct, 5 saw
	};
	// Sorted, equal and repeating volumes are the usual hard inputs for a partition-based
	// selection, and the limits run from 1 to 255 to move the cut around.
	const Case cases[] = {{"random", 40, 16, 0},
	                      {"random large", VOICE_COUNT, 255, 0},
	                      {"random small limit", VOICE_COUNT, 1, 0},
	                      {"rising", VOICE_COUNT, 16, 1},
	                      {"falling", VOICE_COUNT, 16, 2},
	                      {"equal", 300, 16, 3},
	                      {"few distinct", VOICE_COUNT, 100, 4},
	                      {"saw", VOICE_COUNT, 32, 5},
	                      {"rising small limit", 600, 2, 1}};
	// A fixed seed repeats the same volumes in each run, so a failure can be reproduced.
	std::mt19937 random(1234);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		engine.stopAll();
		ASSERT_EQ(engine.setMaxActiveVoiceCount(c.limit), NO_ERROR);
		std::vector<float> volumes;
		for (unsigned int i = 0; i < c.voices; i++)
		{
			float v = 0;
			switch (c.pattern)
			{
			case 0:
				v = std::uniform_real_distribution<float>(0, 1)(random);
				break;
			case 1:
				v = (float)i / c.voices;
				break;
			case 2:
				v = 1.0f - (float)i / c.voices;
				break;
			case 3:
				v = 0.5f;
				break;
			case 4:
				v = (float)(random() % 4) * 0.25f;
				break;
			case 5:
				v = (float)(i % 37) / 37.0f;
				break;
			}
			volumes.push_back(v);
			engine.play(tone, v);
		}
		ASSERT_EQ(engine.getActiveVoiceCount(), std::min(c.voices, c.limit));
		std::vector<float> sorted = volumes;
		std::sort(sorted.begin(), sorted.end(), std::greater<float>());
		// The volume of the last voice that fits. With equal volumes several choices of slots are
		// right, so the test compares volumes with this threshold and does not expect particular
		// slots.
		const float threshold = sorted[std::min(c.voices, c.limit) - 1];
		std::vector<unsigned int> slots = activeSlots();
		std::vector<unsigned int> unique = slots;
		std::sort(unique.begin(), unique.end());
		// Needed next to the threshold check: a list that named one loud slot twice would have the
		// right length and pass that check while leaving another voice out.
		EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "a slot listed twice";
		for (unsigned int slot : slots)
			EXPECT_GE(CANTABO_LOCKED(engine, engine.mVoiceSlots[slot]->mOverallVolume), threshold) << "slot " << slot;
	}
}

TEST_F(VoicesTest, TickingVoicesComeFirstInSlotOrder)
{
	std::vector<handle> handles;
	for (int i = 0; i < 10; i++)
		handles.push_back(engine.play(tone, 1.0f));
	// Given out of order on purpose; the list has to come back as 2, 5, 7.
	const unsigned int ticking[] = {7, 2, 5};
	for (unsigned int slot : ticking)
	{
		voice(handles[slot])->mFlags |= AudioSourceInstance::TICK_WHEN_INAUDIBLE | AudioSourceInstance::INAUDIBLE;
		// At volume 0 these would come last by loudness, so their place at the front can come only
		// from the flag.
		voice(handles[slot])->mUserVolume = voice(handles[slot])->mOverallVolume = 0.0f;
	}
	// An inaudible voice that does not tick is left out.
	voice(handles[9])->mFlags |= AudioSourceInstance::INAUDIBLE;
	// The flags and volumes were changed directly, not through the engine's setters, so the list
	// has to be marked for rebuilding by hand.
	CANTABO_LOCKED(engine, engine.mActiveStale = true);
	std::vector<unsigned int> slots = activeSlots();
	// Ten voices less slot 9, which is inaudible and does not tick.
	ASSERT_EQ(slots.size(), 9u);
	EXPECT_EQ(slots[0], 2u);
	EXPECT_EQ(slots[1], 5u);
	EXPECT_EQ(slots[2], 7u);
	EXPECT_EQ(std::count(slots.begin(), slots.end(), 9u), 0);

	// With a limit below the ticking count, the first ticking voices fill the list.
	ASSERT_EQ(engine.setMaxActiveVoiceCount(2), NO_ERROR);
	slots = activeSlots();
	ASSERT_EQ(slots.size(), 2u);
	EXPECT_EQ(slots[0], 2u);
	EXPECT_EQ(slots[1], 5u);

	// With a limit above, the quiet ticking voices still go before louder ones.
	ASSERT_EQ(engine.setMaxActiveVoiceCount(4), NO_ERROR);
	slots = activeSlots();
	ASSERT_EQ(slots.size(), 4u);
	EXPECT_EQ(slots[0], 2u);
	EXPECT_EQ(slots[2], 7u);
}

TEST_F(VoicesTest, ActiveVoicesGetTheirOwnZeroedResampleBuffers)
{
	std::vector<handle> handles;
	for (int i = 0; i < 20; i++)
		handles.push_back(engine.play(tone, 0.05f * (float)(i + 1)));
	// Called for its effect and not its result: it rebuilds the list and lends a pair of buffers
	// to each listed voice.
	engine.getActiveVoiceCount();
	std::vector<float *> seen;
	const unsigned int listed = CANTABO_LOCKED(engine, engine.mActiveCount);
	for (unsigned int j = 0; j < listed; j++)
	{
		AudioSourceInstance *v = CANTABO_LOCKED(engine, engine.mVoiceSlots[engine.mActiveList[j]]);
		ASSERT_NE(v->mResampleBuffers[0], nullptr);
		ASSERT_NE(v->mResampleBuffers[1], nullptr);
		seen.push_back(v->mResampleBuffers[0]);
		seen.push_back(v->mResampleBuffers[1]);
		// The voice's own channels, which are all that its resampling reads.
		for (unsigned int f = 0; f < v->mChannels * SAMPLE_GRANULARITY; f++)
			ASSERT_EQ(v->mResampleBuffers[0][f] + v->mResampleBuffers[1][f], 0.0f);
	}
	// Sorting brings equal pointers together, so std::unique finds any buffer that was lent twice.
	std::sort(seen.begin(), seen.end());
	EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two voices share a buffer";
	for (int i = 0; i < 4; i++) // the four quietest are not mixed and hold no buffers
		EXPECT_EQ(voice(handles[i])->mResampleBuffers[0], nullptr);

	// A voice that leaves the list gives its pair back, and an ended voice leaves no owner.
	AudioSourceInstance *loudest = voice(handles[19]);
	float *lent = loudest->mResampleBuffers[0];
	// Leaves a mark in the lent buffer, so that the check for silence further down shows it was
	// cleared for its next owner.
	lent[0] = 1.0f;
	engine.lockAudioMutex_internal();
	// Slots 4 to 19 were listed. At volume 0 slot 19 falls out, and slot 3, at 0.2 the loudest of
	// those left out, moves in.
	engine.setVoiceVolume_internal(19, 0.0f);
	engine.unlockAudioMutex_internal();
	engine.getActiveVoiceCount();
	EXPECT_EQ(loudest->mResampleBuffers[0], nullptr);
	EXPECT_EQ(voice(handles[3])->mResampleBuffers[0], lent) << "the next loudest takes the freed pair";
	EXPECT_EQ(lent[0], 0.0f) << "and starts from silence";
	AudioSourceInstance *ended = voice(handles[10]);
	ASSERT_NE(ended->mResampleBuffers[0], nullptr);
	engine.stop(handles[10]);
	AudioMutexLock lock(&engine);
	// The voice behind ended no longer exists, so the pointer is compared but must not be
	// followed.
	for (unsigned int i = 0; i < engine.mMaxActiveVoices; i++)
		EXPECT_NE(engine.mResampleOwner[i], ended) << "pair " << i << " still names an ended voice";
}

// A voice that leaves the active list loses its resample buffers with the rest of the block it
// was playing; when it comes back it must go on with its next block at once, not play that lost
// rest as silence.
TEST_F(VoicesTest, VoiceThatReentersTheListGoesOnWithoutAGap)
{
	struct Case
	{
		const char *name;
		std::function<void(handle)> leave;  // takes the voice out of the list, mixing a block
		std::function<void()> comeBack;     // and brings it back
	};
	// Set by one case's leave function and read by its comeBack; both capture it by reference.
	handle loud = 0;
	const Case cases[] = {
	    {"paused and resumed",
	     [&](handle h) {
		     engine.setPause(h, true);
		     CantaboTest::mixFrames(engine, 256);
	     },
	     [&] { engine.setPause(CANTABO_LOCKED(engine, engine.handleOfSlot_internal(0)), false); }},
	    {"pushed out by a louder voice",
	     [&](handle) {
		     // With a single place in the list, the voice at volume 1.0 displaces the tested one
		     // at 0.5. The limit stays at 1 after this case, which is why the loop sets it back to
		     // 16.
		     engine.setMaxActiveVoiceCount(1);
		     loud = engine.play(other, 1.0f);
		     CantaboTest::mixFrames(engine, 256);
	     },
	     [&] { engine.stop(loud); }},
	    {"given a new buffer pool", [&](handle) { engine.setMaxActiveVoiceCount(16); }, [] {}},
	};
	// The values repeat only after 997 samples and none is 0, so a gap, a repeat or a skip shows
	// up as a wrong value.
	auto sample = [](unsigned long long n, unsigned int) { return 0.001f * (float)(n % 997 + 1); };
	const float gain = 0.70710677f * 0.5f * 0.95f; // pan 0, volume 0.5, post-clip scaler
	// Source and output run at the same rate, so picking the nearest sample passes the source
	// through unchanged and each output frame can be compared with one source sample.
	engine.setMainResampler(RESAMPLE_NEAREST);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		engine.stopAll();
		engine.setMaxActiveVoiceCount(16);
		TestSource ramp(sample);
		const handle h = engine.play(ramp, 0.5f);
		// The resume case finds the voice through slot 0, so it must have landed there.
		ASSERT_EQ(h & 0xFFF, 1u);
		std::vector<float> out = CantaboTest::mixFrames(engine, 256);
		ASSERT_NEAR(out[2 * 255], sample(255, 0) * gain, 1e-6f);
		c.leave(h);
		c.comeBack();
		out = CantaboTest::mixFrames(engine, 256);
		// Keeps the first wrong frame instead of failing on each one; its position tells a short
		// gap from a voice that is off throughout.
		int firstWrong = -1;
		for (unsigned int j = 0; j < 256 && firstWrong < 0; j++)
			if (std::fabs(out[2 * j] - sample(512 + j, 0) * gain) > 1e-6f)
				firstWrong = (int)j;
		// The first block of 512 source samples was fetched and 256 of them were heard. The other
		// 256 went with the buffers, so the voice resumes at 512 and not at 256.
		EXPECT_EQ(firstWrong, -1) << "the voice goes on with source sample 512";
		engine.stopAll();
	}
}

TEST(VoicesWithoutBuffers, EngineBeforeInitCountsAndStopsSafely)
{
	::Cantabo::Cantabo engine;
	TestSource tone(constant);
	// None of the init functions has been called here, so there are neither buffers nor an output,
	// and voices can still be counted.
	EXPECT_EQ(engine.getActiveVoiceCount(), 0u);
	const handle h = engine.play(tone);
	EXPECT_NE(h, 0u) << "voices may wait in an engine without a device";
	EXPECT_EQ(engine.getActiveVoiceCount(), 1u);
	EXPECT_EQ(engine.getVoiceCount(), 1u);
	engine.stop(h);
	engine.play(tone);
	engine.play(tone);
	engine.stopAll();
	EXPECT_EQ(engine.getVoiceCount(), 0u);
}

TEST_F(VoicesTest, PanLawFollowsTheVoiceChannelCount)
{
	struct Case
	{
		unsigned int channels;
		float pan;
		float gains[MAX_CHANNELS];
	};
	const float h = 0.70710677f;
	// Up to two channels just the first two gains are set. With four, channels 0 and 2 follow the
	// left gain and 1 and 3 the right. With six or eight, channel 2 stays at 0.7071 and channel 3
	// at 1 whatever the pan, and the channels above follow their side.
	const Case cases[] = {
	    {1, -1, {1, 0, 1, 1, 1, 1, 1, 1}}, {1, 0, {h, h, 1, 1, 1, 1, 1, 1}},  {1, 1, {0, 1, 1, 1, 1, 1, 1, 1}},
	    {2, -1, {1, 0, 1, 1, 1, 1, 1, 1}}, {4, -1, {1, 0, 1, 0, 1, 1, 1, 1}}, {6, -1, {1, 0, h, 1, 1, 0, 1, 1}},
	    {8, -1, {1, 0, h, 1, 1, 0, 1, 0}}, {8, 1, {0, 1, h, 1, 0, 1, 0, 1}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.channels << " channels, pan " << c.pan);
		TestSource source(constant, 0, c.channels);
		const handle v = engine.play(source);
		const unsigned int slot = (v & 0xFFF) - 1;
		engine.lockAudioMutex_internal();
		for (unsigned int ch = 0; ch < MAX_CHANNELS; ch++)
			engine.mVoiceSlots[slot]->mChannelVolume[ch] = 1.0f; // so untouched entries show
		engine.setVoicePan_internal(slot, c.pan);
		// If the second call were not ignored, the gains and mPan compared below would no longer
		// be those of c.pan.
		engine.setVoicePan_internal(slot, NAN); // ignored
		for (unsigned int ch = 0; ch < MAX_CHANNELS; ch++)
			EXPECT_NEAR(engine.mVoiceSlots[slot]->mChannelVolume[ch], c.gains[ch], 1e-7) << "channel " << ch;
		EXPECT_FLOAT_EQ(engine.mVoiceSlots[slot]->mPan, c.pan);
		engine.unlockAudioMutex_internal();
		engine.stop(v);
	}
}

TEST_F(VoicesTest, InternalVolumeAndSpeedRules)
{
	TestSource slow(constant, 0, 1, 22050.0f);
	const handle h = engine.play(slow);
	const unsigned int slot = (h & 0xFFF) - 1;
	AudioSourceInstance *v = voice(h);
	// Held until the end of the test. The checks in between are EXPECT and not ASSERT, because a
	// failing ASSERT would return with the mutex still locked.
	engine.lockAudioMutex_internal();
	struct SpeedCase
	{
		float speed;
		result outcome;
		float rate;
	};
	// The cases build on each other: a refused speed leaves the rate of the last accepted one, so
	// 44100 stands until 0.5 brings it to 11025.
	const SpeedCase speeds[] = {{2.0f, NO_ERROR, 44100.0f},
	                            {0.0f, INVALID_PARAMETER, 44100.0f},
	                            {-1.0f, INVALID_PARAMETER, 44100.0f},
	                            {NAN, INVALID_PARAMETER, 44100.0f},
	                            {INFINITY, INVALID_PARAMETER, 44100.0f},
	                            {0.5f, NO_ERROR, 11025.0f}};
	for (const SpeedCase &c : speeds)
	{
		EXPECT_EQ(engine.setVoiceRelativePlaySpeed_internal(slot, c.speed), c.outcome) << c.speed;
		EXPECT_FLOAT_EQ(v->mSamplerate, c.rate) << c.speed;
	}
	// The user speed is still 0.5. Times a ratio of 2 it gives an effective speed of 1 and the
	// source's own rate of 22050.
	engine.mVoice3d[slot].mDopplerRatio = 2.0f;
	engine.updateVoiceRelativePlaySpeed_internal(slot);
	EXPECT_FLOAT_EQ(v->mEffectiveSpeed, 1.0f);
	EXPECT_FLOAT_EQ(v->mSamplerate, 22050.0f);

	engine.mVoice3d[slot].mDistanceGain = 0.5f;
	engine.setVoiceVolume_internal(slot, 0.8f);
	// 0.8 times the distance gain of 0.5.
	EXPECT_FLOAT_EQ(v->mOverallVolume, 0.4f);
	engine.setVoiceVolume_internal(slot, NAN);
	EXPECT_FLOAT_EQ(v->mUserVolume, 0.8f) << "a volume that is not finite is ignored";
	const float ramp = v->mRampChannelVolume[0];
	engine.setVoicePause_internal(slot, true);
	// The overall volume becomes 0.2 times 0.5, or 0.1. A paused voice is not mixed and so could
	// not ramp there; it takes the new gain at once.
	engine.setVoiceVolume_internal(slot, 0.2f);
	EXPECT_FLOAT_EQ(v->mRampChannelVolume[0], v->mChannelVolume[0] * 0.1f) << "a paused voice snaps its ramp";
	EXPECT_NE(v->mRampChannelVolume[0], ramp);
	// Imitates a timed pause that is still running. Resuming by hand has to cancel it, or the
	// voice would be paused again later.
	v->mPauseTimer.mActive = Fader::FADING;
	engine.setVoicePause_internal(slot, false);
	EXPECT_EQ(v->mPauseTimer.mActive, (int)Fader::IDLE);
	EXPECT_FALSE(v->mFlags & AudioSourceInstance::PAUSED);
	engine.unlockAudioMutex_internal();
}

TEST(VoiceInvariants, SlotBeyondTheTableEndsTheProgram)
{
	::Cantabo::Cantabo engine;
	AudioMutexLock lock(&engine);
	// EXPECT_DEATH runs the call in a child process and matches the text it prints, so the engine
	// here survives for the second check. VOICE_COUNT is the first index past the table.
	EXPECT_DEATH(engine.stopVoice_internal(VOICE_COUNT), "aVoice < 1024");
	EXPECT_DEATH(engine.setVoicePause_internal(VOICE_COUNT + 5, true), "aVoice < 1024");
}

// ---- Object lifetimes in any order ----

TEST(VoiceLifetimes, DestroyingASourceStopsItsVoices)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	TestSource keep(constant);
	const handle kept = engine.play(keep);
	// Held by a pointer so that it can be destroyed in the middle of the test while its voices are
	// playing.
	auto doomed = std::make_unique<TestSource>(constant);
	for (int i = 0; i < 3; i++)
		engine.play(*doomed);
	EXPECT_EQ(engine.getVoiceCount(), 4u);
	doomed.reset();
	EXPECT_EQ(engine.getVoiceCount(), 1u);
	EXPECT_TRUE(engine.isValidVoiceHandle(kept));
	std::vector<float> out = CantaboTest::mixFrames(engine, 256); // no voice reads the freed source
	// 256 frames of two channels.
	EXPECT_EQ(out.size(), 512u);
}

TEST(VoiceLifetimes, SourceOutlivesItsEngine)
{
	TestSource tone(constant);
	{
		auto engine = std::make_unique<::Cantabo::Cantabo>();
		CantaboTest::initOffline(*engine);
		engine->play(tone);
		engine->play(tone);
		// Destroys the engine while two voices of tone are playing. The source must not keep a
		// pointer to it, since the stop() below would follow that pointer.
		engine.reset();
	}
	EXPECT_EQ(tone.mEngine, nullptr) << "the engine detached itself";
	tone.stop();
	::Cantabo::Cantabo second;
	// The detached source can be played by another engine, and its stop() then works on that one.
	CantaboTest::initOffline(second);
	const handle h = second.play(tone);
	EXPECT_TRUE(second.isValidVoiceHandle(h));
	tone.stop();
	EXPECT_EQ(second.getVoiceCount(), 0u);
}

TEST(VoiceLifetimes, OneSourceMovesBetweenEngines)
{
	::Cantabo::Cantabo first;
	::Cantabo::Cantabo second;
	CantaboTest::initOffline(first);
	CantaboTest::initOffline(second);
	TestSource tone(constant);
	TestSource other(constant);
	first.play(tone);
	first.play(tone);
	const unsigned int id = tone.mSourceId;
	second.play(other);
	// The engines find a source's voices by id. If each engine counted its own ids, both sources
	// could have the same one, and on the second engine a count or stop for tone would also hit
	// other.
	EXPECT_NE(other.mSourceId, id) << "ids are unique across engines";
	const handle moved = second.play(tone);
	EXPECT_EQ(first.countAudioSource(tone), 0) << "its voices on the old engine are stopped";
	EXPECT_EQ(second.countAudioSource(tone), 1);
	EXPECT_EQ(second.countAudioSource(other), 1) << "the other source's id must not match";
	// Moving keeps the id; only the engine the source belongs to changes.
	EXPECT_EQ(tone.mSourceId, id);
	EXPECT_TRUE(second.isValidVoiceHandle(moved));
	EXPECT_EQ(tone.mEngine, &second);
}

TEST(VoiceLifetimes, DestroyingAFilterDetachesItEverywhere)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	TestSource tone(constant);
	auto filter = std::make_unique<PassFilter>();
	PassFilter kept;
	// The same filter sits in a source slot here and in a global slot below, next to a second
	// filter that has to stay, so detaching is checked for too little as well as too much.
	tone.setFilter(2, filter.get());
	tone.setFilter(3, &kept);
	const handle a = engine.play(tone);
	const handle b = engine.play(tone);
	engine.setGlobalFilter(1, filter.get());
	engine.setGlobalFilter(4, &kept);
	{
		// The lock ends with this block, so that the destruction of the filter can get at the
		// engine. As it is released by a destructor, the ASSERT checks may return early here.
		AudioMutexLock lock(&engine);
		AudioSourceInstance *va = engine.voiceOfHandle_internal(a);
		ASSERT_NE(va->mFilter[2], nullptr);
		EXPECT_EQ(va->mFilterParent[2], filter.get());
		EXPECT_EQ(va->mFilterParent[3], &kept);
		ASSERT_NE(engine.mFilterSlotInstance[1], nullptr);
	}

	// One destruction has to clear the pointer in the source, the instances in both playing voices
	// and the instance in the global slot.
	filter.reset();
	EXPECT_EQ(tone.mFilter[2], nullptr);
	EXPECT_EQ(tone.mFilter[3], &kept);
	engine.lockAudioMutex_internal();
	EXPECT_EQ(engine.mFilter[1], nullptr);
	EXPECT_EQ(engine.mFilterSlotInstance[1], nullptr);
	EXPECT_NE(engine.mFilterSlotInstance[4], nullptr);
	for (handle h : {a, b})
	{
		AudioSourceInstance *v = engine.voiceOfHandle_internal(h);
		EXPECT_EQ(v->mFilter[2], nullptr);
		EXPECT_EQ(v->mFilterParent[2], nullptr);
		EXPECT_NE(v->mFilter[3], nullptr);
	}
	engine.unlockAudioMutex_internal();
	// Mixes with the filter gone and the voices still playing, which would reach any instance left
	// behind.
	CantaboTest::mixFrames(engine, 512);
	// A voice started afterwards copies its filters from the source, so it must not get the
	// destroyed one either.
	const handle c = engine.play(tone);
	engine.lockAudioMutex_internal();
	EXPECT_EQ(engine.voiceOfHandle_internal(c)->mFilter[2], nullptr);
	engine.unlockAudioMutex_internal();
	EXPECT_FALSE(Filter::isLive_internal(nullptr));
	EXPECT_TRUE(Filter::isLive_internal(&kept));
}

TEST(VoiceLifetimes, DestroyingAFilterAfterItsEngine)
{
	// Declared before the engine, so it outlives the engine that used it both on a voice and as a
	// global filter. Its destructor must then not reach for that engine.
	auto filter = std::make_unique<PassFilter>();
	TestSource tone(constant);
	tone.setFilter(0, filter.get());
	{
		::Cantabo::Cantabo engine;
		CantaboTest::initOffline(engine);
		engine.play(tone);
		engine.setGlobalFilter(0, filter.get());
	}
	// Keeps the address to ask about it after the object is gone; it is passed on as a value and
	// not followed here.
	Filter *gone = filter.get();
	filter.reset();
	// The source is still there, so its slot has to be cleared even though no engine is left.
	EXPECT_EQ(tone.mFilter[0], nullptr);
	EXPECT_FALSE(Filter::isLive_internal(gone));
}

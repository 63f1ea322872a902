// The audio source base: defaults, setters, what a voice inherits, the generic seek and the
// notice that lets sources holding other sources' instances drop them.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
// A source that only carries settings: makeInstance() gives null, so it suits tests that never
// play it. The destructor calls stop() while the object is still a PlainSource. In a class derived
// from this one the derived part is already gone by then, so an overridden
// sourceStopped_internal() can no longer be reached.
class PlainSource : public AudioSource
{
public:
	~PlainSource() override { stop(); }
	AudioSourceInstance *makeInstance() override { return nullptr; }
};

// Records every getAudio call; produces aAvailable samples in all, then nothing. Can optionally restart.
class RecordingInstance : public AudioSourceInstance
{
public:
	// mRequests and mStrides grow together, one entry per getAudio() call, so the same index in
	// both describes the same call.
	std::vector<unsigned int> mRequests;
	std::vector<unsigned int> mStrides;
	unsigned long long mDelivered = 0;
	unsigned long long mAvailable;
	bool mCanRestart;
	unsigned int mRestarts = 0;

	RecordingInstance(unsigned long long aAvailable, bool aCanRestart, unsigned int aChannels, float aRate)
	    : mAvailable(aAvailable), mCanRestart(aCanRestart)
	{
		mChannels = aChannels;
		// Equal rates mean playback at normal speed. A test that wants another speed overwrites
		// mNativeRate after construction.
		mSamplerate = mNativeRate = aRate;
	}
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override
	{
		mRequests.push_back(aSamplesToRead);
		mStrides.push_back(aBufferSize);
		// The unsigned subtraction needs mDelivered <= mAvailable, which holds because n is capped
		// at what is left. With 1000 available and 512 delivered, 488 are left, so a request for
		// 512 returns 488.
		const unsigned long long left = mAvailable - mDelivered;
		const unsigned int n = left < aSamplesToRead ? (unsigned int)left : aSamplesToRead;
		// Channels lie one after another, aBufferSize floats apart: with a stride of 300, channel
		// 1 fills floats 300 to 599. On a short read the rest of each channel is left untouched.
		for (unsigned int c = 0; c < mChannels; c++)
			for (unsigned int i = 0; i < n; i++)
				aBuffer[c * aBufferSize + i] = 1.0f; // writes exactly what the contract allows
		mDelivered += n;
		return n;
	}
	bool hasFinished() override { return mDelivered >= mAvailable; }
	result restart() override
	{
		// Falling back to the base class lets one type stand for both kinds of stream, since the
		// base answers NOT_IMPLEMENTED.
		if (!mCanRestart)
			return AudioSourceInstance::restart();
		mRestarts++;
		mDelivered = 0;
		// The position goes back together with the data, so a seek that restarts has to count its
		// discard from 0.
		mStreamPosition = 0;
		return NO_ERROR;
	}
	// Adds up what was asked for, not what was delivered; the two differ once a read is short.
	// Clear mRequests between seeks to measure one seek alone.
	unsigned long long discarded() const
	{
		unsigned long long sum = 0;
		for (unsigned int r : mRequests)
			sum += r;
		return sum;
	}
};

// Remembers which source ids it was told about.
class ListeningSource : public PlainSource
{
public:
	std::vector<unsigned int> mHeard;
	void sourceStopped_internal(unsigned int aSourceId) override { mHeard.push_back(aSourceId); }
};

// Only the address of this filter matters, as the slot test compares pointers and plays nothing.
class NullFilter : public Filter
{
public:
	FilterInstance *makeInstance() override { return nullptr; }
};

// The largest unsigned 64-bit value: no seek in these tests can drain such an instance, so no read
// is short and hasFinished() stays false.
constexpr unsigned long long ENDLESS = ~0ull;
} // namespace

TEST(AudioSourceBase, NewSourceAndInstanceHaveTheirDefaults)
{
	PlainSource source;
	EXPECT_EQ(source.mFlags, 0u);
	EXPECT_FLOAT_EQ(source.mNativeRate, 44100.0f);
	EXPECT_FLOAT_EQ(source.mVolume, 1.0f);
	EXPECT_EQ(source.mChannels, 1u);
	// 0 stands for "no id yet"; playing the source gives it one, as the id tests show.
	EXPECT_EQ(source.mSourceId, 0u);
	EXPECT_FLOAT_EQ(source.m3dMinDistance, 1.0f);
	EXPECT_FLOAT_EQ(source.m3dMaxDistance, 1000000.0f);
	EXPECT_FLOAT_EQ(source.m3dRolloff, 1.0f);
	EXPECT_EQ(source.m3dAttenuationModel, 0u);
	EXPECT_FLOAT_EQ(source.m3dDopplerFactor, 1.0f);
	EXPECT_EQ(source.mEngine, nullptr);
	EXPECT_DOUBLE_EQ(source.getLoopPoint(), 0.0);

	RecordingInstance instance(0, false, 1, 44100.0f);
	EXPECT_EQ(instance.mOwnerBus, 0xFFFFFFFFu);
	EXPECT_FLOAT_EQ(instance.mOverallVolume, 0.0f);
	// The instance was built with aCanRestart false, so this call reaches the base class
	// restart().
	EXPECT_EQ(instance.restart(), NOT_IMPLEMENTED);
	EXPECT_FLOAT_EQ(instance.getInfo(3), 0.0f);
	EXPECT_FALSE(instance.isBus_internal());
}

// Runs each setter both ways on a fresh source. Lambdas without captures convert to plain function
// pointers, which is why the table can hold them.
TEST(AudioSourceBase, FlagSettersSetAndClearTheirBits)
{
	struct Case
	{
		const char *name;
		void (*set)(AudioSource &, bool);
		unsigned int bit;
		// False where the flag stores the opposite of the argument: setAutoStop(true) has to clear
		// NO_AUTOSTOP, and setAutoStop(false) has to set it.
		bool bitMeansTrue;
	};
	const Case cases[] = {
	    {"looping", [](AudioSource &s, bool v) { s.setLooping(v); }, AudioSource::SRC_LOOP, true},
	    {"single", [](AudioSource &s, bool v) { s.setSingleInstance(v); }, AudioSource::SRC_SINGLE, true},
	    {"autostop", [](AudioSource &s, bool v) { s.setAutoStop(v); }, AudioSource::NO_AUTOSTOP, false},
	    {"relative", [](AudioSource &s, bool v) { s.set3dListenerRelative(v); }, AudioSource::REL_LISTENER, true},
	    {"delay", [](AudioSource &s, bool v) { s.set3dDistanceDelay(v); }, AudioSource::SRC_TRAVEL_DELAY, true},
	    {"visuals", [](AudioSource &s, bool v) { s.setVisualizationEnable(v); }, AudioSource::SRC_VISUALS, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		PlainSource source;
		// With the upper 16 bits already set, a setter that assigns the whole word instead of
		// changing its own bit is caught by the last check of the round.
		source.mFlags = 0xFFFF0000; // other bits stay
		c.set(source, true);
		EXPECT_EQ((source.mFlags & c.bit) != 0, c.bitMeansTrue);
		c.set(source, false);
		EXPECT_EQ((source.mFlags & c.bit) != 0, !c.bitMeansTrue);
		EXPECT_EQ(source.mFlags & 0xFFFF0000, 0xFFFF0000u);
	}

	PlainSource source;
	// One call decides both bits, the first argument TICK_WHEN_INAUDIBLE and the second
	// KILL_WHEN_INAUDIBLE. A false argument clears its bit, so nothing lingers from the call
	// before.
	source.setInaudibleBehavior(true, true);
	EXPECT_EQ(source.mFlags, (unsigned)(AudioSource::TICK_WHEN_INAUDIBLE | AudioSource::KILL_WHEN_INAUDIBLE));
	source.setInaudibleBehavior(false, true);
	EXPECT_EQ(source.mFlags, (unsigned)AudioSource::KILL_WHEN_INAUDIBLE);
	source.setInaudibleBehavior(true, false);
	EXPECT_EQ(source.mFlags, (unsigned)AudioSource::TICK_WHEN_INAUDIBLE);
}

TEST(AudioSourceBase, ValueSettersKeepTheLastFiniteValue)
{
	PlainSource source;
	source.setVolume(0.5f);
	source.setVolume(NAN);
	source.setVolume(INFINITY);
	EXPECT_FLOAT_EQ(source.mVolume, 0.5f);
	source.setVolume(-2.0f); // finite values are the user's to choose
	EXPECT_FLOAT_EQ(source.mVolume, -2.0f);
	source.setLoopPoint(1.25);
	source.setLoopPoint(NAN);
	EXPECT_DOUBLE_EQ(source.getLoopPoint(), 1.25);
	source.set3dMinMaxDistance(2.0f, 20.0f);
	// One bad argument rejects the whole call: the distances stay 2 and 20, although 30 would be
	// valid by itself. The next call tries the same with the bad value second.
	source.set3dMinMaxDistance(NAN, 30.0f);
	source.set3dMinMaxDistance(3.0f, INFINITY);
	EXPECT_FLOAT_EQ(source.m3dMinDistance, 2.0f);
	EXPECT_FLOAT_EQ(source.m3dMaxDistance, 20.0f);
	source.set3dAttenuation(ATTEN_INVERSE, 0.5f);
	// The model is valid here but the rolloff is not, so neither is stored and the model stays
	// ATTEN_INVERSE.
	source.set3dAttenuation(ATTEN_LINEAR, NAN);
	EXPECT_EQ(source.m3dAttenuationModel, (unsigned)ATTEN_INVERSE);
	EXPECT_FLOAT_EQ(source.m3dRolloff, 0.5f);
	source.set3dDopplerFactor(2.0f);
	source.set3dDopplerFactor(-INFINITY);
	EXPECT_FLOAT_EQ(source.m3dDopplerFactor, 2.0f);
}

TEST(AudioSourceBase, FilterSlotsOutsideTheRangeAreIgnored)
{
	PlainSource source;
	NullFilter a;
	NullFilter b;
	source.setFilter(0, &a);
	source.setFilter(7, &b);
	// Slots run from 0 to 7. 8 is the first index outside, and 0xFFFFFFFF would slip through a
	// signed comparison as -1.
	source.setFilter(8, &b);
	source.setFilter(0xFFFFFFFF, &b);
	EXPECT_EQ(source.mFilter[0], &a);
	EXPECT_EQ(source.mFilter[7], &b);
	for (unsigned int i = 1; i < 7; i++)
		EXPECT_EQ(source.mFilter[i], nullptr);
	source.setFilter(0, nullptr);
	EXPECT_EQ(source.mFilter[0], nullptr);
}

TEST(AudioSourceBase, InitCopiesWhatAVoiceInherits)
{
	struct Case
	{
		unsigned int sourceFlags;
		unsigned int voiceFlags;
	};
	// SRC_SINGLE, SRC_VISUALS and SRC_TRAVEL_DELAY leave no trace in the voice. The last row sets
	// nine source bits at once and expects six in the voice, which agrees with the three flags
	// that are dropped.
	const Case cases[] = {
	    {AudioSource::SRC_LOOP, AudioSourceInstance::LOOPING},
	    {AudioSource::SRC_SINGLE, 0},
	    {AudioSource::SRC_VISUALS, 0},
	    {AudioSource::SRC_TRAVEL_DELAY, 0},
	    {AudioSource::IS_3D | AudioSource::REL_LISTENER,
	     AudioSourceInstance::IS_3D | AudioSourceInstance::REL_LISTENER},
	    {AudioSource::KILL_WHEN_INAUDIBLE | AudioSource::TICK_WHEN_INAUDIBLE | AudioSource::NO_AUTOSTOP,
	     AudioSourceInstance::KILL_WHEN_INAUDIBLE | AudioSourceInstance::TICK_WHEN_INAUDIBLE |
	         AudioSourceInstance::NO_AUTOSTOP},
	    {0x1FF, 0x1D9},
	};
	for (const Case &c : cases)
	{
		// Six channels at 8000 Hz differ from the one channel at 44100 Hz the instance is built
		// with, so matching values afterwards can only have come from init().
		TestSource source([](unsigned long long, unsigned int) { return 0.0f; }, 0, 6, 8000.0f);
		source.mFlags = c.sourceFlags;
		source.setLoopPoint(0.75);
		RecordingInstance instance(0, false, 1, 44100.0f);
		// init() must add the inherited flags to those already there; plain assignment would lose
		// PROTECTED.
		instance.mFlags = AudioSourceInstance::PROTECTED; // set by the instance's own constructor
		// Values other than zero make the reset of time and position visible.
		instance.mStreamTime = 5;
		instance.mStreamPosition = 6;
		instance.init(source, 1234);
		EXPECT_EQ(instance.mFlags, c.voiceFlags | AudioSourceInstance::PROTECTED) << std::hex << c.sourceFlags;
		EXPECT_EQ(instance.mPlaySerial, 1234u);
		EXPECT_EQ(instance.mChannels, 6u);
		EXPECT_FLOAT_EQ(instance.mNativeRate, 8000.0f);
		EXPECT_FLOAT_EQ(instance.mSamplerate, 8000.0f);
		EXPECT_DOUBLE_EQ(instance.mStreamTime, 0.0);
		EXPECT_DOUBLE_EQ(instance.mStreamPosition, 0.0);
		EXPECT_DOUBLE_EQ(instance.mLoopPoint, 0.75);
	}
}

// The discard is the target time multiplied by the native rate, and the largest request is the
// smaller of 512 and scratch / channels. For example, 1.5 s * 44100 gives 66150 samples, and a
// scratch of 600 floats shared by two channels gives 300 per call.
TEST(AudioSourceSeek, ForwardSeekDiscardsInBoundedChunks)
{
	struct Case
	{
		const char *name;
		unsigned int channels;
		float rate;
		float speed;
		double target;
		unsigned int scratch;
		unsigned long long discard;
		unsigned int chunk; // largest request per call
	};
	const Case cases[] = {
	    {"1.5 s mono", 1, 44100, 1, 1.5, 4096, 66150, 512},
	    {"small scratch", 1, 44100, 1, 1.5, 300, 66150, 300},
	    {"stereo shares the scratch", 2, 44100, 1, 1.0, 600, 44100, 300},
	    {"eight channels", 8, 44100, 1, 0.1, 4096, 4410, 512},
	    {"double speed still counts source seconds", 1, 22050, 2, 1.0, 4096, 22050, 512},
	    {"large scratch still 512", 1, 48000, 1, 0.5, 1u << 20, 24000, 512},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		RecordingInstance instance(ENDLESS, false, c.channels, c.rate * c.speed);
		// The current rate is c.rate * c.speed while the native rate stays c.rate. At double
		// speed, one second from 22050 Hz must still discard 22050 samples, not 44100.
		instance.mNativeRate = c.rate; // playing at c.speed times the native rate
		std::vector<float> scratch(c.scratch, 0.0f);
		EXPECT_EQ(instance.seek(c.target, scratch.data(), c.scratch), NO_ERROR);
		EXPECT_EQ(instance.discarded(), c.discard);
		unsigned int largest = 0;
		for (size_t i = 0; i < instance.mRequests.size(); i++)
		{
			largest = std::max(largest, instance.mRequests[i]);
			// A stride equal to the request means the final, shorter chunk is packed as tightly as
			// the full ones.
			EXPECT_EQ(instance.mStrides[i], instance.mRequests[i]) << "the scratch is packed per call";
		}
		EXPECT_EQ(largest, c.chunk);
		EXPECT_DOUBLE_EQ(instance.mStreamPosition, c.target);
		EXPECT_EQ(instance.mRestarts, 0u);
	}
}

TEST(AudioSourceSeek, SeekingFromAPositionDiscardsOnlyTheDifference)
{
	RecordingInstance instance(ENDLESS, true, 1, 1000.0f);
	std::vector<float> scratch(4096);
	ASSERT_EQ(instance.seek(2.0, scratch.data(), 4096), NO_ERROR);
	// Without this, discarded() would also count the 2000 samples of the first seek. The next one
	// moves from 2.0 s to 2.5 s, and 0.5 s * 1000 Hz is 500.
	instance.mRequests.clear();
	ASSERT_EQ(instance.seek(2.5, scratch.data(), 4096), NO_ERROR);
	EXPECT_EQ(instance.discarded(), 500u);
	EXPECT_EQ(instance.mRestarts, 0u);
	instance.mRequests.clear();
	ASSERT_EQ(instance.seek(1.0, scratch.data(), 4096), NO_ERROR) << "backwards restarts and discards from 0";
	// mRestarts is not reset between seeks, so it reaches 1 here and 2 after the seek to the same
	// place.
	EXPECT_EQ(instance.mRestarts, 1u);
	EXPECT_EQ(instance.discarded(), 1000u);
	instance.mRequests.clear();
	ASSERT_EQ(instance.seek(1.0, scratch.data(), 4096), NO_ERROR) << "to the same place: restart too";
	EXPECT_EQ(instance.mRestarts, 2u);
	EXPECT_DOUBLE_EQ(instance.mStreamPosition, 1.0);
}

TEST(AudioSourceSeek, RefusedSeeksLeaveTheVoiceWhereItWas)
{
	struct Case
	{
		const char *name;
		double target;
		bool canRestart;
		unsigned int scratch; // 0: no scratch at all
		result outcome;
	};
	// The rows with an invalid target can all restart, so their refusal has to come from the check
	// of the target. 1e12 s at 44100 Hz would be 4.4e16 samples, at most 512 per call.
	const Case cases[] = {
	    {"backwards without restart", 0.5, false, 4096, NOT_IMPLEMENTED},
	    {"to the current place without restart", 1.0, false, 4096, NOT_IMPLEMENTED},
	    {"not a number", NAN, true, 4096, INVALID_PARAMETER},
	    {"infinite", INFINITY, true, 4096, INVALID_PARAMETER},
	    {"negative", -1.0, true, 4096, INVALID_PARAMETER},
	    {"a discard that would not end", 1e12, true, 4096, INVALID_PARAMETER},
	    {"forwards without scratch", 2.0, true, 0, INVALID_PARAMETER},
	    {"scratch smaller than one frame", 2.0, true, 1, INVALID_PARAMETER},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Two channels make the last row meaningful: a scratch of one float holds 1 / 2 = 0
		// samples per channel, and a discard in chunks of 0 would never advance.
		RecordingInstance instance(ENDLESS, c.canRestart, 2, 44100.0f);
		std::vector<float> scratch(4096);
		instance.mStreamPosition = 1.0;
		// 777 is only a marker and does not match the position of 1.0 s. A restart or a read
		// before the refusal would change it.
		instance.mDelivered = 777;
		EXPECT_EQ(instance.seek(c.target, c.scratch ? scratch.data() : nullptr, c.scratch), c.outcome);
		EXPECT_DOUBLE_EQ(instance.mStreamPosition, 1.0);
		EXPECT_EQ(instance.mDelivered, 777u);
		EXPECT_EQ(instance.mRestarts, 0u);
		EXPECT_TRUE(instance.mRequests.empty());
	}

	// A restart-only seek needs no scratch.
	RecordingInstance instance(ENDLESS, true, 1, 44100.0f);
	// Going back to 0 leaves nothing to discard after the restart, so the null scratch is
	// accepted.
	instance.mStreamPosition = 3.0;
	EXPECT_EQ(instance.seek(0.0, nullptr, 0), NO_ERROR);
	EXPECT_EQ(instance.mRestarts, 1u);
}

TEST(AudioSourceSeek, SeekPastTheEndStopsAtTheFirstShortRead)
{
	RecordingInstance instance(1000, false, 1, 44100.0f);
	std::vector<float> scratch(4096);
	// 100 s would be 4410000 samples but only 1000 exist. The short read ends the loop without an
	// error, and the position still becomes the requested 100 s.
	EXPECT_EQ(instance.seek(100.0, scratch.data(), (unsigned int)scratch.size()), NO_ERROR);
	ASSERT_EQ(instance.mRequests.size(), 2u) << "512, then a short 488 of 512, then no more";
	EXPECT_EQ(instance.mDelivered, 1000u);
	EXPECT_TRUE(instance.hasFinished());
	EXPECT_DOUBLE_EQ(instance.mStreamPosition, 100.0);
}

// The using directive makes the class Cantabo visible beside the namespace of the same name.
// Writing ::Cantabo::Cantabo starts the lookup at global scope, where the namespace is found first
// and the name is not ambiguous.
TEST(AudioSourceIds, IdsComeFromOneProcessWideCounter)
{
	::Cantabo::Cantabo a;
	::Cantabo::Cantabo b;
	CantaboTest::initOffline(a);
	CantaboTest::initOffline(b);
	TestSource first([](unsigned long long, unsigned int) { return 0.0f; });
	TestSource second([](unsigned long long, unsigned int) { return 0.0f; });
	a.play(first);
	b.play(second);
	EXPECT_NE(first.mSourceId, 0u);
	// The two sources play on different engines, so a counter kept per engine would give them
	// equal ids.
	EXPECT_GT(second.mSourceId, first.mSourceId);
	// The call takes an id out of the sequence, so whichever source is played next for the first
	// time gets a higher one.
	const unsigned int next = AudioSource::nextSourceId_internal();
	EXPECT_GT(next, second.mSourceId);
	const unsigned int kept = first.mSourceId;
	a.play(first);
	EXPECT_EQ(first.mSourceId, kept) << "a source keeps its id";
}

TEST(AudioSourceIds, StoppingASourceTellsTheOthers)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	ListeningSource listener;
	TestSource played([](unsigned long long, unsigned int) { return 0.0f; });
	TestSource never([](unsigned long long, unsigned int) { return 0.0f; });
	never.stop();
	EXPECT_TRUE(listener.mHeard.empty()) << "a source that never played has no instances anywhere";
	engine.play(played);
	played.stop();
	// The listener has never been played and holds no instance, yet it is told: the notice goes to
	// other sources whatever their own state.
	ASSERT_EQ(listener.mHeard.size(), 1u);
	EXPECT_EQ(listener.mHeard[0], played.mSourceId);
	const unsigned int id = played.mSourceId;
	{
		TestSource doomed([](unsigned long long, unsigned int) { return 0.0f; });
		engine.play(doomed);
		// Cleared after play(), so whatever is heard next comes from the destructor of doomed at
		// the end of this block.
		listener.mHeard.clear();
	}
	// At least one, not exactly one: destruction may give the notice more than once.
	ASSERT_GE(listener.mHeard.size(), 1u) << "destruction stops the source";
	EXPECT_NE(listener.mHeard[0], id);
	listener.mHeard.clear();
	listener.stop(); // never played itself: tells nobody, hears nothing
	EXPECT_TRUE(listener.mHeard.empty());
}

TEST(AudioSourceVoices, AutoStopDecidesWhetherAFinishedVoiceStays)
{
	struct Case
	{
		bool autoStop;
		bool looping;
		bool stays;
	};
	// In the third row looping wins over autostop: a voice that loops does not reach an end at
	// which it could be removed.
	const Case cases[] = {{true, false, false}, {false, false, true}, {true, true, true}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "autostop " << c.autoStop << ", looping " << c.looping);
		::Cantabo::Cantabo engine;
		CantaboTest::initOffline(engine, 44100, 512);
		TestSource blip([](unsigned long long, unsigned int) { return 0.5f; }, 100);
		blip.setAutoStop(c.autoStop);
		blip.setLooping(c.looping);
		const handle h = engine.play(blip);
		// Three blocks are 1536 frames, well beyond the 100 samples of the source.
		for (int block = 0; block < 3; block++)
			CantaboTest::mixFrames(engine, 512);
		EXPECT_EQ(engine.isValidVoiceHandle(h), c.stays);
		// The looping voice is left out because it goes on producing 0.5 and would fail the check
		// for silence.
		if (c.stays && !c.looping)
		{
			const std::vector<float> out = CantaboTest::mixFrames(engine, 512);
			for (float sample : out)
				ASSERT_EQ(sample, 0.0f) << "a finished voice that stays is silent";
		}
	}
}

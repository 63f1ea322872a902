// Buses and queues replayed, refilled and moved between engines while other threads mix them
// (ThreadSanitizer runs these), and seeks on buses and endless sources that end in bounded time.
#include "cantabo_bus.h"
#include "cantabo_engine.h"
#include "cantabo_queue.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Cantabo;
using CantaboTest::MixingThread;
using CantaboTest::TestSource;

namespace
{
constexpr unsigned int DEVICE_PAUSE_US = 200; // a mixing thread rests this long, as one waiting for its device
constexpr int ROUNDS = 300;
// Rounds of the tests that let a voice end on the mixer while this thread only sleeps: nothing then
// orders the mixer's last touch of the source before this thread's next one but the engine's code.
constexpr int SLEEPING_ROUNDS = 60;
constexpr auto LET_IT_END = std::chrono::milliseconds(5);
// A seek that mixed and discarded everything in between took minutes; a bounded one takes a
// fraction of a second. The limit is generous so that a loaded machine or a sanitizer cannot fail it.
constexpr double SEEK_LIMIT_SECONDS = 10.0;

float half(unsigned long long, unsigned int)
{
	return 0.5f;
}

template <class Call> double timed(Call aCall)
{
	const auto start = std::chrono::steady_clock::now();
	aCall();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// A queue whose voice ended on the mixing thread (its one-sample sound played out) is played again:
// the new instance reads whether the queue still has a voice under the mutex.
TEST(QueueThread, ReplayAfterTheVoiceEndedOnTheMixer)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	Queue queue;
	TestSource blip(half, 1);
	MixingThread mixer(engine, 256, DEVICE_PAUSE_US);
	for (int round = 0; round < SLEEPING_ROUNDS; round++)
	{
		ASSERT_NE(engine.play(queue), 0u);
		ASSERT_EQ(queue.play(blip), NO_ERROR);
		std::this_thread::sleep_for(LET_IT_END);
	}
}

// A bus whose voice a scheduled stop ended on the mixing thread is played again.
TEST(BusThread, ReplayAfterAScheduledStopOnTheMixer)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	Bus bus;
	TestSource tone(half);
	MixingThread mixer(engine, 256, DEVICE_PAUSE_US);
	for (int round = 0; round < SLEEPING_ROUNDS; round++)
	{
		const handle voice = engine.play(bus);
		ASSERT_NE(voice, 0u);
		bus.play(tone);
		engine.scheduleStop(voice, 0.001);
		std::this_thread::sleep_for(LET_IT_END);
	}
}

// A bus played on the engine and queued again and again while the bus voice mixes: queueing it
// no longer rewrites the engine the bus plays on.
TEST(QueueThread, QueueingAPlayingBusLeavesItsEngineAlone)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	Queue queue;
	Bus bus;
	TestSource tone(half);
	ASSERT_NE(engine.play(queue), 0u);
	MixingThread mixer(engine, 256, DEVICE_PAUSE_US);
	for (int round = 0; round < ROUNDS; round++)
	{
		ASSERT_NE(engine.play(bus), 0u);
		bus.play(tone);
		queue.play(bus); // the ring may be full: that is refused, which is fine here
		mixer.waitBlocks(1);
	}
}

// A bus queued on engine A, mixed there by A's thread, is played on engine B (mixed by a thread of
// its own): the queued instance on A ends before the bus moves, so A never mixes B's voices and
// nothing walks B's table without B's mutex.
TEST(BusThread, MovingAQueuedBusToAnotherEngine)
{
	::Cantabo::Cantabo a, b;
	CantaboTest::initOffline(a, 44100, 256);
	CantaboTest::initOffline(b, 44100, 256);
	Queue queue;
	Bus bus;
	TestSource tone(half);
	TestSource blip(half, 1); // B's mixer ends these all the time, writing B's voice table
	ASSERT_NE(a.play(queue), 0u);
	MixingThread mixerA(a, 256, DEVICE_PAUSE_US);
	MixingThread mixerB(b, 256, DEVICE_PAUSE_US);
	for (int round = 0; round < ROUNDS; round++)
	{
		ASSERT_EQ(queue.play(bus), NO_ERROR) << "round " << round;
		EXPECT_EQ(bus.mEngine, &a);
		mixerA.waitBlocks(1);
		const handle onB = b.play(bus);
		ASSERT_NE(onB, 0u);
		EXPECT_EQ(bus.mEngine, &b);
		EXPECT_EQ(queue.getQueueCount(), 0u) << "the queued bus ended when the bus moved";
		bus.play(tone);
		for (int i = 0; i < 16; i++)
			b.play(blip);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

// A seek on a bus moves the voices playing into it on by seeking each of them, so even a target
// 27 hours ahead with many voices returns at once; the voices land where the bus went (these end
// on the way, so their seeks stop there).
TEST(BusSeek, SeekMovesTheVoicesOnInsteadOfMixingEverything)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	Bus bus;
	// 64 voices of 2000 samples: fewer than a seek always discards, so every voice lands exactly.
	TestSource shortOne(half, 2000);
	const handle busVoice = engine.play(bus);
	ASSERT_NE(busVoice, 0u);
	std::vector<handle> voices;
	for (int i = 0; i < 64; i++)
		voices.push_back(bus.play(shortOne));
	CantaboTest::mixFrames(engine, 256);
	EXPECT_LT(timed([&] { EXPECT_EQ(engine.seek(busVoice, 97000), NO_ERROR); }), SEEK_LIMIT_SECONDS);
	EXPECT_DOUBLE_EQ(engine.getStreamPosition(busVoice), 97000.0);
	for (handle h : voices)
		EXPECT_NEAR(engine.getStreamPosition(h), 97000.0, 0.1) << "a voice on the bus was left behind";
	EXPECT_EQ(engine.seek(busVoice, 10), NOT_IMPLEMENTED) << "a bus cannot go back";
}

// An endless source cannot be discarded up to a target days ahead: the seek gives up in bounded time
// with INVALID_PARAMETER, and the voice stays where the discard got to. So does a bus of such voices.
TEST(BusSeek, SeeksThatCannotEndAreBounded)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	TestSource endless(half);
	const handle voice = engine.play(endless);
	EXPECT_LT(timed([&] { EXPECT_EQ(engine.seek(voice, 90000), INVALID_PARAMETER); }), SEEK_LIMIT_SECONDS);
	const double reached = engine.getStreamPosition(voice);
	EXPECT_GT(reached, 0.0);
	EXPECT_LT(reached, 90000.0);
	EXPECT_EQ(engine.seek(voice, reached + 1), NO_ERROR) << "a near target is still reached";

	Bus bus;
	const handle busVoice = engine.play(bus);
	for (int i = 0; i < 64; i++)
		bus.play(endless);
	EXPECT_LT(timed([&] { EXPECT_EQ(engine.seek(busVoice, 97000), INVALID_PARAMETER); }), SEEK_LIMIT_SECONDS);
}

// The audio path allocates nothing: the heap calls of this program are counted while the mixer runs
// with many voices, filters, fades and loops.
#include "cantabo_heap_counter.h"
#include "test_mixer_support.h"
#include "cantabo_bus.h"
#include "cantabo_fftfilter.h"
#include "cantabo_queue.h"
#include "cantabo_noise.h"
#include "cantabo_openmpt.h"
#include "cantabo_sfxr.h"
#include "cantabo_speech_instance.h"
#include "cantabo_vic.h"
#include "cantabo_vizsn.h"
#include "cantabo_mod_fixture.h"
#include "cantabo_every_filter.h"
#include "cantabo_ay_player.h"
#include "cantabo_monotone.h"
#include "cantabo_monotone_fixture.h"
#include "cantabo_tedsid.h"
#include "cantabo_chipsound.h"

#include <atomic>
#include <thread>

namespace
{
using namespace MixerTest;
using CantaboTest::TestSource;
namespace HeapCounter = CantaboTest::HeapCounter;

class MixNoAlloc : public OfflineEngine
{
};

TEST_F(MixNoAlloc, CountingSeesAnAllocation)
{
	HeapCounter::start();
	int *volatile p = new int(3); // kept, so that the allocation cannot be left out
	const unsigned long calls = HeapCounter::stop();
	delete p;
	EXPECT_EQ(calls, 1u);
}

// The frees of the counting thread are counted apart; another thread's heap calls are not counted
// (the engine's worker threads allocate beside the mixer).
TEST_F(MixNoAlloc, CountingSeesTheFreesOfItsOwnThreadOnly)
{
	std::atomic<int> step{0};
	std::thread other([&step] {
		while (step.load() != 1)
			std::this_thread::yield();
		int *volatile theirs = new int(2);
		delete theirs;
		step.store(2);
	});
	int *volatile mine = new int(1);
	HeapCounter::start();
	delete mine;
	step.store(1);
	while (step.load() != 2)
		std::this_thread::yield();
	const unsigned long calls = HeapCounter::stop();
	const unsigned long frees = HeapCounter::frees();
	other.join();
	EXPECT_EQ(calls, 0u);
	EXPECT_EQ(frees, 1u);
}

TEST_F(MixNoAlloc, MixingManyVoicesWithFiltersFadesAndLoopsAllocatesNothing)
{
	start(2, Cantabo::FLAG_VISUALIZATION | Cantabo::FLAG_ROUNDOFF_CLIP, 44100, Cantabo::RESAMPLE_LINEAR);
	ASSERT_EQ(engine().setMaxActiveVoiceCount(64), Cantabo::NO_ERROR);
	Cantabo::FFTFilter spectral;
	Scale half(0.5f);
	TestSource mono(smooth, 0, 1, 48000.0f);
	TestSource stereo(smooth, 0, 2, 22050.0f);
	TestSource shortLoop(smooth, 700, 1, 44100.0f);
	TestSource finite(smooth, 3000, 2, 32000.0f);
	TestSource filtered(smooth, 0, 2, 44100.0f);
	shortLoop.setLooping(true);
	shortLoop.setLoopPoint(0.003);
	filtered.setFilter(0, &spectral);
	filtered.setFilter(3, &half);
	Cantabo::Bus bus;
	handle busVoice = engine().play(bus);
	ASSERT_NE(busVoice, 0u);

	std::vector<handle> voices;
	for (int i = 0; i < 20; i++)
	{
		voices.push_back(engine().play(mono, 0.2f, -0.5f));
		voices.push_back(engine().play(stereo, 0.2f, 0.3f));
		voices.push_back(engine().play(shortLoop, 0.1f));
		voices.push_back(engine().play(finite, 0.1f));
	}
	// Loud enough to stay among the mixed voices: a filter instance sizes its buffers on its first block.
	for (int i = 0; i < 4; i++)
		voices.push_back(engine().play(filtered, 0.9f));
	for (int i = 0; i < 4; i++)
		voices.push_back(bus.play(mono, 0.3f));
	engine().setGlobalFilter(0, &spectral);
	for (size_t i = 0; i < voices.size(); i += 3)
	{
		engine().fadeVolume(voices[i], 0.0f, 0.5);
		engine().oscillatePan(voices[i + 1], -1.0f, 1.0f, 0.3);
		engine().oscillateRelativePlaySpeed(voices[i + 2], 0.5f, 1.5f, 0.2);
	}
	engine().scheduleStop(voices[5], 0.1);
	engine().schedulePause(voices[6], 0.1);
	engine().fadeGlobalVolume(0.5f, 1.0);
	engine().fadeFilterParameter(0, 0, 0, 0.2f, 1.0);

	std::vector<float> out(2048 * 2);
	std::vector<short> out16(2048 * 2);
	engine().mix(out.data(), 2048); // filter instances size their buffers on their first block
	HeapCounter::start();
	for (int block = 0; block < 30; block++)
	{
		engine().setMainResampler(block % 3);
		if (block % 2)
			engine().mix(out.data(), 2048);
		else
			engine().mixSigned16(out16.data(), 1500);
	}
	EXPECT_EQ(HeapCounter::stop(), 0u);
	EXPECT_FALSE(engine().isValidVoiceHandle(voices[5]));
	EXPECT_GT(engine().getLoopCount(voices[2]), 0u);
	EXPECT_EQ(engine().getActiveVoiceCount(), 64u);
}

// Queued sounds that follow each other (the finished ones let go of inside the block), 3D voices
// with doppler in a bus, and a low-rate sound that outlasts its source block, all mixed without
// allocating or freeing.
TEST_F(MixNoAlloc, QueuesAndMovingSoundsInABusAllocateNothing)
{
	start(2, 0, 44100, Cantabo::RESAMPLE_CATMULL_ROM);
	Cantabo::Queue queue;
	ASSERT_EQ(queue.setParams(22050.0f, 2), Cantabo::NO_ERROR);
	ASSERT_NE(engine().play(queue), 0u);
	std::vector<std::unique_ptr<TestSource>> queued;
	for (unsigned int i = 0; i < 12; i++)
	{
		queued.emplace_back(new TestSource(smooth, 300 + 250 * i, 2, 22050.0f));
		ASSERT_EQ(queue.play(*queued.back()), Cantabo::NO_ERROR);
	}
	Cantabo::Bus bus;
	ASSERT_NE(engine().play(bus), 0u);
	TestSource moving(smooth, 0, 1, 48000.0f);
	TestSource lowRate(smooth, 400, 1, 4000.0f);
	std::vector<handle> voices;
	for (int i = 0; i < 6; i++)
		voices.push_back(bus.play3d(moving, 5.0f * (float)i - 10.0f, 0, -3, 20.0f, 0, 0, 0.3f));
	ASSERT_NE(bus.play(lowRate, 0.5f), 0u);

	std::vector<float> out(2048 * 2);
	HeapCounter::start();
	for (int block = 0; block < 20; block++)
		engine().mix(out.data(), 2048);
	EXPECT_EQ(HeapCounter::stop(), 0u);
	EXPECT_EQ(HeapCounter::frees(), 0u) << "the sounds that ended are destroyed on a user's thread";
	EXPECT_EQ(queue.getQueueCount(), 0u) << "every queued sound was played through";
	EXPECT_GT(voice(voices[0])->mSamplerate, 48000.0f) << "an approaching sound plays faster";
}
// Speech voices synthesize whole elements into the buffer they were given when they started, also
// when the speed changes under them and when they finish.
TEST_F(MixNoAlloc, SpeakingVoicesAllocateNothing)
{
	start(2, 0, 44100, Cantabo::RESAMPLE_LINEAR);
	Cantabo::Speech speech;
	ASSERT_EQ(speech.setText("Twenty five people spoke at once, then one more."), Cantabo::NO_ERROR);
	for (int i = 0; i < 4; i++)
		ASSERT_NE(engine().play(speech, 0.2f), 0u);
	std::vector<float> out(2048 * 2);
	engine().mix(out.data(), 2048);
	HeapCounter::start();
	for (int block = 0; block < 40; block++)
	{
		if (block == 10)
			speech.setParams(1800, 3.0f, 1.0f, Cantabo::KW_SAW);
		if (block == 20)
			speech.setParams(1000, 200.0f, 0.0f, Cantabo::KW_SQUARE);
		engine().mix(out.data(), 2048);
	}
	EXPECT_EQ(HeapCounter::stop(), 0u);
}
// Vizsn voices synthesize whole sounds into their own buffer and end with their text.
TEST_F(MixNoAlloc, VizsnVoicesAllocateNothing)
{
	start(2, 0, 44100, Cantabo::RESAMPLE_LINEAR);
	Cantabo::Vizsn vizsn;
	vizsn.setText("tama on kissa");
	std::vector<handle> voices;
	for (int i = 0; i < 4; i++)
		voices.push_back(engine().play(vizsn, 0.2f));
	std::vector<float> out(2048 * 2);
	engine().mix(out.data(), 2048);
	HeapCounter::start();
	for (int block = 0; block < 60; block++)
		engine().mix(out.data(), 2048);
	EXPECT_EQ(HeapCounter::stop(), 0u);
	EXPECT_FALSE(engine().isValidVoiceHandle(voices[0])) << "the voices ended with their text";
}

// The synthesizers and the module player: effects that end and effects that loop, noise, the VIC
// chip with every channel on, and tracker modules, mixed without allocating once every voice has
// made its first block (the modules wrap round in the test after it).
TEST_F(MixNoAlloc, SynthesizersAndModulesAllocateNothing)
{
	start(2, 0, 48000, Cantabo::RESAMPLE_LINEAR);
	Cantabo::Sfxr once, looping;
	ASSERT_EQ(once.loadPreset(Cantabo::SFXR_EXPLOSION, 3), Cantabo::NO_ERROR);
	ASSERT_EQ(looping.loadPreset(Cantabo::SFXR_BLIP, 6), Cantabo::NO_ERROR);
	looping.setLooping(true);
	Cantabo::Noise noise;
	noise.setType(Cantabo::NOISE_BROWNISH);
	Cantabo::Vic vic;
	for (int reg = 0; reg < 4; reg++)
		vic.setRegister(reg, (unsigned char)(200 + reg));
	const std::vector<unsigned char> module = ModFixture::makeModule();
	Cantabo::Openmpt song, loopingSong;
	ASSERT_EQ(song.loadMem(module.data(), (unsigned int)module.size(), true, false), Cantabo::NO_ERROR);
	ASSERT_EQ(loopingSong.loadMem(module.data(), (unsigned int)module.size(), true, false), Cantabo::NO_ERROR);
	loopingSong.setLooping(true);
	std::vector<handle> voices;
	for (Cantabo::AudioSource *source :
		std::vector<Cantabo::AudioSource *>{&once, &looping, &noise, &vic, &song, &loopingSong})
		voices.push_back(engine().play(*source, 0.3f));
	for (handle h : voices)
		ASSERT_NE(h, 0u);

	std::vector<float> out(2048 * 2);
	engine().mix(out.data(), 2048);
	HeapCounter::start();
	// Long enough for the explosion to end and the blip to start over many times, not for the song.
	for (int block = 0; block < 18; block++)
		engine().mix(out.data(), 2048);
	EXPECT_EQ(HeapCounter::stop(), 0u);
	EXPECT_FALSE(engine().isValidVoiceHandle(voices[0]));
	EXPECT_GT(engine().getLoopCount(voices[1]), 10u);
	EXPECT_TRUE(engine().isValidVoiceHandle(voices[4]));
	EXPECT_TRUE(engine().isValidVoiceHandle(voices[2]));
	EXPECT_TRUE(engine().isValidVoiceHandle(voices[3]));
}

// A looping module wraps round again and again, and a module that had ended plays again once its
// voice is told to loop: libopenmpt allocates at both, but on the worker that renders ahead, never
// on the thread that mixes, which neither allocates nor frees.
TEST_F(MixNoAlloc, ModulesWrappingRoundAndStartingOverAllocateNothing)
{
	start(2, 0, 48000, Cantabo::RESAMPLE_LINEAR);
	const std::vector<unsigned char> module = ModFixture::makeModule();
	Cantabo::Openmpt looping, once;
	ASSERT_EQ(looping.loadMem(module.data(), (unsigned int)module.size(), true, false), Cantabo::NO_ERROR);
	ASSERT_EQ(once.loadMem(module.data(), (unsigned int)module.size(), true, false), Cantabo::NO_ERROR);
	looping.setLooping(true);
	once.setAutoStop(false);
	const handle wrapping = engine().play(looping, 0.3f);
	const handle ended = engine().play(once, 0.3f);
	ASSERT_NE(wrapping, 0u);
	ASSERT_NE(ended, 0u);

	std::vector<float> out(2048 * 2);
	engine().mix(out.data(), 2048);
	const unsigned int songBlocks = (unsigned int)(ModFixture::SONG_SECONDS * 48000 / 2048) + 1;
	HeapCounter::start();
	for (unsigned int block = 0; block < 3 * songBlocks; block++)
	{
		if (block == 3 * songBlocks / 2) // half a song after the second one ended
			engine().setLooping(ended, true);
		engine().mix(out.data(), 2048);
	}
	const unsigned long calls = HeapCounter::stop();
	EXPECT_EQ(calls, 0u);
	EXPECT_EQ(HeapCounter::frees(), 0u);
	EXPECT_GE(engine().getLoopCount(wrapping), 2u) << "the song wrapped round";
	EXPECT_GE(engine().getLoopCount(ended), 1u) << "the song that had ended started over";
	float peak = 0;
	for (float v : out)
		peak = std::max(peak, std::fabs(v));
	EXPECT_GT(peak, 0.01f);
}

// Every filter, in a voice's slot, on a bus and in a global slot, with its parameters faded and
// oscillated: once each instance has sized its buffers on its first block, nothing allocates.
TEST_F(MixNoAlloc, EveryFilterAllocatesNothingAfterItsFirstBlock)
{
	start(2, Cantabo::FLAG_VISUALIZATION, 44100, Cantabo::RESAMPLE_LINEAR);
	Cantabo::Bus bus;
	bus.setVisualizationEnable(true);
	handle busVoice = engine().play(bus);
	ASSERT_NE(busVoice, 0u);
	auto filters = CantaboTest::makeEveryFilter(&engine(), busVoice);
	std::vector<std::unique_ptr<TestSource>> sounds;
	std::vector<handle> voices;
	unsigned int slot = 0;
	for (auto &f : filters)
	{
		sounds.emplace_back(new TestSource(smooth, 0, 2, 22050.0f + 1000.0f * (float)voices.size()));
		sounds.back()->setFilter(slot % Cantabo::FILTERS_PER_STREAM, f.mFilter.get());
		voices.push_back(engine().play(*sounds.back(), 0.9f));
		voices.push_back(bus.play(*sounds.back(), 0.9f));
		slot++;
	}
	ASSERT_EQ(engine().setMaxActiveVoiceCount(64), Cantabo::NO_ERROR);
	// The main mix and the bus take the first filters in their slots.
	for (unsigned int i = 0; i < Cantabo::FILTERS_PER_STREAM && i < filters.size(); i++)
		engine().setGlobalFilter(i, filters[filters.size() - 1 - i].mFilter.get());
	bus.setFilter(0, filters[0].mFilter.get());
	bus.setFilter(1, filters[7].mFilter.get());

	std::vector<float> out(2048 * 2);
	engine().mix(out.data(), 2048); // first blocks: buffers are sized
	for (size_t i = 0; i < voices.size(); i++)
	{
		unsigned int filterSlot = (unsigned int)(i / 2) % Cantabo::FILTERS_PER_STREAM;
		engine().fadeFilterParameter(voices[i], filterSlot, 1, 0.3f, 0.05);
		engine().oscillateFilterParameter(voices[i], filterSlot, 0, 0.2f, 0.9f, 0.02);
	}
	for (unsigned int i = 0; i < Cantabo::FILTERS_PER_STREAM; i++)
		engine().oscillateFilterParameter(0, i, 1, 0.1f, 0.9f, 0.03);
	HeapCounter::start();
	for (int block = 0; block < 20; block++)
	{
		engine().setFilterParameter(voices[block % voices.size()], 2, 2, 0.25f * (float)(block % 4));
		engine().mix(out.data(), 2048);
	}
	EXPECT_EQ(HeapCounter::stop(), 0u);
	for (float v : out)
		ASSERT_TRUE(std::isfinite(v));
}

// The filters' memory (delay lines, windows, spectral rings) is made where the instances are made, on
// the caller's thread: not even the first block allocates, for a voice's filters, a bus's filters set
// while it plays, and the global filters set before and after the engine was started.
TEST(MixNoAllocFirstBlock, EveryFilterAllocatesNothingEvenInItsFirstBlock)
{
	Cantabo::Cantabo engine;
	auto early = CantaboTest::makeEveryFilter();
	for (unsigned int i = 0; i < 2; i++)
		engine.setGlobalFilter(i, early[i + 1].mFilter.get()); // echo and lofi: no rate is known yet
	CantaboTest::initOffline(engine, 44100, 2048, 2);
	Cantabo::Bus bus;
	const handle busVoice = engine.play(bus);
	ASSERT_NE(busVoice, 0u);
	auto filters = CantaboTest::makeEveryFilter(&engine, busVoice);
	std::vector<std::unique_ptr<TestSource>> sounds;
	for (size_t i = 0; i < filters.size(); i++)
	{
		sounds.emplace_back(new TestSource(smooth, 0, 1 + (unsigned int)(i % 2), 22050.0f + 1000.0f * (float)i));
		sounds.back()->setFilter((unsigned int)i % Cantabo::FILTERS_PER_STREAM, filters[i].mFilter.get());
		ASSERT_NE(engine.play(*sounds.back(), 0.5f), 0u);
		ASSERT_NE(bus.play(*sounds.back(), 0.5f), 0u);
	}
	for (unsigned int i = 2; i < Cantabo::FILTERS_PER_STREAM; i++)
		engine.setGlobalFilter(i, filters[i].mFilter.get());
	bus.setFilter(0, filters[4].mFilter.get()); // the DC removal
	bus.setFilter(1, filters[11].mFilter.get()); // the spectral filter

	std::vector<float> out(2048 * 2);
	HeapCounter::start();
	for (int block = 0; block < 4; block++)
		engine.mix(out.data(), 2048);
	EXPECT_EQ(HeapCounter::stop(), 0u);
	for (float v : out)
		ASSERT_TRUE(std::isfinite(v));
	engine.stopAll();
	engine.setGlobalFilter(0, nullptr);
	engine.setGlobalFilter(1, nullptr);
}

// The chip players (SID and TED chips, two AY chips, the Monotone tracker) make their sound without
// allocating, through long waits, loops and ring refills.
TEST_F(MixNoAlloc, ChipPlayersAllocateNothing)
{
	start(2, 0, 48000, Cantabo::RESAMPLE_LINEAR);
	ChipTest::DumpHeader tedHeader;
	tedHeader.mFlags = 0x10; // packed, SID model 1
	const std::vector<uint8_t> ted = ChipTest::makeDump(tedHeader, {0x180F, 0x0500, 0x06F0, 0x0034, 0x0112, 0x0421,
		0x1720, 0x1641, 0x4080, 0x4401, 0x4338, 0x8000 | 3000, 0x0441, 0x8000 | 5000});
	ChipTest::DumpHeader ayHeader;
	ayHeader.mKind = 1;
	ayHeader.mField20 = 50;
	ayHeader.mField24 = 1773400;
	const std::vector<uint8_t> ay = ChipTest::makeDump(ayHeader, {0x0064, 0x0736, 0x080F, 0x0910, 0x0B40, 0x0D0E,
		0x1000 | 0x0050, 0x1000 | 0x0A0C, 0x1000 | 0x0738, 0x8000 | 200});
	const std::vector<uint8_t> song = CantaboTest::monotoneSong();
	Cantabo::TedSid tedSid;
	Cantabo::Ay chips;
	Cantabo::Monotone tracker;
	ASSERT_EQ(tedSid.loadMem(ted.data(), (unsigned int)ted.size(), true, false), Cantabo::NO_ERROR);
	ASSERT_EQ(chips.loadMem(ay.data(), (unsigned int)ay.size(), true, false), Cantabo::NO_ERROR);
	ASSERT_EQ(tracker.loadMem(song.data(), (unsigned int)song.size(), true, false), Cantabo::NO_ERROR);
	ASSERT_EQ(tracker.setParams(2, 7), Cantabo::NO_ERROR);
	ASSERT_NE(engine().play(tedSid), 0u);
	const handle ayVoice = engine().play(chips);
	ASSERT_NE(ayVoice, 0u);
	ASSERT_NE(engine().play(tracker), 0u);

	std::vector<float> out(2048 * 2);
	HeapCounter::start();
	for (int block = 0; block < 30; block++)
		engine().mix(out.data(), 2048);
	EXPECT_EQ(HeapCounter::stop(), 0u);
	EXPECT_TRUE(engine().isValidVoiceHandle(ayVoice)) << "four seconds of the dump are still to come";
}
} // namespace

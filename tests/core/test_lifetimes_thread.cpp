// Every filter and every source destroyed while its instances play on a mixing thread: the object
// must be detached from the engine before any part of it goes (the suite runs under AddressSanitizer,
// UndefinedBehaviorSanitizer and ThreadSanitizer), which each class's own destructor does first.
#include "cantabo_ay_player.h"
#include "cantabo_bus.h"
#include "cantabo_chipsound.h"
#include "cantabo_every_filter.h"
#include "cantabo_flat_table.h"
#include "cantabo_mod_fixture.h"
#include "cantabo_monotone.h"
#include "cantabo_monotone_fixture.h"
#include "cantabo_noise.h"
#include "cantabo_openmpt.h"
#include "cantabo_queue.h"
#include "cantabo_sfxr.h"
#include "cantabo_speech_instance.h"
#include "cantabo_tedsid.h"
#include "cantabo_test_engine.h"
#include "cantabo_vic.h"
#include "cantabo_vizsn.h"
#include "cantabo_wav.h"
#include "cantabo_wav_fixture.h"
#include "cantabo_wavstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Cantabo::AudioSource;

// A square wave as 8-bit samples.
unsigned char SQUARE[] = "!!!!~~~~!!!!~~~~!!!!~~~~!!!!~~~~";

// The count of 32 leaves out the string's terminating zero. Eight samples make one period, so the
// four periods last 32 / 4410 s, about 7 ms.
void loadSquare(Cantabo::Wav &aWav)
{
	EXPECT_EQ(aWav.loadRawWave8(SQUARE, 32, 4410.0f, 1), Cantabo::NO_ERROR);
}

// Looping is what keeps these voices going: one pass of about 7 ms would be over long before the
// waits for mixed blocks in the tests are.
std::unique_ptr<Cantabo::Wav> loopingWav()
{
	std::unique_ptr<Cantabo::Wav> wav(new Cantabo::Wav);
	loadSquare(*wav);
	wav->setLooping(true);
	return wav;
}

// A source of the class, loaded so that it plays for longer than the test runs.
struct SourceMaker
{
	const char *mName;
	// Each call makes a new object that the caller owns. It is a raw pointer so that the test can
	// delete it at a chosen moment.
	std::function<AudioSource *()> mMake;
};

// The loader is copied into the closure, so whatever it captured by value lives as long as the
// maker and can be used for several objects.
template <class T, class Load> SourceMaker loaded(const char *aName, Load aLoad)
{
	return {aName, [aLoad]() -> AudioSource * {
		        T *source = new T;
		        aLoad(*source);
		        source->setLooping(true);
		        return source;
	        }};
}

// A refused load is recorded as a failure but does not stop the maker, which still returns the
// source.
template <class T> void loadBytes(T &aSource, const std::vector<uint8_t> &aBytes)
{
	EXPECT_EQ(aSource.loadMem(aBytes.data(), (unsigned int)aBytes.size(), true, false), Cantabo::NO_ERROR);
}

// The dumps, the module and the song are built once and captured by value, because the makers run
// after this function's locals are gone. The names have to be spelled as in the declaration table:
// the coverage test compares them as strings.
std::vector<SourceMaker> everySource(const CantaboTest::TempDir &aDir)
{
	ChipTest::DumpHeader tedHeader;
	tedHeader.mFlags = 0x10;
	const std::vector<uint8_t> ted = ChipTest::makeDump(tedHeader, {0x180F, 0x0500, 0x06F0, 0x0034, 0x0112, 0x0421,
		0x1720, 0x1641, 0x4080, 0x4401, 0x4338, 0x8000 | 3000});
	ChipTest::DumpHeader ayHeader;
	ayHeader.mKind = 1;
	ayHeader.mField20 = 50;
	ayHeader.mField24 = 1773400;
	const std::vector<uint8_t> ay =
		ChipTest::makeDump(ayHeader, {0x0064, 0x0736, 0x080F, 0x0910, 0x1000 | 0x0050, 0x8000 | 200});
	const CantaboTest::Fixture stream =
		CantaboTest::makeFixture(aDir.file("s.wav"), CantaboTest::FIX_WAV16, 2, 22050, 20000);
	const std::vector<unsigned char> module = ModFixture::makeModule();
	const std::vector<uint8_t> song = CantaboTest::monotoneSong();
	return {
		loaded<Cantabo::Wav>("Wav", loadSquare),
		loaded<Cantabo::WavStream>("WavStream", [stream](Cantabo::WavStream &aStream) { loadBytes(aStream, stream.mBytes); }),
		loaded<Cantabo::Bus>("Bus", [](Cantabo::Bus &) {}),
		loaded<Cantabo::Queue>("Queue", [](Cantabo::Queue &aQueue) { aQueue.setParams(4410.0f, 1); }),
		loaded<Cantabo::TedSid>("TedSid", [ted](Cantabo::TedSid &aSource) { loadBytes(aSource, ted); }),
		loaded<Cantabo::Ay>("Ay", [ay](Cantabo::Ay &aSource) { loadBytes(aSource, ay); }),
		loaded<Cantabo::Vic>("Vic", [](Cantabo::Vic &aVic) {
			for (int reg = 0; reg < 4; reg++)
				aVic.setRegister(reg, (unsigned char)(200 + reg));
		}),
		loaded<Cantabo::Speech>("Speech", [](Cantabo::Speech &aSpeech) {
			EXPECT_EQ(aSpeech.setText("Sources end while they speak."), Cantabo::NO_ERROR);
		}),
		loaded<Cantabo::Vizsn>("Vizsn", [](Cantabo::Vizsn &aVizsn) { aVizsn.setText("tama on kissa"); }),
		loaded<Cantabo::Monotone>("Monotone", [song](Cantabo::Monotone &aSource) { loadBytes(aSource, song); }),
		loaded<Cantabo::Openmpt>("Openmpt", [module](Cantabo::Openmpt &aSource) { loadBytes(aSource, module); }),
		loaded<Cantabo::Sfxr>("Sfxr", [](Cantabo::Sfxr &aSfxr) { aSfxr.loadPreset(Cantabo::SFXR_EXPLOSION, 3); }),
		loaded<Cantabo::Noise>("Noise", [](Cantabo::Noise &aNoise) { aNoise.setType(Cantabo::NOISE_BROWNISH); }),
	};
}

// The console's classes of one kind, from the declaration table.
#define CANTABO_LIFETIME_NAME(ARG, OBJECT, KIND) \
	if (std::string(#KIND) == ARG) \
		names.insert(#OBJECT);
// The macro is expanded for the rows of the table and adds the object's name to the local set when
// the row's kind, turned into a string, equals aKind. The set must therefore be called names and
// be declared before the expansion. A kind that matches no row gives an empty set.
std::set<std::string> declaredClasses(const char *aKind)
{
	std::set<std::string> names;
	CANTABO_FLAT_OBJECTS(CANTABO_LIFETIME_NAME, aKind)
	return names;
}
#undef CANTABO_LIFETIME_NAME

class LifetimesThread : public ::testing::Test
{
protected:
	void SetUp() override { CantaboTest::initOffline(mEngine, 44100, 256, 2); }
	void TearDown() override { mEngine.stopAll(); }
	// As a member of the fixture the engine outlives the locals of a test body, so sources, buses
	// and filters made there are destroyed while it still exists.
	Cantabo::Cantabo mEngine;
};

TEST_F(LifetimesThread, EveryClassOfTheConsoleIsCoveredHere)
{
	CantaboTest::TempDir dir;
	std::set<std::string> sources, filters;
	for (const SourceMaker &maker : everySource(dir))
		sources.insert(maker.mName);
	for (const CantaboTest::NamedFilter &filter : CantaboTest::makeEveryFilter())
		filters.insert(filter.mName);
	const std::set<std::string> declaredSources = declaredClasses("SOURCE"), declaredFilters = declaredClasses("FILTER");
	// An empty set is included in any other, so without this check a misspelled kind would let the
	// comparison of the sources pass.
	EXPECT_FALSE(declaredSources.empty());
	// The check goes one way: a declared class without a maker fails, while a maker for an
	// undeclared class is accepted. std::includes needs sorted ranges, which std::set gives.
	EXPECT_TRUE(std::includes(sources.begin(), sources.end(), declaredSources.begin(), declaredSources.end()));
	EXPECT_TRUE(std::includes(filters.begin(), filters.end(), declaredFilters.begin(), declaredFilters.end()));
}

TEST_F(LifetimesThread, EverySourceDestroyedWhileItsVoicesPlay)
{
	CantaboTest::TempDir dir;
	ASSERT_TRUE(dir.valid());
	// The count is shared by all sources, so it is compared with its value at the start and not
	// with zero.
	const unsigned int lateBefore = AudioSource::lateDetachCount_internal();
	std::unique_ptr<Cantabo::Wav> fill = loopingWav();
	// Declared after fill, so the mixer is destroyed before the sound that buses and queues may
	// still be playing.
	CantaboTest::MixingThread mixer(mEngine, 256, 50);
	for (const SourceMaker &maker : everySource(dir))
	{
		SCOPED_TRACE(maker.mName);
		AudioSource *source = maker.mMake();
		Cantabo::Bus bus;
		const Cantabo::handle busVoice = mEngine.play(bus);
		ASSERT_NE(busVoice, 0u);
		// The source plays twice, directly on the engine and inside a bus, so its destructor has
		// two owners of voices to detach from.
		const Cantabo::handle voice = mEngine.play(*source, 0.5f);
		ASSERT_NE(voice, 0u);
		ASSERT_NE(bus.play(*source, 0.5f), 0u);
		// A bus or a queue plays what is played into it.
		if (auto *asBus = dynamic_cast<Cantabo::Bus *>(source))
			asBus->play(*fill, 0.3f);
		if (auto *asQueue = dynamic_cast<Cantabo::Queue *>(source))
			for (int i = 0; i < 3; i++)
				asQueue->play(*fill);
		// Waiting for blocks first makes sure that mixing is under way when the source is deleted
		// on this thread.
		mixer.waitBlocks(3);
		delete source;
		// Further blocks after the delete give a leftover reference to the source the chance to be
		// used, where the sanitizers would report it.
		mixer.waitBlocks(2);
		EXPECT_FALSE(mEngine.isValidVoiceHandle(voice));
		EXPECT_EQ(AudioSource::lateDetachCount_internal(), lateBefore) << "still playing when ~AudioSource ran";
		mEngine.stop(busVoice);
	}
}

TEST_F(LifetimesThread, EveryFilterDestroyedWhileItsInstancesPlay)
{
	const unsigned int lateBefore = Cantabo::Filter::lateDetachCount_internal();
	Cantabo::Bus bus;
	const Cantabo::handle busVoice = mEngine.play(bus);
	ASSERT_NE(busVoice, 0u);
	std::unique_ptr<Cantabo::Wav> sound = loopingWav();
	CantaboTest::MixingThread mixer(mEngine, 256, 50);
	// The filters are made with the bus voice's handle, so the bus has to be playing before this
	// call.
	auto filters = CantaboTest::makeEveryFilter(&mEngine, busVoice);
	for (CantaboTest::NamedFilter &named : filters)
	{
		SCOPED_TRACE(named.mName);
		Cantabo::Filter *filter = named.mFilter.get();
		// In a voice's slot, on the bus voice, and in a global slot, all at once.
		sound->setFilter(1, filter);
		const Cantabo::handle voice = mEngine.play(*sound, 0.5f);
		ASSERT_NE(bus.play(*sound, 0.5f), 0u);
		bus.setFilter(2, filter);
		mEngine.setGlobalFilter(3, filter);
		mixer.waitBlocks(3);
		// Destroys the filter while the sound, the bus and the engine all still have it set.
		named.mFilter.reset();
		mixer.waitBlocks(2);
		EXPECT_EQ(Cantabo::Filter::lateDetachCount_internal(), lateBefore) << "still in use when ~Filter ran";
		EXPECT_TRUE(mEngine.isValidVoiceHandle(voice)) << "the voice plays on without the filter";
		// The slot in the sound itself must be cleared too, since the same sound is played again
		// for the next filter.
		EXPECT_EQ(sound->mFilter[1], nullptr);
		mEngine.stop(voice);
	}
}
} // namespace

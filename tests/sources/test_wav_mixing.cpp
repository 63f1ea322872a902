// Wav and WavStream played by the engine's mixer: what reaches the output, looping, and voices
// stopped when their source is reloaded or goes away.
#include "cantabo_engine.h"
#include "cantabo_test_engine.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>

using namespace Cantabo;
using namespace CantaboTest;

namespace
{
// One output channel at the sources' own rate, so a mono source arrives sample for sample.
struct MonoEngine
{
	::Cantabo::Cantabo mEngine;
	MonoEngine() { initOffline(mEngine, 44100, 2048, 1); }
	std::vector<float> mix(unsigned int aFrames) { return mixFrames(mEngine, aFrames); }
};

// Compares the first aCount samples with aWant(i) and reports one failure for the whole run, with
// the number of bad samples and the first bad index. The test is written as "not within
// tolerance", so a NaN counts as bad; "greater than tolerance" would let it pass. A tolerance of 0
// asks for equal values.
void expectSamples(const std::vector<float> &aGot, const std::function<float(unsigned int)> &aWant, unsigned int aCount,
	float aTolerance, const std::string &aWhat)
{
	ASSERT_GE(aGot.size(), aCount);
	unsigned int bad = 0, first = 0;
	for (unsigned int i = 0; i < aCount; i++)
		if (!(std::fabs(aGot[i] - aWant(i)) <= aTolerance) && bad++ == 0)
			first = i;
	EXPECT_EQ(bad, 0u) << aWhat << ": first at " << first << " (" << aGot[first] << " against " << aWant(first) << ")";
}

// The mixer has a gain and a delay of its own; what a file-backed source delivers is therefore
// compared with what the same mixer makes of the expected samples given as raw memory.
std::vector<float> mixOf(AudioSource &aSource, unsigned int aFrames)
{
	// A new engine for each mix, so that no voice or mixer state of an earlier one gets into the
	// result. Reference and tested source thus start from the same state, and their outputs can be
	// compared index by index.
	MonoEngine e;
	EXPECT_NE(e.mEngine.play(aSource), 0u);
	return e.mix(aFrames);
}

std::vector<float> mixOfSamples(const std::vector<float> &aSamples, unsigned int aFrames)
{
	Wav raw;
	std::vector<float> copy = aSamples;
	// The flags true, false make the Wav copy the samples, so the vector stays the owner of its
	// memory and frees it itself.
	EXPECT_EQ(raw.loadRawWave(copy.data(), (unsigned int)copy.size(), 44100, 1, true, false), NO_ERROR);
	return mixOf(raw, aFrames);
}
} // namespace

TEST(WavMixing, AWavAndAStreamArriveSampleForSampleAndThenStop)
{
	TempDir dir;
	std::string path = dir.file("tone.wav");
	Fixture fx = makeFixture(path, FIX_WAV16, 1, 44100, 3000);
	Wav wav;
	ASSERT_EQ(wav.load(path.c_str()), NO_ERROR);
	WavStream stream;
	ASSERT_EQ(stream.load(path.c_str()), NO_ERROR);
	AudioSource *sources[] = {&wav, &stream};
	// The mix is longer than the sound: 3000 frames of tone in 4096 leave room for the mixer's
	// delay and for a silent tail, which is compared as well. A source that went on after its last
	// sample would fail there.
	std::vector<float> want = mixOfSamples(fx.mExpected, 4096);
	double level = 0;
	for (float v : want)
		level = std::max(level, (double)std::fabs(v));
	ASSERT_GT(level, 0.1); // the reference is not silent
	// Each source gets an engine of its own and must match the reference with tolerance 0. The Wav
	// plays decoded samples and the stream decodes while playing, yet both have to give the same
	// output.
	for (AudioSource *source : sources)
	{
		MonoEngine e;
		handle h = e.mEngine.play(*source);
		ASSERT_NE(h, 0u);
		std::vector<float> out = e.mix(4096);
		expectSamples(out, [&](unsigned int i) { return want[i]; }, 4096, 0, "played");
		// The voice ended by itself.
		EXPECT_EQ(e.mEngine.getVoiceCount(), 0u);
	}
}

TEST(WavMixing, LoopingVoicesStartAgainAtTheLoopPoint)
{
	TempDir dir;
	const FixtureFormat formats[] = {FIX_WAV16, FIX_FLAC16, FIX_WAVFLOAT, FIX_OGG, FIX_MP3};
	for (FixtureFormat f : formats)
	{
		const unsigned int frames = 1000;
		std::string path = dir.file(std::string("loop.") + fixtureName(f));
		Fixture fx = makeFixture(path, f, 1, 44100, frames);
		Wav wav;
		ASSERT_EQ(wav.load(path.c_str()), NO_ERROR);
		WavStream stream;
		ASSERT_EQ(stream.load(path.c_str()), NO_ERROR);
		// The decoded sound is the reference, so lossy formats are held to their own decode.
		std::vector<float> decoded(wav.mData, wav.mData + frames);
		AudioSource *sources[] = {&wav, &stream};
		for (AudioSource *source : sources)
		{
			std::string what = std::string(fixtureName(f)) + (source == &wav ? " Wav" : " WavStream");
			source->setLooping(true);
			// MP3 is held to a much wider tolerance than the other formats, whose looped output
			// must follow the reference to 1e-5.
			float tolerance = f == FIX_MP3 ? 0.05f : 1e-5f;
			{
				// The loop written out by hand: index i takes decoded sample i % 1000, so 3500
				// samples are three whole passes and half of a fourth, with the joins at 1000,
				// 2000 and 3000. Sample 2500, for example, is decoded[500].
				std::vector<float> unrolled(3500);
				for (unsigned int i = 0; i < 3500; i++)
					unrolled[i] = decoded[i % frames];
				std::vector<float> want = mixOfSamples(unrolled, 3500);
				// Declared in the inner block, so this engine and its endless voice are gone
				// before the loop point of the source changes.
				MonoEngine e;
				ASSERT_NE(e.mEngine.play(*source), 0u);
				std::vector<float> out = e.mix(3500);
				expectSamples(out, [&](unsigned int i) { return want[i]; }, 3500, tolerance, what);
				EXPECT_EQ(e.mEngine.getVoiceCount(), 1u) << what;
			}
			// From the loop point on, the second pass repeats the part after it.
			source->setLoopPoint(0.005); // sample 220 (220.5 rounded down)
			{
				// The first pass plays samples 0 to 999, each later one the 780 samples from 220
				// to 999. Index 1000 therefore takes sample 220, 1779 takes 999 and 1780 takes 220
				// again; 2600 samples cover the first pass, two full repeats up to 2560 and the
				// start of a third.
				std::vector<float> unrolled(2600);
				for (unsigned int i = 0; i < 2600; i++)
					unrolled[i] = decoded[i < frames ? i : 220 + (i - frames) % (frames - 220)];
				std::vector<float> want = mixOfSamples(unrolled, 2600);
				std::vector<float> out = mixOf(*source, 2600);
				expectSamples(out, [&](unsigned int i) { return want[i]; }, 2600, tolerance, what + " with loop point");
			}
			source->setLoopPoint(0);
			source->setLooping(false);
		}
	}
}

TEST(WavMixing, ReloadingOrDestroyingASourceStopsItsVoices)
{
	TempDir dir;
	std::string path = dir.file("a.flac");
	Fixture fx = makeFixture(path, FIX_FLAC16, 2, 44100, 20000);
	std::vector<short> raw(500, 1000);

	typedef std::function<result(Wav &)> WavLoad;
	const std::pair<const char *, WavLoad> wavLoads[] = {
		{"load", [&](Wav &w) { return w.load(path.c_str()); }},
		{"load of a missing file", [&](Wav &w) { return w.load(dir.file("missing").c_str()); }},
		{"loadMem", [&](Wav &w) { return w.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), true, false); }},
		{"loadFile",
			[&](Wav &w) {
				// The file closes when this lambda returns. That is enough for a Wav, which
				// decodes during the load and needs no file later.
				DiskFile file;
				file.open(path.c_str());
				return w.loadFile(&file);
			}},
		{"loadRawWave16", [&](Wav &w) { return w.loadRawWave16(raw.data(), 500); }},
	};
	for (const auto &load : wavLoads)
	{
		// The engine is declared before the source, so the source is destroyed first, while the
		// engine its voices belong to still exists.
		MonoEngine e;
		Wav wav;
		ASSERT_EQ(wav.load(path.c_str()), NO_ERROR);
		e.mEngine.play(wav);
		e.mEngine.play(wav);
		// 512 of 20000 frames leave both voices far from their end, so a count of 0 after the load
		// can only come from the load.
		e.mix(512);
		ASSERT_EQ(e.mEngine.getVoiceCount(), 2u);
		// The result is ignored on purpose: the load of a missing file fails, and the voices must
		// stop all the same.
		load.second(wav);
		EXPECT_EQ(e.mEngine.getVoiceCount(), 0u) << load.first;
		// Mixing once more would touch the replaced samples if a voice had been left running.
		e.mix(512);
	}

	// Opened outside the loop, so it outlives each stream that is given a pointer to it.
	DiskFile userFile;
	ASSERT_EQ(userFile.open(path.c_str()), NO_ERROR);
	typedef std::function<result(WavStream &)> StreamLoad;
	const std::pair<const char *, StreamLoad> streamLoads[] = {
		{"load", [&](WavStream &s) { return s.load(path.c_str()); }},
		{"loadMem",
			[&](WavStream &s) { return s.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), true, false); }},
		{"loadToMem", [&](WavStream &s) { return s.loadToMem(path.c_str()); }},
		{"loadFile", [&](WavStream &s) { return s.loadFile(&userFile); }},
		{"loadFileToMem",
			[&](WavStream &s) {
				// loadFileToMem reads from the current position on, and the loadFile case before
				// has moved it.
				userFile.seek(0);
				return s.loadFileToMem(&userFile);
			}},
		{"a failed loadMem", [&](WavStream &s) { return s.loadMem(fx.mBytes.data(), 10, true, false); }},
	};
	for (const auto &load : streamLoads)
	{
		MonoEngine e;
		WavStream stream;
		// Voices read the block of a memory-loaded stream in place: the next load must not leave
		// them reading a freed block (AddressSanitizer watches).
		ASSERT_EQ(stream.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), true, false), NO_ERROR);
		e.mEngine.play(stream);
		e.mEngine.play(stream);
		e.mix(512);
		ASSERT_EQ(e.mEngine.getVoiceCount(), 2u);
		load.second(stream);
		EXPECT_EQ(e.mEngine.getVoiceCount(), 0u) << load.first;
		e.mix(1024);
	}

	MonoEngine e;
	Wav *wav = new Wav;
	WavStream *stream = new WavStream;
	ASSERT_EQ(wav->load(path.c_str()), NO_ERROR);
	ASSERT_EQ(stream->loadToMem(path.c_str()), NO_ERROR);
	// Three voices for each source, so that deleting one source shows that its own voices stop and
	// the others play on: 6, then 3, then 0.
	for (int i = 0; i < 3; i++)
	{
		e.mEngine.play(*wav);
		e.mEngine.play(*stream);
	}
	e.mix(600);
	ASSERT_EQ(e.mEngine.getVoiceCount(), 6u);
	delete stream;
	EXPECT_EQ(e.mEngine.getVoiceCount(), 3u);
	delete wav;
	EXPECT_EQ(e.mEngine.getVoiceCount(), 0u);
	// With both sources deleted the mixer must run without reaching for either.
	e.mix(600);
}

TEST(WavMixing, AStreamWhoseFileHasGoneIsSilentAndEnds)
{
	TempDir dir;
	std::string path = dir.file("gone.wav");
	makeFixture(path, FIX_WAV16, 1, 44100, 5000);
	WavStream stream;
	ASSERT_EQ(stream.load(path.c_str()), NO_ERROR);
	ASSERT_EQ(remove(path.c_str()), 0);
	for (bool loop : {false, true})
	{
		stream.setLooping(loop);
		MonoEngine e;
		// Playing still gives a valid handle: a stream loaded by name has its file opened by the
		// voice, and the failure shows as silence, not as a refused play.
		ASSERT_NE(e.mEngine.play(stream), 0u);
		std::vector<float> out = e.mix(2048);
		expectSamples(out, [](unsigned int) { return 0.0f; }, 2048, 0, "silence");
		// The voice count is checked for the voice that does not loop; for the looping one the
		// test asks for silence alone.
		if (!loop)
		{
			EXPECT_EQ(e.mEngine.getVoiceCount(), 0u);
		}
	}
}

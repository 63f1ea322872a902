// No value that a setter takes, however large or not a number, makes the output anything but
// finite, nor spoils another voice: every float setter of every source class and of a voice, swept
// with extreme values while a sine plays beside it.
#include "cantabo_engine.h"
#include "cantabo_ay.h"
#include "cantabo_bus.h"
#include "cantabo_monotone.h"
#include "cantabo_noise.h"
#include "cantabo_openmpt.h"
#include "cantabo_queue.h"
#include "cantabo_sfxr.h"
#include "cantabo_speech.h"
#include "cantabo_tedsid.h"
#include "cantabo_vic.h"
#include "cantabo_vizsn.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_chipsound.h"
#include "cantabo_mod_fixture.h"
#include "cantabo_monotone_fixture.h"
#include "cantabo_temp_dir.h"
#include "cantabo_test_engine.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
// Checks that extreme setter values cannot leak out of a voice. Two lists are built, one of
// factories for sources and one of setters, and the test runs each pairing with each value in
// HOSTILE. For a run mixBeside makes a fresh engine with a looping sine in the middle, adds the
// source under test, applies the setter and returns three mixed blocks. The result is searched for
// samples that are not finite, and its left channel is compared with a baseline mix of the sine
// alone. That comparison works because the tested voice is panned hard right, so setters that move
// gains and 3D voices are left out of it.
constexpr unsigned int FRAMES = 2048;
constexpr unsigned int BLOCKS = 3;
// The finite values overflow at different points: 1e30 survives on its own but its square does not
// fit a float, while 3e38 is so near the largest float (about 3.4e38) that doubling it gives
// infinity. NAN makes every ordered comparison false, so a clamp written as two comparisons lets
// it through.
constexpr float HOSTILE[] = {1e30f, 3e38f, INFINITY, NAN, -1e30f, -3e38f, -INFINITY};

// A source of each class, made ready to sound.
struct SourceKind
{
	const char *mName;
	// Returns a new source on each call, so state spoiled by one extreme value cannot reach the
	// next run.
	std::function<std::unique_ptr<AudioSource>()> mMake;
};

// The loops built from this join without a jump when the frequency is a whole number and aFrames
// is 44100: 330 Hz then fills the buffer with exactly 330 periods.
std::vector<float> sine(unsigned int aFrames, float aFrequency)
{
	std::vector<float> s(aFrames);
	for (unsigned int i = 0; i < aFrames; i++)
		s[i] = std::sin(2 * (float)M_PI * aFrequency * (float)i / 44100.0f);
	return s;
}

// The file at aWavPath has to exist when the WavStream factory runs, not when this list is built.
// That lambda holds its own copy of the path, so the list may outlive the argument.
std::vector<SourceKind> everySourceKind(const std::string &aWavPath)
{
	using ChipTest::makeDump;
	std::vector<SourceKind> kinds;
	kinds.push_back({"Wav", [] {
		auto w = std::make_unique<Wav>();
		std::vector<float> s = sine(44100, 330);
		// The vector s is gone when the lambda returns, before the source is played, so the loaded
		// wave must not go on referring to it. The same holds for the vectors given to loadMem
		// below.
		w->loadRawWave(s.data(), (unsigned int)s.size(), 44100, 1, true);
		w->setLooping(true);
		return std::unique_ptr<AudioSource>(std::move(w));
	}});
	kinds.push_back({"WavStream", [aWavPath] {
		auto w = std::make_unique<WavStream>();
		// A load that failed would leave a silent source, and the sweep would then pass without
		// having tested anything; the expectation makes that visible.
		EXPECT_EQ(w->load(aWavPath.c_str()), NO_ERROR);
		w->setLooping(true);
		return std::unique_ptr<AudioSource>(std::move(w));
	}});
	kinds.push_back({"Sfxr", [] {
		auto s = std::make_unique<Sfxr>();
		s->loadPreset(SFXR_EXPLOSION, 3);
		s->setLooping(true);
		return std::unique_ptr<AudioSource>(std::move(s));
	}});
	kinds.push_back({"Noise", [] { return std::unique_ptr<AudioSource>(std::make_unique<Noise>()); }});
	kinds.push_back({"Speech", [] {
		auto s = std::make_unique<Speech>();
		s->setText("hello there");
		s->setLooping(true);
		return std::unique_ptr<AudioSource>(std::move(s));
	}});
	kinds.push_back({"Vizsn", [] {
		auto s = std::make_unique<Vizsn>();
		s->setText("hello there");
		s->setLooping(true);
		return std::unique_ptr<AudioSource>(std::move(s));
	}});
	kinds.push_back({"Vic", [] {
		auto v = std::make_unique<Vic>();
		v->setRegister(0, 0xE0);
		v->setRegister(3, 0xF0);
		return std::unique_ptr<AudioSource>(std::move(v));
	}});
	kinds.push_back({"TedSid", [] {
		auto t = std::make_unique<TedSid>();
		ChipTest::DumpHeader h;
		const std::vector<uint8_t> f = makeDump(h, {0x4010, 0x4318, 0x180F, 0x0040, 0x0421, 0x8000 | 4434});
		t->loadMem(f.data(), (unsigned int)f.size(), true, false);
		return std::unique_ptr<AudioSource>(std::move(t));
	}});
	kinds.push_back({"Ay", [] {
		auto a = std::make_unique<Ay>();
		ChipTest::DumpHeader h;
		h.mKind = 1;
		h.mField20 = 50;
		h.mField24 = AY_DEFAULT_CLOCK;
		const std::vector<uint8_t> f = makeDump(h, {0x0064, 0x073E, 0x080F, 0x8000 | 0x7FFF});
		a->loadMem(f.data(), (unsigned int)f.size(), true, false);
		return std::unique_ptr<AudioSource>(std::move(a));
	}});
	kinds.push_back({"Monotone", [] {
		auto m = std::make_unique<Monotone>();
		const std::vector<uint8_t> song = CantaboTest::monotoneSong();
		EXPECT_EQ(m->loadMem(song.data(), (unsigned int)song.size(), true, false), NO_ERROR);
		return std::unique_ptr<AudioSource>(std::move(m));
	}});
	kinds.push_back({"Openmpt", [] {
		auto o = std::make_unique<Openmpt>();
		const std::vector<unsigned char> m = ModFixture::makeModule();
		EXPECT_EQ(o->loadMem(m.data(), (unsigned int)m.size(), true, false), NO_ERROR);
		return std::unique_ptr<AudioSource>(std::move(o));
	}});
	// Neither of these two sounds by itself; mixBeside plays a second wave into them after they
	// have been started.
	kinds.push_back({"Bus", [] { return std::unique_ptr<AudioSource>(std::make_unique<Bus>()); }});
	kinds.push_back({"Queue", [] { return std::unique_ptr<AudioSource>(std::make_unique<Queue>()); }});
	return kinds;
}

// A setter given one extreme value: on the source before it plays, or on its voice once it plays.
struct Setter
{
	const char *mName;
	// Called before the source is played, so the value has to pass through the play call into the
	// new voice.
	std::function<void(AudioSource &, float)> mOnSource;                 // may be empty
	// Called with the handle of the voice while it is still paused, so the first mixed block
	// already runs with the extreme value.
	std::function<void(::Cantabo::Cantabo &, handle, float)> mOnVoice;   // may be empty
	bool m3d;         // the source plays as a 3D voice
	// True where the setter may open the left channel of a voice that mixBeside panned hard right.
	// The left output then legitimately differs from the baseline, and the exact comparison is
	// skipped.
	bool mMovesGains; // the setter changes the voice's own channel gains
};

std::vector<Setter> everySetter()
{
	std::vector<Setter> s;
	// Adds a setter that works on the source. mMovesGains is false here, since the hard right pan
	// is applied after such a setter has run.
	auto source = [&s](const char *aName, std::function<void(AudioSource &, float)> aSet, bool a3d = false) {
		s.push_back({aName, aSet, nullptr, a3d, false});
	};
	// Adds a setter that works on the playing voice; the caller has to say whether it can change
	// the left gain.
	auto voice = [&s](const char *aName, std::function<void(::Cantabo::Cantabo &, handle, float)> aSet, bool aGains,
					 bool a3d = false) { s.push_back({aName, nullptr, aSet, a3d, aGains}); };
	// Every source class.
	source("setVolume", [](AudioSource &a, float v) { a.setVolume(v); });
	source("setLoopPoint", [](AudioSource &a, float v) { a.setLoopPoint(v); });
	source("set3dMinMaxDistance", [](AudioSource &a, float v) { a.set3dMinMaxDistance(v, v); }, true);
	source("set3dMinMaxDistance max", [](AudioSource &a, float v) { a.set3dMinMaxDistance(1, v); }, true);
	// The model number is captured by value because the lambda runs long after this loop has
	// ended.
	for (unsigned int model : {1u, 2u, 3u})
		source("set3dAttenuation", [model](AudioSource &a, float v) { a.set3dAttenuation(model, v); }, true);
	source("set3dDopplerFactor", [](AudioSource &a, float v) { a.set3dDopplerFactor(v); }, true);
	// The classes' own.
	source("Noise setOctaveScale, all ten", [](AudioSource &a, float v) {
		// For any other class the cast gives null and the setter does nothing. That lets one list
		// serve all source kinds, at the price of some runs that merely repeat an ordinary mix.
		if (Noise *n = dynamic_cast<Noise *>(&a))
			n->setOctaveScale(v, v, v, v, v, v, v, v, v, v);
	});
	source("Noise setOctaveScale, one", [](AudioSource &a, float v) {
		if (Noise *n = dynamic_cast<Noise *>(&a))
			n->setOctaveScale(1, v, 0, 0, 0, 0, 0, 0, 0, 0);
	});
	source("Noise setOctaveScale, one alone and tiny", [](AudioSource &a, float v) {
		// The reciprocal turns the huge values into tiny ones: 1e30 becomes 1e-30, 3e38 a denormal
		// of about 3.3e-39, and infinity 0, which leaves all ten scales at 0.
		if (Noise *n = dynamic_cast<Noise *>(&a))
			n->setOctaveScale(1 / v, 0, 0, 0, 0, 0, 0, 0, 0, 0);
	});
	source("Queue setParams", [](AudioSource &a, float v) {
		if (Queue *q = dynamic_cast<Queue *>(&a))
			q->setParams(v, 1);
	});
	source("Speech setParams speed", [](AudioSource &a, float v) {
		if (Speech *sp = dynamic_cast<Speech *>(&a))
			sp->setParams(1330, v, 0.5f, 0);
	});
	source("Speech setParams declination", [](AudioSource &a, float v) {
		if (Speech *sp = dynamic_cast<Speech *>(&a))
			sp->setParams(1330, 10, v, 0);
	});
	source("Wav loadRawWave rate", [](AudioSource &a, float v) {
		if (Wav *w = dynamic_cast<Wav *>(&a))
		{
			std::vector<float> s = sine(4410, 440);
			w->loadRawWave(s.data(), (unsigned int)s.size(), v, 1, true);
		}
	});
	// A voice.
	voice("setVolume", [](::Cantabo::Cantabo &e, handle h, float v) { e.setVolume(h, v); }, false);
	// Aims at the product of volume and channel gain: with 1e30 both factors are finite, but 1e60
	// does not fit a float. The left gain stays 0, so this does not count as moving gains,
	// although 0 times infinity would be NAN.
	voice("setVolume and setPanAbsolute", [](::Cantabo::Cantabo &e, handle h, float v) {
		e.setVolume(h, v);
		e.setPanAbsolute(h, 0, v);
	}, false);
	voice("setPanAbsolute", [](::Cantabo::Cantabo &e, handle h, float v) { e.setPanAbsolute(h, v, v); }, true);
	voice("setChannelVolume", [](::Cantabo::Cantabo &e, handle h, float v) {
		// With the volume already at 3e38, a channel volume of about 1.14 is enough to overflow
		// the product. Channel 1 is the right one, so the left comparison stays valid.
		e.setVolume(h, 3e38f);
		e.setChannelVolume(h, 1, v);
	}, false);
	voice("setPan", [](::Cantabo::Cantabo &e, handle h, float v) { e.setPan(h, v); }, true);
	voice("setRelativePlaySpeed", [](::Cantabo::Cantabo &e, handle h, float v) { e.setRelativePlaySpeed(h, v); }, false);
	voice("setSamplerate", [](::Cantabo::Cantabo &e, handle h, float v) { e.setSamplerate(h, v); }, false);
	// The fade lasts 0.01 s, which is 441 frames and so less than one block of 2048; the three
	// blocks cover the time during the fade and after it.
	voice("fadeVolume", [](::Cantabo::Cantabo &e, handle h, float v) { e.fadeVolume(h, v, 0.01); }, false);
	// The range runs from -v to v, so its width alone overflows a float for 3e38.
	voice("oscillateVolume", [](::Cantabo::Cantabo &e, handle h, float v) { e.oscillateVolume(h, -v, v, 0.01); }, false);
	voice("fadeRelativePlaySpeed", [](::Cantabo::Cantabo &e, handle h, float v) { e.fadeRelativePlaySpeed(h, v, 0.01); },
		false);
	voice("set3dSourceParameters", [](::Cantabo::Cantabo &e, handle h, float v) {
		e.set3dSourceParameters(h, v, 1, 0, v, 0, v);
		e.update3dAudio();
	}, true, true);
	voice("set3dSourceMinMaxDistance", [](::Cantabo::Cantabo &e, handle h, float v) {
		// Gives the widest range for a large value, such as 1e-30 to 1e30, and a zero minimum with
		// an infinite maximum for INFINITY.
		e.set3dSourceMinMaxDistance(h, 1 / v, v);
		e.update3dAudio();
	}, true, true);
	return s;
}

// Both channels of BLOCKS blocks of the mix: a 330 Hz sine in the middle, and (when aSetter is
// given) aKind hard right with the setter applied.
std::vector<float> mixBeside(const SourceKind *aKind, const Setter *aSetter, float aValue)
{
	::Cantabo::Cantabo engine;
	// aKind and aSetter are either both given or both null; aSetter is used without a check once
	// aKind is set. The new engine keeps a spoiled state from reaching later runs.
	CantaboTest::initOffline(engine, 44100, FRAMES, 2);
	Wav tone;
	std::vector<float> s = sine(44100, 330);
	tone.loadRawWave(s.data(), (unsigned int)s.size(), 44100, 1, true);
	tone.setLooping(true);
	engine.play(tone, 0.25f);
	std::unique_ptr<AudioSource> other;
	Wav inner;
	if (aKind)
	{
		other = aKind->mMake();
		if (aSetter->mOnSource)
			aSetter->mOnSource(*other, aValue);
		// Started paused, so that it starts at its gains instead of ramping to them.
		const handle h =
			aSetter->m3d ? engine.play3d(*other, 2, 0, 1, 0, 0, 0, 1, true) : engine.play(*other, 1, 0, true);
		// A 3D voice gets its gains from its position, so setting them by hand is left to the
		// plain voices. A left gain of 0 is what allows the exact comparison in the test.
		if (!aSetter->m3d)
		{
			engine.setPanAbsolute(h, 0, 1);
			engine.setVolume(h, engine.getVolume(h)); // takes the paused voice's gains as they are
		}
		// A bus or a queue is heard through what it plays.
		std::vector<float> q = sine(44100, 550);
		inner.loadRawWave(q.data(), (unsigned int)q.size(), 44100, 1, true);
		// The bus already has a voice at this point, which the inner wave's voice can belong to.
		if (Bus *bus = dynamic_cast<Bus *>(other.get()))
			bus->play(inner);
		if (Queue *queue = dynamic_cast<Queue *>(other.get()))
			queue->play(inner);
		if (aSetter->mOnVoice)
			aSetter->mOnVoice(engine, h, aValue);
		engine.setPause(h, false);
	}
	std::vector<float> out;
	for (unsigned int b = 0; b < BLOCKS; b++)
	{
		const std::vector<float> block = CantaboTest::mixFrames(engine, FRAMES);
		out.insert(out.end(), block.begin(), block.end());
	}
	// Ends the voices while the sources are still there. Of the locals, inner is destroyed first,
	// before the bus or queue that plays it.
	engine.stopAll();
	return out;
}
} // namespace

TEST(SetterBounds, ExtremeValuesLeaveTheOutputFiniteAndTheOtherVoiceWhole)
{
	CantaboTest::TempDir dir;
	const std::string wavPath = dir.file("tone.wav");
	// Written before the sweep, since each WavStream run opens it again; dir has to outlive the
	// loops for the same reason.
	CantaboTest::makeFixture(wavPath, CantaboTest::FIX_WAV16, 1, 44100, 44100);
	const std::vector<float> alone = mixBeside(nullptr, nullptr, 0);
	for (const SourceKind &kind : everySourceKind(wavPath))
		for (const Setter &setter : everySetter())
			for (float value : HOSTILE)
			{
				SCOPED_TRACE(std::string(kind.mName) + " " + setter.mName + " " + std::to_string(value));
				const std::vector<float> out = mixBeside(&kind, &setter, value);
				// Stops the test on a length mismatch, because the loop below reads alone with the
				// indices of out.
				ASSERT_EQ(out.size(), alone.size());
				size_t notFinite = 0, leftChanged = 0;
				for (size_t i = 0; i < out.size(); i++)
				{
					notFinite += !std::isfinite(out[i]);
					// Where the other voice has no gain of its own, the sine is exactly as it was alone.
					if (i % 2 == 0 && !setter.m3d && !setter.mMovesGains)
						leftChanged += out[i] != alone[i];
				}
				// One check on a count gives a single failure per combination, where checking each
				// of the 12288 samples could print thousands.
				EXPECT_EQ(notFinite, 0u);
				// Stays 0 for the setters that were skipped above. A NAN on the left is counted
				// too, since NAN differs from every number.
				EXPECT_EQ(leftChanged, 0u);
			}
}

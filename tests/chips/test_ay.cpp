// Ay: AY-3-8910 and YM2149F dumps with the clock and tick rate from their header; tone pitch,
// envelope shapes, tone and noise mixing, the two-chip stereo image, timing and the end of a dump.
#include "cantabo_ay_player.h"
#include "cantabo_chipsound.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Cantabo;
using namespace ChipTest;

namespace
{
constexpr uint16_t WAIT = 0x8000;
constexpr uint16_t SECOND = 0x1000;
constexpr uint32_t CLOCK = 2000000; // 250000 chip ticks per second

uint16_t reg(unsigned int aRegister, unsigned int aValue)
{
	return (uint16_t)((aRegister << 8) | aValue);
}

DumpHeader ayHeader(bool aYm = false, uint32_t aTickRate = 50, uint32_t aClock = CLOCK)
{
	DumpHeader h;
	h.mKind = 1;
	h.mFlags = aYm ? 0x41 : 0x01;
	h.mField20 = aTickRate;
	h.mField24 = aClock;
	return h;
}

result loadDump(Ay &aSource, const std::vector<uint8_t> &aFile)
{
	return aSource.loadMem(aFile.data(), (unsigned int)aFile.size(), true, false);
}

// The level the chips' DAC gives for index aIndex on pan factor aPan, as a float sample.
float dacLevel(bool aYm, unsigned int aIndex, unsigned int aPan)
{
	const uint32_t d = aYm ? AY_DAC_YM2149[aIndex] : AY_DAC_AY8910[aIndex];
	return (float)(int32_t)(0x3FFFull * d * aPan / 19660500) * 2.0f / 32767;
}

// Envelope position (0..31) during envelope period aStep after a shape write, from the data sheet's
// bits: continue (8), attack (4), alternate (2), hold (1).
int expectedEnvelope(unsigned int aShape, unsigned int aStep)
{
	const bool cont = aShape & 8, attack = aShape & 4, alternate = aShape & 2, hold = aShape & 1;
	const unsigned int cycle = aStep / 32, s = aStep % 32;
	if (cycle == 0)
		return attack ? (int)s : 31 - (int)s;
	if (!cont)
		return 0;
	if (hold)
		return (attack != alternate) ? 31 : 0;
	const bool rising = alternate ? (attack != (cycle & 1)) : attack;
	return rising ? (int)s : 31 - (int)s;
}
} // namespace

TEST(Ay, TonesSoundAtClockOver16TimesThePeriod)
{
	struct Case
	{
		bool mYm;
		unsigned int mChannel;
		unsigned int mPeriod;
		uint32_t mClock;
	};
	const Case cases[] = {{false, 0, 252, 1774400}, {true, 0, 126, 1774400}, {false, 2, 1000, 2000000},
		{true, 1, 71, 1000000}, {false, 0, 4000, 1773400}};
	for (unsigned int rate : {44100u, 48000u})
		for (const Case &c : cases)
		{
			Ay source;
			const uint16_t mixer = (uint16_t)(0x3F & ~(1u << c.mChannel)); // this channel's tone only
			std::vector<uint16_t> words = {reg(2 * c.mChannel, c.mPeriod & 0xFF), reg(2 * c.mChannel + 1, c.mPeriod >> 8),
				reg(7, mixer), reg(8 + c.mChannel, 15), WAIT | 200};
			ASSERT_EQ(loadDump(source, makeDump(ayHeader(c.mYm, 50, c.mClock), words)), NO_ERROR);
			// Channel C is heard mostly on the right, the others on the left.
			const std::vector<float> out = playOnEngine(source, rate, rate * 2, c.mChannel == 2 ? 1 : 0);
			const double expected = c.mClock / 16.0 / c.mPeriod;
			const double f = measureFrequency(out, rate, rate / 10);
			EXPECT_LT(std::fabs(cents(f, expected)), 1.0)
				<< "period " << c.mPeriod << " at " << rate << ": " << f << " against " << expected;
		}
}

TEST(Ay, ClocksWithFewerTicksThanSamplesKeepTheirPitch)
{
	// Below 8 x 44100 Hz a chip tick lasts longer than an output sample; the tones still sound at
	// clock / 16 / period, and at the lowest clock every tick is a second long.
	struct Case
	{
		uint32_t mClock;
		unsigned int mPeriod;
	};
	const Case cases[] = {{200000, 5}, {200000, 50}, {200000, 1}, {1000000, 71}, {100000, 3}, {352799, 20}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.mClock) + " Hz, period " + std::to_string(c.mPeriod));
		Ay source;
		const std::vector<uint16_t> words = {reg(0, c.mPeriod & 0xFF), reg(1, c.mPeriod >> 8), reg(7, 0x3E), reg(8, 15),
			WAIT | 200};
		ASSERT_EQ(loadDump(source, makeDump(ayHeader(false, 50, c.mClock), words)), NO_ERROR);
		const std::vector<float> out = render(source, 44100 * 2);
		ASSERT_EQ(out.size(), 44100u * 2);
		const double expected = c.mClock / 16.0 / c.mPeriod;
		const double f = measureFrequency(out, 44100, 4410);
		EXPECT_LT(std::fabs(cents(f, expected)), 2.0) << f << " against " << expected;
	}
	// At 8 Hz a period of 1 flips the tone once a second: each level lasts 44100 samples.
	Ay slow;
	ASSERT_EQ(loadDump(slow, makeDump(ayHeader(false, 50, AY_LOWEST_CLOCK), {reg(0, 1), reg(7, 0x3E), reg(8, 15),
											WAIT | 400})),
		NO_ERROR);
	const std::vector<float> out = render(slow, 44100 * 5);
	std::vector<size_t> flips;
	for (size_t i = 1; i < out.size(); i++)
		if ((out[i] > 0.05f) != (out[i - 1] > 0.05f))
			flips.push_back(i);
	ASSERT_GE(flips.size(), 3u);
	for (size_t k = 1; k < flips.size(); k++)
		EXPECT_NEAR((double)(flips[k] - flips[k - 1]), 44100.0, 2.0);
}

TEST(Ay, EnvelopeShapesFollowTheDataSheet)
{
	// Envelope period 100 at 250000 ticks per second: each position lasts 17.64 output samples.
	constexpr unsigned int PERIOD = 100;
	const double samplesPerStep = PERIOD * 44100.0 / (CLOCK / 8);
	for (bool ym : {false, true})
		for (unsigned int shape = 0; shape < 16; shape++)
		{
			Ay source;
			ASSERT_EQ(loadDump(source, makeDump(ayHeader(ym), {reg(7, 0x3F), reg(11, PERIOD), reg(12, 0), reg(8, 0x10),
															   reg(13, shape), WAIT | 10})),
				NO_ERROR);
			const std::vector<float> out = render(source, 3000);
			ASSERT_EQ(out.size(), 3000u);
			for (unsigned int step = 0; step < 150; step++)
			{
				const size_t at = (size_t)((step + 0.5) * samplesPerStep);
				const int position = expectedEnvelope(shape, step);
				ASSERT_NEAR(out[at], dacLevel(ym, (unsigned int)position, 100), 1e-4)
					<< (ym ? "YM" : "AY") << " shape " << shape << " step " << step;
			}
		}
}

TEST(Ay, ToneAndNoiseMixAsTheirGatesAllow)
{
	// Channel A at fixed volume 15; the share of time it is up, and whether it repeats at the tone's
	// period (250000 / (2 x 125) = 1 kHz, 44.1 samples).
	struct Case
	{
		const char *mName;
		unsigned int mMixer;
		double mUpShare;
		bool mPeriodic;
	};
	const Case cases[] = {{"tone", 0x3E, 0.5, true}, {"noise", 0x37, 0.5, false}, {"tone and noise", 0x36, 0.25, false},
		{"neither", 0x3F, 1.0, true}};
	for (const Case &c : cases)
	{
		Ay source;
		ASSERT_EQ(loadDump(source, makeDump(ayHeader(), {reg(0, 125), reg(6, 3), reg(7, c.mMixer), reg(8, 15), WAIT | 20})),
			NO_ERROR);
		const std::vector<float> out = render(source, 44100 / 4);
		const float top = dacLevel(false, 31, 100);
		size_t up = 0;
		double mismatch = 0;
		for (size_t i = 0; i < out.size(); i++)
		{
			up += out[i] > top / 2;
			if (i >= 441)
				mismatch += std::fabs(out[i] - out[i - 441]); // ten tone periods back
		}
		EXPECT_NEAR((double)up / out.size(), c.mUpShare, 0.06) << c.mName;
		const double meanChange = mismatch / (out.size() - 441) / top;
		if (c.mPeriodic)
			EXPECT_LT(meanChange, 0.02) << c.mName;
		else
			EXPECT_GT(meanChange, 0.2) << c.mName;
	}
}

TEST(Ay, TwoChipsMakeTheStereoImage)
{
	// Fixed volume 15 with tone and noise off: a constant level per channel, panned A left, B middle,
	// C right; the second chip adds its own.
	struct Case
	{
		bool mYm;
		std::vector<uint16_t> mWords;
		unsigned int mLeftPan, mRightPan; // sums of pan factors at full level
	};
	const std::vector<uint16_t> off = {reg(7, 0x3F), (uint16_t)(SECOND | reg(7, 0x3F))};
	auto with = [&off](std::vector<uint16_t> aWords) {
		std::vector<uint16_t> w = off;
		w.insert(w.end(), aWords.begin(), aWords.end());
		w.push_back(WAIT | 10);
		return w;
	};
	const Case cases[] = {{false, with({reg(8, 15)}), 100, 10}, {false, with({reg(9, 15)}), 66, 66},
		{false, with({reg(10, 15)}), 10, 100}, {true, with({(uint16_t)(SECOND | reg(8, 15))}), 100, 10},
		{true, with({(uint16_t)(SECOND | reg(10, 15)), reg(8, 15)}), 110, 110},
		{false, with({(uint16_t)(SECOND | reg(9, 15)), (uint16_t)(SECOND | reg(10, 15))}), 76, 166}};
	for (const Case &c : cases)
	{
		Ay source;
		ASSERT_EQ(loadDump(source, makeDump(ayHeader(c.mYm), c.mWords)), NO_ERROR);
		const std::vector<float> left = render(source, 1000, 0), right = render(source, 1000, 1);
		// Level tables are rounded per channel, so allow one unit per channel.
		EXPECT_NEAR(left[500], (float)(0x3FFFull * 65535 * c.mLeftPan / 19660500) * 2 / 32767,
			3 * 2.0f / 32767);
		EXPECT_NEAR(right[500], (float)(0x3FFFull * 65535 * c.mRightPan / 19660500) * 2 / 32767, 3 * 2.0f / 32767);
	}
	// The edge case: channel A alone at 15 gives 5461 on the left and 546 on the right.
	EXPECT_FLOAT_EQ(dacLevel(false, 31, 100), 5461 * 2.0f / 32767);
	EXPECT_FLOAT_EQ(dacLevel(false, 31, 10), 546 * 2.0f / 32767);
}

TEST(Ay, FixedVolumesUseEachChipsDac)
{
	for (bool ym : {false, true})
		for (unsigned int volume = 0; volume < 16; volume++)
		{
			Ay source;
			ASSERT_EQ(loadDump(source, makeDump(ayHeader(ym), {reg(7, 0x3F), reg(8, volume), WAIT | 5})), NO_ERROR);
			EXPECT_NEAR(render(source, 200)[100], dacLevel(ym, 2 * volume + 1, 100), 1e-6) << ym << " " << volume;
		}
}

TEST(Ay, WaitsFollowTheHeadersTickRateAndTheDumpPlaysOnce)
{
	struct Case
	{
		uint32_t mTickRate;
		unsigned int mTicks;
	};
	const Case cases[] = {{50, 10}, {60, 7}, {100, 33}, {300, 200}, {11, 1}};
	for (const Case &c : cases)
	{
		Ay source;
		ASSERT_EQ(loadDump(source, makeDump(ayHeader(false, c.mTickRate), {reg(7, 0x3F), reg(8, 15),
												 (uint16_t)(WAIT | c.mTicks), reg(8, 0), (uint16_t)(WAIT | c.mTicks)})),
			NO_ERROR);
		std::unique_ptr<AudioSourceInstance> voice(source.makeInstance());
		voice->init(source, 0);
		std::vector<float> out;
		float block[1024];
		unsigned int got;
		do
		{
			EXPECT_FALSE(voice->hasFinished());
			got = voice->getAudio(block, 512, 512);
			out.insert(out.end(), block, block + got);
		} while (got == 512 && out.size() < 10000000);
		EXPECT_TRUE(voice->hasFinished());
		const double tickSamples = 44100.0 * c.mTicks / c.mTickRate;
		const float half = dacLevel(false, 31, 100) / 2;
		size_t fall = 10; // past the first step's rise
		while (fall < out.size() && out[fall] > half)
			fall++;
		EXPECT_NEAR((double)fall, tickSamples, 2.0) << "rate " << c.mTickRate;
		// The whole dump is heard: both waits, give or take the last step's two samples.
		EXPECT_NEAR((double)out.size(), 2 * tickSamples, 3.0) << "rate " << c.mTickRate;
		EXPECT_EQ(voice->getInfo(8), 0.0f);
		EXPECT_EQ(voice->getInfo(7), 0x3F);
		// Restart plays the dump again.
		EXPECT_EQ(voice->restart(), NO_ERROR);
		EXPECT_FALSE(voice->hasFinished());
		got = voice->getAudio(block, 512, 512);
		EXPECT_EQ(voice->getInfo(8), 15.0f);
	}
}

TEST(Ay, RegistersAndInfoKeys)
{
	Ay source;
	ASSERT_EQ(loadDump(source, makeDump(ayHeader(), {reg(7, 0x2A), reg(0x21, 0xFF), (uint16_t)(SECOND | reg(7, 0x15)),
											 (uint16_t)(SECOND | reg(14, 9)), reg(13, 0xFF), reg(6, 0xFF), WAIT | 5})),
		NO_ERROR);
	std::unique_ptr<AudioSourceInstance> voice(source.makeInstance());
	voice->init(source, 0);
	float block[1024];
	voice->getAudio(block, 100, 512);
	EXPECT_EQ(voice->getInfo(7), 0x2A);
	EXPECT_EQ(voice->getInfo(0x17), 0x15);
	EXPECT_EQ(voice->getInfo(1), 0x0F) << "register 0x21 is register 1 of an AY-3-8910";
	EXPECT_EQ(voice->getInfo(13), 0x0F);
	EXPECT_EQ(voice->getInfo(6), 0x1F);
	EXPECT_EQ(voice->getInfo(0x1E), 0.0f) << "registers 14 and 15 are not reported";
	EXPECT_EQ(voice->getInfo(0x27), 0.0f);
	// A YM2149F ignores register numbers above 15 on the first chip.
	Ay ym;
	ASSERT_EQ(loadDump(ym, makeDump(ayHeader(true), {reg(0x21, 0x05), WAIT | 5})), NO_ERROR);
	std::unique_ptr<AudioSourceInstance> yv(ym.makeInstance());
	yv->init(ym, 0);
	yv->getAudio(block, 100, 512);
	EXPECT_EQ(yv->getInfo(1), 0.0f);
}

TEST(Ay, BrokenFilesAreRefused)
{
	const std::vector<uint16_t> good = {reg(8, 15), WAIT | 5};
	struct Case
	{
		const char *mName;
		std::vector<uint8_t> mFile;
	};
	std::vector<Case> cases;
	std::vector<uint8_t> shortFile = makeDump(ayHeader(), good);
	shortFile.resize(33);
	cases.push_back({"33 bytes", shortFile});
	std::vector<uint8_t> signature = makeDump(ayHeader(), good);
	signature[7] = 'F';
	cases.push_back({"signature", signature});
	DumpHeader h = ayHeader();
	h.mKind = 0;
	cases.push_back({"a TED dump", makeDump(h, good)});
	h.mKind = 4;
	cases.push_back({"kind 4", makeDump(h, good)});
	cases.push_back({"tick rate 0", makeDump(ayHeader(false, 0), good)});
	cases.push_back({"tick rate 10", makeDump(ayHeader(false, 10), good)});
	cases.push_back({"clock 0", makeDump(ayHeader(false, 50, 0), good)});
	cases.push_back({"clock 7", makeDump(ayHeader(false, 50, 7), good)});
	cases.push_back({"clock above 4 MHz", makeDump(ayHeader(false, 50, 4000001), good)});
	cases.push_back({"clock 2^32 - 1", makeDump(ayHeader(false, 50, 0xFFFFFFFFu), good)});
	h = ayHeader();
	h.mLastBlockBytes = 3;
	cases.push_back({"odd length", makeDump(h, good)});
	h.mLastBlockBytes = 100;
	cases.push_back({"stored data short", makeDump(h, good)});
	h = ayHeader();
	h.mFlags = 0x00;
	h.mBlocks = 2;
	cases.push_back({"packed block short", makeDump(h, good)});
	for (const Case &c : cases)
	{
		Ay source;
		ASSERT_EQ(loadDump(source, makeDump(ayHeader(), good)), NO_ERROR);
		EXPECT_EQ(loadDump(source, c.mFile), FILE_LOAD_FAILED) << c.mName;
		EXPECT_EQ(source.mDump, nullptr) << c.mName;
		// A voice of the emptied source ends at once.
		std::unique_ptr<AudioSourceInstance> voice(source.makeInstance());
		voice->init(source, 0);
		float block[1024];
		EXPECT_EQ(voice->getAudio(block, 512, 512), 0u) << c.mName;
		EXPECT_TRUE(voice->hasFinished()) << c.mName;
	}
	// The lowest tick rate and the lowest and highest clocks that are taken, with a dump that never
	// waits.
	for (uint32_t clock : {AY_LOWEST_CLOCK, AY_HIGHEST_CLOCK})
	{
		Ay source;
		EXPECT_EQ(loadDump(source, makeDump(ayHeader(false, 11, clock), {reg(8, 15), reg(9, 15)})), NO_ERROR);
		EXPECT_EQ(render(source, 1000).size(), 0u);
	}
	Ay source;
	EXPECT_EQ(source.loadFile(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(source.load(nullptr), INVALID_PARAMETER);
}

TEST(Ay, LongWaitsAndLongPlayStayInTime)
{
	// A wait of 32767 ticks at 50 per second is 655 s of sound: played out fill by fill, it stays on
	// time to the sample (at 352800 Hz, one chip tick per output sample, to keep it quick).
	Ay source;
	ASSERT_EQ(loadDump(source, makeDump(ayHeader(false, 50, 352800), {reg(0, 100), reg(7, 0x3E), reg(8, 15),
											 WAIT | 0x7FFF, reg(8, 0), WAIT | 1})),
		NO_ERROR);
	std::unique_ptr<AudioSourceInstance> voice(source.makeInstance());
	voice->init(source, 0);
	std::vector<float> block(1024);
	uint64_t samples = 0;
	unsigned int got;
	do
	{
		got = voice->getAudio(block.data(), 512, 512);
		samples += got;
	} while (got == 512);
	EXPECT_NEAR((double)samples, 32768.0 / 50 * 44100, 3.0);
	EXPECT_TRUE(voice->hasFinished());
}

TEST(Ay, LoadingStopsTheVoicesOfTheOldDump)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	Ay source;
	const std::vector<uint8_t> file = makeDump(ayHeader(), {reg(0, 100), reg(8, 15), WAIT | 1000});
	ASSERT_EQ(loadDump(source, file), NO_ERROR);
	const handle h = engine.play(source);
	CantaboTest::mixFrames(engine, 1024);
	ASSERT_TRUE(engine.isValidVoiceHandle(h));
	EXPECT_EQ(loadDump(source, file), NO_ERROR);
	EXPECT_FALSE(engine.isValidVoiceHandle(h));
	engine.play(source);
	CantaboTest::mixFrames(engine, 1024);
	EXPECT_EQ(loadDump(source, std::vector<uint8_t>(40, 0)), FILE_LOAD_FAILED);
	EXPECT_EQ(engine.getVoiceCount(), 0u);
}

TEST(Ay, CountersKeepTimeWhileNothingHearsThem)
{
	// Tone B (period 99) runs disabled for one dump tick (5000 chip ticks: 50 flips, 50 ticks into
	// the next half period); enabled, it is low until tick 5049 and then high.
	{
		Ay source;
		ASSERT_EQ(loadDump(source, makeDump(ayHeader(), {reg(2, 99), reg(7, 0x3F), reg(9, 15), WAIT | 1, reg(7, 0x3D),
											 WAIT | 1})),
			NO_ERROR);
		const std::vector<float> out = render(source, 1200);
		const float high = dacLevel(false, 31, 66);
		const double perTick = 44100.0 / (CLOCK / 8);
		EXPECT_NEAR(out[(size_t)(5000 * perTick) - 2], high, 1e-4);
		EXPECT_NEAR(out[(size_t)(5000 * perTick) + 3], 0.0f, 1e-4);
		size_t rise = (size_t)(5000 * perTick) + 3;
		while (rise < out.size() && out[rise] < high / 2)
			rise++;
		EXPECT_NEAR((double)rise, 5049 * perTick, 1.0);
	}
	// The envelope (period 100, repeating fall) runs while every channel is silent; when channel A
	// starts to follow it, it is where 50 steps have taken it: 31 - 50 mod 32 = 13.
	{
		Ay source;
		ASSERT_EQ(loadDump(source, makeDump(ayHeader(), {reg(7, 0x3F), reg(11, 100), reg(13, 8), WAIT | 1, reg(8, 0x10),
											 WAIT | 1})),
			NO_ERROR);
		const std::vector<float> out = render(source, 1000);
		const size_t at = (size_t)(5000 * 44100.0 / (CLOCK / 8)) + 8; // inside step 50's 17.6 samples
		EXPECT_NEAR(out[at], dacLevel(false, 13, 100), 1e-4);
	}
}

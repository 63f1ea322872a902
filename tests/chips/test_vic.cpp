// The VIC sound chip: its registers, the pitches they define on either model, its noise.
#include "cantabo_test_engine.h"
#include "cantabo_vic.h"
#include "cantabo_synth_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Cantabo;
using namespace SynthTest;

namespace
{
TEST(Vic, AToneRegisterGivesItsChannelsPitchOnEitherModel)
{
	// The pitch of channel c with register value r is the channel's base frequency divided by
	// 255 - r (1 for 254 and 255). Cases whose phase step rounds to within a cent of it.
	struct Case
	{
		int mModel;
		int mChannel;
		uint8_t mRegister;
		double mBase;
	};
	const Case cases[] = {
		{VIC_PAL, 0, 255, 4329},   {VIC_PAL, 0, 250, 4329},   {VIC_PAL, 1, 240, 8659},
		{VIC_PAL, 2, 200, 17320},  {VIC_PAL, 2, 245, 17320},  {VIC_NTSC, 0, 253, 3995},
		{VIC_NTSC, 1, 250, 7990},  {VIC_NTSC, 2, 230, 15980}, {VIC_NTSC, 1, 254, 7990},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE("model " + std::to_string(c.mModel) + " channel " + std::to_string(c.mChannel) + " register " +
		             std::to_string(c.mRegister));
		Vic vic;
		vic.setModel(c.mModel);
		vic.setRegister(c.mChannel, c.mRegister);
		auto voice = instanceOf(vic);
		std::vector<float> out = render(*voice, 2 * 44100);
		const double divisor = c.mRegister >= 254 ? 1 : 255 - c.mRegister;
		const double measured = crossingFrequency(out, 0, out.size(), 44100);
		EXPECT_NEAR(cents(measured, c.mBase / divisor), 0.0, 1.0) << measured << " Hz";
		float peak = 0;
		for (float v : out)
			peak = std::max(peak, std::fabs(v));
		EXPECT_EQ(peak, 0.125f) << "one square channel swings by 0.5 * 0.25";
	}
}

TEST(Vic, ChannelsThatAreOffOrTurnedDownAreSilent)
{
	Vic vic;
	for (uint8_t value : {0, 1, 64, 127})
	{
		for (int reg = 0; reg < 4; reg++)
			vic.setRegister(reg, value);
		auto voice = instanceOf(vic);
		for (float v : render(*voice, 3000))
			ASSERT_EQ(v, 0.0f) << (int)value;
	}
	// A playing tone at voice volume 0 reaches the output as silence.
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 1024, 2);
	vic.setRegister(0, 250);
	vic.setVolume(0);
	ASSERT_NE(engine.play(vic), 0u);
	for (int block = 0; block < 4; block++)
		for (float v : CantaboTest::mixFrames(engine, 1024))
			ASSERT_EQ(v, 0.0f);
	// And turned up, heard.
	vic.stop();
	vic.setVolume(1);
	ASSERT_NE(engine.play(vic), 0u);
	float peak = 0;
	for (int block = 0; block < 4; block++)
		for (float v : CantaboTest::mixFrames(engine, 1024))
			peak = std::max(peak, std::fabs(v));
	EXPECT_GT(peak, 0.05f);
	vic.stop();
}

TEST(Vic, RegistersModelsAndTheNoiseTable)
{
	Vic vic;
	EXPECT_EQ(vic.getModel(), VIC_PAL);
	EXPECT_EQ(vic.mClocks[3].load(), 34640.0f);
	vic.setModel(VIC_NTSC);
	EXPECT_EQ(vic.mClocks[0].load(), 3995.0f);
	vic.setModel(7); // only the number changes
	EXPECT_EQ(vic.getModel(), 7);
	EXPECT_EQ(vic.mClocks[0].load(), 3995.0f);
	for (int reg = 0; reg < 4; reg++)
		vic.setRegister(reg, (unsigned char)(200 + reg));
	vic.setRegister(4, 99);
	vic.setRegister(-1, 99);
	for (int reg = 0; reg < 4; reg++)
		EXPECT_EQ(vic.getRegister(reg), 200 + reg);
	EXPECT_EQ(vic.getRegister(4), 0);
	EXPECT_EQ(vic.getRegister(-1), 0);
	const uint8_t first[] = {146, 73, 164, 82, 41, 160, 100, 6};
	for (unsigned int i = 0; i < 8; i++)
		EXPECT_EQ(vic.mNoiseTable[i], first[i]) << i;
}

TEST(Vic, TheNoiseChannelStepsThroughItsTable)
{
	// Noise register 255 on PAL: step (34640 * 65536 / 44100 + 0.5) = 51478 phase units, past
	// 0x7FFF every sample, so sample n is table byte n / 255 - 0.5, times 0.25.
	Vic vic;
	vic.setRegister(3, 255);
	auto voice = instanceOf(vic);
	std::vector<float> out = render(*voice, 9000);
	for (unsigned int n = 0; n < 9000; n++)
		ASSERT_EQ(out[n], ((float)vic.mNoiseTable[n % VIC_NOISE_TABLE] / 255.0f - 0.5f) * 0.25f) << n;
	// A register change is heard by a playing voice.
	vic.setRegister(3, 0);
	for (float v : render(*voice, 600))
		ASSERT_EQ(v, 0.0f);
}
} // namespace

namespace
{
// The registers are written on one thread while the audio thread's voices read them.
TEST(Vic, RegistersWrittenWhileAThreadMixesAreHeardThread)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256, 2);
	Vic vic;
	handle h = engine.play(vic);
	ASSERT_NE(h, 0u);
	{
		CantaboTest::MixingThread mixer(engine, 256, 100);
		for (int i = 0; i < 200; i++)
		{
			vic.setRegister(i % 4, (unsigned char)(128 + i % 128));
			vic.setModel(i % 2);
			if (i % 20 == 0)
				mixer.waitBlocks(1);
		}
		mixer.waitBlocks(2);
	}
	for (int reg = 0; reg < 4; reg++)
		vic.setRegister(reg, 0);
	// The 512 samples the voice had already made play out first.
	CantaboTest::mixFrames(engine, 512);
	for (float v : CantaboTest::mixFrames(engine, 256))
		ASSERT_EQ(v, 0.0f);
	vic.setRegister(0, 250);
	float peak = 0;
	CantaboTest::mixFrames(engine, 512);
	for (float v : CantaboTest::mixFrames(engine, 256))
		peak = std::max(peak, std::fabs(v));
	EXPECT_GT(peak, 0.05f);
	vic.stop();
}
} // namespace

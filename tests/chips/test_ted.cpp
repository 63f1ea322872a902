// TedChip: the TED's two square-wave channels, its noise and its volume.
#include "cantabo_tedchip.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Cantabo;

namespace
{
std::vector<int16_t> renderTed(TedChip &aChip, unsigned int aCount)
{
	std::vector<int16_t> out(aCount);
	aChip.renderSamples(aCount, out.data());
	return out;
}
} // namespace

TEST(TedChip, ControlSetsVolumeChannelsAndHold)
{
	struct Case
	{
		unsigned int mControl;
		int mAmplitude;
	};
	// Volume n gives 8 x n x 256 / 10; volumes above 8 play as 8.
	const Case cases[] = {{0x10, 0}, {0x11, 204}, {0x13, 614}, {0x18, 1638}, {0x1F, 1638}};
	for (const Case &c : cases)
	{
		TedChip chip;
		chip.writeRegister(3, c.mControl);
		EXPECT_EQ(chip.mAmplitude, c.mAmplitude) << c.mControl;
	}
	// Hold mode: both enabled channels give their amplitude on every sample.
	TedChip chip;
	chip.writeRegister(0, 0x10);
	chip.writeRegister(3, 0xB8);
	for (int16_t v : renderTed(chip, 300))
		ASSERT_EQ(v, 1638 * 2);
}

TEST(TedChip, FrequencyRegistersAndTheFrozenValue)
{
	TedChip chip;
	// The high byte keeps only its two low bits.
	chip.writeRegister(0, 0x34);
	chip.writeRegister(4, 0xFF);
	EXPECT_EQ(chip.mFrequency1, 0x334u);
	chip.writeRegister(1, 0x02);
	chip.writeRegister(2, 0xFE);
	EXPECT_EQ(chip.mFrequency2, 0x202u);
	// 1022 holds channel 1 high: a constant level.
	chip.writeRegister(0, 1022 & 0xFF);
	chip.writeRegister(4, 1022 >> 8);
	chip.writeRegister(3, 0x18);
	for (int16_t v : renderTed(chip, 5000))
		ASSERT_EQ(v, 1638);
	// Register 770: the level flips every 252 samples.
	chip.writeRegister(0, 770 & 0xFF);
	chip.writeRegister(4, 770 >> 8);
	const std::vector<int16_t> out = renderTed(chip, 5000);
	std::vector<size_t> flips;
	for (size_t i = 1; i < out.size(); i++)
		if (out[i] != out[i - 1])
			flips.push_back(i);
	ASSERT_GT(flips.size(), 10u);
	for (size_t k = 2; k < flips.size(); k++)
		EXPECT_EQ(flips[k] - flips[k - 1], 252u);
}

TEST(TedChip, AFrequencyWriteReloadsOnlyItsChannel)
{
	// The other channel, never written since reset, keeps its reload of 0: its level flips every
	// 1023 samples. A channel written with register value f flips every 1022 - f samples.
	struct Case
	{
		const char *mWhat;
		unsigned int mRegister, mValue;
		unsigned int mControl; // which channel is heard
		size_t mHalfPeriod;
	};
	const Case cases[] = {
		{"channel 2 low byte, channel 1 heard", 1, 0x10, 0x18, 1023},
		{"channel 2 high bits, channel 1 heard", 2, 0x01, 0x18, 1023},
		{"channel 2 frozen, channel 1 heard", 1, 0xFE, 0x18, 1023},
		{"channel 1 low byte, channel 2 heard", 0, 0x10, 0x28, 1023},
		{"channel 1 high bits, channel 2 heard", 4, 0x02, 0x28, 1023},
		{"channel 1 low byte, channel 1 heard", 0, 0x10, 0x18, 1022 - 0x10},
		{"channel 2 low byte, channel 2 heard", 1, 0x20, 0x28, 1022 - 0x20},
	};
	for (const Case &c : cases)
	{
		TedChip chip;
		chip.writeRegister(c.mRegister, c.mValue);
		chip.writeRegister(3, c.mControl);
		const std::vector<int16_t> out = renderTed(chip, 8000);
		std::vector<size_t> flips;
		for (size_t i = 1; i < out.size(); i++)
			if (out[i] != out[i - 1])
				flips.push_back(i);
		ASSERT_GT(flips.size(), 4u) << c.mWhat;
		for (size_t k = 1; k < flips.size(); k++)
			EXPECT_EQ(flips[k] - flips[k - 1], c.mHalfPeriod) << c.mWhat;
	}
}

TEST(TedChip, NoiseFollowsItsTableOnChannelTwosClock)
{
	TedChip chip;
	// The table's first entries from the 8-bit register seeded with 0xA8.
	const uint8_t first[] = {0, 1, 0, 0, 1, 0, 1, 0};
	for (unsigned int k = 0; k < 8; k++)
		EXPECT_EQ(chip.mNoiseTable[k], first[k]) << k;
	int ones = 0;
	for (uint8_t v : chip.mNoiseTable)
		ones += v;
	EXPECT_GT(ones, 80);
	EXPECT_LT(ones, 176);
	// Noise without channel 2's square: the table's entries, each held for one channel 2 period.
	chip.writeRegister(1, 1012 & 0xFF);
	chip.writeRegister(2, 1012 >> 8);
	// Hold restarts the counters at their reload values and the noise at position 255.
	chip.writeRegister(3, 0xC8);
	chip.writeRegister(3, 0x48);
	const std::vector<int16_t> out = renderTed(chip, 10 * 40);
	for (unsigned int position = 0; position < 38; position++)
	{
		const int16_t v = out[9 + 10 * position + 5];
		EXPECT_EQ(v, chip.mNoiseTable[position] ? 1638 : 0) << position;
	}
}

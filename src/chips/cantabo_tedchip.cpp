#include "cantabo_tedchip.h"

#include <algorithm>

namespace Cantabo
{
TedChip::TedChip()
{
	reset();
}

void TedChip::reset()
{
	mBaseAmplitude = TED_BASE_AMPLITUDE;
	mAmplitude = 0;
	mChannel1Enable = mChannel2Enable = mNoiseEnable = mHold = 0;
	mFrequency1 = mFrequency2 = 0;
	mNoisePosition = 0;
	mLevel1 = mLevel2 = 0;
	mFrozen1 = mFrozen2 = 0;
	mCounter1 = mCounter2 = 0;
	mReload1 = mReload2 = 0;
	// An 8-bit shift register with feedback from bits 1, 4 and 5, and bit 7 inverted.
	unsigned int s = TED_NOISE_SEED;
	for (unsigned int k = 0; k < TED_NOISE_ENTRIES; k++)
	{
		mNoiseTable[k] = s & 1;
		const unsigned int f = (((s >> 1) ^ (s >> 4) ^ (s >> 5)) & 1) ^ ((s & 0x80) ? 0 : 1);
		s = ((s << 1) + f) & 0xFF;
	}
}

void TedChip::writeRegister(unsigned int aRegister, unsigned int aValue)
{
	aValue &= 0xFF;
	switch (aRegister)
	{
	case TED_FREQUENCY1_LOW:
		mFrequency1 = (mFrequency1 & 0x300) | aValue;
		reloadChannel_internal(mFrequency1, mFrozen1, mReload1);
		return;
	case TED_FREQUENCY1_HIGH:
		mFrequency1 = (mFrequency1 & 0xFF) | ((aValue & 3) << 8);
		reloadChannel_internal(mFrequency1, mFrozen1, mReload1);
		return;
	case TED_FREQUENCY2_LOW:
		mFrequency2 = (mFrequency2 & 0x300) | aValue;
		reloadChannel_internal(mFrequency2, mFrozen2, mReload2);
		return;
	case TED_FREQUENCY2_HIGH:
		mFrequency2 = (mFrequency2 & 0xFF) | ((aValue & 3) << 8);
		reloadChannel_internal(mFrequency2, mFrozen2, mReload2);
		return;
	case TED_CONTROL:
	{
		mHold = aValue & TED_CONTROL_HOLD;
		if (mHold)
		{
			mLevel1 = mLevel2 = 1;
			mCounter1 = mReload1;
			mCounter2 = mReload2;
			mNoisePosition = 0xFF;
		}
		const int volume = std::min((int)(aValue & TED_CONTROL_VOLUME), TED_MAX_VOLUME);
		mAmplitude = mBaseAmplitude * (volume * 256) / 10;
		mChannel1Enable = aValue & TED_CONTROL_CHANNEL1;
		mChannel2Enable = aValue & TED_CONTROL_CHANNEL2;
		mNoiseEnable = aValue & TED_CONTROL_NOISE;
		return;
	}
	default:
		return;
	}
}

void TedChip::reloadChannel_internal(unsigned int aFrequency, int &aFrozen, int &aReload)
{
	// Only the channel written: one never written keeps the reload of 0 that reset gave it.
	aFrozen = aFrequency == TED_FROZEN_FREQUENCY;
	aReload = (int)((aFrequency + 1) & 0x3FF);
}

void TedChip::renderSamples(unsigned int aCount, int16_t *aOutput)
{
	if (mHold)
	{
		const int sample = (mChannel1Enable ? mAmplitude : 0) + (mChannel2Enable ? mAmplitude : 0);
		std::fill(aOutput, aOutput + aCount, (int16_t)sample);
		return;
	}
	// Between two flips of either channel's level every sample is the same: such runs are filled in
	// one go, and only the samples where a level flips are worked out one by one.
	unsigned int s = 0;
	while (s < aCount)
	{
		// Samples before the next flip of each channel (a frozen channel never flips).
		const unsigned int quiet1 = mFrozen1 ? aCount : (unsigned int)std::max(0, TED_COUNTER_TOP - mCounter1);
		const unsigned int quiet2 = mFrozen2 ? aCount : (unsigned int)std::max(0, TED_COUNTER_TOP - mCounter2);
		const unsigned int quiet = std::min(std::min(quiet1, quiet2), aCount - s);
		if (quiet)
		{
			if (mFrozen1)
				mLevel1 = 1;
			else
				mCounter1 += (int)quiet;
			if (mFrozen2)
				mLevel2 = 1;
			else
				mCounter2 += (int)quiet;
			int sample = (mChannel1Enable && mLevel1) ? mAmplitude : 0;
			if (mChannel2Enable && mLevel2)
				sample += mAmplitude;
			else if (mNoiseEnable && mNoiseTable[mNoisePosition])
				sample += mAmplitude;
			std::fill(aOutput + s, aOutput + s + quiet, (int16_t)sample);
			s += quiet;
			if (s == aCount)
				break;
		}
		if (mFrozen1)
			mLevel1 = 1;
		else if (++mCounter1 > TED_COUNTER_TOP)
		{
			mLevel1 ^= 1;
			mCounter1 = mReload1 + mCounter1 - (TED_COUNTER_TOP + 1);
		}
		if (mFrozen2)
			mLevel2 = 1;
		else if (++mCounter2 > TED_COUNTER_TOP)
		{
			mLevel2 ^= 1;
			mCounter2 = mReload2 + mCounter2 - (TED_COUNTER_TOP + 1);
			mNoisePosition = (mNoisePosition + 1) & 0xFF;
		}
		int sample = (mChannel1Enable && mLevel1) ? mAmplitude : 0;
		if (mChannel2Enable && mLevel2)
			sample += mAmplitude;
		else if (mNoiseEnable && mNoiseTable[mNoisePosition])
			sample += mAmplitude;
		aOutput[s] = (int16_t)sample;
		s++;
	}
}
} // namespace Cantabo

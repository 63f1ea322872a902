#include "cantabo_aychip.h"

#include <algorithm>

namespace Cantabo
{
namespace
{
constexpr unsigned int RING_MASK = AY_RING_SAMPLES - 1;
constexpr unsigned int FRACTION_BITS = 32;
constexpr unsigned int PHASE_SHIFT = FRACTION_BITS - 6; // 64 phases per sample
constexpr int ALL_ONES = -1;
constexpr unsigned int AMPLITUDE_ENVELOPE = 0x10;       // amplitude registers: follow the envelope
constexpr unsigned int SHAPE_REGISTER = 13;

// Envelope shapes (register 13): what happens when the position runs off either end.
enum EnvelopeEnd
{
	ENV_END_SILENT,  // stop at 0
	ENV_END_REPEAT,  // wrap around
	ENV_END_REVERSE, // turn back
	ENV_END_HOLD_TOP // stop at the top
};
constexpr EnvelopeEnd ENVELOPE_ENDS[16] = {ENV_END_SILENT, ENV_END_SILENT, ENV_END_SILENT, ENV_END_SILENT,
	ENV_END_SILENT, ENV_END_SILENT, ENV_END_SILENT, ENV_END_SILENT, ENV_END_REPEAT, ENV_END_SILENT,
	ENV_END_REVERSE, ENV_END_HOLD_TOP, ENV_END_REPEAT, ENV_END_HOLD_TOP, ENV_END_REVERSE, ENV_END_SILENT};
constexpr unsigned int SHAPE_ATTACK = 0x04; // the shape starts at the bottom and rises

// Register value bits kept, by register.
constexpr uint8_t REGISTER_MASKS[AY_REGISTERS] = {
	0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
} // namespace

void SampleRing::clear()
{
	std::fill(mLeft, mLeft + AY_RING_SAMPLES, 0);
	std::fill(mRight, mRight + AY_RING_SAMPLES, 0);
	mRead = 0;
	mLevelLeft = mLevelRight = 0;
}

void SampleRing::read(float *aLeft, float *aRight, unsigned int aCount)
{
	for (unsigned int i = 0; i < aCount; i++)
	{
		mLevelLeft += mLeft[mRead];
		mLevelRight += mRight[mRead];
		mLeft[mRead] = 0;
		mRight[mRead] = 0;
		mRead = (mRead + 1) & RING_MASK;
		aLeft[i] = (float)mLevelLeft * AY_OUTPUT_SCALE;
		aRight[i] = (float)mLevelRight * AY_OUTPUT_SCALE;
	}
}

void AyChip::reset(SampleRing *aRing, int aType, uint32_t aClock, uint32_t aTickRate)
{
	mRing = aRing;
	mType = aType == AY_TYPE_YM2149 ? AY_TYPE_YM2149 : AY_TYPE_AY8910;
	const uint32_t *dac = mType == AY_TYPE_YM2149 ? AY_DAC_YM2149 : AY_DAC_AY8910;
	for (unsigned int c = 0; c < 2 * AY_CHANNELS; c++)
		for (unsigned int j = 0; j < AY_LEVELS; j++)
			mLevels[c][j] = (int32_t)(AY_LEVEL_SCALE * dac[j] * AY_PAN[c] / AY_LEVEL_DIVISOR);
	mClockTicks = std::max<uint64_t>(1, aClock / AY_CLOCK_DIVIDER);
	mTickRate = std::max<uint32_t>(1, aTickRate);
	mPositionStep = ((uint64_t)AY_OUTPUT_RATE << FRACTION_BITS) / mClockTicks;
	mTicksRun = mBaseTicks = mFrameStartTicks = 0;
	mPosition = 0;
	for (unsigned int c = 0; c < AY_CHANNELS; c++)
	{
		mToneCounter[c] = 0;
		mToneOutput[c] = 0;
	}
	mNoiseCounter = 0;
	mNoiseShift = AY_NOISE_RESET;
	mNoiseOutput = 0;
	mEnvCounter = 0;
	mLastLeft = mLastRight = 0;
	std::fill(mRegisters, mRegisters + AY_REGISTERS, 0);
	for (unsigned int r = 0; r < AY_REGISTERS; r++)
		apply_internal(r, 0);
	mSelected = 0;
}

void AyChip::selectRegister(unsigned int aRegister)
{
	mSelected = mType == AY_TYPE_YM2149 ? aRegister : aRegister & (AY_REGISTERS - 1);
}

uint64_t AyChip::chipTick_internal(uint64_t aDumpTicks) const
{
	return mBaseTicks + (mFrameStartTicks + aDumpTicks) * mClockTicks / mTickRate;
}

void AyChip::writeRegister(uint64_t aDumpTicks, unsigned int aValue)
{
	if (mSelected >= AY_REGISTERS)
		return;
	const unsigned int r = mSelected;
	const uint8_t value = (uint8_t)(aValue & REGISTER_MASKS[r]);
	if (r != SHAPE_REGISTER && value == mRegisters[r])
		return;
	runTo_internal(chipTick_internal(aDumpTicks));
	mRegisters[r] = value;
	apply_internal(r, value);
}

void AyChip::endFrame(uint64_t aDumpTicks)
{
	runTo_internal(chipTick_internal(aDumpTicks));
	mFrameStartTicks += aDumpTicks;
	// Whole seconds of dump time become chip ticks exactly (mClockTicks per mTickRate dump ticks).
	const uint64_t seconds = mFrameStartTicks / mTickRate;
	mBaseTicks += seconds * mClockTicks;
	mFrameStartTicks -= seconds * mTickRate;
}

void AyChip::apply_internal(unsigned int aRegister, unsigned int aValue)
{
	switch (aRegister)
	{
	case 0:
	case 1:
	case 2:
	case 3:
	case 4:
	case 5:
	{
		const unsigned int c = aRegister / 2;
		mTonePeriodTicks[c] = std::max(1, mRegisters[2 * c] | (mRegisters[2 * c + 1] << 8));
		break;
	}
	case 6:
		mNoisePeriodTicks = std::max(1, (int)aValue * 2);
		break;
	case 7:
		for (unsigned int c = 0; c < AY_CHANNELS; c++)
		{
			mToneDisable[c] = ((aValue >> c) & 1) ? ALL_ONES : 0;
			mNoiseDisable[c] = ((aValue >> (c + 3)) & 1) ? ALL_ONES : 0;
		}
		break;
	case 8:
	case 9:
	case 10:
	{
		const unsigned int c = aRegister - 8;
		const bool envelope = (aValue & AMPLITUDE_ENVELOPE) != 0;
		mEnvMode[c] = envelope ? ALL_ONES : 0;
		mFixedLevel[c] = envelope ? 0 : (int)(aValue & 0x0F) * 2 + 1;
		break;
	}
	case 11:
	case 12:
		mEnvPeriodTicks = std::max(1, mRegisters[11] | (mRegisters[12] << 8));
		break;
	case SHAPE_REGISTER:
		if (aValue & SHAPE_ATTACK)
		{
			mEnvPosition = 0;
			mEnvStep = 1;
		}
		else
		{
			mEnvPosition = AY_ENVELOPE_TOP;
			mEnvStep = -1;
		}
		mEnvCounter = 0;
		break;
	default:
		break;
	}
}

void AyChip::emitStep_internal(int32_t aLeft, int32_t aRight)
{
	const unsigned int ahead = (unsigned int)(mPosition >> FRACTION_BITS);
	if (ahead + 2 >= AY_RING_SAMPLES)
		return; // cannot happen with the frame sizes the player uses; never write unread samples
	const unsigned int phase = (unsigned int)(mPosition >> PHASE_SHIFT) & (AY_STEP_PHASES - 1);
	// The step's middle sits at its position: it has half arrived there, and fully two samples on.
	const unsigned int first = AY_STEP_PHASES - 1 - phase;
	const int64_t share0 = AY_STEP_TABLE[first];
	const int64_t share1 = AY_STEP_TABLE[first + AY_STEP_PHASES];
	const unsigned int i0 = (mRing->mRead + ahead) & RING_MASK;
	const unsigned int i1 = (i0 + 1) & RING_MASK;
	const unsigned int i2 = (i0 + 2) & RING_MASK;
	const int32_t dl = aLeft - mLastLeft;
	const int32_t dr = aRight - mLastRight;
	const int32_t l0 = (int32_t)((dl * share0) >> 16), l1 = (int32_t)((dl * share1) >> 16);
	const int32_t r0 = (int32_t)((dr * share0) >> 16), r1 = (int32_t)((dr * share1) >> 16);
	mRing->mLeft[i0] += l0;
	mRing->mLeft[i1] += l1 - l0;
	mRing->mLeft[i2] += dl - l1;
	mRing->mRight[i0] += r0;
	mRing->mRight[i1] += r1 - r0;
	mRing->mRight[i2] += dr - r1;
	mLastLeft = aLeft;
	mLastRight = aRight;
}

void AyChip::stepEnvelope_internal()
{
	const int previous = mEnvPosition;
	mEnvPosition += mEnvStep;
	if (mEnvPosition >= 0 && mEnvPosition <= AY_ENVELOPE_TOP)
		return;
	switch (ENVELOPE_ENDS[mRegisters[SHAPE_REGISTER] & 15])
	{
	case ENV_END_SILENT:
		mEnvStep = 0;
		mEnvPosition = 0;
		break;
	case ENV_END_REPEAT:
		mEnvPosition &= AY_ENVELOPE_TOP;
		break;
	case ENV_END_REVERSE:
		mEnvStep = -mEnvStep;
		mEnvPosition = previous;
		break;
	case ENV_END_HOLD_TOP:
		mEnvPosition = AY_ENVELOPE_TOP;
		mEnvStep = 0;
		break;
	}
}

void AyChip::clockNoise_internal()
{
	mNoiseOutput = (mNoiseShift & AY_NOISE_OUTPUT_BIT) ? ALL_ONES : 0;
	mNoiseShift = ((((mNoiseShift >> 13) ^ (mNoiseShift >> 16)) & 1) ^ (mNoiseShift * 2 + 1)) & AY_NOISE_MASK;
}

bool AyChip::silent_internal() const
{
	for (unsigned int c = 0; c < AY_CHANNELS; c++)
		if (mEnvMode[c] || mFixedLevel[c] > 1) // levels 0 and 1 are both silent on either chip
			return false;
	return true;
}

void AyChip::advanceQuietly_internal(uint64_t aTicks)
{
	for (unsigned int c = 0; c < AY_CHANNELS; c++)
		if (advanceCounter_internal(mToneCounter[c], mTonePeriodTicks[c], aTicks) & 1)
			mToneOutput[c] = ~mToneOutput[c];
	for (uint64_t k = advanceCounter_internal(mNoiseCounter, mNoisePeriodTicks, aTicks); k > 0; k--)
		clockNoise_internal();
	uint64_t steps = advanceCounter_internal(mEnvCounter, mEnvPeriodTicks, aTicks);
	// Past its first 32 steps an envelope repeats every 64 steps (or holds), so skip whole rounds.
	constexpr uint64_t SETTLED = 96, ROUND = 64;
	if (steps > SETTLED)
		steps = SETTLED + (steps - SETTLED) % ROUND;
	for (; steps > 0 && mEnvStep != 0; steps--)
		stepEnvelope_internal();
	mPosition += aTicks * mPositionStep;
	mTicksRun += aTicks;
}

void AyChip::runTo_internal(uint64_t aTick)
{
	if (mTicksRun >= aTick)
		return;
	// With every channel at a silent fixed level nothing can be heard until the next write.
	if (silent_internal())
	{
		if (mLastLeft || mLastRight)
			emitStep_internal(0, 0); // the fall to silence, on this tick as a full tick would put it
		advanceQuietly_internal(aTick - mTicksRun);
		return;
	}
	// Counters whose events cannot change what is heard (a disabled tone, noise no channel takes, the
	// envelope no channel follows) do not hold up the skip below; they are moved on exactly.
	bool toneHeard[AY_CHANNELS];
	bool noiseHeard = false, envelopeHeard = false;
	for (unsigned int c = 0; c < AY_CHANNELS; c++)
	{
		const bool audible = mEnvMode[c] || mFixedLevel[c] > 1;
		toneHeard[c] = audible && !mToneDisable[c];
		noiseHeard = noiseHeard || (audible && !mNoiseDisable[c]);
		envelopeHeard = envelopeHeard || mEnvMode[c];
	}
	// The first tick always runs in full: a write since the last run may have changed the levels.
	bool first = true;
	while (mTicksRun < aTick)
	{
		// Ticks before any counter that matters reaches its period change nothing that is heard.
		uint64_t quiet = first ? 0 : aTick - mTicksRun - 1;
		first = false;
		for (unsigned int c = 0; c < AY_CHANNELS; c++)
			if (toneHeard[c])
				quiet = std::min<uint64_t>(quiet, (uint64_t)std::max(0, mTonePeriodTicks[c] - mToneCounter[c] - 1));
		if (noiseHeard)
			quiet = std::min<uint64_t>(quiet, (uint64_t)std::max(0, mNoisePeriodTicks - mNoiseCounter - 1));
		if (envelopeHeard)
			quiet = std::min<uint64_t>(quiet, (uint64_t)std::max(0, mEnvPeriodTicks - mEnvCounter - 1));
		if (quiet)
		{
			for (unsigned int c = 0; c < AY_CHANNELS; c++)
				if (advanceCounter_internal(mToneCounter[c], mTonePeriodTicks[c], quiet) & 1)
					mToneOutput[c] = ~mToneOutput[c];
			for (uint64_t k = advanceCounter_internal(mNoiseCounter, mNoisePeriodTicks, quiet); k > 0; k--)
				clockNoise_internal();
			for (uint64_t k = advanceCounter_internal(mEnvCounter, mEnvPeriodTicks, quiet); k > 0 && mEnvStep != 0; k--)
				stepEnvelope_internal();
			mPosition += quiet * mPositionStep;
			mTicksRun += quiet;
		}
		for (unsigned int c = 0; c < AY_CHANNELS; c++)
			if (++mToneCounter[c] >= mTonePeriodTicks[c])
			{
				mToneCounter[c] = 0;
				mToneOutput[c] = ~mToneOutput[c];
			}
		if (++mNoiseCounter >= mNoisePeriodTicks)
		{
			mNoiseCounter = 0;
			clockNoise_internal();
		}
		if (++mEnvCounter >= mEnvPeriodTicks)
		{
			mEnvCounter = 0;
			stepEnvelope_internal();
		}
		int32_t left = 0, right = 0;
		for (unsigned int c = 0; c < AY_CHANNELS; c++)
		{
			const int gate = (mToneDisable[c] | mToneOutput[c]) & (mNoiseOutput | mNoiseDisable[c]);
			const int index = gate & (mFixedLevel[c] | (mEnvPosition & mEnvMode[c]));
			left += mLevels[2 * c][index];
			right += mLevels[2 * c + 1][index];
		}
		if (left != mLastLeft || right != mLastRight)
			emitStep_internal(left, right);
		mPosition += mPositionStep;
		mTicksRun++;
	}
}
} // namespace Cantabo

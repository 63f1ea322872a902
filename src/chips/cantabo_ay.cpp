/*
 * Turns dump words into stereo sound on demand, through two chips that write into one ring.
 * getAudio drains the ring and calls fill whenever it runs short; fill reads words for at most one
 * frame and ends that frame on both chips. The read position lives in the instance and the
 * unfinished wait in the player, so the end test and restart must deal with both.
 */
#include "cantabo_ay_player.h"
#include "cantabo_chiptune.h"

#include <algorithm>
#include <new>

namespace Cantabo
{
namespace
{
constexpr unsigned int FIRST_CHIP_REGISTER_MASK = 0x7F; // bits 14..8 of a first-chip write
constexpr unsigned int SECOND_CHIP_REGISTER_MASK = 0x0F; // bits 11..8 of a second-chip write
constexpr unsigned int SECOND_CHIP_INFO = 0x10;
constexpr unsigned int LAST_INFO_REGISTER = 13;
} // namespace

AyPlayer::AyPlayer(AyInstance *aInstance, int aType, uint32_t aClock, uint32_t aTickRate)
	: mInstance(aInstance), mTickRate(aTickRate), mTicksPerFill(ayTicksPerFill(aTickRate))
{
	mRing.clear();
	for (AyChip &chip : mChip)
		chip.reset(&mRing, aType, aClock, aTickRate);
}

unsigned int AyPlayer::available() const
{
	// A sample is complete only when both chips have passed it, so the slower one decides.
	return std::min(mChip[0].writtenAhead(), mChip[1].writtenAhead());
}

void AyPlayer::fill()
{
	const AyInstance &voice = *mInstance;
	uint32_t &position = mInstance->mReadPosition;
	uint64_t frame = 0;
	unsigned int words = 0;
	while (frame < mTicksPerFill)
	{
		if (words == AY_WORDS_PER_FILL)
		{
			// The words beyond come a frame later: time goes on as though the dump waited.
			frame = mTicksPerFill;
			break;
		}
		// With 10 ticks a fill, a wait of 25 is spent as 10, 10 and 5, and the third fill then
		// reads on at frame 5.
		if (mWaitLeft)
		{
			// A long wait is played out over as many fills as it needs, so no frame outgrows the ring.
			const uint64_t part = std::min<uint64_t>(mWaitLeft, mTicksPerFill - frame);
			frame += part;
			mWaitLeft -= (uint32_t)part;
			continue;
		}
		// At the end of the dump the frame stays short. An odd last byte is never read.
		if (!voice.mDump || position + 2 > voice.mDataBytes)
			break;
		const uint16_t word = voice.mDump[position / 2];
		position += 2;
		words++;
		if (word & AY_WAIT_FLAG)
		{
			mWaitLeft = word & ~AY_WAIT_FLAG;
			continue;
		}
		// The narrower mask drops the chip bit: 0x1A0C writes 0x0C to register 0x0A of the second
		// chip, not to 0x1A.
		AyChip &chip = (word & AY_SECOND_CHIP) ? mChip[1] : mChip[0];
		const unsigned int mask = (word & AY_SECOND_CHIP) ? SECOND_CHIP_REGISTER_MASK : FIRST_CHIP_REGISTER_MASK;
		chip.selectRegister((word >> 8) & mask);
		chip.writeRegister(frame, word & 0xFF);
	}
	// Both chips end at the same frame even if only one was written to; otherwise available would
	// stand still.
	for (AyChip &chip : mChip)
		chip.endFrame(frame);
	mWordsRead += words;
}

AyInstance::AyInstance(Ay *aParent)
	: mDump(aParent->mDump), mDataBytes(aParent->mDataBytes), mPlayer(nullptr)
{
	mPlayer = new (std::nothrow) AyPlayer(this, aParent->mChipType, aParent->mClock, aParent->mTickRate);
}

AyInstance::~AyInstance()
{
	delete mPlayer;
}

bool AyInstance::dumpRead() const
{
	// Without the wait test, a closing wait would be cut off and the last notes with it.
	return mReadPosition + 2 > mDataBytes && mPlayer->mWaitLeft == 0;
}

unsigned int AyInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	unsigned int done = 0;
	while (done < aSamplesToRead)
	{
		const unsigned int take = std::min(mPlayer->available(), aSamplesToRead - done);
		if (take)
		{
			mPlayer->mRing.read(aBuffer + done, aBuffer + aBufferSize + done, take);
			for (AyChip &chip : mPlayer->mChip)
				chip.consumed(take);
			done += take;
		}
		// Fewer samples than asked for are returned only once the dump is read and the ring
		// drained.
		if (done == aSamplesToRead || dumpRead())
			break;
		mPlayer->fill();
	}
	return done;
}

bool AyInstance::hasFinished()
{
	return dumpRead() && mPlayer->available() == 0;
}

result AyInstance::restart()
{
	// Samples already in the ring are still heard before the dump starts over.
	mReadPosition = 0;
	mPlayer->mWaitLeft = 0;
	return NO_ERROR;
}

float AyInstance::getInfo(unsigned int aInfoKey)
{
	if ((aInfoKey & 15) > LAST_INFO_REGISTER)
		return 0;
	if (aInfoKey < AY_REGISTERS)
		return mPlayer->mChip[0].mRegisters[aInfoKey];
	if (aInfoKey & SECOND_CHIP_INFO)
		return mPlayer->mChip[1].mRegisters[aInfoKey & 15];
	return 0;
}

Ay::Ay()
{
	mNativeRate = (float)AY_OUTPUT_RATE;
	mChannels = 2;
}

Ay::~Ay()
{
	stop();
}

AudioSourceInstance *Ay::makeInstance()
{
	AyInstance *instance = new (std::nothrow) AyInstance(this);
	// The voice's methods use mPlayer unchecked, so an instance without one is not handed out.
	if (instance && !instance->mPlayer)
	{
		delete instance;
		return nullptr;
	}
	return instance;
}

bool Ay::acceptsHeader_internal(const ChiptuneHeader &aHeader) const
{
	const uint32_t tickRate = aHeader.mField20;
	const uint32_t clock = aHeader.mField24;
	// With zero ticks per fill, fill would never advance and getAudio would loop forever.
	return chiptuneKindIn(aHeader.mKind, AY_KINDS) && ayTicksPerFill(tickRate) != 0 && clock >= AY_LOWEST_CLOCK &&
		clock <= AY_HIGHEST_CLOCK;
}

bool Ay::takeDump_internal(const ChiptuneHeader &aHeader, const ChiptuneDump &aDump, uint32_t &aLoopPosition)
{
	aLoopPosition = aDump.mLoopPosition;
	mTickRate = aHeader.mField20;
	mClock = aHeader.mField24;
	mChipType = (aHeader.mFlags & AY_FLAG_YM2149) ? AY_TYPE_YM2149 : AY_TYPE_AY8910;
	return true;
}
} // namespace Cantabo

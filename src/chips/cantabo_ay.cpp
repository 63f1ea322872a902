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
constexpr uint32_t LOWEST_CLOCK = AY_CLOCK_DIVIDER * AY_OUTPUT_RATE;

bool isAyKind(uint8_t aKind)
{
	for (uint8_t kind : AY_KINDS)
		if (aKind == kind)
			return true;
	return false;
}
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
	return std::min(mChip[0].writtenAhead(), mChip[1].writtenAhead());
}

void AyPlayer::fill()
{
	const Ay &source = *mInstance->mParent;
	uint32_t &position = mInstance->mReadPosition;
	uint64_t frame = 0;
	while (frame < mTicksPerFill)
	{
		if (mWaitLeft)
		{
			// A long wait is played out over as many fills as it needs, so no frame outgrows the ring.
			const uint64_t part = std::min<uint64_t>(mWaitLeft, mTicksPerFill - frame);
			frame += part;
			mWaitLeft -= (uint32_t)part;
			continue;
		}
		if (!source.mDump || position + 2 > source.mDataLength)
			break;
		const uint16_t word = source.mDump[position / 2];
		position += 2;
		if (word & AY_WAIT_FLAG)
		{
			mWaitLeft = word & ~AY_WAIT_FLAG;
			continue;
		}
		AyChip &chip = (word & AY_SECOND_CHIP) ? mChip[1] : mChip[0];
		const unsigned int mask = (word & AY_SECOND_CHIP) ? SECOND_CHIP_REGISTER_MASK : FIRST_CHIP_REGISTER_MASK;
		chip.selectRegister((word >> 8) & mask);
		chip.writeRegister(frame, word & 0xFF);
	}
	for (AyChip &chip : mChip)
		chip.endFrame(frame);
	mDumpTime += frame;
}

AyInstance::AyInstance(Ay *aParent) : mParent(aParent), mPlayer(nullptr)
{
	mPlayer = new (std::nothrow) AyPlayer(this, aParent->mChipType, aParent->mClock, aParent->mTickRate);
}

AyInstance::~AyInstance()
{
	delete mPlayer;
}

bool AyInstance::dumpRead() const
{
	return mReadPosition + 2 > mParent->mDataLength && mPlayer->mWaitLeft == 0;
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
	freeDump_internal();
}

void Ay::freeDump_internal()
{
	delete[] mDump;
	mDump = nullptr;
	mDataLength = 0;
	mLoopPosition = 0;
}

AudioSourceInstance *Ay::makeInstance()
{
	AyInstance *instance = new (std::nothrow) AyInstance(this);
	if (instance && !instance->mPlayer)
	{
		delete instance;
		return nullptr;
	}
	return instance;
}

result Ay::load(const char *aFilename)
{
	return loadNamedFile(aFilename, [this] { stop(); }, [this](File &aFile) { return loadFile(&aFile); });
}

result Ay::loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership)
{
	return loadMemoryBlock(aMem, aLength, aCopy, aTakeOwnership, [this] { stop(); },
		[this](File &aFile) { return loadFile(&aFile); });
}

result Ay::loadFile(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	stop();
	freeDump_internal();
	ChiptuneHeader header;
	result res = readChiptuneHeader(*aFile, header);
	if (res != NO_ERROR)
		return res;
	const uint32_t tickRate = header.mField20;
	const uint32_t clock = header.mField24;
	if (!isAyKind(header.mKind) || ayTicksPerFill(tickRate) == 0 || clock < LOWEST_CLOCK)
		return FILE_LOAD_FAILED;
	ChiptuneDump dump;
	res = readChiptuneDump(*aFile, header, dump);
	if (res != NO_ERROR)
		return res;
	mDump = dump.mWords;
	mDataLength = dump.mDataBytes;
	mLoopPosition = dump.mLoopPosition;
	mTickRate = tickRate;
	mClock = clock;
	mChipType = (header.mFlags & AY_FLAG_YM2149) ? AY_TYPE_YM2149 : AY_TYPE_AY8910;
	return NO_ERROR;
}
} // namespace Cantabo

#include "cantabo_tedsid.h"
#include "cantabo_chiptune.h"
#include "cantabo_sidsound.h"
#include "cantabo_tedchip.h"

#include <algorithm>
#include <new>

namespace Cantabo
{
namespace
{
constexpr uint8_t FLAG_SID_MODEL_MASK = 0x30; // bits 4 and 5 of the flags byte
constexpr unsigned int FLAG_SID_MODEL_SHIFT = 4;

bool isTedSidKind(uint8_t aKind)
{
	for (uint8_t kind : TEDSID_KINDS)
		if (aKind == kind)
			return true;
	return false;
}

bool isWait(uint16_t aWord)
{
	return (aWord & TEDSID_WAIT_FLAG) != 0;
}
} // namespace

TedSidInstance::TedSidInstance(TedSid *aParent) : mParent(aParent), mSid(nullptr), mTed(nullptr)
{
	mSid = new (std::nothrow) SIDsound(aParent->mModel, 0);
	mTed = new (std::nothrow) TedChip;
	if (mSid)
	{
		mSid->setClock(false);
		mSid->setSampleRate((unsigned int)TEDSID_SAMPLE_RATE);
		mSid->setClock(true);
	}
}

TedSidInstance::~TedSidInstance()
{
	delete mSid;
	delete mTed;
}

void TedSidInstance::tick()
{
	const TedSid &source = *mParent;
	if (!source.mDump || source.mDataLength < 2)
		return;
	// The loader makes sure the looped part holds a wait; the bound only guards against a dump
	// changed behind the loader's back.
	uint32_t wordsLeft = source.mDataLength / 2 + 1;
	while (mWaitCounter <= 0 && wordsLeft-- > 0)
	{
		if (mReadPosition + 2 > source.mDataLength)
			mReadPosition = source.mLoopPosition;
		const uint16_t word = source.mDump[mReadPosition / 2];
		mReadPosition += 2;
		if (mReadPosition + 2 > source.mDataLength)
			mReadPosition = source.mLoopPosition;
		if (isWait(word))
		{
			mWaitCounter = word & ~TEDSID_WAIT_FLAG;
			continue;
		}
		const unsigned int reg = word >> 8;
		const unsigned int value = word & 0xFF;
		mRegisterMirror[reg & (TEDSID_REGISTERS - 1)] = (int)value;
		if (reg <= TEDSID_SID_LAST)
		{
			if (mSid)
				mSid->writeRegister(reg, value);
		}
		else if (reg >= TEDSID_TED_FIRST && reg <= TEDSID_TED_LAST)
		{
			if (mTed)
				mTed->writeRegister(reg - TEDSID_TED_FIRST, value);
		}
	}
}

unsigned int TedSidInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int)
{
	if (!mSid || !mTed)
	{
		std::fill(aBuffer, aBuffer + aSamplesToRead, 0.0f);
		return aSamplesToRead;
	}
	int16_t sid[TEDSID_RENDER_SAMPLES];
	int16_t ted[TEDSID_RENDER_SAMPLES];
	unsigned int done = 0;
	while (done < aSamplesToRead)
	{
		tick();
		unsigned int run = std::min(aSamplesToRead - done, TEDSID_RENDER_SAMPLES);
		if (mWaitCounter > 0)
			run = std::min(run, (unsigned int)mWaitCounter);
		mSid->calcSamples(sid, run);
		mTed->renderSamples(run, ted);
		for (unsigned int i = 0; i < run; i++)
			aBuffer[done + i] = (float)(sid[i] + ted[i]) * TEDSID_OUTPUT_SCALE;
		mWaitCounter = mWaitCounter > (int)run ? mWaitCounter - (int)run : 0;
		done += run;
	}
	return aSamplesToRead;
}

bool TedSidInstance::hasFinished()
{
	return false;
}

float TedSidInstance::getInfo(unsigned int aInfoKey)
{
	return (float)mRegisterMirror[aInfoKey & (TEDSID_REGISTERS - 1)];
}

TedSid::TedSid()
{
	mNativeRate = TEDSID_SAMPLE_RATE;
	mChannels = 1;
}

TedSid::~TedSid()
{
	stop();
	freeDump_internal();
}

void TedSid::freeDump_internal()
{
	delete[] mDump;
	mDump = nullptr;
	mDataLength = 0;
	mLoopPosition = 0;
}

AudioSourceInstance *TedSid::makeInstance()
{
	TedSidInstance *instance = new (std::nothrow) TedSidInstance(this);
	if (instance && (!instance->mSid || !instance->mTed))
	{
		delete instance;
		return nullptr;
	}
	return instance;
}

result TedSid::load(const char *aFilename)
{
	return loadNamedFile(aFilename, [this] { stop(); }, [this](File &aFile) { return loadFile(&aFile); });
}

result TedSid::loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership)
{
	return loadMemoryBlock(aMem, aLength, aCopy, aTakeOwnership, [this] { stop(); },
		[this](File &aFile) { return loadFile(&aFile); });
}

result TedSid::loadFile(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	stop();
	freeDump_internal();
	ChiptuneHeader header;
	result res = readChiptuneHeader(*aFile, header);
	if (res != NO_ERROR)
		return res;
	if (!isTedSidKind(header.mKind))
		return FILE_LOAD_FAILED;
	ChiptuneDump dump;
	res = readChiptuneDump(*aFile, header, dump);
	if (res != NO_ERROR)
		return res;
	// The loop must start inside the data on a word, and the part that repeats must let time pass.
	const uint32_t loop = dump.mLoopPosition & ~1u;
	bool waits = false;
	for (uint32_t p = loop; p < dump.mDataBytes && !waits; p += 2)
		waits = isWait(dump.mWords[p / 2]) && (dump.mWords[p / 2] & ~TEDSID_WAIT_FLAG) != 0;
	if (loop >= dump.mDataBytes || !waits)
	{
		delete[] dump.mWords;
		return FILE_LOAD_FAILED;
	}
	mDump = dump.mWords;
	mDataLength = dump.mDataBytes;
	mLoopPosition = loop;
	mModel = (header.mFlags & FLAG_SID_MODEL_MASK) >> FLAG_SID_MODEL_SHIFT;
	return NO_ERROR;
}
} // namespace Cantabo

/*
 * Plays back a dump of 16-bit words, each of them either a register write for one of two sound
 * chips or a wait counted in output samples. getAudio alternates between tick, which applies words
 * until a wait or an empty word credit stops it, and rendering a run of samples that ends no later
 * than the wait does. Read position, wait and credit carry over between calls. TedSid checks a
 * dump at load time, and each voice copies its pointer, size and loop position when made.
 */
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

bool isWait(uint16_t aWord)
{
	return (aWord & TEDSID_WAIT_FLAG) != 0;
}
} // namespace

TedSidInstance::TedSidInstance(TedSid *aParent)
	: mDump(aParent->mDump), mDataBytes(aParent->mDataBytes),
	  mLoopPosition(aParent->mLoopPosition), mSid(nullptr), mTed(nullptr)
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
	if (!mDump || mDataBytes < 2)
		return;
	while (mWaitCounter <= 0 && mWordCredit > 0)
	{
		mWordCredit--;
		mWordsRead++;
		// An odd last byte is never read as a word: with 5 bytes, the words at 0 and 2 are read,
		// then 4 + 2 > 5 sends the position back to the loop.
		if (mReadPosition + 2 > mDataBytes)
			mReadPosition = mLoopPosition;
		const uint16_t word = mDump[mReadPosition / 2];
		mReadPosition += 2;
		if (mReadPosition + 2 > mDataBytes)
			mReadPosition = mLoopPosition;
		if (isWait(word))
		{
			// A wait of 0 samples leaves the counter at 0, so the loop goes on to the next word;
			// the credit still bounds a long run of these.
			mWaitCounter = word & ~TEDSID_WAIT_FLAG;
			continue;
		}
		const unsigned int reg = word >> 8;
		const unsigned int value = word & 0xFF;
		// Bit 15 is clear here, so reg is at most 0x7F. The word 0x4107 writes 7 to TED register
		// 1; registers above 0x44 reach only the mirror.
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
		else if (mWordCredit == 0)
			run = 1; // out of credit inside a run of writes: the rest are read a sample later
		// Each rendered sample pays for 2 words, up to 256 in store: an empty credit is full again
		// after 128 samples.
		mWordCredit = (int)std::min<unsigned int>(TEDSID_WORD_BURST, (unsigned int)mWordCredit + run * TEDSID_WORDS_PER_SAMPLE);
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

bool TedSid::acceptsHeader_internal(const ChiptuneHeader &aHeader) const
{
	return chiptuneKindIn(aHeader.mKind, TEDSID_KINDS);
}

bool TedSid::takeDump_internal(const ChiptuneHeader &aHeader, const ChiptuneDump &aDump, uint32_t &aLoopPosition)
{
	// The loop must start inside the data on a word, and the part that repeats must let time pass.
	const uint32_t loop = aDump.mLoopPosition & ~1u;
	bool waits = false;
	for (uint32_t p = loop; p < aDump.mDataBytes && !waits; p += 2)
		waits = isWait(aDump.mWords[p / 2]) && (aDump.mWords[p / 2] & ~TEDSID_WAIT_FLAG) != 0;
	if (loop >= aDump.mDataBytes || !waits)
		return false;
	aLoopPosition = loop;
	// Flags of 0x20 give model 2.
	mModel = (aHeader.mFlags & FLAG_SID_MODEL_MASK) >> FLAG_SID_MODEL_SHIFT;
	return true;
}
} // namespace Cantabo

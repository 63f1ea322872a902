// TedSid: replays register dumps of the SID and the TED sound chips from "CHIPTUNE" files. Each
// voice owns one chip of each kind, feeds them the dump's register writes in real time and mixes
// both into one channel at the TED's sample rate; the dump loops forever from its loop position.
#pragma once

#include "cantabo_chiptunesource.h"

namespace Cantabo
{
class TedSid;
// The chips are the player's own: a voice holds them by pointer, so a program that includes this
// header sees nothing of them.
class SIDsound;
class TedChip;

constexpr float TEDSID_SAMPLE_RATE = 221680.0f;     // Hz, the rate both chips are rendered at
constexpr unsigned int TEDSID_REGISTERS = 128;      // dump register numbers 0x00 to 0x7F
constexpr unsigned int TEDSID_SID_LAST = 0x3F;      // registers 0x00..0x3F go to the SID
constexpr unsigned int TEDSID_TED_FIRST = 0x40;     // registers 0x40..0x44 go to the TED
constexpr unsigned int TEDSID_TED_LAST = 0x44;
constexpr uint16_t TEDSID_WAIT_FLAG = 0x8000;       // a word with this bit waits (bits 14..0) samples
constexpr float TEDSID_OUTPUT_SCALE = 1.0f / 8192;  // SID plus TED sample to float
constexpr unsigned int TEDSID_RENDER_SAMPLES = 512; // samples rendered per chip call
// Dump words read per output sample, on average, at most, and in one burst: a 6502 at the TED's
// or the C64's clock writes a register in 4 of its cycles, about one per sample, and a player's
// burst of every SID and TED register fits many times over. Words beyond wait for the samples
// that pay for them, so no dump, however it is packed with writes, makes a second cost more.
constexpr int TEDSID_WORDS_PER_SAMPLE = 2;
constexpr int TEDSID_WORD_BURST = 256;
// Header kind bytes of dumps for these chips.
constexpr uint8_t TEDSID_KINDS[4] = {0, 4, 5, 6};

class TedSidInstance : public AudioSourceInstance
{
public:
	// The dump as it was when the voice started: a load stops the voices before it frees the dump,
	// so the voice never reads the source while the caller changes it.
	const uint16_t *mDump;
	uint32_t mDataBytes; // bytes
	uint32_t mLoopPosition; // bytes
	SIDsound *mSid;
	TedChip *mTed;
	uint32_t mReadPosition = 0; // bytes
	int mWaitCounter = 0;       // samples left before the next word is read
	int mWordCredit = TEDSID_WORD_BURST; // words that may be read before more samples pass
	uint64_t mWordsRead = 0;
	int mRegisterMirror[TEDSID_REGISTERS] = {};

	explicit TedSidInstance(TedSid *aParent);
	~TedSidInstance() override;
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	// The last value written to dump register aInfoKey & 0x7F.
	float getInfo(unsigned int aInfoKey) override;
	// Reads words until the dump asks to wait or the word credit runs out (nothing while the
	// source has no dump).
	virtual void tick();

	TedSidInstance(const TedSidInstance &) = delete;
	TedSidInstance &operator=(const TedSidInstance &) = delete;
};

class TedSid : public ChiptuneSource
{
public:
	int mModel = 0; // SID model 0 to 3

	// The loaders (ChiptuneSource) take dumps for these chips whose loop position lies inside the
	// data and whose looped part lets time pass; a failed load leaves no dump (voices then play
	// silence).
	TedSid();
	~TedSid() override;
	AudioSourceInstance *makeInstance() override;

protected:
	bool acceptsHeader_internal(const ChiptuneHeader &aHeader) const override;
	bool takeDump_internal(const ChiptuneHeader &aHeader, const ChiptuneDump &aDump, uint32_t &aLoopPosition) override;
};
} // namespace Cantabo

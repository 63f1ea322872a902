// TedSid: replays register dumps of the SID and the TED sound chips from "CHIPTUNE" files. Each
// voice owns one chip of each kind, feeds them the dump's register writes in real time and mixes
// both into one channel at the TED's sample rate; the dump loops forever from its loop position.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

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
// Header kind bytes of dumps for these chips.
constexpr uint8_t TEDSID_KINDS[4] = {0, 4, 5, 6};

class TedSidInstance : public AudioSourceInstance
{
public:
	TedSid *mParent;
	SIDsound *mSid;
	TedChip *mTed;
	uint32_t mReadPosition = 0; // bytes
	int mWaitCounter = 0;       // samples left before the next word is read
	int mRegisterMirror[TEDSID_REGISTERS] = {};

	explicit TedSidInstance(TedSid *aParent);
	~TedSidInstance() override;
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	// The last value written to dump register aInfoKey & 0x7F.
	float getInfo(unsigned int aInfoKey) override;
	// Reads words until the dump asks to wait (nothing while the source has no dump).
	virtual void tick();

	TedSidInstance(const TedSidInstance &) = delete;
	TedSidInstance &operator=(const TedSidInstance &) = delete;
};

class TedSid : public AudioSource
{
public:
	uint32_t mLoopPosition = 0; // bytes, even, inside the data
	uint32_t mDataLength = 0;   // bytes, even; 0 while nothing is loaded
	uint16_t *mDump = nullptr;  // owned
	int mModel = 0;             // SID model 0 to 3

	TedSid();
	// Stops the voices, then frees the dump.
	~TedSid() override;
	AudioSourceInstance *makeInstance() override;

	// Every load stops this source's voices and drops the old dump first; a failed load leaves no
	// dump (voices then play silence).
	// INVALID_PARAMETER for a null name; the open error when the file cannot be opened.
	result load(const char *aFilename);
	// INVALID_PARAMETER for null memory or a zero length. With aCopy the block is copied; otherwise
	// a block handed over with aTakeOwnership is freed before the call returns, whatever the result.
	result loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy = false, bool aTakeOwnership = true);
	// FILE_LOAD_FAILED for anything but a well-formed dump for these chips (see cantabo_chiptune.h),
	// and also for a loop position outside the data or a looped part without a wait, which would
	// never let time pass. The file stays the caller's.
	result loadFile(File *aFile);

	TedSid(const TedSid &) = delete;
	TedSid &operator=(const TedSid &) = delete;

private:
	void freeDump_internal();
};
} // namespace Cantabo

// Monotone: plays songs of the Monotone tracker, up to 12 tracks of single notes with simple effects
// on a few oscillators (the hardware channels) that share one waveform. The song advances 60 times a
// second and never ends: it wraps at the end of its order list.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

#include <atomic>

namespace Cantabo
{
class Monotone;

constexpr unsigned int MONOTONE_MAX_TRACKS = 12;      // tracks, and also hardware channels
constexpr unsigned int MONOTONE_NOTE_ENTRIES = 800;   // note frequencies in eighths of a semitone
constexpr unsigned int MONOTONE_VIBRATO_ENTRIES = 32;
constexpr unsigned int MONOTONE_ORDERS = 256;
constexpr unsigned int MONOTONE_ROWS = 64;            // rows per pattern
constexpr unsigned int MONOTONE_TICKS_PER_SECOND = 60;
constexpr unsigned int MONOTONE_SIGNATURE_BYTES = 9;  // 0x08 then "MONOTONE"
constexpr unsigned int MONOTONE_TEXT_BYTES = 41;      // a length byte and up to 40 characters
constexpr unsigned int MONOTONE_TEXT_CHARS = 40;
constexpr unsigned int MONOTONE_VERSION = 1;
constexpr unsigned int MONOTONE_CELL_BYTES = 2;
constexpr unsigned int MONOTONE_END_OF_ORDERS = 255;
constexpr unsigned int MONOTONE_NOTE_OFF = 127;
constexpr unsigned int MONOTONE_DEFAULT_TEMPO = 4;    // ticks per row
constexpr float MONOTONE_NATIVE_RATE = 44100.0f;
constexpr float MONOTONE_NOTE_RATIO = 1.0072464f;     // an eighth of a semitone, 2^(1/96)
constexpr float MONOTONE_LOWEST_FREQUENCY = 19.0f;    // Hz; the table never goes below it
constexpr float MONOTONE_OUTPUT_GAIN = 0.5f;          // per hardware channel

enum MonotoneEffect
{
	MONOTONE_ARPEGGIO = 0,
	MONOTONE_PORTAMENTO_UP = 1,
	MONOTONE_PORTAMENTO_DOWN = 2,
	MONOTONE_PORTAMENTO_TO_NOTE = 3,
	MONOTONE_VIBRATO = 4,
	MONOTONE_POSITION_JUMP = 5,
	MONOTONE_PATTERN_BREAK = 6,
	MONOTONE_TEMPO = 7
};

struct MonotoneTrackState
{
	int mEnabled = 0;
	int mActive = 0;
	int mFrequency[3] = {};     // Hz: the note and its two arpeggio notes
	int mPortamento = 0;        // Hz per tick
	int mArpCounter = 0;
	int mArp = 0;
	int mLastNote = 0;
	int mPortamentoTarget = 0;  // Hz, 0 for none
	int mVibrato = 0;
	int mVibratoIndex = 0;
	int mVibratoDepth = 1;
	int mVibratoSpeed = 1;
};

struct MonotoneOutput
{
	int mEnabled = 0;
	float mPhase = 0;
	float mPhaseStep = 0;

	// Steps the phase on by one sample, kept in [0, 1); returns it.
	float advance_internal()
	{
		mPhase += mPhaseStep;
		mPhase -= (float)(int)mPhase;
		return mPhase;
	}
};

class MonotoneInstance : public AudioSourceInstance
{
public:
	Monotone *mParent;
	MonotoneTrackState mTrack[MONOTONE_MAX_TRACKS];
	MonotoneOutput mOutput[MONOTONE_MAX_TRACKS];
	int mNextChannel = 0;
	int mTempo = MONOTONE_DEFAULT_TEMPO;
	int mOrder = 0;
	int mRow = 0;
	unsigned int mSampleCounter = 0; // samples into the current tick
	int mRowTick = 0;
	int mOutputs = 1; // hardware channels in use this block

	explicit MonotoneInstance(Monotone *aParent);
	CANTABO_AUDIO_THREAD unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	CANTABO_AUDIO_THREAD bool hasFinished() override;

	MonotoneInstance(const MonotoneInstance &) = delete;
	MonotoneInstance &operator=(const MonotoneInstance &) = delete;

private:
	void tick_internal();
	void row_internal();
	int note_internal(int aNote) const; // frequency of note aNote, the index clamped to the table
};

class Monotone : public AudioSource
{
public:
	int mNoteFrequency[MONOTONE_NOTE_ENTRIES];
	int mVibratoTable[MONOTONE_VIBRATO_ENTRIES];
	// Set by setParams while voices play; each voice reads them once per block.
	std::atomic<int> mHardwareChannels{1}; // voices use at most MONOTONE_MAX_TRACKS
	std::atomic<int> mWaveform{0};
	char *mTitle = nullptr;    // owned, or null
	char *mComment = nullptr;
	uint8_t mVersion = 0;
	uint8_t mPatterns = 0;
	uint8_t mTracks = 0;       // 0 while no song is loaded: voices play silence
	uint8_t mCellBytes = 0;
	uint8_t mOrderList[MONOTONE_ORDERS] = {};
	uint32_t *mPatternData = nullptr; // owned; cell (pattern, row, track) at (pattern * 64 + row) * tracks + track

	Monotone();
	// Stops the voices, then frees the song.
	~Monotone() override;
	AudioSourceInstance *makeInstance() override;

	// INVALID_PARAMETER when aHardwareChannels <= 0 or aWaveform < 0. Playing voices take the new
	// values from their next block.
	result setParams(int aHardwareChannels, int aWaveform = 0);
	// Every load stops this source's voices and drops the old song first; a failed load leaves an
	// empty song, which plays silence.
	// INVALID_PARAMETER for a null name; the open error when the file cannot be opened.
	result load(const char *aFilename);
	// INVALID_PARAMETER for null memory or a zero length. With aCopy the block is copied; otherwise
	// a block handed over with aTakeOwnership is freed before the call returns, whatever the result.
	result loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy = false, bool aTakeOwnership = true);
	// FILE_LOAD_FAILED for a wrong signature, version or cell size, no tracks or more than 12, an order
	// before the end mark that names a missing pattern, or cells missing at the end of the file.
	result loadFile(File *aFile);

	Monotone(const Monotone &) = delete;
	Monotone &operator=(const Monotone &) = delete;

private:
	void clearSong_internal();
};
} // namespace Cantabo

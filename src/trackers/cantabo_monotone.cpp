/*
 * Loads MONOTONE tracker songs and plays them through a few simple oscillators. The loader checks
 * the file and keeps the order list and pattern cells in the source, which also holds the pitch
 * and vibrato tables its instances read through mParent. In an instance, getAudio counts samples
 * into ticks; a tick starts a new row when the tempo is used up, moves vibrato and slides on, then
 * deals the active tracks out to the oscillators. Pitches are whole Hz values throughout, and
 * become phase steps only in that last deal.
 */
#include "cantabo_monotone.h"
#include "cantabo_waveform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Cantabo
{
namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr unsigned char SIGNATURE[MONOTONE_SIGNATURE_BYTES] = {0x08, 'M', 'O', 'N', 'O', 'T', 'O', 'N', 'E'};
constexpr unsigned int STEPS_PER_NOTE = 8;  // table entries per semitone
constexpr unsigned int FIRST_NOTE_ENTRY = 8; // note 1, 27.5 Hz
constexpr float FIRST_NOTE_FREQUENCY = 27.5f;
constexpr int VIBRATO_UNIT = 64;             // vibrato table units per table entry of deviation
constexpr int FIRST_CLAMPED_ENTRY = 1;       // entry 0 is not a pitch, so clamped lookups start at 1

// An owned copy of a text field: a length byte, then up to 40 characters.
char *readText(File &aFile)
{
	// The field has a fixed size in the file, so the whole of it is read whatever its length byte
	// says. Zero filling makes a short read end in zeros, and a length byte above 40 is cut to 40.
	// Null is returned only when the allocation fails.
	uint8_t field[MONOTONE_TEXT_BYTES] = {};
	aFile.read(field, MONOTONE_TEXT_BYTES);
	const unsigned int length = std::min<unsigned int>(field[0], MONOTONE_TEXT_CHARS);
	char *text = new (std::nothrow) char[length + 1];
	if (text)
	{
		memcpy(text, field + 1, length);
		text[length] = 0;
	}
	return text;
}
} // namespace

MonotoneInstance::MonotoneInstance(Monotone *aParent) : mParent(aParent)
{
	for (unsigned int t = 0; t < MONOTONE_MAX_TRACKS; t++)
		mTrack[t].mEnabled = t < aParent->mTracks;
}

bool MonotoneInstance::hasFinished()
{
	return false;
}

// Clamping lets arpeggio and vibrato run past either end of the table: they stay on its lowest or
// highest pitch.
int MonotoneInstance::note_internal(int aEntry) const
{
	return mParent->mNoteFrequency[std::min(std::max(aEntry, FIRST_CLAMPED_ENTRY), (int)MONOTONE_NOTE_ENTRIES - 1)];
}

// Plays the row at mOrder and mRow, then moves both on, so between calls they name the row to
// come.
void MonotoneInstance::row_internal()
{
	const Monotone &song = *mParent;
	const int tracks = song.mTracks;
	if (!song.mPatternData || tracks == 0)
		return;
	auto playable = [&song](int aOrder) {
		return aOrder >= 0 && aOrder < (int)MONOTONE_ORDERS && song.mOrderList[aOrder] < song.mPatterns;
	};
	if (!playable(mOrder))
		mOrder = 0;
	if (!playable(mOrder))
		return; // an order list without a playable entry: the song is silent
	const unsigned int pattern = song.mOrderList[mOrder];
	bool jump = false;
	int jumpOrder = mOrder + 1;
	int jumpRow = 0;
	for (int t = 0; t < tracks; t++)
	{
		MonotoneTrackState &track = mTrack[t];
		// Cells lie row by row with the tracks side by side. A cell holds the note in bits 9 to
		// 15, the effect in bits 6 to 8 and its data in bits 0 to 5: 0x1234 is note 9, effect 0,
		// data 52, which splits into x = 6 and y = 4.
		const uint32_t cell = song.mPatternData[((size_t)pattern * MONOTONE_ROWS + mRow) * tracks + t];
		const int note = (cell >> 9) & 0x7F;
		const int effect = (cell >> 6) & 7;
		const int data = cell & 0x3F;
		const int x = data >> 3, y = data & 7;
		track.mPortamento = 0;
		track.mArp = 0;
		track.mVibrato = 0;
		// Taken before a new note overwrites it, because a slide to a note has to start from the
		// pitch sounding until now.
		const int previous = track.mFrequency[0];
		if (note == (int)MONOTONE_NOTE_OFF)
		{
			track.mActive = 0;
			track.mFrequency[0] = track.mFrequency[1] = track.mFrequency[2] = 0;
			track.mLastNote = 0;
		}
		else if (note != 0)
		{
			track.mActive = 1;
			track.mFrequency[0] = track.mFrequency[1] = track.mFrequency[2] = note_internal(STEPS_PER_NOTE * note);
			track.mLastNote = note;
			track.mVibratoIndex = 0;
		}
		// Without a new note the effect applies to the last one; after a note-off that is note 0.
		const int n = track.mLastNote;
		switch (effect)
		{
		case MONOTONE_ARPEGGIO:
			track.mFrequency[1] = note_internal(STEPS_PER_NOTE * (n + x));
			track.mFrequency[2] = note_internal(STEPS_PER_NOTE * (n + y));
			// Data 0 is a cell without an effect, so it must not start the three-pitch cycle.
			track.mArp = (x || y) ? 1 : 0;
			break;
		case MONOTONE_PORTAMENTO_UP:
			track.mPortamento = data;
			break;
		case MONOTONE_PORTAMENTO_DOWN:
			track.mPortamento = -data;
			break;
		case MONOTONE_PORTAMENTO_TO_NOTE:
			track.mPortamentoTarget = song.mNoteFrequency[std::min<int>(STEPS_PER_NOTE * n, MONOTONE_NOTE_ENTRIES - 1)];
			// Already at the target there is nothing to slide, and a target of 0 means none is
			// set.
			if (previous == track.mPortamentoTarget)
				track.mPortamentoTarget = 0;
			else
			{
				track.mFrequency[0] = previous;
				track.mPortamento = previous > track.mPortamentoTarget ? -data : data;
			}
			break;
		case MONOTONE_VIBRATO:
			track.mVibrato = 1;
			// A zero depth or speed keeps the track's earlier value, so a vibrato can be continued
			// without repeating its data.
			if (y)
				track.mVibratoDepth = y;
			if (x)
				track.mVibratoSpeed = x;
			break;
		case MONOTONE_POSITION_JUMP:
			// A jump and a break in the same row combine: one gives the order, the other the row.
			// A jump alone starts at row 0, a break alone goes to the next order.
			jumpOrder = data;
			jump = true;
			break;
		case MONOTONE_PATTERN_BREAK:
			jumpRow = data;
			jump = true;
			break;
		default:
			// The tempo is the number of ticks per row; 0 and 1 both give a new row on every tick.
			mTempo = data;
			break;
		}
	}
	if (jump)
	{
		mRow = jumpRow;
		mOrder = jumpOrder;
	}
	else if (++mRow >= (int)MONOTONE_ROWS)
	{
		mOrder++;
		mRow = 0;
	}
	// The end mark, the end of the list and (after a jump) any entry without a pattern start the
	// song over.
	if (!playable(mOrder))
		mOrder = 0;
}

void MonotoneInstance::tick_internal()
{
	const Monotone &song = *mParent;
	if (++mRowTick >= mTempo)
	{
		row_internal();
		mRowTick = 0;
	}
	const int tracks = std::min<int>(song.mTracks, MONOTONE_MAX_TRACKS);
	for (int t = 0; t < tracks; t++)
	{
		MonotoneTrackState &track = mTrack[t];
		if (!track.mActive)
			continue;
		if (track.mVibrato)
		{
			// The deviation is counted in table entries, eight to a semitone: a table value of 64
			// at depth 7 gives 448 / 64 = 7 entries, just under a semitone. The division drops the
			// fraction towards zero.
			const int deviation = song.mVibratoTable[track.mVibratoIndex] * track.mVibratoDepth;
			track.mFrequency[0] = note_internal(STEPS_PER_NOTE * track.mLastNote + deviation / VIBRATO_UNIT);
			track.mVibratoIndex = (track.mVibratoIndex + track.mVibratoSpeed) % MONOTONE_VIBRATO_ENTRIES;
		}
		// The tick that starts a row does not slide, so at tempo 4 a slide of 5 moves the pitch 15
		// Hz per row. A slide that passes its target is set exactly onto it.
		if (track.mPortamento && mRowTick)
		{
			track.mFrequency[0] += track.mPortamento;
			if (track.mPortamentoTarget &&
				(track.mPortamento > 0 ? track.mFrequency[0] >= track.mPortamentoTarget
									   : track.mFrequency[0] <= track.mPortamentoTarget))
			{
				track.mFrequency[0] = track.mPortamentoTarget;
				track.mPortamentoTarget = 0;
			}
		}
	}
	const int outputs = mOutputs;
	for (int h = 0; h < outputs; h++)
		mOutput[h].mPhaseStep = 0;
	if (tracks == 0)
		return;
	// The search goes on where the last tick stopped, so when more tracks are active than there
	// are oscillators they take turns: three active tracks on one oscillator sound one tick each.
	// When all tracks are visited the index comes back to its start.
	mNextChannel %= tracks;
	int free = 0;
	for (int visited = 0; visited < tracks && free < outputs; visited++)
	{
		MonotoneTrackState &track = mTrack[mNextChannel];
		if (track.mActive)
		{
			// The arpeggio counter moves only when the track gets an oscillator, so a track
			// waiting its turn skips none of its three pitches.
			int f = track.mFrequency[0];
			if (track.mArp)
			{
				f = track.mFrequency[track.mArpCounter];
				track.mArpCounter = (track.mArpCounter + 1) % 3;
			}
			// A slide below 0 Hz holds the oscillator still.
			mOutput[free].mPhaseStep = f > 0 ? 1.0f / (mSamplerate / (float)f) : 0.0f;
			free++;
		}
		mNextChannel = (mNextChannel + 1) % tracks;
	}
}

// Fills the whole request, as the song loops without end. The tick runs before the first sample of
// its span, and it uses mOutputs, so that has to be set before the loop.
unsigned int MonotoneInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int)
{
	const Monotone &song = *mParent;
	const unsigned int samplesPerTick = std::max(1u, (unsigned int)(mSamplerate / MONOTONE_TICKS_PER_SECOND));
	// Taken once per block, so that a change from another thread applies to whole blocks.
	mOutputs = std::min<int>(song.mHardwareChannels.load(std::memory_order_relaxed), MONOTONE_MAX_TRACKS);
	for (int i = 0; i < (int)MONOTONE_MAX_TRACKS; i++)
		mOutput[i].mEnabled = i < mOutputs && i < song.mTracks;
	const int waveform = song.mWaveform.load(std::memory_order_relaxed);
	// The band-limited shapes are worked out for all oscillators at once (two at a time); the
	// others cost too little for that to pay.
	const bool grouped = waveform == WAVE_FSQUARE || waveform == WAVE_FSAW;
	for (unsigned int s = 0; s < aSamplesToRead; s++)
	{
		if (mSampleCounter == 0)
			tick_internal();
		float sample = 0;
		if (grouped)
		{
			// Only enabled oscillators are packed into the array; their order does not matter, as
			// the values are summed.
			float phases[MONOTONE_MAX_TRACKS];
			unsigned int heard = 0;
			for (MonotoneOutput &out : mOutput)
				if (out.mEnabled)
					phases[heard++] = out.advance_internal();
			float values[MONOTONE_MAX_TRACKS];
			waveformSamples(waveform, phases, values, heard);
			for (unsigned int i = 0; i < heard; i++)
				sample += MONOTONE_OUTPUT_GAIN * values[i];
		}
		else
		{
			for (MonotoneOutput &out : mOutput)
				if (out.mEnabled)
					sample += MONOTONE_OUTPUT_GAIN * waveformSample(waveform, out.advance_internal());
		}
		aBuffer[s] = sample;
		// Counted within the tick, so that hours of play keep the tick rate exact.
		if (++mSampleCounter >= samplesPerTick)
			mSampleCounter = 0;
	}
	return aSamplesToRead;
}

Monotone::Monotone()
{
	mNativeRate = MONOTONE_NATIVE_RATE;
	mChannels = 1;
	mNoteFrequency[0] = 440;
	// The table is built outwards from note 1 at entry 8, which rounds 27.5 to 28 Hz. The running
	// value f stays unrounded, so rounding errors do not add up from entry to entry.
	mNoteFrequency[FIRST_NOTE_ENTRY] = (int)std::floor(FIRST_NOTE_FREQUENCY + 0.5f);
	float f = FIRST_NOTE_FREQUENCY;
	for (int i = (int)FIRST_NOTE_ENTRY - 1; i >= 1; i--)
	{
		f /= MONOTONE_NOTE_RATIO;
		if (f < MONOTONE_LOWEST_FREQUENCY)
			f = MONOTONE_LOWEST_FREQUENCY;
		mNoteFrequency[i] = (int)std::floor(f + 0.5f);
	}
	f = FIRST_NOTE_FREQUENCY;
	for (unsigned int i = FIRST_NOTE_ENTRY + 1; i < MONOTONE_NOTE_ENTRIES; i++)
	{
		f *= MONOTONE_NOTE_RATIO;
		mNoteFrequency[i] = (int)std::floor(f + 0.5f);
	}
	// One sine period scaled to 64 and rounded to the nearest whole number.
	for (unsigned int i = 0; i < MONOTONE_VIBRATO_ENTRIES; i++)
		mVibratoTable[i] = (int)std::floor(0.5 + 64 * std::sin(2 * PI * i / MONOTONE_VIBRATO_ENTRIES));
}

Monotone::~Monotone()
{
	// Voices read the pattern data through mParent, so they are stopped before it is freed.
	stop();
	clearSong_internal();
	delete[] mTitle;
	delete[] mComment;
}

AudioSourceInstance *Monotone::makeInstance()
{
	return new (std::nothrow) MonotoneInstance(this);
}

// There is no upper limit here: getAudio cuts the channel count to MONOTONE_MAX_TRACKS, and
// waveformSample plays an unknown waveform number as a square.
result Monotone::setParams(int aHardwareChannels, int aWaveform)
{
	if (aHardwareChannels <= 0 || aWaveform < 0)
		return INVALID_PARAMETER;
	mHardwareChannels = aHardwareChannels;
	mWaveform = aWaveform;
	return NO_ERROR;
}

// Leaves a state that plays as silence: row_internal returns at once without pattern data. The
// title and comment are left to the caller.
void Monotone::clearSong_internal()
{
	delete[] mPatternData;
	mPatternData = nullptr;
	mVersion = mPatterns = mTracks = mCellBytes = 0;
	std::fill(mOrderList, mOrderList + MONOTONE_ORDERS, (uint8_t)MONOTONE_END_OF_ORDERS);
}

result Monotone::load(const char *aFilename)
{
	return loadNamedFile(aFilename, [this] { stop(); }, [this](File &aFile) { return loadFile(&aFile); });
}

result Monotone::loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership)
{
	return loadMemoryBlock(aMem, aLength, aCopy, aTakeOwnership, [this] { stop(); },
		[this](File &aFile) { return loadFile(&aFile); });
}

// The old song is dropped before the new one is checked, so a failed load leaves no song to play,
// though the title and comment may already be the new file's.
result Monotone::loadFile(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	stop();
	clearSong_internal();
	delete[] mTitle;
	delete[] mComment;
	mTitle = mComment = nullptr;

	uint8_t signature[MONOTONE_SIGNATURE_BYTES] = {};
	if (aFile->read(signature, MONOTONE_SIGNATURE_BYTES) != MONOTONE_SIGNATURE_BYTES ||
		memcmp(signature, SIGNATURE, MONOTONE_SIGNATURE_BYTES) != 0)
		return FILE_LOAD_FAILED;
	mTitle = readText(*aFile);
	mComment = readText(*aFile);
	const uint8_t version = aFile->readByte();
	const uint8_t patterns = aFile->readByte();
	const uint8_t tracks = aFile->readByte();
	const uint8_t cellBytes = aFile->readByte();
	if (version != MONOTONE_VERSION || cellBytes != MONOTONE_CELL_BYTES || tracks == 0 ||
		tracks > MONOTONE_MAX_TRACKS)
		return FILE_LOAD_FAILED;
	uint8_t orders[MONOTONE_ORDERS];
	if (aFile->read(orders, MONOTONE_ORDERS) != MONOTONE_ORDERS)
		return FILE_LOAD_FAILED;
	// Only entries before the end mark are checked; a jump can still reach those behind it, which
	// row_internal tests again before playing.
	for (unsigned int o = 0; o < MONOTONE_ORDERS && orders[o] != MONOTONE_END_OF_ORDERS; o++)
		if (orders[o] >= patterns)
			return FILE_LOAD_FAILED;
	const size_t cells = (size_t)patterns * MONOTONE_ROWS * tracks;
	// A position past the end is ruled out first, because the unsigned subtraction would wrap to a
	// huge remainder.
	const unsigned int length = aFile->length(), position = aFile->position();
	if (position > length || (size_t)(length - position) < cells * MONOTONE_CELL_BYTES)
		return FILE_LOAD_FAILED;
	uint32_t *data = new (std::nothrow) uint32_t[cells ? cells : 1];
	if (!data)
		return OUT_OF_MEMORY;
	for (size_t c = 0; c < cells; c++)
		data[c] = aFile->readU16();
	// The song's fields are set only after the last check that can fail, so the pattern count and
	// track count always fit the data.
	mPatternData = data;
	memcpy(mOrderList, orders, MONOTONE_ORDERS);
	mVersion = version;
	mPatterns = patterns;
	mTracks = tracks;
	mCellBytes = cellBytes;
	return NO_ERROR;
}
} // namespace Cantabo

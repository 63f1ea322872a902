// Openmpt: tracker modules (MOD, XM, S3M, IT and the other formats libopenmpt reads) played in
// stereo at the engine's rate. The source keeps the module file's bytes; every voice decodes its
// own copy of the module from them, read through the File layer, and the source's worker thread
// renders it ahead of the mixer (cantabo_openmpt_ahead.h says why and how).
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

struct openmpt_module;

namespace Cantabo
{
class Openmpt;
// The worker that renders the voices ahead and each voice's stream (cantabo_openmpt_ahead.h): the
// engine's own, so a program that includes this header sees nothing of them.
class OpenmptWorker;
class OpenmptStream;

constexpr unsigned int OPENMPT_CHANNELS = 2;
constexpr float OPENMPT_DEFAULT_SAMPLERATE = 44100.0f; // the rate before an engine plays the source
// The rates libopenmpt renders at; an engine outside them gets the nearest, resampled by the mixer.
constexpr unsigned int OPENMPT_MIN_SAMPLERATE = 8000;
constexpr unsigned int OPENMPT_MAX_SAMPLERATE = 192000;

class OpenmptInstance : public AudioSourceInstance
{
public:
	// aSource's worker outlives its voices; the stream is the worker's to free.
	OpenmptInstance(Openmpt *aSource, OpenmptStream *aStream, bool aReaderMayWait);
	// Hands the stream back to the worker, which frees it: safe on the audio thread.
	~OpenmptInstance() override;
	OpenmptInstance(const OpenmptInstance &) = delete;
	OpenmptInstance &operator=(const OpenmptInstance &) = delete;

	// Copies what the worker has rendered. A looping voice leaves the looping to the module, which
	// wraps to the song's own restart position without a gap or a fade, each wrap counted as a loop.
	// Where the worker has fallen behind, the rest of the block is silence (or, when the reader may
	// wait, what the worker renders meanwhile): only the song's end makes a short read.
	CANTABO_AUDIO_THREAD unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	CANTABO_AUDIO_THREAD bool hasFinished() override;
	// Drops what the ring holds and has the worker play a freshly decoded module from aSeconds (past
	// the end, the voice ends), so what follows does not depend on how far the worker had rendered
	// (should the decode run out of memory, the module it had moves instead). It only posts the
	// move: until the worker has rendered there, a voice that plays to a deadline plays silence and
	// one that may wait waits. On the caller's thread, never on the audio thread, which never seeks
	// this voice (its reads are never short while it loops).
	result seek(time aSeconds, float *aScratch, unsigned int aScratchSize) override;
	// Back to the start of the song.
	result restart() override;

	// True where nothing runs to a deadline (offline mixing, an instance used directly): an empty
	// ring then waits for the worker instead of playing silence.
	bool mReaderMayWait;

	// The stream this voice reads.
	const OpenmptStream &stream_internal() const { return *mStream; }

private:
	OpenmptStream *mStream;
	OpenmptWorker *mWorker;
	unsigned int mChunkReadFrames = 0; // frames read of the chunk at the front of the ring
	bool mEnded = false;               // the song has played to its end
	unsigned int mWraps = 0;           // passes through the song counted as loops
};

class Openmpt : public AudioSource
{
public:
	MemoryFile *mModuleData = nullptr; // the module file, owned; null when no module is loaded

	Openmpt();
	// Stops the voices, then the worker, then frees the module.
	~Openmpt() override;
	Openmpt(const Openmpt &) = delete;
	Openmpt &operator=(const Openmpt &) = delete;
	// Null (nothing plays) while no module is loaded or the worker cannot start. A voice renders at
	// the rate of the engine that plays it, with its first ring rendered before it returns.
	AudioSourceInstance *makeInstance() override;

	// A load that gets to read its data stops this sound's voices and drops the module it held
	// first, so a file that is not a module leaves a source that plays nothing; a load refused
	// before that (no name, no data, a file that cannot be opened) changes nothing.
	// Loads a named file: INVALID_PARAMETER for a null name, FILE_NOT_FOUND when it cannot be
	// opened, FILE_LOAD_FAILED when it is not a module libopenmpt reads.
	result load(const char *aFilename);
	// Loads a memory block, with the copy and ownership flags of every loader: a block handed over
	// is freed whatever the result.
	result loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy = false, bool aTakeOwnership = true);
	// Loads the rest of aFile from its current position; the file stays the caller's.
	result loadFile(File *aFile);
	// Length of the song in seconds, 0 without a module.
	double getLength();

	// Decodes the module held into a new libopenmpt module, or null.
	openmpt_module *openModule_internal();
	// The thread that renders the voices, null before the first voice.
	OpenmptWorker *worker_internal() const { return mWorker; }

private:
	double mLengthSeconds = 0;
	OpenmptWorker *mWorker = nullptr; // owned; made with the first voice
	void dropModule_internal();
	// Puts aData in the place of the module bytes and returns those it held.
	MemoryFile *replaceModuleData_internal(MemoryFile *aData);
};
} // namespace Cantabo

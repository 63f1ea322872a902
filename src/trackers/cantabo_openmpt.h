// Openmpt: tracker modules (MOD, XM, S3M, IT and the other formats libopenmpt reads) played in
// stereo at the engine's rate. The source keeps the module file's bytes; every voice decodes its
// own copy of the module from them, read through the File layer.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

struct openmpt_module;

namespace Cantabo
{
class Openmpt;

constexpr unsigned int OPENMPT_CHANNELS = 2;
constexpr float OPENMPT_DEFAULT_SAMPLERATE = 44100.0f; // the rate before an engine plays the source
// The rates libopenmpt renders at; an engine outside them gets the nearest, resampled by the mixer.
constexpr unsigned int OPENMPT_MIN_SAMPLERATE = 8000;
constexpr unsigned int OPENMPT_MAX_SAMPLERATE = 192000;

class OpenmptInstance : public AudioSourceInstance
{
public:
	openmpt_module *mModule; // owned
	bool mEnded = false;     // the song has played to its end
	bool mRepeating = false; // the module is told to play its song over and over
	double mDuration;        // of one pass through the song, in seconds
	unsigned int mWraps = 0; // passes completed (the module's position runs on across them)

	explicit OpenmptInstance(openmpt_module *aModule);
	~OpenmptInstance() override;
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	// Back to the start of the song.
	result restart() override;

private:
	// A looping voice leaves the looping to the module: it wraps to the song's own restart
	// position without a gap or a fade, each wrap counted as a loop.
	void followLooping_internal();
};

class Openmpt : public AudioSource
{
public:
	MemoryFile *mModuleData = nullptr; // the module file, owned; null when no module is loaded

	Openmpt();
	// Stops the voices, then frees the module.
	~Openmpt() override;
	// Null (nothing plays) while no module is loaded. A voice renders at the rate of the engine
	// that plays it.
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

private:
	double mLength = 0;
	void dropModule_internal();
};
} // namespace Cantabo

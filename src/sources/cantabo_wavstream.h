// WavStream: a long sound (music) decoded block by block while it plays. Loading only probes the
// data; every voice opens its own decoder over its own view of the data.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

struct stb_vorbis;

namespace Cantabo
{
class WavStream;
class FrameDecoder;

enum STREAM_TYPE : unsigned int
{
	STREAM_WAV = 0,
	STREAM_OGG = 1,
	STREAM_FLAC = 2,
	STREAM_MP3 = 3
};

class WavStreamInstance : public AudioSourceInstance
{
public:
	WavStream *mParent;
	unsigned int mOffset = 0;  // samples delivered since the start
	File *mFile = nullptr;     // the voice's view of the data
	bool mOwnsFile = false;    // false when mFile is the stream's user file
	unsigned int mType;        // the format the voice was opened with
	uint32_t mSampleCount;     // the stream's length when the voice was made
	stb_vorbis *mOggDecoder = nullptr;    // owned
	FrameDecoder *mFrameDecoder = nullptr; // owned: the WAV, FLAC and MP3 decoder
	float *mWork = nullptr;    // interleaved frames read from mFrameDecoder; owned
	int mOggBlockSize = 0;     // samples per channel in the buffered Ogg frame
	int mOggBlockPos = 0;      // samples of that frame already delivered
	float **mOggChannelData = nullptr; // the buffered Ogg frame, owned by the decoder
	// The decoder has nothing more (or there is none): the voice is finished even if it delivered
	// fewer samples than the stream's stated length.
	bool mEndOfData = false;

	// Opens the voice's data view and decoder; this allocates, so the engine makes instances
	// outside the audio mutex. A voice whose data or decoder cannot be opened plays nothing.
	explicit WavStreamInstance(WavStream *aParent);
	~WavStreamInstance() override;
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	// Moves straight to the sample at aSeconds of the native rate. INVALID_PARAMETER (nothing
	// changed) when aSeconds is negative or not finite; a target past the end finishes the voice.
	result seek(time aSeconds, float *aScratch, unsigned int aScratchSize) override;
	result restart() override;

	WavStreamInstance(const WavStreamInstance &) = delete;
	WavStreamInstance &operator=(const WavStreamInstance &) = delete;

private:
	bool hasDecoder_internal() const { return mOggDecoder || mFrameDecoder; }
	unsigned int getOggAudio_internal(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize);
	unsigned int getFrameAudio_internal(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize);
	void dropOggFrame_internal();
	void exhaust_internal();
};

class WavStream : public AudioSource
{
public:
	unsigned int mType = STREAM_WAV;
	char *mFilename = nullptr;           // file each voice opens by name (load); owned copy
	MemoryFile *mMemoryData = nullptr;   // the data in memory (loadMem, loadToMem, loadFileToMem); owned
	File *mUserFile = nullptr;           // the caller's file (loadFile); not owned
	// Samples per channel: as the data states it when probed, or counted by decoding where it does
	// not say (0 for an Ogg stream whose length cannot be found).
	uint32_t mSampleCount = 0;

	WavStream();
	// Stops the voices, then releases the name and the memory block; the caller's file is untouched.
	~WavStream() override;
	AudioSourceInstance *makeInstance() override;

	// Every load stops this stream's voices and forgets the previous data first. Results:
	// INVALID_PARAMETER for a null name, null data, zero length or null file; FILE_NOT_FOUND for a
	// name that cannot be opened; FILE_LOAD_FAILED for data no decoder accepts or a sample rate
	// outside WAV_MIN_SAMPLERATE..WAV_MAX_SAMPLERATE. A failed load leaves the stream empty.
	// Voices open the named file themselves.
	result load(const char *aFilename);
	// Voices read the block: copied with aCopy, otherwise used in place and, with aTakeOwnership,
	// freed by the stream (at once when the load fails or is refused).
	result loadMem(const unsigned char *aData, unsigned int aDataLen, bool aCopy = false, bool aTakeOwnership = true);
	// Reads the named file into memory. When it cannot be opened nothing changes.
	result loadToMem(const char *aFilename);
	// Voices read the caller's file, which must stay alive while the stream uses it. Voices share
	// its position: each rewinds it when it starts.
	result loadFile(File *aFile);
	// Reads the rest of aFile into memory; the file stays the caller's.
	result loadFileToMem(File *aFile);
	// Length in seconds; 0 when the rate is 0.
	double getLength();

private:
	void forget_internal();
	result probe_internal(File *aFile);
	// Probes aMemory when aResult is NO_ERROR and keeps it as the stream's data on success;
	// otherwise destroys it. Returns the outcome.
	result keepMemory_internal(MemoryFile *aMemory, result aResult);
};
} // namespace Cantabo

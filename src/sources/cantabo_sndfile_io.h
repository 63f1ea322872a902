// WAV, FLAC and MP3 decoding with libsndfile, reading through a File.
#pragma once

#include "cantabo_file.h"

struct sf_private_tag;

namespace Cantabo
{
// The container a decoder insists on: libsndfile recognises many more, but data is routed to a
// decoder by its first four bytes and must be of that decoder's kind.
enum SOUND_FILE_KIND : unsigned int
{
	SOUND_FILE_WAV = 0,
	SOUND_FILE_FLAC = 1,
	SOUND_FILE_MP3 = 2
};

// Largest interleaved read, in floats: 512 frames of 8 channels. Files with more channels are read
// in fewer frames at a time.
constexpr unsigned int SOUND_FILE_WORK_FLOATS = 512 * 8;

class SoundFileReader
{
public:
	unsigned int mChannels = 0;   // the file's own channel count
	unsigned int mSamplerate = 0; // Hz
	uint64_t mFrames = 0;         // total frames as the file states them

	SoundFileReader() = default;
	~SoundFileReader();
	// Opens a decoder over aFile from its start. aFile is not owned and must outlive the decoder.
	// FILE_LOAD_FAILED when the data is not of aKind or cannot be decoded.
	result open(File *aFile, unsigned int aKind);
	void close();
	bool isOpen() const { return mHandle != nullptr; }
	// Reads up to aFrames frames as interleaved floats (nominally -1..1); returns the frames read,
	// fewer at the end of the data or on damage. aFrames * mChannels floats must fit in aDst.
	unsigned int readFrames(float *aDst, unsigned int aFrames);
	// Moves to frame aFrame. False when the decoder cannot get there.
	bool seekFrame(uint64_t aFrame);
	// Frames that fit in SOUND_FILE_WORK_FLOATS.
	unsigned int framesPerRead() const;

	SoundFileReader(const SoundFileReader &) = delete;
	SoundFileReader &operator=(const SoundFileReader &) = delete;

	// The reading state libsndfile's callbacks work on.
	struct Source
	{
		File *mFile = nullptr;
		// A position libsndfile asked for beyond the last byte: File cannot stand there, so it is
		// remembered here and reads return nothing.
		int64_t mPastEnd = -1;
	};

private:
	sf_private_tag *mHandle = nullptr;
	Source mSource;
};
} // namespace Cantabo

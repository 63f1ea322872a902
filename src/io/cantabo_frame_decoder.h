// The decoders that deliver a file's audio as interleaved float frames: WAV and FLAC through
// libsndfile, MP3 through libmpg123. Wav decodes with them at load time, WavStream while it plays.
#pragma once

#include "cantabo_file.h"

namespace Cantabo
{
// The kind of data a decoder insists on; data is routed to a decoder by its first four bytes and
// must be of that decoder's kind.
enum SOUND_FILE_KIND : unsigned int
{
	SOUND_FILE_WAV = 0,
	SOUND_FILE_FLAC = 1,
	SOUND_FILE_MP3 = 2
};

// Largest interleaved read, in floats: 512 frames of 8 channels. Files with more channels are read
// in fewer frames at a time.
constexpr unsigned int SOUND_FILE_WORK_FLOATS = 512 * 8;

class FrameDecoder
{
public:
	unsigned int mChannels = 0;   // the file's own channel count
	unsigned int mSamplerate = 0; // Hz
	uint64_t mFrames = 0;         // total frames, when mFramesKnown
	// False when the data does not say how long it is (a FLAC file written as a stream, an MP3
	// opened without counting): only decoding to the end tells.
	bool mFramesKnown = false;

	FrameDecoder() = default;
	virtual ~FrameDecoder();
	// Reads up to aFrames frames as interleaved floats (nominally -1..1); returns the frames read,
	// fewer only at the end of the data or where it is damaged beyond decoding.
	// aFrames * mChannels floats must fit in aDst.
	virtual unsigned int readFrames(float *aDst, unsigned int aFrames) = 0;
	// Moves so that the next frame read is frame aFrame. False when the decoder cannot get there
	// (it then stands somewhere unknown).
	virtual bool seekFrame(uint64_t aFrame) = 0;
	// Frames that fit in SOUND_FILE_WORK_FLOATS.
	unsigned int framesPerRead() const;

	FrameDecoder(const FrameDecoder &) = delete;
	FrameDecoder &operator=(const FrameDecoder &) = delete;

protected:
	// Back to the state of a decoder that has opened nothing: no channels, rate or length.
	void forgetFormat_internal();
};

// How much an opening learns about the length.
enum FRAME_COUNT : unsigned int
{
	FRAME_COUNT_STATED = 0, // what the headers say; cheap
	FRAME_COUNT_EXACT = 1   // an MP3 stream is read through once to count its frames
};

// Spreads aFrames interleaved frames of aFileChannels floats each over channel-after-channel storage:
// channel k of the first aChannels (at most aFileChannels) goes to aOut + k * aOutStride.
void deinterleaveFrames(const float *aFrames, unsigned int aFileChannels, unsigned int aFrameCount, float *aOut,
	size_t aOutStride, unsigned int aChannels);

// Opens the decoder of aKind over aFile from its start. aFile is not owned and must outlive the
// decoder. Null when the data is not of aKind or cannot be decoded. No decoder ever prints.
FrameDecoder *openFrameDecoder(File *aFile, unsigned int aKind, unsigned int aFrameCount);
} // namespace Cantabo

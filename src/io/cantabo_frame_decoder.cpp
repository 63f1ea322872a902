#include "cantabo_frame_decoder.h"
#include "cantabo_mp3_decoder.h"
#include "cantabo_sndfile_io.h"

#include <new>

namespace Cantabo
{
FrameDecoder::~FrameDecoder() {}

void FrameDecoder::forgetFormat_internal()
{
	mChannels = 0;
	mSamplerate = 0;
	mFrames = 0;
	mFramesKnown = false;
}

unsigned int FrameDecoder::framesPerRead() const
{
	if (mChannels == 0)
		return 0;
	unsigned int n = SOUND_FILE_WORK_FLOATS / mChannels;
	return n > 512 ? 512 : n;
}

FrameDecoder *openFrameDecoder(File *aFile, unsigned int aKind, unsigned int aFrameCount)
{
	if (!aFile)
		return nullptr;
	if (aKind == SOUND_FILE_MP3)
	{
		Mp3Decoder *mp3 = new (std::nothrow) Mp3Decoder;
		if (mp3 && mp3->open(aFile, aFrameCount == FRAME_COUNT_EXACT) == NO_ERROR)
			return mp3;
		delete mp3;
		return nullptr;
	}
	SoundFileReader *reader = new (std::nothrow) SoundFileReader;
	if (reader && reader->open(aFile, aKind) == NO_ERROR)
		return reader;
	delete reader;
	return nullptr;
}
} // namespace Cantabo

#include "cantabo_sndfile_io.h"

#include <sndfile.h>
#include <cstdint>

namespace Cantabo
{
namespace
{
sf_count_t ioLength(void *aUser) { return ((FileCursor *)aUser)->length(); }

sf_count_t ioTell(void *aUser) { return ((FileCursor *)aUser)->tell(); }

sf_count_t ioSeek(sf_count_t aOffset, int aWhence, void *aUser)
{
	return ((FileCursor *)aUser)->seek(aOffset, aWhence);
}

sf_count_t ioRead(void *aDst, sf_count_t aCount, void *aUser)
{
	if (aCount <= 0)
		return 0;
	return (sf_count_t)((FileCursor *)aUser)->read(aDst, (size_t)aCount);
}

sf_count_t ioWrite(const void *, sf_count_t, void *) { return 0; }

SF_VIRTUAL_IO gIo = {ioLength, ioSeek, ioRead, ioWrite, ioTell};

bool kindMatches(int aFormat, unsigned int aKind)
{
	int major = aFormat & SF_FORMAT_TYPEMASK;
	switch (aKind)
	{
	case SOUND_FILE_WAV:
		return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
	case SOUND_FILE_FLAC:
		return major == SF_FORMAT_FLAC;
	}
	return false;
}

bool isMpegTag(uint16_t aTag) { return aTag == WAV_FORMAT_MPEG || aTag == WAV_FORMAT_MPEGLAYER3; }
} // namespace

bool wavHoldsMpeg(File *aFile)
{
	// RIFF header: "RIFF", size, "WAVE"; then chunks of an id, a size and that many bytes (padded
	// to an even count). Every chunk takes at least 8 bytes, so the walk ends within the file.
	aFile->seek(0);
	unsigned char head[12];
	bool mpeg = false;
	if (aFile->read(head, 12) == 12 && head[8] == 'W' && head[9] == 'A' && head[10] == 'V' && head[11] == 'E')
	{
		FileCursor cursor(aFile);
		cursor.seek(12, SEEK_SET);
		unsigned char chunk[8];
		while (cursor.read(chunk, 8) == 8)
		{
			uint32_t size = (uint32_t)chunk[4] | ((uint32_t)chunk[5] << 8) | ((uint32_t)chunk[6] << 16) |
				((uint32_t)chunk[7] << 24);
			if (chunk[0] == 'f' && chunk[1] == 'm' && chunk[2] == 't' && chunk[3] == ' ')
			{
				// The format tag; an extensible format names its own at the start of its GUID.
				unsigned char fmt[26] = {};
				size_t got = cursor.read(fmt, size < sizeof(fmt) ? size : sizeof(fmt));
				uint16_t tag = got >= 2 ? (uint16_t)(fmt[0] | (fmt[1] << 8)) : 0;
				uint16_t sub = got >= 26 ? (uint16_t)(fmt[24] | (fmt[25] << 8)) : 0;
				mpeg = isMpegTag(tag) || (tag == WAV_FORMAT_EXTENSIBLE && isMpegTag(sub));
				break;
			}
			if (cursor.seek((int64_t)size + (size & 1), SEEK_CUR) < 0)
				break;
		}
	}
	aFile->seek(0);
	return mpeg;
}

SoundFileReader::~SoundFileReader() { close(); }

void SoundFileReader::close()
{
	if (mHandle)
		sf_close((SNDFILE *)mHandle);
	mHandle = nullptr;
	forgetFormat_internal();
}

result SoundFileReader::open(File *aFile, unsigned int aKind)
{
	close();
	if (!aFile)
		return INVALID_PARAMETER;
	if (aKind != SOUND_FILE_WAV && aKind != SOUND_FILE_FLAC)
		return FILE_LOAD_FAILED;
	if (aKind == SOUND_FILE_WAV && wavHoldsMpeg(aFile))
		return FILE_LOAD_FAILED;
	mCursor = FileCursor(aFile);
	aFile->seek(0);
	SF_INFO info = {};
	SNDFILE *handle = sf_open_virtual(&gIo, SFM_READ, &info, &mCursor);
	if (!handle)
		return FILE_LOAD_FAILED;
	if (!kindMatches(info.format, aKind) || info.channels <= 0 || info.samplerate <= 0)
	{
		sf_close(handle);
		return FILE_LOAD_FAILED;
	}
	mHandle = (sf_private_tag *)handle;
	mChannels = (unsigned int)info.channels;
	mSamplerate = (unsigned int)info.samplerate;
	// libsndfile gives its largest count when the file does not say (a FLAC stream header may
	// leave the total at 0, "unknown").
	mFramesKnown = info.frames >= 0 && info.frames != SF_COUNT_MAX;
	mFrames = mFramesKnown ? (uint64_t)info.frames : 0;
	return NO_ERROR;
}

unsigned int SoundFileReader::readFrames(float *aDst, unsigned int aFrames)
{
	if (!mHandle || aFrames == 0)
		return 0;
	sf_count_t got = sf_readf_float((SNDFILE *)mHandle, aDst, aFrames);
	return got > 0 ? (unsigned int)got : 0;
}

bool SoundFileReader::seekFrame(uint64_t aFrame)
{
	if (!mHandle || aFrame > (uint64_t)INT64_MAX)
		return false;
	return sf_seek((SNDFILE *)mHandle, (sf_count_t)aFrame, SEEK_SET) == (sf_count_t)aFrame;
}
} // namespace Cantabo

/*
 * Lets libsndfile decode from a File by giving it a table of callbacks in place of real file
 * access. Opening a reader fills in the Source those callbacks receive, lets libsndfile probe the
 * data, and keeps the handle only if the container is the kind asked for. Frame reads and seeks
 * then go through libsndfile, which calls back for bytes; the callbacks share the File's position
 * and the past-end marker.
 */
#include "cantabo_sndfile_io.h"

#include <sndfile.h>
#include <climits>

namespace Cantabo
{
namespace
{
typedef SoundFileReader::Source Source;

sf_count_t ioLength(void *aUser)
{
	Source *src = (Source *)aUser;
	return src->mFile->length();
}

sf_count_t ioTell(void *aUser)
{
	Source *src = (Source *)aUser;
	if (src->mPastEnd >= 0)
		return src->mPastEnd;
	return src->mFile->position();
}

sf_count_t ioSeek(sf_count_t aOffset, int aWhence, void *aUser)
{
	Source *src = (Source *)aUser;
	int64_t target = aOffset;
	if (aWhence == SEEK_CUR)
		target += ioTell(aUser);
	else if (aWhence == SEEK_END)
		target += src->mFile->length();
	if (target < 0)
		return -1;
	int64_t len = src->mFile->length();
	// The end itself counts as past it: in a 100-byte file, a seek to 100 leaves the File where it
	// was, ioTell answers 100 and reads return 0. Targets above INT_MAX are kept the same way,
	// because the File is given an int.
	if (target >= len || target > INT_MAX)
	{
		src->mPastEnd = target;
		return target;
	}
	src->mPastEnd = -1;
	src->mFile->seek((int)target);
	return target;
}

sf_count_t ioRead(void *aDst, sf_count_t aCount, void *aUser)
{
	Source *src = (Source *)aUser;
	if (src->mPastEnd >= 0 || aCount <= 0)
		return 0;
	unsigned char *dst = (unsigned char *)aDst;
	sf_count_t total = 0;
	while (total < aCount)
	{
		sf_count_t want = aCount - total;
		unsigned int chunk = want > (sf_count_t)(1u << 30) ? (1u << 30) : (unsigned int)want;
		unsigned int got = src->mFile->read(dst + total, chunk);
		total += got;
		if (got < chunk)
			break;
	}
	return total;
}

sf_count_t ioWrite(const void *, sf_count_t, void *) { return 0; }

SF_VIRTUAL_IO gIo = {ioLength, ioSeek, ioRead, ioWrite, ioTell};

bool kindMatches(int aFormat, unsigned int aKind)
{
	// The format word also carries the sample encoding and byte order, so only its container bits
	// are compared.
	int major = aFormat & SF_FORMAT_TYPEMASK;
	switch (aKind)
	{
	case SOUND_FILE_WAV:
		return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
	case SOUND_FILE_FLAC:
		return major == SF_FORMAT_FLAC;
	case SOUND_FILE_MP3:
		return major == SF_FORMAT_MPEG;
	}
	return false;
}
} // namespace

SoundFileReader::~SoundFileReader() { close(); }

void SoundFileReader::close()
{
	if (mHandle)
		sf_close((SNDFILE *)mHandle);
	mHandle = nullptr;
	mChannels = 0;
	mSamplerate = 0;
	mFrames = 0;
}

result SoundFileReader::open(File *aFile, unsigned int aKind)
{
	close();
	if (!aFile)
		return INVALID_PARAMETER;
	// Set before the open call, which already runs the callbacks; libsndfile keeps this address
	// until the handle is closed.
	mSource.mFile = aFile;
	mSource.mPastEnd = -1;
	aFile->seek(0);
	SF_INFO info = {};
	SNDFILE *handle = sf_open_virtual(&gIo, SFM_READ, &info, &mSource);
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
	mFrames = info.frames > 0 ? (uint64_t)info.frames : 0;
	return NO_ERROR;
}

unsigned int SoundFileReader::framesPerRead() const
{
	if (mChannels == 0)
		return 0;
	unsigned int n = SOUND_FILE_WORK_FLOATS / mChannels;
	// Stereo gives 4096 / 2 = 2048, capped to 512; 16 channels give 256.
	return n > 512 ? 512 : n;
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

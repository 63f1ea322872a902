#include "cantabo_mp3_decoder.h"

#include <mpg123.h>
#include <climits>
#include <cstdio>

namespace Cantabo
{
namespace
{
mpg123_ssize_t ioRead(void *aUser, void *aDst, size_t aBytes)
{
	return (mpg123_ssize_t)((FileCursor *)aUser)->read(aDst, aBytes);
}

off_t ioSeek(void *aUser, off_t aOffset, int aWhence)
{
	int64_t at = ((FileCursor *)aUser)->seek((int64_t)aOffset, aWhence);
	// A position off_t cannot hold (a 32-bit off_t) is as good as a failed seek.
	if (at < 0 || (int64_t)(off_t)at != at)
		return (off_t)-1;
	return (off_t)at;
}

// The library's own start-up; it keeps no state in later versions, and is run once all the same.
bool libraryReady()
{
	static const bool ready = mpg123_init() == MPG123_OK;
	return ready;
}

// The flags every handle is made with, replacing the library's defaults:
// - never print (damaged frames would otherwise be reported on standard error);
// - trim the encoder's delay and padding, so that the length is the sound's own;
// - one stream of one format: no mid-stream change of rate or channels, nothing past the end the
//   stream announces;
// - skip tags rather than keep their contents.
// Resampling is not among them: every rate is decoded at its own rate.
constexpr long MP3_FLAGS = MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN | MPG123_SKIP_ID3V2;

mpg123_handle *newHandle()
{
	int error = MPG123_OK;
	// The flags go in with the parameters the handle is made from, so it is quiet from the start.
	mpg123_pars *pars = mpg123_new_pars(&error);
	if (!pars)
		return nullptr;
	mpg123_handle *handle = nullptr;
	if (mpg123_par(pars, MPG123_FLAGS, MP3_FLAGS, 0) == MPG123_OK &&
		mpg123_par(pars, MPG123_RESYNC_LIMIT, MP3_RESYNC_LIMIT_BYTES, 0) == MPG123_OK &&
		mpg123_par(pars, MPG123_PREFRAMES, MP3_SEEK_PREFRAMES, 0) == MPG123_OK)
		handle = mpg123_parnew(pars, nullptr, &error);
	mpg123_delete_pars(pars);
	if (!handle)
		return nullptr;
	// Float samples at the stream's own rate and channel count, whichever they are.
	bool formats = mpg123_format_none(handle) == MPG123_OK;
	const long *rates = nullptr;
	size_t count = 0;
	mpg123_rates(&rates, &count);
	for (size_t k = 0; formats && k < count; k++)
		formats = mpg123_format(handle, rates[k], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
	if (!formats || count == 0 ||
		mpg123_replace_reader_handle(handle, ioRead, ioSeek, nullptr) != MPG123_OK)
	{
		mpg123_delete(handle);
		return nullptr;
	}
	return handle;
}
} // namespace

Mp3Decoder::~Mp3Decoder() { close(); }

void Mp3Decoder::close()
{
	if (mHandle)
		mpg123_delete((mpg123_handle *)mHandle);
	mHandle = nullptr;
	forgetFormat_internal();
}

mpg123_handle_struct *Mp3Decoder::openHandle_internal(long &aRate, int &aChannels)
{
	mpg123_handle *handle = newHandle();
	if (!handle)
		return nullptr;
	mCursor.seek(0, SEEK_SET);
	int encoding = 0;
	if (mpg123_open_handle(handle, &mCursor) != MPG123_OK ||
		mpg123_getformat(handle, &aRate, &aChannels, &encoding) != MPG123_OK || aRate <= 0 || aChannels < 1 ||
		aChannels > 2 || encoding != MPG123_ENC_FLOAT_32)
	{
		mpg123_delete(handle);
		return nullptr;
	}
	return (mpg123_handle_struct *)handle;
}

result Mp3Decoder::open(File *aFile, bool aCountFrames)
{
	close();
	if (!aFile)
		return INVALID_PARAMETER;
	if (!libraryReady())
		return OUT_OF_MEMORY;
	mCursor = FileCursor(aFile);
	long rate = 0;
	int channels = 0;
	mpg123_handle *handle = (mpg123_handle *)openHandle_internal(rate, channels);
	if (!handle)
		return FILE_LOAD_FAILED;
	if (aCountFrames)
	{
		// The encoder's Info frame states the length and the delay and padding to trim. The scan
		// counts the frames that are really there and leaves the decoder at the first one.
		off_t stated = mpg123_length(handle);
		long padding = -1;
		double unused = 0;
		if (mpg123_getstate(handle, MPG123_ENC_PADDING, &padding, &unused) != MPG123_OK)
			padding = -1;
		off_t counted = -1;
		if (mpg123_scan(handle) == MPG123_OK)
			counted = mpg123_length(handle);
		if (counted >= 0 && (padding < 0 || counted == stated))
		{
			mFrames = (uint64_t)counted;
			mFramesKnown = true;
		}
		else
		{
			// A cut or damaged stream whose Info frame does not describe it: after the scan the
			// decoder would no longer trim the encoder's delay, so the samples would come late.
			// It is opened afresh, and its length is what it decodes to.
			mpg123_delete(handle);
			handle = (mpg123_handle *)openHandle_internal(rate, channels);
			if (!handle)
				return FILE_LOAD_FAILED;
		}
	}
	mHandle = (mpg123_handle_struct *)handle;
	mChannels = (unsigned int)channels;
	mSamplerate = (unsigned int)rate;
	return NO_ERROR;
}

unsigned int Mp3Decoder::readFrames(float *aDst, unsigned int aFrames)
{
	if (!mHandle || aFrames == 0)
		return 0;
	mpg123_handle *handle = (mpg123_handle *)mHandle;
	const size_t frameBytes = sizeof(float) * mChannels;
	unsigned char *dst = (unsigned char *)aDst;
	size_t want = (size_t)aFrames * frameBytes;
	size_t total = 0;
	while (total < want)
	{
		size_t done = 0;
		int res = mpg123_read(handle, dst + total, want - total, &done);
		total += done;
		// Anything but plain progress ends the data here: the end, an error, or a change of
		// format, which this stream does not allow.
		if (res != MPG123_OK || done == 0)
			break;
	}
	return (unsigned int)(total / frameBytes);
}

bool Mp3Decoder::seekFrame(uint64_t aFrame)
{
	if (!mHandle || aFrame > (uint64_t)LONG_MAX)
		return false;
	off_t target = (off_t)aFrame;
	if ((uint64_t)target != aFrame)
		return false;
	return mpg123_seek((mpg123_handle *)mHandle, target, SEEK_SET) == target;
}
} // namespace Cantabo

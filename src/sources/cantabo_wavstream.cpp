/*
 * Plays sounds by decoding them while they play instead of holding their samples. The loaders
 * check a source with probe_internal and keep a file name, a memory block or the caller's file;
 * each voice then opens a decoder of its own on that source. getAudio takes either the Ogg path,
 * which carries a partly used frame over to the next call, or the frame decoder path. Voices read
 * the kept source in place, so loading and destruction stop them before letting it go.
 */
#include "cantabo_wavstream.h"
#include "cantabo_frame_decoder.h"
#include "cantabo_stb_vorbis.h"
#include "cantabo_wav.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace Cantabo
{
namespace
{
// The frame decoder of each stream type; the Ogg entry is unused.
constexpr unsigned int SOUND_FILE_KIND_OF_TYPE[4] = {SOUND_FILE_WAV, SOUND_FILE_WAV, SOUND_FILE_FLAC, SOUND_FILE_MP3};

// The result also indexes SOUND_FILE_KIND_OF_TYPE, so the STREAM_ values and the order of that
// table must agree.
unsigned int typeOfTag(uint32_t aTag)
{
	if (aTag == WAV_TAG_OGG)
		return STREAM_OGG;
	if (aTag == WAV_TAG_RIFF)
		return STREAM_WAV;
	if (aTag == WAV_TAG_FLAC)
		return STREAM_FLAC;
	return STREAM_MP3;
}

// The length of a stream that does not state it: the frames it decodes to, at most 2^32 - 1.
uint32_t countFrames(FrameDecoder &aDecoder)
{
	std::unique_ptr<float[]> work(new float[SOUND_FILE_WORK_FLOATS]);
	unsigned int perRead = aDecoder.framesPerRead();
	uint32_t count = 0;
	while (perRead > 0)
	{
		unsigned int got = aDecoder.readFrames(work.get(), perRead);
		// The sum stops at the ceiling rather than wrapping: at 4294967000, a read of 512 exceeds
		// the 295 left and gives UINT32_MAX.
		count = got > UINT32_MAX - count ? UINT32_MAX : count + got;
		if (got < perRead || count == UINT32_MAX)
			break;
	}
	return count;
}

char *copyText(const char *aText)
{
	size_t len = strlen(aText);
	char *copy = new (std::nothrow) char[len + 1];
	if (copy)
		memcpy(copy, aText, len + 1);
	return copy;
}
} // namespace

// ---- WavStreamInstance ----

WavStreamInstance::WavStreamInstance(WavStream *aParent)
	: mParent(aParent), mType(aParent->mType), mSampleCount(aParent->mSampleCount)
{
	// An Ogg stream whose length cannot be found (a cut file has no last page) plays until the
	// decoder has nothing more.
	if (mType == STREAM_OGG && mSampleCount == 0)
		mSampleCount = UINT32_MAX;
	if (aParent->mMemoryData && aParent->mMemoryData->getMemory())
	{
		MemoryFile *view = new MemoryFile;
		// The view neither copies nor owns the block: each voice gets its own read position over
		// memory the stream must keep until the voice is gone.
		view->useMemory(aParent->mMemoryData->getMemory(), aParent->mMemoryData->length(), false, false);
		mFile = view;
		mOwnsFile = true;
	}
	else if (aParent->mFilename)
	{
		DiskFile *disk = new DiskFile;
		// The file may have gone since the stream was loaded; the voice then stays silent.
		if (disk->open(aParent->mFilename) == NO_ERROR)
		{
			mFile = disk;
			mOwnsFile = true;
		}
		else
			delete disk;
	}
	else if (aParent->mUserFile)
	{
		// Borrowed from the caller and not deleted with the voice, so it must stay open for as
		// long as the voice reads it.
		mFile = aParent->mUserFile;
		mFile->seek(0);
	}

	if (mFile)
	{
		if (mType == STREAM_OGG)
		{
			mFile->seek(0);
			mOggDecoder = vorbisOpenFile(mFile);
		}
		else if (mType <= STREAM_MP3)
		{
			mWork = new float[SOUND_FILE_WORK_FLOATS];
			mFrameDecoder = openFrameDecoder(mFile, SOUND_FILE_KIND_OF_TYPE[mType], FRAME_COUNT_STATED);
			if (mFrameDecoder)
			{
				// Some decoders size their buffers on the first frame they decode; one frame is
				// decoded here, outside the audio thread, so that playing never allocates.
				mFrameDecoder->readFrames(mWork, mFrameDecoder->framesPerRead());
				// The trial read moved the decoder on, so it is put back to the first frame, or
				// opened anew when it cannot go back.
				if (!mFrameDecoder->seekFrame(0))
				{
					delete mFrameDecoder;
					mFrameDecoder = openFrameDecoder(mFile, SOUND_FILE_KIND_OF_TYPE[mType], FRAME_COUNT_STATED);
				}
			}
		}
	}
	// Without a decoder the voice gives up its buffer and file and counts as finished, so getAudio
	// returns 0 at once.
	if (!hasDecoder_internal())
	{
		delete[] mWork;
		mWork = nullptr;
		if (mOwnsFile)
			delete mFile;
		mFile = nullptr;
		mOwnsFile = false;
		mEndOfData = true;
	}
}

WavStreamInstance::~WavStreamInstance()
{
	vorbisClose(mOggDecoder);
	delete mFrameDecoder;
	delete[] mWork;
	// Decided when the voice was made: the stream may hold other data by the time a voice ends.
	if (mOwnsFile)
		delete mFile;
}

void WavStreamInstance::dropOggFrame_internal()
{
	mOggBlockSize = 0;
	mOggBlockPos = 0;
	// Points into the decoder's memory, so it is cleared and not freed.
	mOggChannelData = nullptr;
}

void WavStreamInstance::exhaust_internal()
{
	dropOggFrame_internal();
	mEndOfData = true;
	if (mOffset < mSampleCount)
		mOffset = mSampleCount;
}

unsigned int WavStreamInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	if (!mFile || mEndOfData)
		return 0;
	if (mOggDecoder)
		return getOggAudio_internal(aBuffer, aSamplesToRead, aBufferSize);
	if (mFrameDecoder)
		return getFrameAudio_internal(aBuffer, aSamplesToRead, aBufferSize);
	return 0;
}

unsigned int WavStreamInstance::getFrameAudio_internal(float *aBuffer, unsigned int aSamplesToRead,
	unsigned int aBufferSize)
{
	unsigned int fileChannels = mFrameDecoder->mChannels;
	// The file is read with its own channel count; the voice takes the channels it has room for.
	unsigned int channels = mChannels < fileChannels ? mChannels : fileChannels;
	unsigned int perRead = mFrameDecoder->framesPerRead();
	unsigned int total = 0;
	while (total < aSamplesToRead)
	{
		unsigned int want = aSamplesToRead - total < perRead ? aSamplesToRead - total : perRead;
		unsigned int got = mFrameDecoder->readFrames(mWork, want);
		deinterleaveFrames(mWork, fileChannels, got, aBuffer + total, aBufferSize, channels);
		total += got;
		if (got < want)
		{
			mEndOfData = true;
			break;
		}
	}
	for (unsigned int k = channels; k < mChannels; k++)
		memset(aBuffer + (size_t)k * aBufferSize, 0, total * sizeof(float));
	mOffset += total;
	return total;
}

unsigned int WavStreamInstance::getOggAudio_internal(float *aBuffer, unsigned int aSamplesToRead,
	unsigned int aBufferSize)
{
	unsigned int fileChannels = vorbisInfo(mOggDecoder).mChannels;
	unsigned int channels = mChannels < fileChannels ? mChannels : fileChannels;
	unsigned int written = 0;
	// What the last call left of a decoded frame is played first. If it covers the request, the
	// loop below does not run.
	if (mOggBlockPos < mOggBlockSize && mOggChannelData)
	{
		unsigned int n = (unsigned int)(mOggBlockSize - mOggBlockPos);
		if (n > aSamplesToRead)
			n = aSamplesToRead;
		for (unsigned int c = 0; c < channels; c++)
			memcpy(aBuffer + (size_t)c * aBufferSize, mOggChannelData[c] + mOggBlockPos, n * sizeof(float));
		mOffset += n;
		mOggBlockPos += (int)n;
		written = n;
	}
	while (written < aSamplesToRead && mOffset < mSampleCount)
	{
		float **frame = nullptr;
		int size = vorbisDecodeFrame(mOggDecoder, frame);
		if (size <= 0)
		{
			dropOggFrame_internal();
			mEndOfData = true;
			break;
		}
		mOggChannelData = frame;
		mOggBlockSize = size;
		mOggBlockPos = 0;
		unsigned int n = (unsigned int)size;
		// With 300 of 512 samples written, a frame of 1024 gives 212 and the other 812 wait for
		// the next call.
		if (n > aSamplesToRead - written)
			n = aSamplesToRead - written;
		for (unsigned int c = 0; c < channels; c++)
			memcpy(aBuffer + (size_t)c * aBufferSize + written, frame[c], n * sizeof(float));
		mOggBlockPos = (int)n;
		mOffset += n;
		written += n;
	}
	for (unsigned int c = channels; c < mChannels; c++)
		memset(aBuffer + (size_t)c * aBufferSize, 0, written * sizeof(float));
	return written;
}

// Both tests are needed: an Ogg stream of unknown length has mSampleCount at UINT32_MAX and ends
// through mEndOfData.
bool WavStreamInstance::hasFinished() { return mEndOfData || mOffset >= mSampleCount; }

result WavStreamInstance::restart()
{
	// Whatever was left of a decoded frame belongs to the old position.
	dropOggFrame_internal();
	mOffset = 0;
	mStreamPosition = 0;
	// Clears the end mark for a voice that has a decoder; one that cannot rewind sets it again
	// below, and the call still returns NO_ERROR.
	mEndOfData = !hasDecoder_internal();
	if (mOggDecoder && !vorbisRestart(mOggDecoder))
		mEndOfData = true;
	if (mFrameDecoder && !mFrameDecoder->seekFrame(0))
		mEndOfData = true;
	return NO_ERROR;
}

result WavStreamInstance::seek(time aSeconds, float *aScratch, unsigned int aScratchSize)
{
	if (!std::isfinite(aSeconds) || aSeconds < 0)
		return INVALID_PARAMETER;
	if (!hasDecoder_internal())
		return AudioSourceInstance::seek(aSeconds, aScratch, aScratchSize);
	double target = std::floor((double)mNativeRate * aSeconds);
	if (!(target >= 0))
		target = 0;
	// Compared as doubles before the conversion, since turning a double too large for unsigned int
	// into one is undefined.
	if (target >= (double)mSampleCount)
	{
		exhaust_internal();
		mStreamPosition = aSeconds;
		return NO_ERROR;
	}
	unsigned int sample = (unsigned int)target;
	bool jumped = false;
	if (mOggDecoder)
	{
		float **rest = nullptr;
		int buffered = 0;
		// An Ogg stream whose length cannot be found (a cut file) cannot jump.
		jumped = vorbisSeek(mOggDecoder, sample, rest, buffered);
		if (jumped)
		{
			// The rest of the frame that holds the target becomes the leftover that
			// getOggAudio_internal plays first.
			mOggChannelData = rest;
			mOggBlockSize = buffered;
			mOggBlockPos = 0;
		}
	}
	else
		jumped = mFrameDecoder->seekFrame(sample);
	if (jumped)
	{
		mEndOfData = false;
		mOffset = sample;
		mStreamPosition = (double)((float)mOffset / mNativeRate);
		return NO_ERROR;
	}
	// The scratch space is shared by all channels: 4096 floats for 2 channels allow 2048 samples
	// at a time, before the cap below. No scratch or no channels gives 0.
	unsigned int chunk = aScratch && mChannels ? aScratchSize / mChannels : 0;
	if (chunk > SAMPLE_GRANULARITY)
		chunk = SAMPLE_GRANULARITY;
	// There is nowhere to put discarded samples, so the target cannot be reached and the voice
	// ends instead.
	if (chunk == 0)
	{
		exhaust_internal();
		mStreamPosition = aSeconds;
		return NO_ERROR;
	}
	// A failed jump leaves the decoder somewhere unknown, so it starts again from the beginning.
	restart();
	// Decodes and discards up to the target. With chunks of 512, sample 1500 takes 512, 512 and
	// 476; mOffset is advanced by getAudio, and data that ends early stops the loop.
	while (mOffset < sample && !mEndOfData)
	{
		unsigned int n = sample - mOffset < chunk ? sample - mOffset : chunk;
		getAudio(aScratch, n, n);
	}
	mStreamPosition = (double)((float)mOffset / mNativeRate);
	return NO_ERROR;
}

// ---- WavStream ----

WavStream::WavStream() {}

WavStream::~WavStream()
{
	stop();
	forget_internal();
}

AudioSourceInstance *WavStream::makeInstance() { return new WavStreamInstance(this); }

double WavStream::getLength() { return lengthInSeconds(mSampleCount, mNativeRate); }

// The caller's file is only forgotten, while the name and the memory block are freed. Voices may
// be reading that block, so stop() comes first.
void WavStream::forget_internal()
{
	delete[] mFilename;
	mFilename = nullptr;
	delete mMemoryData;
	mMemoryData = nullptr;
	mUserFile = nullptr;
	mSampleCount = 0;
}

result WavStream::probe_internal(File *aFile)
{
	aFile->seek(0);
	unsigned int type = typeOfTag(aFile->readU32());
	aFile->seek(0);
	unsigned int channels = 0, rate = 0;
	uint32_t samples = 0;
	if (type == STREAM_OGG)
	{
		stb_vorbis *decoder = vorbisOpenFile(aFile);
		if (!decoder)
			return FILE_LOAD_FAILED;
		VorbisInfo info = vorbisInfo(decoder);
		channels = info.mChannels;
		rate = info.mSamplerate;
		samples = vorbisLength(decoder);
		vorbisClose(decoder);
	}
	else
	{
		std::unique_ptr<FrameDecoder> decoder(openFrameDecoder(aFile, SOUND_FILE_KIND_OF_TYPE[type], FRAME_COUNT_EXACT));
		if (!decoder)
			return FILE_LOAD_FAILED;
		channels = decoder->mChannels;
		rate = decoder->mSamplerate;
		// An unstated length is found by decoding the whole file, which is skipped when the rate
		// or channel count will be refused below.
		if (decoder->mFramesKnown)
			samples = (uint32_t)decoder->mFrames; // frame counts beyond 32 bits keep their low 32 bits
		else if (samplerateAccepted(rate) && channels > 0)
			samples = countFrames(*decoder);
	}
	if (channels == 0 || !samplerateAccepted(rate))
		return FILE_LOAD_FAILED;
	// Written only after the checks above have passed. An Ogg length of 0 is let through, and the
	// voice's constructor turns it into UINT32_MAX.
	mType = type;
	mChannels = channels < MAX_CHANNELS ? channels : MAX_CHANNELS;
	mNativeRate = (float)rate;
	mSampleCount = samples;
	return NO_ERROR;
}

result WavStream::load(const char *aFilename)
{
	stop();
	forget_internal();
	if (!aFilename)
		return INVALID_PARAMETER;
	DiskFile file;
	result res = file.open(aFilename);
	if (res != NO_ERROR)
		return res;
	// Copied because each voice opens the file by name later, when the caller's text may be gone.
	mFilename = copyText(aFilename);
	if (!mFilename)
		return OUT_OF_MEMORY;
	res = probe_internal(&file);
	if (res != NO_ERROR)
	{
		delete[] mFilename;
		mFilename = nullptr;
	}
	return res;
}

result WavStream::loadMem(const unsigned char *aData, unsigned int aDataLen, bool aCopy, bool aTakeOwnership)
{
	stop();
	forget_internal();
	if (!aData || aDataLen == 0)
	{
		freeHandedOver(aData, aCopy, aTakeOwnership);
		return INVALID_PARAMETER;
	}
	MemoryFile *mem = new MemoryFile;
	// The result of useMemory goes along, so one place deletes mem whether taking the data or
	// probing it fails.
	return keepMemory_internal(mem, mem->useMemory(aData, aDataLen, aCopy, aTakeOwnership));
}

result WavStream::loadToMem(const char *aFilename)
{
	DiskFile file;
	result res = file.open(aFilename);
	// Nothing has been stopped yet, so a file that cannot be opened leaves the current stream
	// playing.
	if (res != NO_ERROR)
		return res;
	return loadFileToMem(&file);
}

result WavStream::loadFile(File *aFile)
{
	stop();
	forget_internal();
	if (!aFile)
		return INVALID_PARAMETER;
	result res = probe_internal(aFile);
	if (res != NO_ERROR)
		return res;
	mUserFile = aFile;
	return NO_ERROR;
}

result WavStream::loadFileToMem(File *aFile)
{
	stop();
	forget_internal();
	if (!aFile)
		return INVALID_PARAMETER;
	MemoryFile *mem = new MemoryFile;
	result res = mem->readStreamIntoMemory(aFile);
	if (res == NO_ERROR && mem->length() == 0)
		res = FILE_LOAD_FAILED;
	return keepMemory_internal(mem, res);
}

// Takes over aMemory whatever the result: it becomes mMemoryData on success and is deleted on
// failure.
result WavStream::keepMemory_internal(MemoryFile *aMemory, result aResult)
{
	if (aResult == NO_ERROR)
		aResult = probe_internal(aMemory);
	if (aResult != NO_ERROR)
	{
		delete aMemory;
		return aResult;
	}
	mMemoryData = aMemory;
	return NO_ERROR;
}
} // namespace Cantabo

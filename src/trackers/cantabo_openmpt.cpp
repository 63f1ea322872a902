#include "cantabo_openmpt.h"
#include "cantabo_openmpt_ahead.h"
#include "cantabo_engine.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace Cantabo
{
namespace
{
// libopenmpt's stream over a File. The position is kept here, so the end of the file is a
// position like any other (a memory file never sits past its last byte).
struct FileStream
{
	File *mFile;
	int64_t mPositionBytes;
	int64_t mLengthBytes;
};

size_t streamRead(void *aStream, void *aDst, size_t aBytes)
{
	FileStream *stream = static_cast<FileStream *>(aStream);
	if (stream->mPositionBytes >= stream->mLengthBytes || aBytes == 0)
		return 0;
	int64_t left = stream->mLengthBytes - stream->mPositionBytes;
	unsigned int want = (unsigned int)((int64_t)aBytes < left ? (int64_t)aBytes : left);
	if ((int64_t)stream->mFile->position() != stream->mPositionBytes)
		stream->mFile->seek((int)stream->mPositionBytes);
	unsigned int got = stream->mFile->read(static_cast<unsigned char *>(aDst), want);
	stream->mPositionBytes += got;
	return got;
}

int streamSeek(void *aStream, int64_t aOffsetBytes, int aWhence)
{
	FileStream *stream = static_cast<FileStream *>(aStream);
	int64_t base = aWhence == OPENMPT_STREAM_SEEK_CUR ? stream->mPositionBytes
	               : aWhence == OPENMPT_STREAM_SEEK_END ? stream->mLengthBytes
	                                                    : 0;
	if (aOffsetBytes > 0 && base > INT64_MAX - aOffsetBytes)
		return -1;
	int64_t target = base + aOffsetBytes;
	if (target < 0 || target > stream->mLengthBytes)
		return -1;
	stream->mPositionBytes = target;
	return 0;
}

int64_t streamTell(void *aStream) { return static_cast<FileStream *>(aStream)->mPositionBytes; }

// Decodes a module from the whole of a memory block, read as a File. Nothing is printed.
openmpt_module *openModule(const unsigned char *aData, unsigned int aLengthBytes)
{
	MemoryFile file;
	if (file.useMemory(aData, aLengthBytes, false, false) != NO_ERROR)
		return nullptr;
	FileStream stream = {&file, 0, (int64_t)file.length()};
	openmpt_stream_callbacks callbacks = {streamRead, streamSeek, streamTell};
	return openmpt_module_create2(callbacks, &stream, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
		nullptr, nullptr, nullptr, nullptr);
}
} // namespace

// ---- OpenmptInstance ----

OpenmptInstance::OpenmptInstance(Openmpt *aSource, OpenmptStream *aStream, bool aReaderMayWait)
	: mReaderMayWait(aReaderMayWait), mStream(aStream), mWorker(aSource->worker_internal())
{
}

OpenmptInstance::~OpenmptInstance()
{
	mStream->retire();
	mWorker->wake();
}

unsigned int OpenmptInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	const bool looping = (mFlags & LOOPING) != 0;
	if (mStream->publishLooping(looping, mLoopPoint))
		mWorker->wake();
	if (looping)
		mEnded = false; // a voice told to loop after its end starts over (the worker moves the module)
	if (mEnded)
		return 0;
	unsigned int done = 0;
	while (done < aSamplesToRead)
	{
		const OpenmptChunk *chunk = mStream->readableChunk();
		if (!chunk && mReaderMayWait && mWorker->waitForChunk(*mStream))
			chunk = mStream->readableChunk();
		if (!chunk)
			break;
		if (chunk->mPasses > mWraps)
		{
			mLoopCount += chunk->mPasses - mWraps;
			mWraps = chunk->mPasses;
		}
		const unsigned int frames = std::min(chunk->mFrames - mChunkReadFrames, aSamplesToRead - done);
		memcpy(aBuffer + done, mStream->chunkLeft(*chunk) + mChunkReadFrames, frames * sizeof(float));
		memcpy(aBuffer + aBufferSize + done, mStream->chunkRight(*chunk) + mChunkReadFrames, frames * sizeof(float));
		done += frames;
		mChunkReadFrames += frames;
		if (mChunkReadFrames < chunk->mFrames)
			continue;
		const bool songEnded = chunk->mSongEnded;
		mChunkReadFrames = 0;
		if (mStream->releaseChunk())
			mWorker->wake();
		if (songEnded && !looping)
		{
			mEnded = true;
			return done;
		}
	}
	// The worker has fallen behind: silence, which neither ends the voice nor makes it loop.
	for (unsigned int c = 0; c < OPENMPT_CHANNELS; c++)
		std::fill(aBuffer + c * aBufferSize + done, aBuffer + c * aBufferSize + aSamplesToRead, 0.0f);
	return aSamplesToRead;
}

bool OpenmptInstance::hasFinished() { return mEnded; }

result OpenmptInstance::seek(time aSeconds, float *, unsigned int)
{
	if (!std::isfinite(aSeconds) || aSeconds < 0)
		return INVALID_PARAMETER;
	mStream->requestMove(aSeconds);
	mWorker->wake();
	mChunkReadFrames = 0;
	mEnded = false;
	mWraps = 0;
	mStreamPosition = aSeconds;
	return NO_ERROR;
}

result OpenmptInstance::restart() { return seek(0, nullptr, 0); }

// ---- Openmpt ----

Openmpt::Openmpt() { mChannels = OPENMPT_CHANNELS; }

Openmpt::~Openmpt()
{
	stop();
	// Every voice has retired its stream; the worker frees them once it has stopped.
	delete mWorker;
	delete mModuleData;
}

void Openmpt::dropModule_internal()
{
	stop();
	delete replaceModuleData_internal(nullptr);
	mLengthSeconds = 0;
}

MemoryFile *Openmpt::replaceModuleData_internal(MemoryFile *aData)
{
	// The worker may be decoding a spare for a voice that has just retired.
	std::unique_lock<std::mutex> lock;
	if (mWorker)
		lock = std::unique_lock<std::mutex>(mWorker->mSourceMutex);
	MemoryFile *old = mModuleData;
	mModuleData = aData;
	return old;
}

openmpt_module *Openmpt::openModule_internal()
{
	if (!mModuleData || !mModuleData->getMemory())
		return nullptr;
	return openModule(mModuleData->getMemory(), mModuleData->length());
}

AudioSourceInstance *Openmpt::makeInstance()
{
	// The song is rendered at the output rate, so the mixer has nothing to resample.
	const unsigned int engineRate = mEngine ? mEngine->getBackendSamplerate() : 0;
	if (engineRate == 0)
		mNativeRate = OPENMPT_DEFAULT_SAMPLERATE;
	else
		mNativeRate = (float)(engineRate < OPENMPT_MIN_SAMPLERATE   ? OPENMPT_MIN_SAMPLERATE
		                      : engineRate > OPENMPT_MAX_SAMPLERATE ? OPENMPT_MAX_SAMPLERATE
		                                                            : engineRate);
	// An engine with an output thread mixes to a deadline: its voices never wait for the worker,
	// and their ring covers a few of its buffers.
	const bool toDeadline = mEngine && mEngine->getBackendId() != 0;
	unsigned int ringFrames = OPENMPT_MIN_AHEAD_FRAMES;
	if (toDeadline && mEngine->getBackendChannels() > 0)
	{
		const unsigned int bufferFrames = mEngine->getBackendBufferSize() / mEngine->getBackendChannels();
		const unsigned int wanted = bufferFrames > OPENMPT_MAX_AHEAD_FRAMES / OPENMPT_AHEAD_BUFFERS
		                                ? OPENMPT_MAX_AHEAD_FRAMES
		                                : bufferFrames * OPENMPT_AHEAD_BUFFERS;
		ringFrames = std::max(ringFrames, wanted);
	}
	if (!mWorker)
		mWorker = new (std::nothrow)
			OpenmptWorker([](void *aSource) { return static_cast<Openmpt *>(aSource)->openModule_internal(); }, this);
	if (!mWorker || !mWorker->start())
		return nullptr;
	openmpt_module *module = openModule_internal();
	if (!module)
		return nullptr;
	OpenmptStream *stream =
		OpenmptStream::create(module, (int32_t)mNativeRate, ringFrames, (mFlags & SRC_LOOP) != 0);
	if (!stream)
		return nullptr;
	OpenmptInstance *instance = new (std::nothrow) OpenmptInstance(this, stream, !toDeadline);
	if (!instance)
	{
		delete stream;
		return nullptr;
	}
	mWorker->add(stream);
	return instance;
}

result Openmpt::load(const char *aFilename)
{
	return loadNamedFile(aFilename, [] {}, [this](File &aFile) { return loadFile(&aFile); });
}

result Openmpt::loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership)
{
	return loadMemoryBlock(aMem, aLength, aCopy, aTakeOwnership, [] {},
		[this](File &aFile) { return loadFile(&aFile); });
}

result Openmpt::loadFile(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	dropModule_internal();
	MemoryFile *data = new (std::nothrow) MemoryFile;
	if (!data)
		return OUT_OF_MEMORY;
	result res = data->readStreamIntoMemory(aFile);
	if (res != NO_ERROR)
	{
		delete data;
		return res;
	}
	replaceModuleData_internal(data);
	openmpt_module *module = openModule_internal();
	if (!module)
	{
		dropModule_internal();
		return FILE_LOAD_FAILED;
	}
	mLengthSeconds = openmpt_module_get_duration_seconds(module);
	openmpt_module_destroy(module);
	return NO_ERROR;
}

double Openmpt::getLength() { return mLengthSeconds; }
} // namespace Cantabo

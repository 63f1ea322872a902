#include "cantabo_openmpt.h"
#include "cantabo_engine.h"

#include <libopenmpt/libopenmpt.h>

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
	int64_t mPosition;
	int64_t mLength;
};

size_t streamRead(void *aStream, void *aDst, size_t aBytes)
{
	FileStream *stream = static_cast<FileStream *>(aStream);
	if (stream->mPosition >= stream->mLength || aBytes == 0)
		return 0;
	int64_t left = stream->mLength - stream->mPosition;
	unsigned int want = (unsigned int)((int64_t)aBytes < left ? (int64_t)aBytes : left);
	if ((int64_t)stream->mFile->position() != stream->mPosition)
		stream->mFile->seek((int)stream->mPosition);
	unsigned int got = stream->mFile->read(static_cast<unsigned char *>(aDst), want);
	stream->mPosition += got;
	return got;
}

int streamSeek(void *aStream, int64_t aOffset, int aWhence)
{
	FileStream *stream = static_cast<FileStream *>(aStream);
	int64_t base = aWhence == OPENMPT_STREAM_SEEK_CUR ? stream->mPosition
	               : aWhence == OPENMPT_STREAM_SEEK_END ? stream->mLength
	                                                    : 0;
	if ((aOffset > 0 && base > INT64_MAX - aOffset))
		return -1;
	int64_t target = base + aOffset;
	if (target < 0 || target > stream->mLength)
		return -1;
	stream->mPosition = target;
	return 0;
}

int64_t streamTell(void *aStream) { return static_cast<FileStream *>(aStream)->mPosition; }

// Decodes a module from the whole of a memory block, read as a File. Nothing is printed.
openmpt_module *openModule(const unsigned char *aData, unsigned int aLength)
{
	MemoryFile file;
	if (file.useMemory(aData, aLength, false, false) != NO_ERROR)
		return nullptr;
	FileStream stream = {&file, 0, (int64_t)file.length()};
	openmpt_stream_callbacks callbacks = {streamRead, streamSeek, streamTell};
	return openmpt_module_create2(callbacks, &stream, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
		nullptr, nullptr, nullptr, nullptr);
}
} // namespace

// ---- OpenmptInstance ----

OpenmptInstance::OpenmptInstance(openmpt_module *aModule)
	: mModule(aModule), mDuration(openmpt_module_get_duration_seconds(aModule))
{
}

OpenmptInstance::~OpenmptInstance() { openmpt_module_destroy(mModule); }

void OpenmptInstance::followLooping_internal()
{
	const bool looping = (mFlags & LOOPING) != 0;
	if (looping == mRepeating)
		return;
	openmpt_module_set_repeat_count(mModule, looping ? -1 : 0);
	mRepeating = looping;
}

unsigned int OpenmptInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	followLooping_internal();
	if (mEnded || aSamplesToRead == 0)
		return 0;
	size_t got = openmpt_module_read_float_stereo(mModule, (int32_t)mNativeRate, aSamplesToRead, aBuffer,
		aBuffer + aBufferSize);
	if (got < aSamplesToRead)
		mEnded = true;
	if (mRepeating && mDuration > 0)
	{
		const double passes = openmpt_module_get_position_seconds(mModule) / mDuration;
		if (passes >= (double)mWraps + 1 && passes < (double)UINT32_MAX)
		{
			mLoopCount += (unsigned int)passes - mWraps;
			mWraps = (unsigned int)passes;
		}
	}
	return (unsigned int)got;
}

bool OpenmptInstance::hasFinished() { return mEnded; }

result OpenmptInstance::restart()
{
	openmpt_module_set_position_seconds(mModule, 0);
	mEnded = false;
	mWraps = 0;
	mStreamPosition = 0;
	return NO_ERROR;
}

// ---- Openmpt ----

Openmpt::Openmpt() { mChannels = OPENMPT_CHANNELS; }

Openmpt::~Openmpt()
{
	stop();
	delete mModuleData;
}

void Openmpt::dropModule_internal()
{
	stop();
	delete mModuleData;
	mModuleData = nullptr;
	mLength = 0;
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
	openmpt_module *module = openModule_internal();
	if (!module)
		return nullptr;
	OpenmptInstance *instance = new (std::nothrow) OpenmptInstance(module);
	if (!instance)
		openmpt_module_destroy(module);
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
	mModuleData = data;
	openmpt_module *module = openModule_internal();
	if (!module)
	{
		dropModule_internal();
		return FILE_LOAD_FAILED;
	}
	mLength = openmpt_module_get_duration_seconds(module);
	openmpt_module_destroy(module);
	return NO_ERROR;
}

double Openmpt::getLength() { return mLength; }
} // namespace Cantabo

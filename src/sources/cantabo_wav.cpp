/*
 * Decodes a whole sound into one block of floats at load time and plays it by plain copying. The
 * file loaders end in decodeFile_internal, which picks a decoder from the first four bytes; the
 * decoded samples collect in a PlanarBuffer, whose array then becomes mData. The raw loaders skip
 * decoding and hand their array to replaceData_internal. Voices read the parent's mData in place,
 * so they must be stopped before that block is freed or replaced.
 */
#include "cantabo_wav.h"
#include "cantabo_frame_decoder.h"
#include "cantabo_stb_vorbis.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace Cantabo
{
namespace
{
// Non-interleaved samples growing as a decoder delivers them. A file's stated length is only
// trusted as a ceiling: damaged or hostile data may claim far more than it holds, so memory is
// taken as samples arrive, and the result is exactly as long as what was decoded.
class PlanarBuffer
{
public:
	float *mData = nullptr;
	uint32_t mCapacity = 0; // samples per channel allocated
	uint32_t mCount = 0;    // samples per channel stored
	unsigned int mChannels = 0;

	~PlanarBuffer() { delete[] mData; }

	// The start of a channel depends on the capacity, so channels are copied one by one to their
	// new places: growing two channels from 4 to 8 samples moves channel 1 from index 4 to index
	// 8. On failure the old block and its counters stay as they were.
	bool reserve(uint32_t aSamples)
	{
		if (aSamples <= mCapacity)
			return true;
		// Multiplied in 64 bits, because with a 32-bit size_t the byte count could wrap and give a
		// block that is too small.
		if ((uint64_t)aSamples * mChannels > SIZE_MAX / sizeof(float))
			return false;
		float *data = new (std::nothrow) float[(size_t)aSamples * mChannels];
		if (!data)
			return false;
		for (unsigned int c = 0; c < mChannels; c++)
			if (mCount)
				memcpy(data + (size_t)c * aSamples, mData + (size_t)c * mCapacity, mCount * sizeof(float));
		delete[] mData;
		mData = data;
		mCapacity = aSamples;
		return true;
	}

	// Room for aMore samples beyond mCount, never more than aLimit in all; false when out of memory.
	bool grow(uint32_t aMore, uint32_t aLimit)
	{
		// Doubling keeps repeated copying rare, and the 64-bit sums cannot wrap. A full buffer of
		// 1048576 samples asked for 512 more grows to 2097152, or to 1500000 if that is aLimit.
		uint64_t need = (uint64_t)mCount + aMore;
		if (need <= mCapacity)
			return true;
		uint64_t next = (uint64_t)mCapacity * 2;
		if (next < need)
			next = need;
		if (next > aLimit)
			next = aLimit;
		return next >= need && reserve((uint32_t)next);
	}

	// Gives the samples away packed as mData[c * mCount + i].
	float *release()
	{
		// A length found only by decoding leaves much of the first allocation unused.
		if (mCount > 0 && mCount < mCapacity / 2)
		{
			// Failing to get the smaller block is no error, as the samples are then packed inside
			// the old one below.
			float *exact = new (std::nothrow) float[(size_t)mCount * mChannels];
			if (exact)
			{
				for (unsigned int c = 0; c < mChannels; c++)
					memcpy(exact + (size_t)c * mCount, mData + (size_t)c * mCapacity, mCount * sizeof(float));
				delete[] mData;
				mData = exact;
				mCapacity = mCount;
			}
		}
		// Channels move down in ascending order, so none overwrites one still to be moved. With
		// capacity 10 and 6 samples stored, channel 1 goes from index 10 to 6; the ranges overlap,
		// hence memmove.
		if (mCount != mCapacity)
			for (unsigned int c = 1; c < mChannels; c++)
				memmove(mData + (size_t)c * mCount, mData + (size_t)c * mCapacity, mCount * sizeof(float));
		float *data = mData;
		mData = nullptr;
		mCapacity = mCount = 0;
		return data;
	}
};

// Where a decoder's first allocation starts: the stated length when it is modest, so that honest
// files are stored without growing.
constexpr uint32_t WAV_INITIAL_SAMPLES = 1u << 20;

uint32_t initialCapacity(uint64_t aStated)
{
	return aStated < WAV_INITIAL_SAMPLES ? (uint32_t)aStated : WAV_INITIAL_SAMPLES;
}

bool rawParamsValid(const void *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels)
{
	return aMem && aLength && samplerateAccepted(aSamplerate) && aChannels >= 1 && aChannels <= MAX_CHANNELS;
}
} // namespace

// ---- WavInstance ----

WavInstance::WavInstance(Wav *aParent) : mParent(aParent) {}

WavInstance::~WavInstance() {}

unsigned int WavInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	const float *data = mParent->mData;
	uint32_t count = mParent->mSampleCount;
	if (!data || mOffset >= count)
		return 0;
	unsigned int n = aSamplesToRead;
	// The test above guarantees mOffset < count, so the subtraction cannot wrap. At offset 900 of
	// 1000, a request for 512 returns 100.
	if (n > count - mOffset)
		n = count - mOffset;
	for (unsigned int c = 0; c < mChannels; c++)
		memcpy(aBuffer + (size_t)c * aBufferSize, data + (size_t)c * count + mOffset, n * sizeof(float));
	mOffset += n;
	return n;
}

bool WavInstance::hasFinished()
{
	if (mFlags & LOOPING)
		return false;
	return mOffset >= mParent->mSampleCount;
}

result WavInstance::restart()
{
	mOffset = 0;
	mStreamPosition = 0;
	return NO_ERROR;
}

// ---- Wav ----

Wav::Wav() {}

Wav::~Wav()
{
	stop();
	freeData_internal();
}

AudioSourceInstance *Wav::makeInstance() { return new WavInstance(this); }

void Wav::freeData_internal()
{
	delete[] mData;
	mData = nullptr;
	mSampleCount = 0;
}

double Wav::getLength() { return lengthInSeconds(mSampleCount, mNativeRate); }

void Wav::replaceData_internal(float *aData, uint32_t aSampleCount, float aSamplerate, unsigned int aChannels)
{
	stop();
	// The caller may hand back the array this sound already holds; freeing it here would leave
	// mData dangling.
	if (aData != mData)
		freeData_internal();
	mData = aData;
	mNativeRate = aSamplerate;
	mChannels = aChannels;
	mSampleCount = aSampleCount;
}

result Wav::load(const char *aFilename)
{
	return loadNamedFile(aFilename, [this] { stop(); }, [this](File &aFile) { return loadFile(&aFile); });
}

result Wav::loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership)
{
	return loadMemoryBlock(aMem, aLength, aCopy, aTakeOwnership, [this] { stop(); },
		[this](MemoryFile &aFile) { return decodeFile_internal(aFile); });
}

result Wav::loadFile(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	stop();
	MemoryFile mem;
	result res = mem.readStreamIntoMemory(aFile);
	// If reading fails, the voices are stopped but the old samples remain, since they are freed
	// later, in decodeFile_internal.
	if (res != NO_ERROR)
		return res;
	return decodeFile_internal(mem);
}

result Wav::decodeFile_internal(MemoryFile &aReader)
{
	// The old samples go before decoding starts, so a failed decode leaves the sound empty. Voices
	// are not stopped here; the caller must have done that.
	freeData_internal();
	mChannels = 1;
	aReader.seek(0);
	uint32_t tag = aReader.readU32();
	if (tag == WAV_TAG_OGG)
		return decodeOgg_internal(aReader);
	if (tag == WAV_TAG_RIFF)
		return decodeSoundFile_internal(aReader, SOUND_FILE_WAV);
	if (tag == WAV_TAG_FLAC)
		return decodeSoundFile_internal(aReader, SOUND_FILE_FLAC);
	// MP3 data has no tag tested here, so anything unrecognised is tried as MP3 and it is left to
	// the decoder to refuse it.
	return decodeSoundFile_internal(aReader, SOUND_FILE_MP3);
}

result Wav::decodeSoundFile_internal(MemoryFile &aReader, unsigned int aKind)
{
	std::unique_ptr<FrameDecoder> decoder(openFrameDecoder(&aReader, aKind, FRAME_COUNT_EXACT));
	if (!decoder || !samplerateAccepted(decoder->mSamplerate))
		return FILE_LOAD_FAILED;
	// A length the file does not state is found by decoding to the end.
	uint64_t stated = decoder->mFramesKnown ? decoder->mFrames : UINT32_MAX;
	if (stated == 0)
		return FILE_LOAD_FAILED;
	// Frame counts beyond 32 bits keep their low 32 bits.
	uint32_t limit = (uint32_t)stated;
	// A stated count of exactly 2^32 passes the first test but has 0 in its low 32 bits.
	if (limit == 0)
		return FILE_LOAD_FAILED;
	unsigned int fileChannels = decoder->mChannels;
	// Channels beyond the eighth are dropped.
	unsigned int channels = fileChannels < MAX_CHANNELS ? fileChannels : MAX_CHANNELS;
	unsigned int perRead = decoder->framesPerRead();
	if (perRead == 0)
		return FILE_LOAD_FAILED;

	PlanarBuffer out;
	out.mChannels = channels;
	if (!out.reserve(initialCapacity(limit)))
		return OUT_OF_MEMORY;
	float work[SOUND_FILE_WORK_FLOATS];
	while (out.mCount < limit)
	{
		// The last read asks only for what is left: a limit of 1300 with 512 frames per read gives
		// 512, 512 and 276.
		unsigned int want = limit - out.mCount < perRead ? limit - out.mCount : perRead;
		unsigned int got = decoder->readFrames(work, want);
		if (got == 0)
			break;
		// Must come before the destination is computed, since growing replaces mData and changes
		// mCapacity, the distance between channels.
		if (!out.grow(got, limit))
			return OUT_OF_MEMORY;
		deinterleaveFrames(work, fileChannels, got, out.mData + out.mCount, out.mCapacity, channels);
		out.mCount += got;
		if (got < want)
			break;
	}
	if (out.mCount == 0)
		return FILE_LOAD_FAILED;
	mNativeRate = (float)decoder->mSamplerate;
	mChannels = channels;
	// Read before release(), which sets mCount to 0.
	mSampleCount = out.mCount;
	mData = out.release();
	return NO_ERROR;
}

result Wav::decodeOgg_internal(MemoryFile &aReader)
{
	stb_vorbis *decoder = vorbisOpenMemory(aReader.getMemory(), aReader.length());
	if (!decoder)
		return FILE_LOAD_FAILED;
	VorbisInfo info = vorbisInfo(decoder);
	unsigned int channels = info.mChannels < MAX_CHANNELS ? info.mChannels : MAX_CHANNELS;
	if (channels == 0 || !samplerateAccepted(info.mSamplerate))
	{
		vorbisClose(decoder);
		return FILE_LOAD_FAILED;
	}
	uint32_t stated = vorbisLength(decoder);
	PlanarBuffer out;
	out.mChannels = channels;
	result res = NO_ERROR;
	if (stated > 0 && !out.reserve(initialCapacity(stated)))
		res = OUT_OF_MEMORY;
	// Samples beyond the stated length are not stored; when the length cannot be found, everything
	// the stream decodes to is kept.
	uint32_t limit = stated > 0 ? stated : UINT32_MAX;
	while (res == NO_ERROR && out.mCount < limit)
	{
		float **frame = nullptr;
		int n = vorbisDecodeFrame(decoder, frame);
		if (n <= 0)
			break;
		uint32_t take = (uint32_t)n;
		if (take > limit - out.mCount)
			take = limit - out.mCount;
		if (!out.grow(take, limit))
		{
			// Leaves the loop rather than returning, so that the decoder is still closed below.
			res = OUT_OF_MEMORY;
			break;
		}
		for (unsigned int c = 0; c < channels; c++)
			memcpy(out.mData + (size_t)c * out.mCapacity + out.mCount, frame[c], take * sizeof(float));
		out.mCount += take;
	}
	vorbisClose(decoder);
	if (res != NO_ERROR)
		return res;
	mNativeRate = (float)info.mSamplerate;
	mChannels = channels;
	mSampleCount = out.mCount;
	mData = out.release();
	return NO_ERROR;
}

template <class Sample, class Convert>
result Wav::loadConverted(const Sample *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels,
	Convert aConvert)
{
	if (!rawParamsValid(aMem, aLength, aSamplerate, aChannels))
		return INVALID_PARAMETER;
	// Allocation and conversion finish before replaceData_internal stops the voices, so running
	// out of memory leaves the current sound playing.
	float *data = new (std::nothrow) float[aLength];
	if (!data)
		return OUT_OF_MEMORY;
	for (unsigned int k = 0; k < aLength; k++)
		data[k] = aConvert(aMem[k]);
	// The division rounds down: 7 values in 2 channels give 3 samples each, channel 1 starting at
	// index 3, and the last value is not played.
	replaceData_internal(data, aLength / aChannels, aSamplerate, aChannels);
	return NO_ERROR;
}

result Wav::loadRawWave8(unsigned char *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels)
{
	// 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875.
	return loadConverted(aMem, aLength, aSamplerate, aChannels,
		[](unsigned char aSample) { return ((int)aSample - 128) * WAV_SCALE_8BIT; });
}

result Wav::loadRawWave16(short *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels)
{
	return loadConverted(aMem, aLength, aSamplerate, aChannels, [](short aSample) { return aSample * WAV_SCALE_16BIT; });
}

result Wav::loadRawWave(float *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels, bool aCopy,
	bool aTakeOwnership)
{
	if (!rawParamsValid(aMem, aLength, aSamplerate, aChannels))
	{
		freeHandedOver(aMem, aCopy, aTakeOwnership);
		return INVALID_PARAMETER;
	}
	float *data = aMem;
	if (aCopy || !aTakeOwnership)
	{
		data = new (std::nothrow) float[aLength];
		if (!data)
			return OUT_OF_MEMORY;
		memcpy(data, aMem, (size_t)aLength * sizeof(float));
	}
	replaceData_internal(data, aLength / aChannels, aSamplerate, aChannels);
	return NO_ERROR;
}
} // namespace Cantabo

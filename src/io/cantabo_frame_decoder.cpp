#include "cantabo_frame_decoder.h"
#include "cantabo_mp3_decoder.h"
#include "cantabo_simd.h"
#include "cantabo_sndfile_io.h"

#include <cstring>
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

namespace
{
constexpr unsigned int STEREO_GROUP_FRAMES = 4 * Simd::LANES;

// aFrames stereo frames (a multiple of STEREO_GROUP_FRAMES) split into their left channel and, with
// RIGHT, their right one, sixteen frames at a time (fewer would spend a third of the work on the loop).
template <bool RIGHT> void splitStereo(const float *aFrames, unsigned int aFrameCount, float *aLeft, float *aRight)
{
	using Simd::Vec4;
	const float *p = aFrames;
	for (unsigned int j = 0; j < aFrameCount; j += STEREO_GROUP_FRAMES, p += 2 * STEREO_GROUP_FRAMES)
	{
#pragma GCC unroll 4
		for (unsigned int q = 0; q < STEREO_GROUP_FRAMES; q += Simd::LANES)
		{
			Vec4 l, r;
			Simd::unzip(Simd::load(p + 2 * q, Vec4{}), Simd::load(p + 2 * q + 4, Vec4{}), l, r);
			Simd::store(aLeft + j + q, l);
			if (RIGHT)
				Simd::store(aRight + j + q, r);
		}
	}
}
} // namespace

void deinterleaveFrames(const float *aFrames, unsigned int aFileChannels, unsigned int aFrameCount, float *aOut,
	size_t aOutStride, unsigned int aChannels)
{
	if (aChannels > aFileChannels)
		aChannels = aFileChannels;
	if (aChannels == 0 || aFrameCount == 0)
		return;
	if (aFileChannels == 1)
	{
		memcpy(aOut, aFrames, aFrameCount * sizeof(float));
		return;
	}
	unsigned int j = 0;
	if (aFileChannels == 2)
	{
		// Stereo, the common case.
		j = aFrameCount / STEREO_GROUP_FRAMES * STEREO_GROUP_FRAMES;
		if (aChannels == 2)
			splitStereo<true>(aFrames, j, aOut, aOut + aOutStride);
		else
			splitStereo<false>(aFrames, j, aOut, nullptr);
	}
	// Frame by frame: each frame's samples are read once, in order.
	for (; j < aFrameCount; j++)
	{
		const float *frame = aFrames + (size_t)j * aFileChannels;
		for (unsigned int k = 0; k < aChannels; k++)
			aOut[k * aOutStride + j] = frame[k];
	}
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

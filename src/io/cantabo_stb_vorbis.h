// The Ogg Vorbis decoder (stb_vorbis, compiled in cantabo_stb_vorbis.cpp) as the sources use it.
#pragma once

#include "cantabo_file.h"

struct stb_vorbis;

namespace Cantabo
{
// What the codebooks of a stream may claim, per bit of the stream (of the file from where the
// decoder starts): entries of all codebooks together, and values of all their vectors together.
// A stream that claims more is refused before the decoder builds its tables.
constexpr uint64_t VORBIS_ENTRIES_PER_STREAM_BIT = 1;
constexpr uint64_t VORBIS_VALUES_PER_STREAM_BIT = 16;

struct VorbisInfo
{
	unsigned int mChannels = 0;
	unsigned int mSamplerate = 0;
};

// Opens a decoder over aFile from its current position. The decoder reads through the file but
// never closes it; the caller keeps owning the file and must keep it alive until vorbisClose.
// Null when the data is not an Ogg Vorbis stream.
stb_vorbis *vorbisOpenFile(File *aFile);
// Opens a decoder over a memory block that must stay alive until vorbisClose. Null on failure.
stb_vorbis *vorbisOpenMemory(const unsigned char *aData, unsigned int aLength);
// Bytes the decoder asked for (granted or not) while the last vorbisOpenFile or vorbisOpenMemory
// on this thread ran: a measure of the work an open did, which for a refused stream is bounded by
// the stream's size.
size_t vorbisLastOpenHeapBytes();
// Null is ignored.
void vorbisClose(stb_vorbis *aDecoder);
VorbisInfo vorbisInfo(stb_vorbis *aDecoder);
// Stream length in samples per channel; 0 when it cannot be found.
unsigned int vorbisLength(stb_vorbis *aDecoder);
// Decodes the next frame; aChannelData receives one array per channel of the stream, owned by the
// decoder and valid until the next call. Returns the samples per channel (0 at the end or on damage).
int vorbisDecodeFrame(stb_vorbis *aDecoder, float **&aChannelData);
// Moves to aSample. What remains of the frame that holds it is handed back through aChannelData
// and aBufferedSamples (0 when the target starts a frame), so that the next sample delivered is
// exactly aSample. False when the sample lies beyond the stream or the data is damaged.
bool vorbisSeek(stb_vorbis *aDecoder, unsigned int aSample, float **&aChannelData, int &aBufferedSamples);
// Back to the first sample. False on damaged data.
bool vorbisRestart(stb_vorbis *aDecoder);
} // namespace Cantabo

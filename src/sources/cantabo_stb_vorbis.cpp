// The one place stb_vorbis is compiled. Its stdio calls are redirected to the File adapters, so the
// decoder's FILE is a Cantabo::FileReader over a Cantabo::File and every byte it reads comes through File.
#include "cantabo_stb_vorbis.h"

#include <cstddef>
#include <new>
#include <vector>

// Everything the decoder includes comes first, so that the redirections below touch only its code.
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <alloca.h>
#include <malloc.h>


namespace Cantabo
{
namespace
{
// The decoder frees nothing on some of its error paths (a damaged setup header leaks what was
// allocated for it), so its heap calls come here: while a decoder is being opened, every block is
// entered in a list, and a failed open frees what the decoder left behind. After a successful open
// the decoder frees its blocks itself when closed.
struct VorbisBlock
{
	VorbisBlock *mPrev;
	VorbisBlock *mNext;
	struct VorbisOpenHeap *mHeap; // null once the block belongs to an open decoder
	size_t mSize;
};

struct VorbisOpenHeap
{
	VorbisBlock *mHead = nullptr;
};

// Room before each block for its record, keeping the block aligned for any type.
constexpr size_t VORBIS_BLOCK_HEADER = (sizeof(VorbisBlock) + alignof(std::max_align_t) - 1) /
	alignof(std::max_align_t) * alignof(std::max_align_t);
// No header of a real stream needs a single block this large; damaged ones ask for anything.
constexpr size_t VORBIS_LARGEST_BLOCK = 256u * 1024 * 1024;

thread_local VorbisOpenHeap *tOpening = nullptr;

void unlinkBlock(VorbisBlock *aBlock)
{
	VorbisOpenHeap *heap = aBlock->mHeap;
	if (!heap)
		return;
	if (aBlock->mPrev)
		aBlock->mPrev->mNext = aBlock->mNext;
	else
		heap->mHead = aBlock->mNext;
	if (aBlock->mNext)
		aBlock->mNext->mPrev = aBlock->mPrev;
	aBlock->mHeap = nullptr;
}

void *vorbisMalloc(size_t aSize)
{
	if (aSize > VORBIS_LARGEST_BLOCK)
		return nullptr;
	// Zeroed: on some error paths the decoder frees entries of a table it never filled in.
	VorbisBlock *block = (VorbisBlock *)std::calloc(1, VORBIS_BLOCK_HEADER + aSize);
	if (!block)
		return nullptr;
	block->mPrev = nullptr;
	block->mNext = nullptr;
	block->mHeap = tOpening;
	block->mSize = aSize;
	if (tOpening)
	{
		block->mNext = tOpening->mHead;
		if (block->mNext)
			block->mNext->mPrev = block;
		tOpening->mHead = block;
	}
	return (char *)block + VORBIS_BLOCK_HEADER;
}

void vorbisFree(void *aPointer)
{
	if (!aPointer)
		return;
	VorbisBlock *block = (VorbisBlock *)((char *)aPointer - VORBIS_BLOCK_HEADER);
	unlinkBlock(block);
	std::free(block);
}

void *vorbisRealloc(void *aPointer, size_t aSize)
{
	if (!aPointer)
		return vorbisMalloc(aSize);
	VorbisBlock *old = (VorbisBlock *)((char *)aPointer - VORBIS_BLOCK_HEADER);
	size_t oldSize = old->mSize;
	void *fresh = vorbisMalloc(aSize);
	if (!fresh)
		return nullptr;
	memcpy(fresh, aPointer, oldSize < aSize ? oldSize : aSize);
	vorbisFree(aPointer);
	return fresh;
}

// The decoder trusts the counts in a stream's comment header: a count that the header cannot hold
// makes it allocate a huge table, and when that fails it walks the missing table while cleaning up.
// So the comment packet (the stream's second) is gathered from the Ogg pages and its counts checked
// against its real size before the decoder sees the data. Data that ends before the packet does
// cannot be decoded (the setup header follows it) and is refused here: the decoder would read the
// missing bytes as zeros and trust the counts it made of them.
constexpr unsigned int OGG_PAGE_HEADER = 27; // bytes before the segment table

uint32_t readLe32(const unsigned char *aBytes)
{
	return (uint32_t)aBytes[0] | ((uint32_t)aBytes[1] << 8) | ((uint32_t)aBytes[2] << 16) | ((uint32_t)aBytes[3] << 24);
}

bool commentPacketSane(const std::vector<unsigned char> &aPacket)
{
	size_t size = aPacket.size();
	const size_t vendorAt = 7; // packet type and "vorbis"
	if (size < vendorAt + 4)
		return true;
	size_t at = vendorAt;
	uint32_t vendor = readLe32(&aPacket[at]);
	at += 4;
	if (vendor > size - at)
		return false;
	at += vendor;
	if (size - at < 4)
		return false;
	uint32_t count = readLe32(&aPacket[at]);
	at += 4;
	if (count > (size - at) / 4)
		return false;
	for (uint32_t i = 0; i < count; i++)
	{
		if (size - at < 4)
			return false;
		uint32_t len = readLe32(&aPacket[at]);
		at += 4;
		if (len > size - at)
			return false;
		at += len;
	}
	return true;
}

// Reads the pages of aFile from its current position; the position is restored afterwards.
bool commentHeaderSane(File *aFile)
{
	unsigned int start = aFile->position();
	std::vector<unsigned char> packet;
	unsigned int packetIndex = 0;
	bool done = false;
	unsigned char header[OGG_PAGE_HEADER];
	unsigned char lacing[255];
	while (!done)
	{
		if (aFile->read(header, OGG_PAGE_HEADER) != OGG_PAGE_HEADER || memcmp(header, "OggS", 4) != 0)
			break;
		unsigned int segments = header[26];
		if (aFile->read(lacing, segments) != segments)
			break;
		bool whole = true;
		for (unsigned int k = 0; k < segments && !done; k++)
		{
			if (packetIndex == 1)
			{
				size_t old = packet.size();
				packet.resize(old + lacing[k]);
				if (aFile->read(packet.data() + old, lacing[k]) != lacing[k])
				{
					whole = false;
					break;
				}
			}
			else
			{
				// Skipped by reading, so a file that cannot seek past its end is never asked to.
				unsigned char skip[255];
				if (aFile->read(skip, lacing[k]) != lacing[k])
				{
					whole = false;
					break;
				}
			}
			if (lacing[k] < 255)
			{
				if (packetIndex == 1)
					done = true;
				packetIndex++;
			}
		}
		if (!whole)
			break;
	}
	aFile->seek((int)start);
	return done && commentPacketSane(packet);
}

// Runs aOpen with the heap calls recorded; frees what a failed open left.
template <class Open> stb_vorbis *openTracked(Open aOpen)
{
	VorbisOpenHeap heap;
	VorbisOpenHeap *outer = tOpening;
	tOpening = &heap;
	stb_vorbis *decoder = aOpen();
	tOpening = outer;
	while (heap.mHead)
	{
		VorbisBlock *block = heap.mHead;
		unlinkBlock(block);
		if (!decoder)
			std::free(block);
	}
	return decoder;
}
} // namespace
} // namespace Cantabo

// The decoder fills its CRC table again whenever a stream is opened, while decoders on the audio
// thread read it. The filling is routed through a one-time initialisation instead: the macro turns
// the table's definition "crc32_init(void)" into crc32_init_implvoid() and every call into
// crc32_init_impl().
static void crc32_init_implvoid();
static void crc32_init_impl()
{
	static const bool filled = (crc32_init_implvoid(), true);
	(void)filled;
}
#define crc32_init(...) crc32_init_impl##__VA_ARGS__()

#define FILE ::Cantabo::FileReader
#define malloc(aSize) ::Cantabo::vorbisMalloc(aSize)
#define free(aPointer) ::Cantabo::vorbisFree(aPointer)
#define realloc(aPointer, aSize) ::Cantabo::vorbisRealloc(aPointer, aSize)
#define fgetc(aFile) ::Cantabo::fileGetByte(aFile)
#define fread(aBuffer, aSize, aCount, aFile) ::Cantabo::fileReadItems(aBuffer, aSize, aCount, aFile)
#define fseek(aFile, aOffset, aOrigin) ::Cantabo::fileSeek(aFile, aOffset, aOrigin)
#define ftell(aFile) ::Cantabo::fileTell(aFile)
// The decoder reads through a FileReader of its own, which it deletes when it closes; it is never
// opened by name.
#define fclose(aFile) ::Cantabo::fileClose(aFile)
#define fopen(aName, aMode) ((void)(aName), (void)(aMode), (::Cantabo::FileReader *)nullptr)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#ifdef __clang__
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wclass-memaccess"
// On damaged headers the decoder's arithmetic leaves the language's rules in ways the hardware
// defines and whose results it then refuses (it shifts the end-of-packet marker -1 left, converts
// huge floats to int, lets counts wrap). Those checks are left out for its code alone, so that
// fuzzing reports what matters: memory faults, leaks and hangs.
#ifdef __clang__
#pragma clang attribute push(__attribute__((no_sanitize("shift-base", "float-cast-overflow", "signed-integer-overflow"))), apply_to = function)
#endif
#include <stb/stb_vorbis.h>
#ifdef __clang__
#pragma clang attribute pop
#endif
#pragma GCC diagnostic pop

#undef crc32_init
#undef FILE
#undef fgetc
#undef fread
#undef fseek
#undef ftell
#undef fclose
#undef fopen
#undef malloc
#undef free
#undef realloc

namespace Cantabo
{
stb_vorbis *vorbisOpenFile(File *aFile)
{
	if (!aFile || !commentHeaderSane(aFile))
		return nullptr;
	return openTracked([&]() {
		int error = 0;
		FileReader *reader = new (std::nothrow) FileReader(aFile);
		return reader ? stb_vorbis_open_file(reader, 1, &error, nullptr) : nullptr;
	});
}

stb_vorbis *vorbisOpenMemory(const unsigned char *aData, unsigned int aLength)
{
	if (!aData || aLength == 0 || aLength > INT_MAX)
		return nullptr;
	MemoryFile view;
	view.useMemory(aData, aLength, false, false);
	if (!commentHeaderSane(&view))
		return nullptr;
	return openTracked([&]() {
		int error = 0;
		return stb_vorbis_open_memory(aData, (int)aLength, &error, nullptr);
	});
}

void vorbisClose(stb_vorbis *aDecoder)
{
	if (aDecoder)
		stb_vorbis_close(aDecoder);
}

VorbisInfo vorbisInfo(stb_vorbis *aDecoder)
{
	stb_vorbis_info info = stb_vorbis_get_info(aDecoder);
	VorbisInfo res;
	res.mChannels = info.channels > 0 ? (unsigned int)info.channels : 0;
	res.mSamplerate = info.sample_rate;
	return res;
}

unsigned int vorbisLength(stb_vorbis *aDecoder) { return stb_vorbis_stream_length_in_samples(aDecoder); }

int vorbisDecodeFrame(stb_vorbis *aDecoder, float **&aChannelData)
{
	int channels = 0;
	float **data = nullptr;
	int n = stb_vorbis_get_frame_float(aDecoder, &channels, &data);
	if (n <= 0 || !data)
	{
		aChannelData = nullptr;
		return 0;
	}
	aChannelData = data;
	return n;
}

bool vorbisSeek(stb_vorbis *aDecoder, unsigned int aSample, float **&aChannelData, int &aBufferedSamples)
{
	aChannelData = nullptr;
	aBufferedSamples = 0;
	if (!stb_vorbis_seek(aDecoder, aSample))
		return false;
	// The seek decoded the frame that holds the target and moved its start past the samples before
	// the target; the frame interface would drop the rest of that frame, so hand it out here.
	int left = aDecoder->channel_buffer_end - aDecoder->channel_buffer_start;
	if (aDecoder->current_loc_valid && aDecoder->current_loc != aSample && left > 0)
	{
		for (int c = 0; c < aDecoder->channels; c++)
			aDecoder->outputs[c] = aDecoder->channel_buffers[c] + aDecoder->channel_buffer_start;
		aChannelData = aDecoder->outputs;
		aBufferedSamples = left;
	}
	return true;
}

bool vorbisRestart(stb_vorbis *aDecoder) { return stb_vorbis_seek_start(aDecoder) != 0; }
} // namespace Cantabo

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

// Bytes the decoder asked for while the last open on this thread ran (vorbisLastOpenHeapBytes).
thread_local size_t tOpenHeapBytes = 0;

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
	{
		if (tOpening)
			tOpenHeapBytes += aSize;
		return nullptr;
	}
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
		tOpenHeapBytes += aSize;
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

// The decoder trusts the counts in a stream's headers. A count in the comment header that the
// header cannot hold makes it allocate a huge table, and when that fails it walks the missing
// table while cleaning up. A codebook in the setup header may claim up to 2^24 entries of vectors
// of up to 2^16 values, which the decoder builds, sorts and expands before it finds that the rest
// of the header is damaged: seconds of work for a few bytes. So the comment and setup packets
// (the stream's second and third) are gathered from the Ogg pages and checked before the decoder
// sees the data. Data that ends before the setup packet does cannot be decoded and is refused
// here: the decoder would read the missing bytes as zeros and trust the counts it made of them.
constexpr unsigned int OGG_PAGE_HEADER = 27; // bytes before the segment table
constexpr size_t VORBIS_HEADER_MAGIC = 7;    // packet type and "vorbis"
constexpr uint32_t VORBIS_CODEBOOK_SYNC = 0x564342;

uint32_t readLe32(const unsigned char *aBytes)
{
	return (uint32_t)aBytes[0] | ((uint32_t)aBytes[1] << 8) | ((uint32_t)aBytes[2] << 16) | ((uint32_t)aBytes[3] << 24);
}

bool commentPacketSane(const std::vector<unsigned char> &aPacket)
{
	size_t size = aPacket.size();
	const size_t vendorAt = VORBIS_HEADER_MAGIC;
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

// Reads a packet's bits as Vorbis packs them: each value from the lowest bit of the next byte on.
class PacketBits
{
public:
	PacketBits(const unsigned char *aBytes, size_t aSize) : mBytes(aBytes), mSizeBits((uint64_t)aSize * 8) {}
	// Up to 32 bits; 0 once the packet has ended (ended() then tells).
	uint32_t get(unsigned int aBits)
	{
		if (aBits > mSizeBits - mAt || mEnded)
		{
			mEnded = true;
			return 0;
		}
		uint32_t value = 0;
		for (unsigned int k = 0; k < aBits; k++, mAt++)
			value |= (uint32_t)((mBytes[mAt >> 3] >> (mAt & 7)) & 1) << k;
		return value;
	}
	// Passes over aBits bits without reading them; false (and ended) when the packet is shorter.
	bool skip(uint64_t aBits)
	{
		if (aBits > mSizeBits - mAt || mEnded)
		{
			mEnded = true;
			return false;
		}
		mAt += aBits;
		return true;
	}
	bool ended() const { return mEnded; }

private:
	const unsigned char *mBytes;
	uint64_t mSizeBits;
	uint64_t mAt = 0;
	bool mEnded = false;
};

// Bits needed to write aValue.
unsigned int bitsOf(uint32_t aValue)
{
	unsigned int n = 0;
	for (; aValue; aValue >>= 1)
		n++;
	return n;
}

// The number of values a lookup-type-1 codebook stores: the largest v with v^aDimensions not above
// aEntries (aDimensions at least 1).
uint64_t lookup1Values(uint32_t aEntries, uint32_t aDimensions)
{
	auto fits = [&](uint64_t aValue) {
		if (aValue <= 1)
			return aValue <= aEntries || aValue == 0;
		uint64_t power = 1;
		for (uint32_t k = 0; k < aDimensions; k++)
		{
			power *= aValue;
			if (power > aEntries)
				return false;
		}
		return true;
	};
	uint64_t v = (uint64_t)std::floor(std::pow((double)aEntries, 1.0 / aDimensions));
	while (v > 0 && !fits(v))
		v--;
	while (fits(v + 1))
		v++;
	return v;
}

// The codebooks of a setup packet, checked against the packet and against what a stream of
// aStreamBits bits can use: every entry is a codeword the audio packets may send, so all the
// codebooks together cannot usefully have more entries than the stream has bits, nor their vectors
// more values than VORBIS_VALUES_PER_STREAM_BIT per bit. (Encoders' setups, whose size the
// codebooks make up, stay well below: about 0.4 entries and 3 values per bit of a file that holds
// nothing else.) Each codebook is checked before the next is read, so the work is bounded by the
// packet's size. The rest of the setup is left to the decoder, which makes little of it.
bool setupPacketSane(const std::vector<unsigned char> &aPacket, uint64_t aStreamBits)
{
	if (aPacket.size() < VORBIS_HEADER_MAGIC || aPacket[0] != 5 || memcmp(&aPacket[1], "vorbis", 6) != 0)
		return false;
	PacketBits bits(aPacket.data() + VORBIS_HEADER_MAGIC, aPacket.size() - VORBIS_HEADER_MAGIC);
	unsigned int books = bits.get(8) + 1;
	uint64_t entriesInAll = 0, valuesInAll = 0;
	for (unsigned int b = 0; b < books; b++)
	{
		if (bits.get(24) != VORBIS_CODEBOOK_SYNC)
			return false;
		uint32_t dimensions = bits.get(16);
		uint32_t entries = bits.get(24);
		entriesInAll += entries;
		valuesInAll += (uint64_t)entries * (dimensions > 0 ? dimensions : 1);
		if (entriesInAll > aStreamBits * VORBIS_ENTRIES_PER_STREAM_BIT ||
			valuesInAll > aStreamBits * VORBIS_VALUES_PER_STREAM_BIT)
			return false;
		if (bits.get(1)) // ordered: runs of entries of one codeword length each
		{
			bits.get(5);
			uint32_t entry = 0;
			while (entry < entries && !bits.ended())
			{
				uint32_t run = bits.get(bitsOf(entries - entry));
				if (run > entries - entry)
					return false;
				entry += run;
			}
		}
		else
		{
			bool sparse = bits.get(1) != 0;
			for (uint32_t e = 0; e < entries && !bits.ended(); e++)
				if (!sparse || bits.get(1))
					bits.get(5);
		}
		uint32_t lookup = bits.get(4);
		if (lookup > 2)
			return false;
		if (lookup > 0)
		{
			if (dimensions == 0)
				return false;
			bits.get(32); // least value
			bits.get(32); // step between values
			uint32_t valueBits = bits.get(4) + 1;
			bits.get(1); // sequence flag
			uint64_t values = lookup == 1 ? lookup1Values(entries, dimensions) : (uint64_t)entries * dimensions;
			bits.skip(values * valueBits);
		}
		if (bits.ended())
			return false;
	}
	return true;
}

// Reads the pages of aFile from its current position to the end of the setup packet and checks
// the comment and setup packets; the position is restored afterwards.
bool headersSane(File *aFile)
{
	unsigned int start = aFile->position();
	unsigned int length = aFile->length();
	uint64_t streamBits = (uint64_t)(length > start ? length - start : 0) * 8;
	std::vector<unsigned char> packets[3]; // the first is only passed over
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
			if (packetIndex > 0)
			{
				std::vector<unsigned char> &packet = packets[packetIndex];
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
				if (packetIndex == 2)
					done = true;
				packetIndex++;
			}
		}
		if (!whole)
			break;
	}
	aFile->seek((int)start);
	return done && commentPacketSane(packets[1]) && setupPacketSane(packets[2], streamBits);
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
size_t vorbisLastOpenHeapBytes() { return tOpenHeapBytes; }

stb_vorbis *vorbisOpenFile(File *aFile)
{
	tOpenHeapBytes = 0;
	if (!aFile || !headersSane(aFile))
		return nullptr;
	return openTracked([&]() {
		int error = 0;
		FileReader *reader = new (std::nothrow) FileReader(aFile);
		return reader ? stb_vorbis_open_file(reader, 1, &error, nullptr) : nullptr;
	});
}

stb_vorbis *vorbisOpenMemory(const unsigned char *aData, unsigned int aLength)
{
	tOpenHeapBytes = 0;
	if (!aData || aLength == 0 || aLength > INT_MAX)
		return nullptr;
	MemoryFile view;
	view.useMemory(aData, aLength, false, false);
	if (!headersSane(&view))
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

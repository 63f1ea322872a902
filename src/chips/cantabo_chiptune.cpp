/*
 * Turns a register-dump container into an array of 16-bit words. A caller reads the header first
 * and passes it with the same file to readChiptuneDump, which works out the sizes, copies stored
 * data or sends packed data through unpackChiptuneBlocks, and joins the bytes into words. One
 * PackedReader serves all blocks of a dump, so its cursor runs on from block to block while
 * leftover bits are dropped at each block start.
 */
#include "cantabo_chiptune.h"

#include <cstring>
#include <new>
#include <vector>

namespace Cantabo
{
namespace
{
constexpr char SIGNATURE[CHIPTUNE_SIGNATURE_BYTES + 1] = "CHIPTUNE";

// Reads bytes and bits (most significant first) from one cursor over the packed data; reading past
// the end sets mFailed and yields zeros.
class PackedReader
{
public:
	PackedReader(const uint8_t *aData, uint32_t aBytes) : mData(aData), mBytes(aBytes) {}
	uint8_t byte()
	{
		if (mCursor >= mBytes)
		{
			mFailed = true;
			return 0;
		}
		return mData[mCursor++];
	}
	unsigned int bit()
	{
		// A bit byte is fetched only when a bit is needed, so whole bytes read in between come
		// from the cursor and leave the remaining bits waiting.
		if (mMask == 0)
		{
			mBits = byte();
			mMask = 0x80;
		}
		const unsigned int b = (mBits & mMask) ? 1 : 0;
		mMask >>= 1;
		return b;
	}
	void startBlock() { mMask = 0; }
	bool failed() const { return mFailed; }

private:
	const uint8_t *mData;
	uint32_t mBytes;
	uint32_t mCursor = 0;
	unsigned int mBits = 0;
	unsigned int mMask = 0;
	// Stays set once set, so one check after several reads covers them all.
	bool mFailed = false;
};

// One block into aDump[aStart, aEnd); returns the bytes written, or -1 when the block is broken.
long unpackBlock(PackedReader &aReader, uint8_t *aDump, uint32_t aStart, uint32_t aEnd)
{
	aReader.startBlock();
	uint32_t write = aStart;
	if (write >= aEnd)
		return -1;
	// The first byte of a block is a literal without a flag bit.
	aDump[write++] = aReader.byte();
	for (;;)
	{
		// A flag bit read past the end comes back as 0 and takes the literal branch; the failure
		// is caught here on the next turn.
		if (aReader.failed())
			return -1;
		if (aReader.bit() == 0)
		{
			if (write >= aEnd)
				return -1;
			aDump[write++] = aReader.byte();
			continue;
		}
		// The zeros are counted up to the 1 that follows them, which is read too: the end code's 1
		// may start a byte of its own, and the next block begins after it.
		unsigned int zeros = 0;
		// Without the failure test this would never end, since every bit past the end is 0.
		while (aReader.bit() == 0 && !aReader.failed())
			zeros++;
		if (aReader.failed())
			return -1;
		if (zeros >= CHIPTUNE_LENGTH_BITS_END)
			return (long)(write - aStart);
		// The leading 1 is implied: two zeros, then bits 0 and 1, give 1, 2, 5, and the copy below
		// moves length + 1 = 6 bytes.
		uint32_t length = 1;
		for (unsigned int z = 0; z < zeros; z++)
			length = length * 2 + aReader.bit();
		const unsigned int offset = aReader.byte();
		uint32_t distance;
		if (offset < CHIPTUNE_NEAR_DISTANCES)
			distance = offset + 1;
		else
		{
			unsigned int high = 0;
			for (unsigned int b = 0; b < 4; b++)
				high = high * 2 + aReader.bit();
			// Far distances start at 129, just past the near ones: offset 0x85 with high 3 gives
			// (5 | 384) + 129 = 518.
			distance = ((offset & 0x7F) | (high << 7)) + CHIPTUNE_NEAR_DISTANCES + 1;
		}
		// The distance is held against the position in the whole dump, so a copy may reach back
		// into earlier blocks.
		if (aReader.failed() || distance > write || length + 1 > aEnd - write)
			return -1;
		// Byte by byte, so that an overlapping copy repeats what it has just written.
		for (uint32_t k = 0; k <= length; k++, write++)
			aDump[write] = aDump[write - distance];
	}
}
} // namespace

result readChiptuneHeader(File &aFile, ChiptuneHeader &aHeader)
{
	if (aFile.length() < CHIPTUNE_SHORTEST_FILE)
		return FILE_LOAD_FAILED;
	aFile.seek(0);
	uint8_t signature[CHIPTUNE_SIGNATURE_BYTES];
	if (aFile.read(signature, CHIPTUNE_SIGNATURE_BYTES) != CHIPTUNE_SIGNATURE_BYTES ||
		memcmp(signature, SIGNATURE, CHIPTUNE_SIGNATURE_BYTES) != 0)
		return FILE_LOAD_FAILED;
	// The order of these reads is the file layout.
	aHeader.mDataOffsetBytes = aFile.readU16();
	aHeader.mKind = aFile.readByte();
	aHeader.mFlags = aFile.readByte();
	aHeader.mBlocks = aFile.readU16();
	aHeader.mLastBlockBytes = aFile.readU16();
	aHeader.mLoopBlock = aFile.readU16();
	aHeader.mLoopOffsetBytes = aFile.readU16();
	aHeader.mField20 = aFile.readU32();
	aHeader.mField24 = aFile.readU32();
	return NO_ERROR;
}

bool unpackChiptuneBlocks(const uint8_t *aPacked, uint32_t aPackedBytes, unsigned int aBlocks, uint8_t *aDump,
	uint32_t aDumpBytes, uint32_t *aUnpacked)
{
	PackedReader reader(aPacked, aPackedBytes);
	for (unsigned int b = 0; b < aBlocks; b++)
	{
		// Slots sit at fixed places, however many bytes the block before produced.
		const uint64_t start = (uint64_t)b * CHIPTUNE_BLOCK_BYTES;
		if (start >= aDumpBytes)
			return false;
		const uint64_t end = start + CHIPTUNE_BLOCK_BYTES < aDumpBytes ? start + CHIPTUNE_BLOCK_BYTES : aDumpBytes;
		const long written = unpackBlock(reader, aDump, (uint32_t)start, (uint32_t)end);
		if (written < 0)
			return false;
		aUnpacked[b] = (uint32_t)written;
	}
	return true;
}

result readChiptuneDump(File &aFile, const ChiptuneHeader &aHeader, ChiptuneDump &aDump)
{
	aDump = ChiptuneDump();
	if (aHeader.mBlocks == 0 || aHeader.mLastBlockBytes > CHIPTUNE_BLOCK_BYTES)
		return FILE_LOAD_FAILED;
	// Three blocks with 200 bytes in the last give 200 + 2 * 1024 = 2248 bytes, or 1124 words.
	const uint32_t dataBytes = aHeader.mLastBlockBytes + (uint32_t)(aHeader.mBlocks - 1) * CHIPTUNE_BLOCK_BYTES;
	if (dataBytes == 0 || (dataBytes & 1) || aHeader.mDataOffsetBytes >= aFile.length())
		return FILE_LOAD_FAILED;
	const bool packed = !(aHeader.mFlags & CHIPTUNE_FLAG_UNPACKED);
	// Packed blocks unpack into whole slots, so the last one may write past the data length.
	const uint32_t dumpBytes = packed ? (uint32_t)aHeader.mBlocks * CHIPTUNE_BLOCK_BYTES : dataBytes;
	std::vector<uint8_t> bytes;
	try
	{
		bytes.assign(dumpBytes, 0);
	}
	catch (const std::bad_alloc &)
	{
		return OUT_OF_MEMORY;
	}
	aFile.seek(aHeader.mDataOffsetBytes);
	if (!packed)
	{
		if (aFile.read(bytes.data(), dataBytes) != dataBytes)
			return FILE_LOAD_FAILED;
	}
	else
	{
		std::vector<uint8_t> source;
		std::vector<uint32_t> unpacked(aHeader.mBlocks);
		try
		{
			// The header gives no packed length, so everything from the data offset to the end of
			// the file is taken.
			source.resize(aFile.length() - aHeader.mDataOffsetBytes);
		}
		catch (const std::bad_alloc &)
		{
			return OUT_OF_MEMORY;
		}
		const uint32_t got = aFile.read(source.data(), (uint32_t)source.size());
		if (!unpackChiptuneBlocks(source.data(), got, aHeader.mBlocks, bytes.data(), dumpBytes, unpacked.data()))
			return FILE_LOAD_FAILED;
		// A short block before the last would leave a gap of zeros inside the dump. The last may
		// produce more than the header asks for; the surplus is not copied into the words.
		for (unsigned int b = 0; b + 1 < aHeader.mBlocks; b++)
			if (unpacked[b] != CHIPTUNE_BLOCK_BYTES)
				return FILE_LOAD_FAILED;
		if (unpacked[aHeader.mBlocks - 1] < aHeader.mLastBlockBytes)
			return FILE_LOAD_FAILED;
	}
	uint16_t *words = new (std::nothrow) uint16_t[dataBytes / 2];
	if (!words)
		return OUT_OF_MEMORY;
	// Low byte first whatever the host's byte order: 0x34, 0x12 becomes 0x1234.
	for (uint32_t w = 0; w < dataBytes / 2; w++)
		words[w] = (uint16_t)(bytes[2 * w] | (bytes[2 * w + 1] << 8));
	aDump.mWords = words;
	aDump.mDataBytes = dataBytes;
	aDump.mLoopPosition = (uint32_t)aHeader.mLoopBlock * CHIPTUNE_BLOCK_BYTES + aHeader.mLoopOffsetBytes;
	return NO_ERROR;
}
} // namespace Cantabo

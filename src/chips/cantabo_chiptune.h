// The "CHIPTUNE" register-dump container shared by the SID/TED and the AY players: a 28-byte header
// and a stream of 16-bit little-endian words, stored as is or packed block by block with a small
// LZ-style scheme (each packed block unpacks into its own 1024-byte slot of the dump).
#pragma once

#include "cantabo_file.h"
#include "cantabo_types.h"

namespace Cantabo
{
constexpr unsigned int CHIPTUNE_SIGNATURE_BYTES = 8; // "CHIPTUNE"
constexpr unsigned int CHIPTUNE_HEADER_BYTES = 28;
constexpr unsigned int CHIPTUNE_SHORTEST_FILE = 34;  // bytes; anything shorter is refused
constexpr unsigned int CHIPTUNE_BLOCK_BYTES = 1024;  // unpacked size of every block but the last
constexpr unsigned int CHIPTUNE_FLAG_UNPACKED = 0x01;
constexpr unsigned int CHIPTUNE_LENGTH_BITS_END = 16; // this many zero bits (and their 1) end a packed block
constexpr unsigned int CHIPTUNE_NEAR_DISTANCES = 128; // offset bytes below this are near copies

struct ChiptuneHeader
{
	uint16_t mDataOffsetBytes = 0;     // where the words (or the first packed block) begin
	uint8_t mKind = 0;            // which chips the dump is for
	uint8_t mFlags = 0;
	uint16_t mBlocks = 0;
	uint16_t mLastBlockBytes = 0;
	uint16_t mLoopBlock = 0;
	uint16_t mLoopOffsetBytes = 0;
	uint32_t mField20 = 0;        // player-specific header values
	uint32_t mField24 = 0;
};

// A dump read from a container: the words and their length in bytes (even, above 0).
struct ChiptuneDump
{
	uint16_t *mWords = nullptr;   // owned by whoever takes it; array delete
	uint32_t mDataBytes = 0;
	uint32_t mLoopPosition = 0;   // bytes, as the header gives it (not checked)
};

// True when aKind is one of the header kind bytes aKinds.
template <unsigned int N> bool chiptuneKindIn(uint8_t aKind, const uint8_t (&aKinds)[N])
{
	for (uint8_t kind : aKinds)
		if (aKind == kind)
			return true;
	return false;
}

// Reads and checks the header: FILE_LOAD_FAILED for a file shorter than CHIPTUNE_SHORTEST_FILE or a
// wrong signature. The kind byte is left for the caller to check.
result readChiptuneHeader(File &aFile, ChiptuneHeader &aHeader);

// Reads the words the header describes. FILE_LOAD_FAILED when there are no blocks, the data length
// is odd or not above 0, the data offset lies past the end of the file, stored data is shorter than
// the header says, or packed data ends early, unpacks short of its length or beyond its slot, or
// copies from before the start of the dump. OUT_OF_MEMORY when the words cannot be allocated.
// On success aDump holds a new array; on failure it is left empty.
result readChiptuneDump(File &aFile, const ChiptuneHeader &aHeader, ChiptuneDump &aDump);

// Unpacks aBlocks packed blocks read from aPacked into aDump, block i into bytes i * 1024 onwards,
// each block at most 1024 bytes and never past aDumpBytes. aUnpacked[i] receives the bytes block i
// produced. False when the packed bytes end early or a copy reaches outside the dump or its slot.
bool unpackChiptuneBlocks(const uint8_t *aPacked, uint32_t aPackedBytes, unsigned int aBlocks, uint8_t *aDump,
	uint32_t aDumpBytes, uint32_t *aUnpacked);
} // namespace Cantabo

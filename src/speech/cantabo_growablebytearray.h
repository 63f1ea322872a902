// The growable byte buffer that the text rules write phonemes into and a Speech source keeps its
// element sequence in.
#pragma once

namespace Cantabo
{
constexpr int GROWABLE_BYTE_ARRAY_STEP = 128; // first growth step in bytes; each growth doubles it

// A heap byte buffer that grows in place; a failed growth empties it.
class GrowableByteArray
{
public:
	unsigned char *mData = nullptr;
	int mUsed = 0;
	int mAllocated = 0;
	int mGrowStep = GROWABLE_BYTE_ARRAY_STEP;

	GrowableByteArray() = default;
	GrowableByteArray(const GrowableByteArray &) = delete;
	GrowableByteArray &operator=(const GrowableByteArray &) = delete;
	~GrowableByteArray();

	// The byte at aPosition, growing the buffer (new bytes zero) to hold it; null when aPosition is
	// negative or the growth fails.
	unsigned char *slotAt(int aPosition);
	// Stores aByte after the last used byte; false when the growth fails.
	bool append(unsigned char aByte);
	void clear();
};
} // namespace Cantabo

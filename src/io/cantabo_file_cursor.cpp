/*
 * Keeps a 64-bit position over a File: seek either moves the file or records the target in
 * mPastEnd, which tell and read check first.
 */
#include "cantabo_file_cursor.h"

#include <climits>
#include <cstdio>

namespace Cantabo
{
int64_t FileCursor::tell()
{
	if (mPastEnd >= 0)
		return mPastEnd;
	return mFile ? (int64_t)mFile->position() : 0;
}

int64_t FileCursor::seek(int64_t aOffset, int aOrigin)
{
	if (!mFile)
		return -1;
	int64_t target = aOffset;
	if (aOrigin == SEEK_CUR)
		target += tell();
	else if (aOrigin == SEEK_END)
		target += length();
	if (target < 0)
		return -1;
	// The length itself counts as past the end: a 100-byte MemoryFile asked for 100 would stop at
	// 99 and give its last byte again.
	if (target >= length() || target > INT_MAX)
	{
		mPastEnd = target;
		return target;
	}
	mPastEnd = -1;
	mFile->seek((int)target);
	return target;
}

size_t FileCursor::read(void *aDst, size_t aBytes)
{
	if (!mFile || mPastEnd >= 0 || !aDst)
		return 0;
	unsigned char *dst = (unsigned char *)aDst;
	size_t total = 0;
	while (total < aBytes)
	{
		size_t want = aBytes - total;
		// File::read takes an unsigned int count, so larger requests go in 1 GiB pieces.
		unsigned int chunk = want > ((size_t)1 << 30) ? (1u << 30) : (unsigned int)want;
		unsigned int got = mFile->read(dst + total, chunk);
		total += got;
		if (got < chunk)
			break;
	}
	return total;
}
} // namespace Cantabo

// A File read as the decoders' libraries expect a stream: positions may lie past the end.
#pragma once

#include "cantabo_file.h"

namespace Cantabo
{
// A File cannot stand beyond its last byte, while decoders seek to the end (or past it) to measure
// the stream or look for a trailing tag. The cursor remembers such a position; reads there give
// nothing. Not owning the file.
class FileCursor
{
public:
	explicit FileCursor(File *aFile = nullptr) : mFile(aFile) {}
	File *file() const { return mFile; }
	int64_t length() { return mFile ? (int64_t)mFile->length() : 0; }
	int64_t tell();
	// aOrigin as fseek's: SEEK_SET, SEEK_CUR or SEEK_END. Returns the new position, or -1 (nothing
	// moved) for a position before the start.
	int64_t seek(int64_t aOffset, int aOrigin);
	// Reads up to aBytes bytes; returns the count read.
	size_t read(void *aDst, size_t aBytes);

private:
	File *mFile;
	int64_t mPastEnd = -1; // a position at or beyond the end, or -1
};
} // namespace Cantabo

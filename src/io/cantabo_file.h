// Byte streams every loader reads through: a file on disk or a block of memory.
#pragma once

#include "cantabo_types.h"

#include <cstdio>

namespace Cantabo
{
class File
{
public:
	virtual ~File();
	// Non-zero when the read position is at or past the end.
	virtual int eof() = 0;
	// Copies up to aBytes bytes from the read position to aDst, advances the position by the number
	// copied and returns it.
	virtual unsigned int read(unsigned char *aDst, unsigned int aBytes) = 0;
	// Total size in bytes.
	virtual unsigned int length() = 0;
	// Moves the read position (see each kind of file for what the offset means).
	virtual void seek(int aOffset) = 0;
	virtual unsigned int position() = 0;
	// The C stdio stream underneath, or null.
	virtual FILE *getStdioStream();
	// The memory block underneath, or null.
	virtual const unsigned char *getMemory();

	// Little-endian readers: bytes missing at the end of the data read as zero.
	uint8_t readByte();
	uint16_t readU16();
	uint32_t readU32();
};

// A file on disk opened for reading. Owns its stdio stream.
class DiskFile : public File
{
public:
	FILE *mStream = nullptr;

	DiskFile() = default;
	// Opens aFilename for reading, closing any stream opened before. INVALID_PARAMETER for a null
	// name; FILE_NOT_FOUND when the name is missing, cannot be opened, or is not a regular file
	// (a directory, a device or a pipe).
	result open(const char *aFilename);
	~DiskFile() override;
	int eof() override;
	unsigned int read(unsigned char *aDst, unsigned int aBytes) override;
	unsigned int length() override;
	// Seeks to aOffset bytes from the start.
	void seek(int aOffset) override;
	unsigned int position() override;
	FILE *getStdioStream() override;

	DiskFile(const DiskFile &) = delete;
	DiskFile &operator=(const DiskFile &) = delete;
};

// A block of memory read as a file; it owns the block when told to, and frees it with array delete.
class MemoryFile : public File
{
public:
	const unsigned char *mBlock = nullptr;
	uint32_t mBlockSize = 0;
	uint32_t mOffset = 0;
	bool mOwnsBlock = false;

	MemoryFile() = default;
	// Reads aData: with aCopy the block is copied and the copy owned; otherwise aData itself is used
	// and owned when aTakeOwnership is set. INVALID_PARAMETER (nothing changed) for null data or a
	// zero length; OUT_OF_MEMORY (the file is then empty) when the copy cannot be allocated.
	result useMemory(const unsigned char *aData, unsigned int aDataLength, bool aCopy = false,
		bool aTakeOwnership = false);
	// Replaces the block with the whole of the named file. The old block is released first, so a
	// failure leaves the file empty.
	result readFileIntoMemory(const char *aFilename);
	// Replaces the block with the bytes of aFile from its current position to its end; aFile is
	// neither closed nor rewound.
	result readStreamIntoMemory(File *aFile);
	~MemoryFile() override;
	int eof() override;
	unsigned int read(unsigned char *aDst, unsigned int aBytes) override;
	unsigned int length() override;
	// A negative offset counts from the end. The position never goes past the last byte.
	void seek(int aOffset) override;
	unsigned int position() override;
	const unsigned char *getMemory() override;

	MemoryFile(const MemoryFile &) = delete;
	MemoryFile &operator=(const MemoryFile &) = delete;

private:
	void release_internal();
};

// A block given to a loader with aTakeOwnership and without aCopy belongs to the loader from the
// call on, whatever it returns; loaders that refuse such a block free it with this.
template <class T> inline void freeHandedOver(const T *aBlock, bool aCopy, bool aTakeOwnership)
{
	if (aBlock && aTakeOwnership && !aCopy)
		delete[] aBlock;
}

// The by-name and in-memory forms of a loader that reads a File: aLoad(File &) does the work on a
// DiskFile opened on aFilename or a MemoryFile over the block (with its copy and ownership flags).
// aStop runs first, so that voices stop before anything of the source's data changes. A null name,
// or a null or empty block, is INVALID_PARAMETER (a block handed over is freed).
template <class Stop, class Load> result loadNamedFile(const char *aFilename, Stop aStop, Load aLoad)
{
	if (!aFilename)
		return INVALID_PARAMETER;
	aStop();
	DiskFile file;
	const result res = file.open(aFilename);
	if (res != NO_ERROR)
		return res;
	return aLoad(file);
}
template <class Stop, class Load>
result loadMemoryBlock(const unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership, Stop aStop,
	Load aLoad)
{
	if (!aMem || aLength == 0)
	{
		freeHandedOver(aMem, aCopy, aTakeOwnership);
		return INVALID_PARAMETER;
	}
	aStop();
	MemoryFile mem;
	const result res = mem.useMemory(aMem, aLength, aCopy, aTakeOwnership);
	if (res != NO_ERROR)
		return res;
	return aLoad(mem);
}

// The reading calls the Ogg Vorbis decoder makes in place of C stdio on a File.
// -1 at the end, else the next byte.
int fileGetByte(File *aFile);
// Reads aSize * aCount bytes; returns the whole items read.
size_t fileReadItems(void *aBuffer, size_t aSize, size_t aCount, File *aFile);
// Origin 1 counts from the position, 2 from the end, anything else from the start. Returns 0.
int fileSeek(File *aFile, long aOffset, int aOrigin);
long fileTell(File *aFile);

constexpr unsigned int FILE_READER_BUFFER = 4096; // bytes a FileReader fetches from its file at a time

// A File read through a buffer of its own, for decoders that read byte by byte: a byte costs a
// compare and a load, and the file is asked for FILE_READER_BUFFER bytes at a time. It starts at the
// file's current position and must be the file's only reader while it lives. Reads, seeks and
// positions behave as the File adapters above on the file itself.
class FileReader
{
public:
	explicit FileReader(File *aFile);
	// -1 at the end, else the next byte.
	int getByte()
	{
		if (mNext < mEnd)
			return *mNext++;
		return refill_internal();
	}
	// Reads aSize * aCount bytes; returns the whole items read.
	size_t readItems(void *aBuffer, size_t aSize, size_t aCount);
	// Origin 1 counts from the position, 2 from the end, anything else from the start. Returns 0.
	int seek(long aOffset, int aOrigin);
	long tell() const;

	FileReader(const FileReader &) = delete;
	FileReader &operator=(const FileReader &) = delete;

private:
	int refill_internal();
	File *mFile;
	unsigned int mBufferStart;   // file position of mBuffer[0]
	const unsigned char *mNext;  // next byte to hand out
	const unsigned char *mEnd;   // end of the bytes in the buffer
	unsigned char mBuffer[FILE_READER_BUFFER];
};

// The same calls on a FileReader, for the Ogg Vorbis decoder; fileClose deletes the reader (its
// file stays open).
inline int fileGetByte(FileReader *aReader) { return aReader->getByte(); }
size_t fileReadItems(void *aBuffer, size_t aSize, size_t aCount, FileReader *aReader);
int fileSeek(FileReader *aReader, long aOffset, int aOrigin);
long fileTell(FileReader *aReader);
int fileClose(FileReader *aReader);
} // namespace Cantabo

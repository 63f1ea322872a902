#include "cantabo_file.h"

#include <climits>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace Cantabo
{
File::~File() {}

FILE *File::getStdioStream() { return nullptr; }

const unsigned char *File::getMemory() { return nullptr; }

uint8_t File::readByte()
{
	unsigned char b = 0;
	read(&b, 1);
	return b;
}

uint16_t File::readU16()
{
	unsigned char b[2] = {0, 0};
	read(b, 2);
	return (uint16_t)(b[0] | (b[1] << 8));
}

uint32_t File::readU32()
{
	unsigned char b[4] = {0, 0, 0, 0};
	read(b, 4);
	return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

// ---- DiskFile ----

result DiskFile::open(const char *aFilename)
{
	if (!aFilename)
		return INVALID_PARAMETER;
	if (mStream)
	{
		fclose(mStream);
		mStream = nullptr;
	}
	// Checked before opening as well as after: opening a pipe for reading would block until
	// someone writes to it.
	struct stat info;
	if (stat(aFilename, &info) != 0 || !S_ISREG(info.st_mode))
		return FILE_NOT_FOUND;
	FILE *stream = fopen(aFilename, "rb");
	if (!stream)
		return FILE_NOT_FOUND;
	if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode))
	{
		fclose(stream);
		return FILE_NOT_FOUND;
	}
	mStream = stream;
	return NO_ERROR;
}

DiskFile::~DiskFile()
{
	if (mStream)
		fclose(mStream);
}

int DiskFile::eof()
{
	if (!mStream)
		return 1;
	return feof(mStream);
}

unsigned int DiskFile::read(unsigned char *aDst, unsigned int aBytes)
{
	if (!mStream || !aDst)
		return 0;
	return (unsigned int)fread(aDst, 1, aBytes, mStream);
}

// Positions and lengths are 64-bit (the build asks for 64-bit file offsets on every target); the
// 32-bit results saturate rather than wrap for files of 4 GiB and more.
static unsigned int saturate32(off_t aValue)
{
	if (aValue < 0)
		return 0;
	return (unsigned long long)aValue > UINT_MAX ? UINT_MAX : (unsigned int)aValue;
}

unsigned int DiskFile::length()
{
	if (!mStream)
		return 0;
	const off_t pos = ftello(mStream);
	if (fseeko(mStream, 0, SEEK_END) != 0)
		return 0;
	const off_t len = ftello(mStream);
	fseeko(mStream, pos < 0 ? 0 : pos, SEEK_SET);
	return saturate32(len);
}

void DiskFile::seek(int aOffset)
{
	if (mStream)
		fseeko(mStream, (off_t)aOffset, SEEK_SET);
}

unsigned int DiskFile::position()
{
	if (!mStream)
		return 0;
	return saturate32(ftello(mStream));
}

FILE *DiskFile::getStdioStream() { return mStream; }

// ---- MemoryFile ----

void MemoryFile::release_internal()
{
	if (mOwnsBlock)
		delete[] mBlock;
	mBlock = nullptr;
	mBlockSize = 0;
	mOffset = 0;
	mOwnsBlock = false;
}

result MemoryFile::useMemory(const unsigned char *aData, unsigned int aDataLength, bool aCopy, bool aTakeOwnership)
{
	if (!aData || aDataLength == 0)
		return INVALID_PARAMETER;
	// aData may lie in the block this file holds now, so it is copied, or kept, before the old
	// block goes.
	if (aCopy)
	{
		unsigned char *copy = new (std::nothrow) unsigned char[aDataLength];
		if (!copy)
		{
			release_internal();
			return OUT_OF_MEMORY;
		}
		memcpy(copy, aData, aDataLength);
		release_internal();
		mBlock = copy;
		mOwnsBlock = true;
	}
	else
	{
		const bool keepsOwnBlock = aData == mBlock && mOwnsBlock;
		if (keepsOwnBlock)
			mOwnsBlock = false; // not freed by the release below: it stays this file's
		release_internal();
		mBlock = aData;
		mOwnsBlock = aTakeOwnership || keepsOwnBlock;
	}
	mBlockSize = aDataLength;
	return NO_ERROR;
}

result MemoryFile::readFileIntoMemory(const char *aFilename)
{
	if (!aFilename)
		return INVALID_PARAMETER;
	release_internal();
	DiskFile file;
	result res = file.open(aFilename);
	if (res != NO_ERROR)
		return res;
	return readStreamIntoMemory(&file);
}

result MemoryFile::readStreamIntoMemory(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	release_internal();
	unsigned int size = aFile->length();
	if (size == 0)
		return NO_ERROR;
	unsigned char *block = new (std::nothrow) unsigned char[size];
	if (!block)
		return OUT_OF_MEMORY;
	// The file may be shorter than it said (read from a later position, or shrinking under us):
	// the block is as long as what arrived.
	unsigned int got = aFile->read(block, size);
	if (got == 0)
	{
		delete[] block;
		return NO_ERROR;
	}
	mBlock = block;
	mBlockSize = got;
	mOwnsBlock = true;
	return NO_ERROR;
}

MemoryFile::~MemoryFile() { release_internal(); }

int MemoryFile::eof() { return mOffset >= mBlockSize ? 1 : 0; }

unsigned int MemoryFile::read(unsigned char *aDst, unsigned int aBytes)
{
	if (!mBlock || !aDst || mOffset >= mBlockSize)
		return 0;
	unsigned int n = aBytes;
	if (n > mBlockSize - mOffset)
		n = mBlockSize - mOffset;
	memcpy(aDst, mBlock + mOffset, n);
	mOffset += n;
	return n;
}

unsigned int MemoryFile::length() { return mBlockSize; }

void MemoryFile::seek(int aOffset)
{
	if (mBlockSize == 0)
	{
		mOffset = 0;
		return;
	}
	if (aOffset < 0)
		mOffset = mBlockSize + (uint32_t)(int64_t)aOffset; // wraps to a huge value before the start
	else
		mOffset = (uint32_t)aOffset;
	if (mOffset > mBlockSize - 1)
		mOffset = mBlockSize - 1;
}

unsigned int MemoryFile::position() { return mOffset; }

const unsigned char *MemoryFile::getMemory() { return mBlock; }

// ---- Ogg Vorbis decoder adapters ----

int fileGetByte(File *aFile)
{
	if (aFile->eof())
		return -1;
	unsigned char b = 0;
	// A stdio stream only knows it is at its end after a read fails.
	if (aFile->read(&b, 1) != 1)
		return -1;
	return b;
}

size_t fileReadItems(void *aBuffer, size_t aSize, size_t aCount, File *aFile)
{
	if (aSize == 0 || aCount == 0)
		return 0;
	if (aCount > UINT_MAX / aSize)
		aCount = UINT_MAX / aSize;
	unsigned int got = aFile->read((unsigned char *)aBuffer, (unsigned int)(aSize * aCount));
	return got / aSize;
}

int fileSeek(File *aFile, long aOffset, int aOrigin)
{
	long long target = aOffset;
	if (aOrigin == SEEK_CUR)
		target += aFile->position();
	else if (aOrigin == SEEK_END)
		target += aFile->length();
	if (target > INT_MAX)
		target = INT_MAX;
	if (target < INT_MIN)
		target = INT_MIN;
	aFile->seek((int)target);
	return 0;
}

long fileTell(File *aFile) { return (long)aFile->position(); }

// ---- Buffered reader ----

FileReader::FileReader(File *aFile)
	: mFile(aFile), mBufferStart(aFile ? aFile->position() : 0), mNext(mBuffer), mEnd(mBuffer)
{
}

int FileReader::refill_internal()
{
	mBufferStart += (unsigned int)(mEnd - mBuffer);
	mNext = mEnd = mBuffer;
	// A stdio stream only knows it is at its end after a read fails.
	if (!mFile || mFile->eof())
		return -1;
	unsigned int got = mFile->read(mBuffer, FILE_READER_BUFFER);
	if (got > FILE_READER_BUFFER)
		got = 0;
	mEnd = mBuffer + got;
	if (got == 0)
		return -1;
	return *mNext++;
}

size_t FileReader::readItems(void *aBuffer, size_t aSize, size_t aCount)
{
	if (aSize == 0 || aCount == 0 || !aBuffer)
		return 0;
	if (aCount > UINT_MAX / aSize)
		aCount = UINT_MAX / aSize;
	unsigned char *dst = (unsigned char *)aBuffer;
	size_t want = aSize * aCount;
	size_t got = 0;
	while (got < want)
	{
		size_t held = (size_t)(mEnd - mNext);
		if (held > 0)
		{
			size_t n = held < want - got ? held : want - got;
			memcpy(dst + got, mNext, n);
			mNext += n;
			got += n;
			continue;
		}
		// The buffer is empty: a large rest goes straight from the file, a small one through the buffer.
		mBufferStart += (unsigned int)(mEnd - mBuffer);
		mNext = mEnd = mBuffer;
		if (!mFile)
			break;
		if (want - got >= FILE_READER_BUFFER)
		{
			unsigned int n = mFile->read(dst + got, (unsigned int)(want - got));
			if (n == 0 || n > want - got)
				break;
			got += n;
			mBufferStart += n;
		}
		else
		{
			unsigned int n = mFile->read(mBuffer, FILE_READER_BUFFER);
			if (n == 0 || n > FILE_READER_BUFFER)
				break;
			mEnd = mBuffer + n;
		}
	}
	return got / aSize;
}

int FileReader::seek(long aOffset, int aOrigin)
{
	if (!mFile)
		return 0;
	long long target = aOffset;
	if (aOrigin == SEEK_CUR)
		target += tell();
	else if (aOrigin == SEEK_END)
		target += mFile->length();
	if (target > INT_MAX)
		target = INT_MAX;
	if (target < INT_MIN)
		target = INT_MIN;
	// The file is first put back where the reader is (it has read ahead), then moved as the adapters
	// move it; the reader follows wherever it ended up (a seek the file refuses leaves it in place).
	long here = tell();
	mFile->seek(here > INT_MAX ? INT_MAX : (int)here);
	mFile->seek((int)target);
	mBufferStart = mFile->position();
	mNext = mEnd = mBuffer;
	return 0;
}

long FileReader::tell() const
{
	return (long)(mBufferStart + (unsigned int)(mNext - mBuffer));
}

size_t fileReadItems(void *aBuffer, size_t aSize, size_t aCount, FileReader *aReader)
{
	return aReader->readItems(aBuffer, aSize, aCount);
}

int fileSeek(FileReader *aReader, long aOffset, int aOrigin) { return aReader->seek(aOffset, aOrigin); }

long fileTell(FileReader *aReader) { return aReader->tell(); }

int fileClose(FileReader *aReader)
{
	delete aReader;
	return 0;
}
} // namespace Cantabo

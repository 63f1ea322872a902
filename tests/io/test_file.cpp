#include "cantabo_file.h"
#include "cantabo_wavstream.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Cantabo;
using CantaboTest::TempDir;

namespace
{
unsigned char *tenBytes()
{
	unsigned char *block = new unsigned char[10];
	for (int i = 0; i < 10; i++)
		block[i] = (unsigned char)(0xA0 + i);
	return block;
}
} // namespace

TEST(File, MemoryFileReadsAndSeeksWithinTheBlock)
{
	unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
	MemoryFile f;
	ASSERT_EQ(f.useMemory(data, 10, false, false), NO_ERROR);
	unsigned char buf[16] = {};
	EXPECT_EQ(f.read(buf, 4), 4u);
	EXPECT_EQ(f.eof(), 0);
	EXPECT_EQ(f.read(buf, 4), 4u);
	EXPECT_EQ(f.read(buf, 4), 2u);
	EXPECT_EQ(buf[0], 8);
	EXPECT_EQ(buf[1], 9);
	EXPECT_NE(f.eof(), 0);
	EXPECT_EQ(f.read(buf, 4), 0u);

	struct Case
	{
		int mSeek;
		unsigned int mPosition;
	};
	const Case cases[] = {{-1, 9}, {100, 9}, {10, 9}, {-3, 7}, {0, 0}, {5, 5}, {-100, 9}};
	for (const Case &c : cases)
	{
		f.seek(c.mSeek);
		EXPECT_EQ(f.position(), c.mPosition) << "seek " << c.mSeek;
	}
	f.seek(0);
	EXPECT_EQ(f.read(buf, 10), 10u);
	EXPECT_EQ(memcmp(buf, data, 10), 0);
	EXPECT_EQ(f.length(), 10u);
	EXPECT_EQ(f.getMemory(), data);
	EXPECT_EQ(f.getStdioStream(), nullptr);
}

TEST(File, TypedReadersAreLittleEndianAndZeroFillTheMissingBytes)
{
	unsigned char data[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB, 0xCD, 0xEF};
	MemoryFile f;
	ASSERT_EQ(f.useMemory(data, sizeof data), NO_ERROR);
	EXPECT_EQ(f.readU16(), 0x1234);
	EXPECT_EQ(f.readU32(), 0x12345678u);
	EXPECT_EQ(f.readByte(), 0xAB);
	EXPECT_EQ(f.readU32(), 0x0000EFCDu); // two bytes left
	EXPECT_EQ(f.readU16(), 0);
	EXPECT_EQ(f.readByte(), 0);
}

TEST(File, UseMemoryRefusesEmptyDataAndKeepsWhatItHad)
{
	unsigned char data[3] = {7, 8, 9};
	MemoryFile f;
	ASSERT_EQ(f.useMemory(data, 3), NO_ERROR);
	f.seek(1);
	EXPECT_EQ(f.useMemory(nullptr, 5), INVALID_PARAMETER);
	EXPECT_EQ(f.useMemory(data, 0), INVALID_PARAMETER);
	EXPECT_EQ(f.getMemory(), data);
	EXPECT_EQ(f.length(), 3u);
	EXPECT_EQ(f.position(), 1u);
}

// Under AddressSanitizer a block freed twice, never freed or used after freeing fails these.
TEST(File, UseMemoryCopiesAdoptsOrBorrowsTheBlock)
{
	{
		unsigned char *block = tenBytes();
		MemoryFile f;
		ASSERT_EQ(f.useMemory(block, 10, true, true), NO_ERROR); // a copy; aTakeOwnership is ignored
		EXPECT_NE(f.getMemory(), block);
		block[0] = 0;
		EXPECT_EQ(f.readByte(), 0xA0);
		delete[] block;
	}
	{
		unsigned char *block = tenBytes();
		MemoryFile f;
		ASSERT_EQ(f.useMemory(block, 10, false, true), NO_ERROR); // adopted: freed by f
		EXPECT_EQ(f.getMemory(), block);
	}
	unsigned char *block = tenBytes();
	{
		MemoryFile f;
		ASSERT_EQ(f.useMemory(block, 10, false, false), NO_ERROR); // borrowed
	}
	EXPECT_EQ(block[9], 0xA9);
	{
		// Replacing an adopted block frees it.
		MemoryFile f;
		ASSERT_EQ(f.useMemory(tenBytes(), 10, false, true), NO_ERROR);
		ASSERT_EQ(f.useMemory(block, 10, false, true), NO_ERROR);
	}
}

// A file given part of its own block again keeps reading valid bytes (AddressSanitizer fails a
// read of the freed block) and frees the block exactly once.
TEST(File, UseMemoryOfItsOwnBlockKeepsTheBytes)
{
	struct Case
	{
		unsigned int mFrom;
		unsigned int mLength;
		bool mCopy;
		bool mTakeOwnership;
	};
	const Case cases[] = {{0, 10, true, false}, {3, 5, true, true}, {0, 10, false, true}, {0, 10, false, false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "from " << c.mFrom << " copy " << c.mCopy << " own " << c.mTakeOwnership);
		MemoryFile f;
		ASSERT_EQ(f.useMemory(tenBytes(), 10, false, true), NO_ERROR);
		ASSERT_EQ(f.useMemory(f.getMemory() + c.mFrom, c.mLength, c.mCopy, c.mTakeOwnership), NO_ERROR);
		EXPECT_EQ(f.length(), c.mLength);
		unsigned char buf[10] = {};
		ASSERT_EQ(f.read(buf, 10), c.mLength);
		for (unsigned int i = 0; i < c.mLength; i++)
			EXPECT_EQ(buf[i], 0xA0 + c.mFrom + i);
	}
}

TEST(File, EmptyFilesAnswerSafely)
{
	MemoryFile m;
	DiskFile d;
	File *files[] = {&m, &d};
	for (File *f : files)
	{
		unsigned char b = 0x55;
		f->seek(3);
		f->seek(-2);
		EXPECT_EQ(f->length(), 0u);
		EXPECT_EQ(f->position(), 0u);
		EXPECT_EQ(f->read(&b, 1), 0u);
		EXPECT_NE(f->eof(), 0);
		EXPECT_EQ(f->readU32(), 0u);
		EXPECT_EQ(fileGetByte(f), -1);
	}
	EXPECT_EQ(d.getStdioStream(), nullptr);
}

TEST(File, DiskFileOpensOnlyRegularFiles)
{
	TempDir dir;
	std::string regular = dir.file("ten.bin");
	CantaboTest::writeBytes(regular, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
	std::string fifo = dir.file("pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	struct Case
	{
		const char *mName;
		result mResult;
	};
	const Case cases[] = {{regular.c_str(), NO_ERROR},    {nullptr, INVALID_PARAMETER},
		{"/nonexistent/cantabo.wav", FILE_NOT_FOUND}, {dir.mPath.c_str(), FILE_NOT_FOUND},
		{fifo.c_str(), FILE_NOT_FOUND},               {"/dev/null", FILE_NOT_FOUND}};
	for (const Case &c : cases)
	{
		DiskFile d;
		EXPECT_EQ(d.open(c.mName), c.mResult) << (c.mName ? c.mName : "(null)");
		EXPECT_EQ(d.getStdioStream() != nullptr, c.mResult == NO_ERROR);
		MemoryFile m;
		EXPECT_EQ(m.readFileIntoMemory(c.mName), c.mResult) << (c.mName ? c.mName : "(null)");
	}
}

TEST(File, DiskFileReadsSeeksAndMeasures)
{
	TempDir dir;
	std::string name = dir.file("ten.bin");
	CantaboTest::writeBytes(name, {0x34, 0x12, 3, 4, 5, 6, 7, 8, 9, 10});
	DiskFile d;
	ASSERT_EQ(d.open(name.c_str()), NO_ERROR);
	// Opening again replaces the stream (the old one is closed, which LeakSanitizer checks).
	ASSERT_EQ(d.open(name.c_str()), NO_ERROR);
	EXPECT_EQ(d.readU16(), 0x1234);
	EXPECT_EQ(d.length(), 10u);
	EXPECT_EQ(d.position(), 2u); // measuring kept the position
	d.seek(8);
	unsigned char buf[4] = {};
	EXPECT_EQ(d.read(buf, 4), 2u);
	EXPECT_EQ(buf[1], 10);
	EXPECT_NE(d.eof(), 0);
	EXPECT_EQ(d.getMemory(), nullptr);
}

TEST(File, BlocksReadIntoMemoryAreAsLongAsWhatWasRead)
{
	TempDir dir;
	std::string name = dir.file("ten.bin");
	std::vector<unsigned char> bytes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
	CantaboTest::writeBytes(name, bytes);

	MemoryFile whole;
	ASSERT_EQ(whole.readFileIntoMemory(name.c_str()), NO_ERROR);
	ASSERT_EQ(whole.length(), 10u);
	EXPECT_EQ(memcmp(whole.getMemory(), bytes.data(), 10), 0);

	// From a later position only the rest arrives, and the block says so.
	DiskFile d;
	ASSERT_EQ(d.open(name.c_str()), NO_ERROR);
	d.seek(4);
	MemoryFile rest;
	ASSERT_EQ(rest.readStreamIntoMemory(&d), NO_ERROR);
	ASSERT_EQ(rest.length(), 6u);
	EXPECT_EQ(rest.readByte(), 14);
	EXPECT_EQ(d.position(), 10u); // not rewound
	MemoryFile fromMemory;
	whole.seek(7);
	ASSERT_EQ(fromMemory.readStreamIntoMemory(&whole), NO_ERROR);
	EXPECT_EQ(fromMemory.length(), 3u);
	EXPECT_EQ(fromMemory.readByte(), 17);
	EXPECT_EQ(fromMemory.readStreamIntoMemory(nullptr), INVALID_PARAMETER);

	// A failed read releases the old block first.
	EXPECT_EQ(whole.readFileIntoMemory(dir.file("missing").c_str()), FILE_NOT_FOUND);
	EXPECT_EQ(whole.getMemory(), nullptr);
	EXPECT_EQ(whole.length(), 0u);

	std::string empty = dir.file("empty.bin");
	CantaboTest::writeBytes(empty, {});
	MemoryFile none;
	EXPECT_EQ(none.readFileIntoMemory(empty.c_str()), NO_ERROR);
	EXPECT_EQ(none.length(), 0u);
	EXPECT_EQ(none.getMemory(), nullptr);
}

TEST(File, DecoderAdaptersReadBytesItemsAndPositions)
{
	TempDir dir;
	std::string name = dir.file("ten.bin");
	std::vector<unsigned char> bytes = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9};
	CantaboTest::writeBytes(name, bytes);
	MemoryFile m;
	ASSERT_EQ(m.useMemory(bytes.data(), 10), NO_ERROR);
	DiskFile d;
	ASSERT_EQ(d.open(name.c_str()), NO_ERROR);
	File *files[] = {&m, &d};
	for (File *f : files)
	{
		EXPECT_EQ(fileGetByte(f), 0xFF); // a byte, not a negative char
		unsigned char buf[12];
		f->seek(0);
		EXPECT_EQ(fileReadItems(buf, 4, 3, f), 2u); // 10 bytes hold two whole 4-byte items
		EXPECT_EQ(fileGetByte(f), -1);
		EXPECT_EQ(fileGetByte(f), -1);
		EXPECT_EQ(fileSeek(f, 3, SEEK_SET), 0);
		EXPECT_EQ(fileTell(f), 3);
		EXPECT_EQ(fileSeek(f, 2, SEEK_CUR), 0);
		EXPECT_EQ(fileTell(f), 5);
		EXPECT_EQ(fileGetByte(f), 5);
		EXPECT_EQ(fileSeek(f, -4, SEEK_END), 0);
		EXPECT_EQ(fileGetByte(f), 6);
		EXPECT_EQ(fileReadItems(buf, 0, 3, f), 0u);
	}
}

// Files of 2 GiB and more open and measure right on every target; 32-bit lengths and positions
// saturate instead of wrapping. The files are sparse, so they take no room on the disk.
TEST(File, LargeFilesOpenAndTheirSizesSaturate)
{
	TempDir dir;
	struct
	{
		unsigned long long mBytes;
		unsigned int mLength;
	} cases[] = {{2500000000ull, 2500000000u}, {(1ull << 32) + 10, 0xFFFFFFFFu}, {5000000000ull, 0xFFFFFFFFu}};
	for (const auto &c : cases)
	{
		const std::string path = dir.file("large.bin");
		FILE *f = fopen(path.c_str(), "wb");
		ASSERT_NE(f, nullptr);
		ASSERT_EQ(fseeko(f, (off_t)(c.mBytes - 4), SEEK_SET), 0);
		ASSERT_EQ(fwrite("RIFF", 1, 4, f), 4u); // the last bytes; the rest is a hole
		fclose(f);
		DiskFile file;
		ASSERT_EQ(file.open(path.c_str()), NO_ERROR) << c.mBytes;
		EXPECT_EQ(file.length(), c.mLength) << c.mBytes;
		file.seek(0x7FFFFFF0);
		EXPECT_EQ(file.position(), 0x7FFFFFF0u);
		EXPECT_EQ(file.readByte(), 0u) << "a hole reads as zeros";
		EXPECT_EQ(file.position(), 0x7FFFFFF1u);
		// Not a sound file, but one that exists: refused as such, not as missing.
		WavStream stream;
		EXPECT_EQ(stream.load(path.c_str()), FILE_LOAD_FAILED) << c.mBytes;
	}
}

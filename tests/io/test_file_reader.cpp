// The buffered reader the Ogg Vorbis decoder reads through: the same bytes, items and positions as
// the File adapters on the file itself, across buffer refills, seeks and the end of the data.
#include "cantabo_file.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace Cantabo;
using CantaboTest::TempDir;

TEST(FileReader, ReadsBytesItemsAndPositionsAsTheAdapters)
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
		FileReader r(f);
		EXPECT_EQ(fileGetByte(&r), 0xFF); // a byte, not a negative char
		unsigned char buf[12];
		EXPECT_EQ(fileSeek(&r, 0, SEEK_SET), 0);
		EXPECT_EQ(fileReadItems(buf, 4, 3, &r), 2u); // 10 bytes hold two whole 4-byte items
		EXPECT_EQ(fileGetByte(&r), -1);
		EXPECT_EQ(fileGetByte(&r), -1);
		EXPECT_EQ(fileSeek(&r, 3, SEEK_SET), 0);
		EXPECT_EQ(fileTell(&r), 3);
		EXPECT_EQ(fileSeek(&r, 2, SEEK_CUR), 0);
		EXPECT_EQ(fileTell(&r), 5);
		EXPECT_EQ(fileGetByte(&r), 5);
		EXPECT_EQ(fileSeek(&r, -4, SEEK_END), 0);
		EXPECT_EQ(fileGetByte(&r), 6);
		EXPECT_EQ(fileReadItems(buf, 0, 3, &r), 0u);
	}
}

// Random runs of single bytes, small and large reads and seeks over data several buffers long, on
// a reader started in the middle of the file, against the bytes themselves.
TEST(FileReader, KeepsItsPlaceAcrossRefillsAndSeeks)
{
	TempDir dir;
	std::string name = dir.file("long.bin");
	std::mt19937 random(5);
	std::vector<unsigned char> bytes(3 * FILE_READER_BUFFER + 777);
	for (unsigned char &b : bytes)
		b = (unsigned char)random();
	CantaboTest::writeBytes(name, bytes);
	MemoryFile m;
	ASSERT_EQ(m.useMemory(bytes.data(), (unsigned int)bytes.size()), NO_ERROR);
	DiskFile d;
	ASSERT_EQ(d.open(name.c_str()), NO_ERROR);
	File *files[] = {&m, &d};
	for (File *f : files)
	{
		f->seek(100);
		FileReader r(f);
		size_t pos = 100;
		std::uniform_int_distribution<int> action(0, 9);
		for (int step = 0; step < 3000; step++)
		{
			ASSERT_EQ(fileTell(&r), (long)pos) << "step " << step;
			int a = action(random);
			if (a < 6)
			{
				int expected = pos < bytes.size() ? bytes[pos] : -1;
				ASSERT_EQ(fileGetByte(&r), expected) << "step " << step << " at " << pos;
				if (pos < bytes.size())
					pos++;
			}
			else if (a < 9)
			{
				size_t size = 1 + random() % 4;
				size_t count = a == 8 ? 1 + random() % (2 * FILE_READER_BUFFER) : 1 + random() % 40;
				std::vector<unsigned char> got(size * count);
				size_t avail = bytes.size() - pos;
				size_t bytesRead = size * count < avail ? size * count : avail;
				ASSERT_EQ(fileReadItems(got.data(), size, count, &r), bytesRead / size) << "step " << step;
				ASSERT_TRUE(std::equal(got.begin(), got.begin() + (long)bytesRead, bytes.begin() + (long)pos))
					<< "step " << step;
				pos += bytesRead;
			}
			else
			{
				pos = random() % bytes.size();
				ASSERT_EQ(fileSeek(&r, (long)pos, SEEK_SET), 0);
			}
		}
	}
}

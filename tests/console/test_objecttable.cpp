// The console's object table: handles are never 0 and never given out twice while in use.
#include "cantabo_console_objects.h"

#include <gtest/gtest.h>

using namespace Cantabo;
using namespace Cantabo::Console;

TEST(ConsoleObjectTable, HandlesSkipZeroAndLiveOnesWhenTheyWrap)
{
	int a = 0, b = 0, c = 0;
	ObjectTable table(0xFFFFFFFDu);
	const uint32_t first = table.add(Flat::Object::Wav, &a, nullptr, nullptr);
	const uint32_t second = table.add(Flat::Object::Cantabo, &b, nullptr, nullptr);
	EXPECT_EQ(first, 0xFFFFFFFEu);
	EXPECT_EQ(second, 0xFFFFFFFFu);
	// The counter wraps past 0.
	const uint32_t third = table.add(Flat::Object::Bus, &c, nullptr, nullptr);
	EXPECT_EQ(third, 1u);
	ASSERT_NE(table.find(first), nullptr);
	EXPECT_EQ(table.find(first)->mClass, Flat::Object::Wav);
	EXPECT_EQ(table.find(first)->mAddress, &a);
	EXPECT_EQ(table.find(0), nullptr);

	table.remove(second);
	EXPECT_EQ(table.find(second), nullptr);
	EXPECT_EQ(table.size(), 2u);

	// Handles still in use are skipped after a wrap.
	ObjectTable wrapped(0xFFFFFFFFu);
	EXPECT_EQ(wrapped.add(Flat::Object::Wav, &a, nullptr, nullptr), 1u);
	EXPECT_EQ(wrapped.add(Flat::Object::Wav, &b, nullptr, nullptr), 2u);
	ObjectTable full(0);
	for (int i = 0; i < 3; ++i)
		full.add(Flat::Object::Wav, &a, nullptr, nullptr);
	full.remove(2);
	EXPECT_EQ(full.add(Flat::Object::Wav, &a, nullptr, nullptr), 4u) << "a freed handle is not reused at once";
}

TEST(ConsoleObjectTable, KeptBlocksGoWithTheirObject)
{
	int a = 0;
	ObjectTable table;
	const uint32_t handle = table.add(Flat::Object::WavStream, &a, nullptr, nullptr);
	table.keep(handle, std::unique_ptr<unsigned char[]>(new unsigned char[4]));
	table.keep(handle, std::unique_ptr<unsigned char[]>(new unsigned char[8]));
	ASSERT_NE(table.find(handle), nullptr);
	EXPECT_EQ(table.find(handle)->mKeptBlocks.size(), 2u);
	table.remove(handle); // frees both (a leak here fails the sanitizer run)
	EXPECT_EQ(table.find(handle), nullptr);
}

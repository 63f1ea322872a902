// Ogg Vorbis setup headers whose codebooks claim far more than the stream holds: refused with
// work bounded by the stream's size, measured as the heap the decoder asks for while opening.
#include "cantabo_stb_vorbis.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_ogg_pages.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace Cantabo;
using namespace CantaboTest;

namespace
{
// Heap an open may ask for, per byte of the stream, when it refuses the stream.
constexpr size_t REFUSED_OPEN_HEAP_PER_BYTE = 64;

// A mono stream of the three header packets, the setup's codebooks written by aCodebooks; what
// follows them in the setup is left empty, as in a damaged file.
template <class Codebooks> std::vector<unsigned char> craftedStream(Codebooks aCodebooks)
{
	VorbisBits id;
	id.put(0, 32);     // version
	id.put(1, 8);      // channels
	id.put(22050, 32); // rate
	id.put(0, 32);
	id.put(0, 32);
	id.put(0, 32);  // bit rates
	id.put(8, 4);   // short blocks of 2^8
	id.put(11, 4);  // long blocks of 2^11
	id.put(1, 8);   // framing
	VorbisBits comment;
	comment.put(0, 32); // vendor
	comment.put(0, 32); // no comments
	comment.put(1, 8);
	VorbisBits setup;
	aCodebooks(setup);
	std::vector<unsigned char> file;
	oggAppendPage(file, {vorbisPacket(1, id.mBytes)}, 0, 2);
	oggAppendPage(file, {vorbisPacket(3, comment.mBytes), vorbisPacket(5, setup.mBytes)}, 1, 0);
	return file;
}

void putCodebookHead(VorbisBits &aBits, uint32_t aDimensions, uint32_t aEntries)
{
	aBits.put(0x564342, 24);
	aBits.put(aDimensions, 16);
	aBits.put(aEntries, 24);
}

// Loads aBytes through every way in and checks each is refused with bounded work.
void expectRefusedCheaply(const std::vector<unsigned char> &aBytes, const std::string &aWhat)
{
	const size_t bound = REFUSED_OPEN_HEAP_PER_BYTE * aBytes.size();
	Wav wav;
	EXPECT_EQ(wav.loadMem(aBytes.data(), (unsigned int)aBytes.size(), false, false), FILE_LOAD_FAILED) << aWhat;
	EXPECT_LE(vorbisLastOpenHeapBytes(), bound) << aWhat << ": Wav";
	WavStream stream;
	EXPECT_EQ(stream.loadMem(aBytes.data(), (unsigned int)aBytes.size(), false, false), FILE_LOAD_FAILED) << aWhat;
	EXPECT_LE(vorbisLastOpenHeapBytes(), bound) << aWhat << ": WavStream";
	MemoryFile file;
	ASSERT_EQ(file.useMemory(aBytes.data(), (unsigned int)aBytes.size()), NO_ERROR);
	EXPECT_EQ(stream.loadFile(&file), FILE_LOAD_FAILED) << aWhat;
	EXPECT_LE(vorbisLastOpenHeapBytes(), bound) << aWhat << ": WavStream from a File";
}
} // namespace

TEST(VorbisSetup, AnHonestStreamOpensAndTheMeasureSeesItsTables)
{
	TempDir dir;
	Fixture fx = makeFixture(dir.file("a.ogg"), FIX_OGG, 2, 22050, 2000);
	Wav wav;
	ASSERT_EQ(wav.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), false, false), NO_ERROR);
	EXPECT_GT(vorbisLastOpenHeapBytes(), 4096u); // the codebooks' tables
	EXPECT_EQ(wav.mSampleCount, 2000u);
}

// Found by fuzzing: a damaged 6 KB file whose fourth codebook claims 16.7 million entries in one
// run of one length, and an invalid lookup type after them.
TEST(VorbisSetup, TheDamagedFileFromFuzzingIsRefusedCheaply)
{
	const std::string path = std::string(CANTABO_TEST_SOURCE_DIR) + "/fixtures/slow-vorbis-setup.ogg";
	std::vector<unsigned char> bytes = readBytes(path);
	ASSERT_GT(bytes.size(), 5000u) << path;
	expectRefusedCheaply(bytes, "slow-vorbis-setup.ogg");
	Wav wav;
	EXPECT_EQ(wav.load(path.c_str()), FILE_LOAD_FAILED);
	EXPECT_LE(vorbisLastOpenHeapBytes(), REFUSED_OPEN_HEAP_PER_BYTE * bytes.size());
	WavStream stream;
	EXPECT_EQ(stream.load(path.c_str()), FILE_LOAD_FAILED);
	EXPECT_LE(vorbisLastOpenHeapBytes(), REFUSED_OPEN_HEAP_PER_BYTE * bytes.size());
}

TEST(VorbisSetup, CodebooksThatClaimMoreThanTheStreamHoldsAreRefusedCheaply)
{
	struct Case
	{
		const char *mWhat;
		void (*mCodebooks)(VorbisBits &);
	};
	const Case cases[] = {
		{"an ordered codebook of 2^24 - 1 entries, all of one length",
			[](VorbisBits &aBits) {
				aBits.put(0, 8); // one codebook
				putCodebookHead(aBits, 1, 0xFFFFFF);
				aBits.put(1, 1);         // ordered
				aBits.put(23, 5);        // length 24
				aBits.put(0xFFFFFF, 24); // one run of every entry
				aBits.put(0, 4);         // scalar
			}},
		{"vectors of 65535 values for 900 entries",
			[](VorbisBits &aBits) {
				aBits.put(0, 8);
				putCodebookHead(aBits, 65535, 900);
				aBits.put(0, 1); // lengths one by one
				aBits.put(0, 1); // not sparse
				for (int e = 0; e < 900; e++)
					aBits.put(9, 5); // length 10
				aBits.put(1, 4);     // a lattice of values
				aBits.put(0, 32);
				aBits.put(0, 32);
				aBits.put(0, 4); // one bit each
				aBits.put(0, 1);
				aBits.put(1, 1); // one value: 1^65535 <= 900 < 2^65535
			}},
		{"codeword lengths running past the end of the packet",
			[](VorbisBits &aBits) {
				aBits.put(0, 8);
				putCodebookHead(aBits, 1, 20000);
				aBits.put(0, 1);
				aBits.put(0, 1);
				for (int e = 0; e < 100; e++)
					aBits.put(14, 5);
			}},
		{"a lookup type that does not exist",
			[](VorbisBits &aBits) {
				aBits.put(0, 8);
				putCodebookHead(aBits, 1, 4);
				aBits.put(0, 1);
				aBits.put(0, 1);
				for (int e = 0; e < 4; e++)
					aBits.put(1, 5); // length 2
				aBits.put(11, 4);
			}},
	};
	for (const Case &c : cases)
		expectRefusedCheaply(craftedStream(c.mCodebooks), c.mWhat);
}

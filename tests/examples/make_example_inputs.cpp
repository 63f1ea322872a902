// Writes the files the examples play, into the folder given: a CHIPTUNE dump of a TED tone and a
// small ProTracker module.
//   make_example_inputs FOLDER
#include "cantabo_chipsound.h"
#include "cantabo_mod_fixture.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// A word that writes aValue to TED register aRegister (the TED's registers follow the SID's 64).
uint16_t ted(unsigned int aRegister, unsigned int aValue) { return (uint16_t)(((0x40 + aRegister) << 8) | aValue); }
constexpr uint16_t WAIT = 0x8000; // a word that waits its low 15 bits of samples

template <class Bytes>
bool writeFile(const std::string &aPath, const Bytes &aBytes)
{
	std::ofstream out(aPath, std::ios::binary);
	out.write((const char *)aBytes.data(), (std::streamsize)aBytes.size());
	return bool(out);
}
} // namespace

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
		return 2;
	}
	const std::string folder = argv[1];
	// TED channel 1 at about 440 Hz, volume 8, then a long wait; the dump loops.
	const unsigned int frequency = 770;
	const std::vector<uint16_t> words = {
		ted(0, frequency & 0xFF), ted(4, frequency >> 8), ted(3, 0x18), (uint16_t)(WAIT | 0x7FFF)};
	bool ok = writeFile(folder + "/tone.dump", ChipTest::makeDump(ChipTest::DumpHeader(), words)) &&
		writeFile(folder + "/song.mod", ModFixture::makeModule());
	return ok ? 0 : 1;
}

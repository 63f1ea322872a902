// A tiny four-channel ProTracker module written byte by byte: one looped sample holding one cycle
// of a sine, two notes an octave apart in the first two channels, then a pattern break that ends
// the song.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ModFixture
{
constexpr unsigned int SAMPLE_BYTES = 32;      // one cycle of the waveform
constexpr unsigned int FIRST_PERIOD = 428;     // the first note, rows 0 to 3
constexpr unsigned int SECOND_PERIOD = 214;    // an octave higher, rows 4 to 7
constexpr unsigned int SECOND_ROW = 4;
constexpr unsigned int BREAK_ROW = 7;          // the last row played
constexpr double ROW_SECONDS = 6 * 2.5 / 125;  // speed 6 ticks of 2.5 / 125 s at the default tempo
constexpr double SONG_SECONDS = (BREAK_ROW + 1) * ROW_SECONDS;
constexpr double PAL_HALF_CLOCK = 7093789.2 / 2; // an Amiga plays a sample at this / period per second

// The pitch a note of aPeriod has: one waveform cycle per SAMPLE_BYTES sample bytes.
inline double notePitch(unsigned int aPeriod) { return PAL_HALF_CLOCK / aPeriod / SAMPLE_BYTES; }

inline std::vector<unsigned char> makeModule()
{
	std::vector<unsigned char> m(1084 + 1024 + SAMPLE_BYTES, 0);
	const char title[] = "cantabo test";
	memcpy(m.data(), title, sizeof title - 1);
	// Sample 1's header at byte 20: name (22), length in words (big-endian), finetune, volume,
	// loop start and loop length in words.
	unsigned char *s = m.data() + 20;
	memcpy(s, "sine", 4);
	s[22] = 0;
	s[23] = SAMPLE_BYTES / 2;
	s[24] = 0;
	s[25] = 64;
	s[26] = 0;
	s[27] = 0;
	s[28] = 0;
	s[29] = SAMPLE_BYTES / 2;
	// The other 30 samples are empty, with the usual loop length of one word.
	for (unsigned int i = 1; i < 31; i++)
		m[20 + 30 * i + 29] = 1;
	m[950] = 1;   // one position in the song
	m[951] = 127; // the customary restart byte
	// Order table (128 bytes from 952) all pattern 0; the tag at 1080.
	memcpy(m.data() + 1080, "M.K.", 4);
	// Pattern 0: 64 rows of 4 channels of 4 bytes.
	auto cell = [&m](unsigned int aRow, unsigned int aChannel, unsigned int aSample, unsigned int aPeriod,
	                unsigned int aEffect, unsigned int aParam) {
		unsigned char *c = m.data() + 1084 + (aRow * 4 + aChannel) * 4;
		c[0] = (unsigned char)((aSample & 0xF0) | ((aPeriod >> 8) & 0x0F));
		c[1] = (unsigned char)(aPeriod & 0xFF);
		c[2] = (unsigned char)(((aSample & 0x0F) << 4) | (aEffect & 0x0F));
		c[3] = (unsigned char)aParam;
	};
	for (unsigned int ch = 0; ch < 2; ch++)
	{
		cell(0, ch, 1, FIRST_PERIOD, 0, 0);
		cell(SECOND_ROW, ch, 1, SECOND_PERIOD, 0, 0);
	}
	cell(BREAK_ROW, 3, 0, 0, 0xD, 0); // pattern break: no position follows, so the song ends
	// The sample: signed 8-bit.
	for (unsigned int i = 0; i < SAMPLE_BYTES; i++)
		m[1084 + 1024 + i] = (unsigned char)(int8_t)std::lround(100 * std::sin(2 * M_PI * i / SAMPLE_BYTES));
	return m;
}

inline bool writeFile(const std::string &aPath, const std::vector<unsigned char> &aBytes)
{
	FILE *f = fopen(aPath.c_str(), "wb");
	if (!f)
		return false;
	bool ok = fwrite(aBytes.data(), 1, aBytes.size(), f) == aBytes.size();
	return fclose(f) == 0 && ok;
}
} // namespace ModFixture

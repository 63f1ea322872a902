// Writes a small seed set for the loader fuzz targets: a short chirp in each format the loaders
// read, mono and stereo; a tiny tracker module; an effect parameter file of each version.
#include "../tests/support/cantabo_mod_fixture.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
void writeBytes(const std::string &aPath, const std::vector<unsigned char> &aBytes)
{
	FILE *f = fopen(aPath.c_str(), "wb");
	if (!f)
		return;
	fwrite(aBytes.data(), 1, aBytes.size(), f);
	fclose(f);
}

// A "CHIPTUNE" register dump stored unpacked: aKind 0 for the SID and TED, 1 for the AY chips.
std::vector<unsigned char> chiptune(unsigned char aKind, unsigned char aFlags, const std::vector<unsigned int> &aWords)
{
	// The header takes 28 bytes, the same number it stores right after the signature, and the
	// words follow directly.
	std::vector<unsigned char> f = {'C', 'H', 'I', 'P', 'T', 'U', 'N', 'E', 28, 0, aKind, aFlags};
	const unsigned int bytes = (unsigned int)aWords.size() * 2;
	// Only the low 16 bits of the byte count are written, so a dump has to stay below 65536 bytes;
	// the 12 words of tune.ay give 24.
	f.insert(f.end(), {1, 0, (unsigned char)(bytes & 0xFF), (unsigned char)(bytes >> 8), 0, 0, 2, 0});
	f.insert(f.end(), {50, 0, 0, 0, 0x58, 0x13, 0x1B, 0}); // 50 ticks a second, 1773400 Hz
	for (unsigned int w : aWords)
		f.insert(f.end(), {(unsigned char)(w & 0xFF), (unsigned char)(w >> 8)});
	return f;
}

// Small register dumps and a Monotone song for the chip players' fuzz targets.
void writeChipSeeds(const std::string &aFolder)
{
	writeBytes(aFolder + "/tune.tsd", chiptune(0, 0x11, {0x180F, 0x0509, 0x06F8, 0x0034, 0x0112, 0x0421, 0x4000 | 0x80,
										0x4401, 0x4338, 0x8000 | 2000, 0x0420, 0x0441, 0x1741, 0x1620, 0x8000 | 3000}));
	// The high byte picks the register and the low byte is its value, so 0x0736 puts 0x36 into
	// register 7. The 0x1000 words go to the second chip, and each 0x8000 | 5 waits five ticks, a
	// tenth of a second at 50 a second.
	writeBytes(aFolder + "/tune.ay", chiptune(1, 0x01, {0x0064, 0x0100, 0x0736, 0x080F, 0x0910, 0x0B40, 0x0D0E,
										0x8000 | 5, 0x1000 | 0x0050, 0x1000 | 0x0A0C, 0x1000 | 0x0738, 0x8000 | 5}));
	// The signature is a length byte followed by its eight letters.
	std::vector<unsigned char> song = {0x08, 'M', 'O', 'N', 'O', 'T', 'O', 'N', 'E'};
	song.resize(9 + 82, 0);
	song.insert(song.end(), {1, 2, 2, 2});
	std::vector<unsigned char> orders(256, 255);
	orders[0] = 0;
	orders[1] = 1;
	song.insert(song.end(), orders.begin(), orders.end());
	for (unsigned int c = 0; c < 2 * 64 * 2; c++)
	{
		// Every ninth cell is filled and the others stay 0. Three fields share 16 bits without
		// overlapping: the top one reaches at most 69, which fits above bit 9. For c = 9 they are
		// 49, 1 and 63, giving 0x627F, stored as 7F 62.
		const unsigned int cell = (c % 9 == 0) ? ((40 + c % 30) << 9 | (c % 8) << 6 | (c * 7) % 64) : 0;
		song.insert(song.end(), {(unsigned char)(cell & 0xFF), (unsigned char)(cell >> 8)});
	}
	writeBytes(aFolder + "/song.mon", song);
}
} // namespace

int main(int aArgc, char **aArgv)
{
	// The folder must already exist, since nothing here creates it.
	if (aArgc != 2)
	{
		fprintf(stderr, "usage: %s DIR\n", aArgv[0]);
		return 2;
	}
	struct Seed
	{
		const char *mName;
		int mFormat;
		int mChannels;
		int mRate;
	};
	const Seed seeds[] = {
		{"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000},
		{"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 11025},
		{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000},
		{"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000},
		{"sound.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000},
		{"sound.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000},
		{"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 11025},
		{"sound.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 8000},
	};
	for (const Seed &s : seeds)
	{
		SF_INFO info = {};
		info.channels = s.mChannels;
		info.samplerate = s.mRate;
		info.format = s.mFormat;
		std::string path = std::string(aArgv[1]) + "/" + s.mName;
		SNDFILE *out = sf_open(path.c_str(), SFM_WRITE, &info);
		// A libsndfile built without one of the encoders costs only that seed; the others are
		// still written.
		if (!out)
		{
			fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
			continue;
		}
		const int frames = s.mRate / 10;
		std::vector<float> data((size_t)frames * s.mChannels);
		// Samples are interleaved. The squared term makes the pitch rise, and the second channel
		// starts at twice the first one's frequency. At 8000 Hz the first channel climbs from
		// about 25 to 127 Hz.
		for (int i = 0; i < frames; i++)
			for (int c = 0; c < s.mChannels; c++)
				data[(size_t)i * s.mChannels + c] = 0.5f * (float)std::sin(0.02 * i * (1 + c) + 0.00005 * i * i);
		// This call counts frames, not single samples, so the channel count is not multiplied in.
		sf_writef_float(out, data.data(), frames);
		sf_close(out);
	}
	ModFixture::writeFile(std::string(aArgv[1]) + "/tiny.mod", ModFixture::makeModule());
	// Effect parameters: version, wave, (sound volume in 102), then floats and the filter byte.
	for (int version = 100; version <= 102; version++)
	{
		std::vector<unsigned char> bytes;
		auto put = [&bytes](uint32_t aValue) {
			// Shifting puts the lowest byte first whatever the byte order of the host.
			for (int k = 0; k < 4; k++)
				bytes.push_back((unsigned char)(aValue >> (8 * k)));
		};
		auto putFloat = [&put](float aValue) {
			uint32_t bits;
			memcpy(&bits, &aValue, 4);
			put(bits);
		};
		put((uint32_t)version);
		put(0);
		if (version == 102)
			putFloat(0.5f);
		// The float counts depend on the version, so the files come to 89, 101 and 105 bytes for
		// 100, 101 and 102.
		const int before = version >= 101 ? 13 : 12, after = version >= 101 ? 10 : 8;
		for (int i = 0; i < before; i++)
			putFloat(0.05f * (float)(i % 7) + 0.1f);
		bytes.push_back(1);
		for (int i = 0; i < after; i++)
			putFloat(i == 1 ? 1.0f : 0.03f * (float)i);
		ModFixture::writeFile(std::string(aArgv[1]) + "/params" + std::to_string(version) + ".sfx", bytes);
	}
	writeChipSeeds(aArgv[1]);
	return 0;
}

// Sound files made by the tests themselves: a chord of sines per channel, written with libsndfile in
// each format the loaders read, with the samples a lossless decoder must give back.
#pragma once

#include "cantabo_temp_dir.h"
#include "cantabo_types.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace CantaboTest
{
enum FixtureFormat
{
	FIX_WAV16,
	FIX_WAV24,
	FIX_WAVFLOAT,
	FIX_FLAC16,
	FIX_OGG,
	FIX_MP3
};

inline const char *fixtureName(FixtureFormat aFormat)
{
	static const char *const names[] = {"wav16", "wav24", "wavfloat", "flac16", "ogg", "mp3"};
	return names[aFormat];
}

inline bool fixtureLossless(FixtureFormat aFormat) { return aFormat != FIX_OGG && aFormat != FIX_MP3; }

// Channel c carries a sine of its own frequency and level, so swapped or mixed channels show.
inline double fixtureSignal(unsigned long aFrame, unsigned int aChannel, unsigned int aRate)
{
	double f = 330.0 * (aChannel + 1) + 55.0 * aChannel * aChannel;
	double level = 0.5 - 0.04 * aChannel;
	return level * std::sin(2.0 * M_PI * f * (double)aFrame / aRate);
}

struct Fixture
{
	std::vector<unsigned char> mBytes;
	// What a lossless decoder gives back (the signal itself for lossy formats), non-interleaved:
	// sample i of channel c is mExpected[c * mFrames + i].
	std::vector<float> mExpected;
	unsigned int mChannels = 0;
	unsigned int mRate = 0;
	unsigned long mFrames = 0;
};


inline std::vector<unsigned char> readBytes(const std::string &aPath)
{
	std::ifstream in(aPath, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string &aPath, const std::vector<unsigned char> &aBytes)
{
	std::ofstream out(aPath, std::ios::binary);
	out.write((const char *)aBytes.data(), (std::streamsize)aBytes.size());
}

// Writes the chord to aPath in aFormat and returns its bytes and expected samples.
inline Fixture makeFixture(const std::string &aPath, FixtureFormat aFormat, unsigned int aChannels, unsigned int aRate,
	unsigned long aFrames)
{
	static const int formats[] = {
		SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
		SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III};
	Fixture fx;
	fx.mChannels = aChannels;
	fx.mRate = aRate;
	fx.mFrames = aFrames;
	fx.mExpected.resize((size_t)aChannels * aFrames);
	SF_INFO info = {};
	info.channels = (int)aChannels;
	info.samplerate = (int)aRate;
	info.format = formats[aFormat];
	SNDFILE *out = sf_open(aPath.c_str(), SFM_WRITE, &info);
	EXPECT_NE(out, nullptr) << sf_strerror(nullptr);
	if (!out)
		return fx;
	if (aFormat == FIX_WAV16 || aFormat == FIX_FLAC16)
	{
		std::vector<short> data((size_t)aChannels * aFrames);
		for (unsigned long i = 0; i < aFrames; i++)
			for (unsigned int c = 0; c < aChannels; c++)
			{
				short s = (short)std::lround(fixtureSignal(i, c, aRate) * 32767.0);
				data[i * aChannels + c] = s;
				fx.mExpected[c * aFrames + i] = s / 32768.0f;
			}
		sf_writef_short(out, data.data(), (sf_count_t)aFrames);
	}
	else if (aFormat == FIX_WAV24)
	{
		std::vector<int> data((size_t)aChannels * aFrames);
		for (unsigned long i = 0; i < aFrames; i++)
			for (unsigned int c = 0; c < aChannels; c++)
			{
				long s = std::lround(fixtureSignal(i, c, aRate) * 8388607.0);
				data[i * aChannels + c] = (int)(s * 256);
				fx.mExpected[c * aFrames + i] = (float)(s / 8388608.0);
			}
		sf_writef_int(out, data.data(), (sf_count_t)aFrames);
	}
	else
	{
		std::vector<float> data((size_t)aChannels * aFrames);
		for (unsigned long i = 0; i < aFrames; i++)
			for (unsigned int c = 0; c < aChannels; c++)
			{
				float s = (float)fixtureSignal(i, c, aRate);
				data[i * aChannels + c] = s;
				fx.mExpected[c * aFrames + i] = s;
			}
		sf_writef_float(out, data.data(), (sf_count_t)aFrames);
	}
	sf_close(out);
	fx.mBytes = readBytes(aPath);
	return fx;
}

// A copy of aBytes made with new[], as a caller hands a block to a loader.
inline unsigned char *newBlock(const std::vector<unsigned char> &aBytes)
{
	unsigned char *block = new unsigned char[aBytes.size()];
	std::copy(aBytes.begin(), aBytes.end(), block);
	return block;
}

// Normalised correlation of two equally long runs.
inline double correlation(const float *aA, const float *aB, size_t aCount)
{
	double ab = 0, aa = 0, bb = 0;
	for (size_t i = 0; i < aCount; i++)
	{
		ab += (double)aA[i] * aB[i];
		aa += (double)aA[i] * aA[i];
		bb += (double)aB[i] * aB[i];
	}
	if (aa == 0 || bb == 0)
		return 0;
	return ab / std::sqrt(aa * bb);
}

// Checks aCount decoded samples of one channel against the expected ones from aFrom on: equal for
// lossless formats, closely correlated for lossy ones.
inline void expectChannelMatches(const Fixture &aFx, FixtureFormat aFormat, unsigned int aChannel, const float *aGot,
	unsigned long aFrom, unsigned long aCount, const std::string &aWhat)
{
	const float *want = aFx.mExpected.data() + (size_t)aChannel * aFx.mFrames + aFrom;
	if (fixtureLossless(aFormat))
	{
		unsigned long bad = 0, first = 0;
		for (unsigned long i = 0; i < aCount; i++)
			if (aGot[i] != want[i] && bad++ == 0)
				first = i;
		EXPECT_EQ(bad, 0u) << aWhat << " channel " << aChannel << ": first difference at " << aFrom + first
						   << " (" << aGot[first] << " against " << want[first] << ")";
	}
	else
	{
		// Leave out the edges, where encoders fade in and out.
		unsigned long skip = aCount > 4000 ? 1000 : aCount / 4;
		double r = correlation(aGot + skip, want + skip, aCount - 2 * skip);
		EXPECT_GT(r, 0.98) << aWhat << " channel " << aChannel << " from " << aFrom;
	}
}
// Files that no loader takes, each with the result a load of it gives: the same table serves every
// loader. aGood is a loadable WAV file; aEmpty, when given, a WAV file without frames (a Wav refuses
// it; a stream opens it and plays nothing).
struct BadSoundFile
{
	const char *mWhat;
	std::vector<unsigned char> mBytes;
	Cantabo::result mResult;
};
inline std::vector<BadSoundFile> badSoundFiles(const Fixture &aGood, const Fixture *aEmpty = nullptr)
{
	const std::string text = "This is plainly not a sound file, only some words.\n";
	std::vector<BadSoundFile> files = {
		{"OggS alone", {'O', 'g', 'g', 'S'}, Cantabo::FILE_LOAD_FAILED},
		{"fLaC alone", {'f', 'L', 'a', 'C'}, Cantabo::FILE_LOAD_FAILED},
		{"text", std::vector<unsigned char>(text.begin(), text.end()), Cantabo::FILE_LOAD_FAILED},
		{"damaged RIFF", std::vector<unsigned char>(aGood.mBytes.begin(), aGood.mBytes.begin() + 20),
			Cantabo::FILE_LOAD_FAILED},
		{"RIFF header alone", std::vector<unsigned char>(aGood.mBytes.begin(), aGood.mBytes.begin() + 16),
			Cantabo::FILE_LOAD_FAILED},
		{"one byte", {0x52}, Cantabo::FILE_LOAD_FAILED},
	};
	if (aEmpty)
		files.push_back({"WAV without frames", aEmpty->mBytes, Cantabo::FILE_LOAD_FAILED});
	return files;
}

} // namespace CantaboTest

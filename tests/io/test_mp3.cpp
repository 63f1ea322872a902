// MP3 data, whole or damaged, decoded without a word on standard error; MPEG audio wrapped in a
// WAV file refused.
#include "cantabo_stderr_capture.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "cantabo_wav_fixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Cantabo;
using namespace CantaboTest;

namespace
{
// A RIFF WAVE file whose format tag says MPEG layer III around aMp3.
std::vector<unsigned char> mpegInWav(const std::vector<unsigned char> &aMp3, uint32_t aRate)
{
	std::vector<unsigned char> fmt = {0x55, 0, 1, 0};
	for (uint32_t v : {aRate, 16000u})
		for (int k = 0; k < 4; k++)
			fmt.push_back((unsigned char)(v >> (8 * k)));
	const unsigned char rest[] = {1, 0, 0, 0, 12, 0, 1, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0};
	fmt.insert(fmt.end(), rest, rest + sizeof(rest));
	std::vector<unsigned char> body = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', (unsigned char)fmt.size(), 0, 0, 0};
	body.insert(body.end(), fmt.begin(), fmt.end());
	const unsigned char data[] = {'d', 'a', 't', 'a'};
	body.insert(body.end(), data, data + 4);
	for (int k = 0; k < 4; k++)
		body.push_back((unsigned char)(aMp3.size() >> (8 * k)));
	body.insert(body.end(), aMp3.begin(), aMp3.end());
	std::vector<unsigned char> file = {'R', 'I', 'F', 'F'};
	for (int k = 0; k < 4; k++)
		file.push_back((unsigned char)(body.size() >> (8 * k)));
	file.insert(file.end(), body.begin(), body.end());
	return file;
}

// Bytes of the MPEG-1 layer III frame whose header starts aFile, or 0 for another header.
size_t firstFrameBytes(const std::vector<unsigned char> &aFile)
{
	static const unsigned int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
	static const unsigned int rates[4] = {44100, 48000, 32000, 0};
	if (aFile.size() < 4 || aFile[0] != 0xFF || (aFile[1] & 0xFE) != 0xFA)
		return 0;
	unsigned int bitrate = kbps[aFile[2] >> 4], rate = rates[(aFile[2] >> 2) & 3];
	return rate ? 144000 * bitrate / rate + ((aFile[2] >> 1) & 1) : 0;
}

// Plays a voice of aSource to its end (or a bound), seeking and restarting on the way.
unsigned long playThrough(AudioSource &aSource)
{
	std::unique_ptr<AudioSourceInstance> voice(aSource.makeInstance());
	voice->init(aSource, 0);
	static float block[512 * 8];
	static float scratch[4096];
	unsigned long delivered = 0;
	for (int b = 0; b < 400 && !voice->hasFinished(); b++)
	{
		delivered += voice->getAudio(block, 512, 512);
		if (b == 3)
			voice->seek(0.3, scratch, 4096);
		if (b == 6)
			voice->restart();
	}
	return delivered;
}
} // namespace

TEST(Mp3, DamagedDataIsDecodedWithoutAWordOnStandardError)
{
	TempDir dir;
	Fixture fx = makeFixture(dir.file("a.mp3"), FIX_MP3, 2, 44100, 44100);
	ASSERT_GT(fx.mBytes.size(), 2000u);
	std::vector<unsigned char> scrambled = fx.mBytes;
	for (size_t i = 400; i < scrambled.size(); i += 37)
		scrambled[i] ^= 0x5A;
	std::vector<unsigned char> headers; // a frame header repeated, with no frame behind it
	for (int k = 0; k < 3; k++)
		headers.insert(headers.end(), {0xFF, 0xFB, 0x90, 0x64});
	std::vector<unsigned char> half(fx.mBytes.begin(), fx.mBytes.begin() + fx.mBytes.size() / 2);
	// The encoder's first frame holds no sound, only the stream's length: alone, it is an MP3 of
	// no samples.
	const size_t infoFrame = firstFrameBytes(fx.mBytes);
	ASSERT_GT(infoFrame, 100u);
	std::vector<unsigned char> infoOnly(fx.mBytes.begin(), fx.mBytes.begin() + infoFrame);
	struct Case
	{
		const char *mWhat;
		std::vector<unsigned char> mBytes;
		bool mLoads;
	};
	const Case cases[] = {
		{"frame headers alone", headers, false},
		{"scrambled frames", scrambled, true},
		{"cut in half", half, true},
		{"the encoder's Info frame alone", infoOnly, false},
		{"scrambled MPEG audio in a WAV file", mpegInWav(scrambled, 44100), false},
		{"MPEG audio in a WAV file", mpegInWav(fx.mBytes, 44100), false},
	};
	for (const Case &c : cases)
	{
		StderrCapture capture;
		ASSERT_TRUE(capture.valid());
		Wav wav;
		result wavResult = wav.loadMem(c.mBytes.data(), (unsigned int)c.mBytes.size(), false, false);
		unsigned long wavPlayed = wavResult == NO_ERROR ? playThrough(wav) : 0;
		WavStream stream;
		result streamResult = stream.loadMem(c.mBytes.data(), (unsigned int)c.mBytes.size(), false, false);
		unsigned long streamPlayed = streamResult == NO_ERROR ? playThrough(stream) : 0;
		EXPECT_EQ(capture.text(), "") << c.mWhat;
		EXPECT_EQ(wavResult, c.mLoads ? NO_ERROR : FILE_LOAD_FAILED) << c.mWhat;
		EXPECT_EQ(streamResult, c.mLoads ? NO_ERROR : FILE_LOAD_FAILED) << c.mWhat;
		if (c.mLoads)
		{
			EXPECT_GT(wavPlayed, 0u) << c.mWhat;
			EXPECT_GT(streamPlayed, 0u) << c.mWhat;
			EXPECT_EQ(stream.mSampleCount, wav.mSampleCount) << c.mWhat; // counted alike
		}
	}
}

// An MP3 voice jumps: without any scratch to decode into, a seek still lands on the sample, and
// the samples from there are those of a straight play. They agree to the last bits on x86-64; the
// decoder's vector synthesis on ARM rounds a little differently depending on where in its filter
// history a frame lands, so they agree to well below one 16-bit step there.
constexpr float SEEK_SAMPLE_TOLERANCE = 1e-6f;
TEST(Mp3, AStreamVoiceJumpsToTheExactSample)
{
	TempDir dir;
	const unsigned long frames = 88200;
	Fixture fx = makeFixture(dir.file("a.mp3"), FIX_MP3, 2, 44100, frames);
	WavStream stream;
	ASSERT_EQ(stream.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), false, false), NO_ERROR);
	ASSERT_EQ(stream.mSampleCount, frames);
	Wav wav; // the whole decode, as a straight play gives it
	ASSERT_EQ(wav.loadMem(fx.mBytes.data(), (unsigned int)fx.mBytes.size(), false, false), NO_ERROR);
	ASSERT_EQ(wav.mSampleCount, frames);
	std::unique_ptr<AudioSourceInstance> voice(stream.makeInstance());
	voice->init(stream, 0);
	const double seconds[] = {1.5, 0.25, 1.9999, 0.0, 0.61};
	for (double t : seconds)
	{
		const unsigned int sample = (unsigned int)(t * 44100);
		ASSERT_EQ(voice->seek(t, nullptr, 0), NO_ERROR) << t;
		EXPECT_EQ(((WavStreamInstance *)voice.get())->mOffset, sample) << t;
		float block[2 * 512];
		unsigned int n = voice->getAudio(block, 512, 512);
		ASSERT_EQ(n, std::min(512u, (unsigned int)(frames - sample))) << t;
		for (unsigned int c = 0; c < 2; c++)
			for (unsigned int i = 0; i < n; i++)
				ASSERT_NEAR(block[c * 512 + i], wav.mData[c * frames + sample + i], SEEK_SAMPLE_TOLERANCE)
					<< t << " channel " << c << " sample " << i;
	}
}

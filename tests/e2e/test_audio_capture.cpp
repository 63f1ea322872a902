// The capture set-ups themselves: what a program writes to ALSA's "default" arrives unchanged.
#include "cantabo_audio_capture.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace CantaboTest;

namespace
{
// A stereo test signal whose every frame differs: a slow ramp on the left, its negation on the right.
std::vector<int16_t> rampFrames(unsigned int aFrames)
{
	std::vector<int16_t> v(aFrames * 2);
	for (unsigned int i = 0; i < aFrames; i++)
	{
		v[2 * i] = (int16_t)(1000 + (i % 20000));
		v[2 * i + 1] = (int16_t)-(1000 + (i % 20000));
	}
	return v;
}

// Plays aSamples on ALSA "default" as interleaved 16-bit stereo at 44100 Hz; "" or an error text.
std::string playOnDefault(const std::vector<int16_t> &aSamples)
{
	snd_pcm_t *pcm = nullptr;
	int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
	if (err < 0)
		return std::string("snd_pcm_open: ") + snd_strerror(err);
	err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, 44100, 0, 100000);
	if (err < 0)
	{
		snd_pcm_close(pcm);
		return std::string("snd_pcm_set_params: ") + snd_strerror(err);
	}
	size_t frames = aSamples.size() / 2, done = 0;
	while (done < frames)
	{
		snd_pcm_sframes_t n = snd_pcm_writei(pcm, aSamples.data() + 2 * done, frames - done);
		if (n < 0)
			n = snd_pcm_recover(pcm, (int)n, 1);
		if (n < 0)
		{
			snd_pcm_close(pcm);
			return std::string("snd_pcm_writei: ") + snd_strerror((int)n);
		}
		done += (size_t)n;
	}
	snd_pcm_drain(pcm);
	snd_pcm_close(pcm);
	return "";
}

// Where aPlayed appears in aCaptured (frame index), or -1.
long findFrames(const CapturedAudio &aCaptured, const std::vector<int16_t> &aPlayed)
{
	size_t first = aCaptured.firstFrameAbove(0);
	if (first >= aCaptured.frames() || aCaptured.mChannels != 2)
		return -1;
	size_t n = aPlayed.size();
	if (first * 2 + n > aCaptured.mSamples.size())
		return -1;
	return std::equal(aPlayed.begin(), aPlayed.end(), aCaptured.mSamples.begin() + first * 2) ? (long)first : -1;
}

void writeBytes(const std::string &aPath, const std::vector<unsigned char> &aBytes)
{
	std::ofstream(aPath, std::ios::binary).write((const char *)aBytes.data(), (std::streamsize)aBytes.size());
}

std::vector<unsigned char> wavHeader(uint32_t aRiffSize, uint32_t aDataSize, uint16_t aChannels, uint16_t aBits)
{
	auto put32 = [](std::vector<unsigned char> &v, uint32_t x) {
		for (int i = 0; i < 4; i++)
			v.push_back((unsigned char)(x >> (8 * i)));
	};
	auto put16 = [](std::vector<unsigned char> &v, uint16_t x) {
		v.push_back((unsigned char)x);
		v.push_back((unsigned char)(x >> 8));
	};
	std::vector<unsigned char> v = {'R', 'I', 'F', 'F'};
	put32(v, aRiffSize);
	for (char c : std::string("WAVEfmt "))
		v.push_back((unsigned char)c);
	put32(v, 16);
	put16(v, 1);
	put16(v, aChannels);
	put32(v, 22050);
	put32(v, 22050u * aChannels * aBits / 8);
	put16(v, (uint16_t)(aChannels * aBits / 8));
	put16(v, aBits);
	for (char c : std::string("data"))
		v.push_back((unsigned char)c);
	put32(v, aDataSize);
	return v;
}
} // namespace

TEST(AudioCapture, PulseCaptureRecordsWhatIsPlayedExactly)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	ASSERT_TRUE(pulse.startRecording()) << pulse.error();
	std::vector<int16_t> played = rampFrames(22050);
	ASSERT_EQ("", playOnDefault(played));
	usleep(200000); // let the monitor pass on the tail
	CapturedAudio got = pulse.stopRecording();
	ASSERT_TRUE(got.mValid) << got.mError;
	EXPECT_EQ(2u, got.mChannels);
	EXPECT_EQ(44100u, got.mSamplerate);
	EXPECT_GE(findFrames(got, played), 0) << "the ramp did not arrive unchanged; " << got.frames() << " frames";
}

TEST(AudioCapture, FileCaptureWritesWhatIsPlayed)
{
	FileCapture file;
	ASSERT_TRUE(file.valid());
	std::vector<int16_t> played = rampFrames(4096);
	ASSERT_EQ("", playOnDefault(played));
	CapturedAudio got = file.read();
	ASSERT_TRUE(got.mValid) << got.mError;
	EXPECT_EQ(2u, got.mChannels);
	EXPECT_EQ(44100u, got.mSamplerate);
	ASSERT_EQ(played.size(), got.mSamples.size());
	EXPECT_TRUE(std::equal(played.begin(), played.end(), got.mSamples.begin()));
}

TEST(AudioCapture, NoDeviceCannotBeOpened)
{
	NoDevice none;
	ASSERT_TRUE(none.valid());
	snd_pcm_t *pcm = nullptr;
	EXPECT_LT(snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0), 0);
}

TEST(AudioCapture, SetUpsUseAPrivateHomeAndRestoreIt)
{
	const char *before = getenv("HOME");
	std::string old = before ? before : "";
	std::string folder;
	{
		FileCapture file;
		folder = file.home();
		EXPECT_EQ(folder, getenv("HOME"));
		EXPECT_EQ(folder, getenv("XDG_RUNTIME_DIR"));
		EXPECT_EQ(0, access((folder + "/.asoundrc").c_str(), R_OK));
	}
	EXPECT_EQ(old, getenv("HOME") ? getenv("HOME") : "");
	EXPECT_NE(0, access(folder.c_str(), F_OK)) << "folder left behind";
}

// Streaming writers leave 0 or 0xFFFFFFFF as the sizes; a stated size shorter than the file holds.
TEST(AudioCapture, WavReaderHandlesStreamedHeaderSizes)
{
	struct Case
	{
		uint32_t riff, data;
		size_t expectedSamples;
	} cases[] = {
		{44, 8, 4},                  // exact sizes
		{0, 0, 6},                   // sizes never written: to the end
		{0xFFFFFFFF, 0xFFFFFFFF, 6}, // sizes left at their largest
		{1000, 1000, 6},             // larger than the file
		{44, 4, 2},                  // shorter than the file: trailing bytes are not audio
	};
	ScratchHome home;
	for (const Case &c : cases)
	{
		std::vector<unsigned char> bytes = wavHeader(c.riff, c.data, 2, 16);
		for (int i = 1; i <= 6; i++)
		{
			bytes.push_back((unsigned char)(i * 1000));
			bytes.push_back((unsigned char)((i * 1000) >> 8));
		}
		bytes.push_back(0x55); // a stray odd byte is not half a sample
		writeBytes(home.file("t.wav"), bytes);
		CapturedAudio got = readWav16(home.file("t.wav"));
		ASSERT_TRUE(got.mValid) << got.mError;
		EXPECT_EQ(22050u, got.mSamplerate);
		ASSERT_EQ(c.expectedSamples, got.mSamples.size()) << "riff " << c.riff << " data " << c.data;
		EXPECT_EQ(1000, got.mSamples[0]);
		EXPECT_EQ(2000, got.at(0, 1));
	}
	writeBytes(home.file("bad.wav"), wavHeader(44, 8, 2, 8));
	EXPECT_FALSE(readWav16(home.file("bad.wav")).mValid) << "8-bit data read as 16-bit";
	writeBytes(home.file("junk.wav"), {'J', 'U', 'N', 'K'});
	EXPECT_FALSE(readWav16(home.file("junk.wav")).mValid);
}

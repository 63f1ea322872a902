// The engine's outputs without a sound device: pulling the mix (initOffline), writing it into a file
// (initRender, render), and the meter of what the output plays.
#include "cantabo_audio_capture.h"
#include "cantabo_backend_alsa.h"
#include "cantabo_engine.h"
#include "cantabo_temp_dir.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Cantabo;
using CantaboTest::CapturedAudio;
using CantaboTest::TempDir;
using CantaboTest::TestSource;

namespace
{
constexpr unsigned int RATE = 44100;
constexpr unsigned int TONE_SAMPLES = 22050; // half a second

// A square wave of amplitude aLevel, 100 samples per period: non-zero from its first sample.
TestSource::Generator square(float aLevel)
{
	return [aLevel](unsigned long long aSample, unsigned int) { return (aSample / 50) % 2 ? -aLevel : aLevel; };
}

std::string readBytes(const std::string &aPath)
{
	std::ifstream in(aPath, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderEntries(const std::string &aPath)
{
	std::vector<std::string> names;
	if (DIR *dir = opendir(aPath.c_str()))
	{
		while (dirent *entry = readdir(dir))
			if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
				names.push_back(entry->d_name);
		closedir(dir);
	}
	return names;
}

// A tone, 1.5 s of mixing, a second tone, 1 s more: the script of the render tests.
void renderTwoTones(const std::string &aPath, unsigned int aFormat)
{
	::Cantabo::Cantabo e;
	TestSource tone(square(0.5f), TONE_SAMPLES);
	ASSERT_EQ(NO_ERROR, e.initRender(aPath.c_str(), aFormat));
	EXPECT_EQ(BACKEND_RENDER, e.getBackendId());
	ASSERT_NE(0u, e.play(tone));
	ASSERT_EQ(NO_ERROR, e.render(1.5));
	ASSERT_NE(0u, e.play(tone));
	ASSERT_EQ(NO_ERROR, e.render(0.5));
	ASSERT_EQ(NO_ERROR, e.render(0.5));
	e.deinit();
}

} // namespace

// The file holds exactly the seconds mixed; each tone starts on the frame its render call put it
// at, and ends where its samples end; the same calls give the same bytes.
TEST(Render, TonesStartWhereTheRenderCallsPutThemAndTwoRunsGiveTheSameBytes)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	renderTwoTones(dir.file("a.wav"), RENDER_PCM16);
	renderTwoTones(dir.file("b.wav"), RENDER_PCM16);
	const std::string bytes = readBytes(dir.file("a.wav"));
	EXPECT_EQ(bytes, readBytes(dir.file("b.wav")));

	CapturedAudio audio = CantaboTest::readWav16(dir.file("a.wav"));
	ASSERT_TRUE(audio.mValid) << audio.mError;
	EXPECT_EQ(2u, audio.mChannels);
	EXPECT_EQ(RATE, audio.mSamplerate);
	ASSERT_EQ((size_t)(2.5 * RATE), audio.frames());
	EXPECT_EQ(44u + audio.frames() * 4, bytes.size());
	// The first tone from the first frames on, the second exactly 1.5 s after it; each as long as
	// its samples.
	const size_t first = audio.firstFrameAbove(0, 0);
	EXPECT_LE(first, 1u);
	size_t end = first;
	while (end < audio.frames() && (audio.at(end, 0) != 0 || audio.at(end, 1) != 0))
		end++;
	EXPECT_NEAR((double)TONE_SAMPLES, (double)(end - first), 1.0);
	const size_t second = audio.firstFrameAbove(0, end);
	EXPECT_EQ((size_t)(1.5 * RATE), second - first) << "the second tone starts 1.5 s after the first";
	EXPECT_NEAR((double)TONE_SAMPLES, (double)(audio.lastFrameAbove(0) + 1 - second), 2.0);
}

// Float renders hold the mix itself, as mix() gives it for the same voices.
TEST(Render, FloatRenderHoldsTheMixItself)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	renderTwoTones(dir.file("f.wav"), RENDER_FLOAT32);
	const std::string bytes = readBytes(dir.file("f.wav"));
	ASSERT_EQ(58u + (size_t)(2.5 * RATE) * 2 * 4, bytes.size());
	EXPECT_EQ(0, bytes.compare(8, 4, "WAVE"));
	EXPECT_EQ(3, (unsigned char)bytes[20]) << "IEEE float";

	::Cantabo::Cantabo e;
	TestSource tone(square(0.5f), TONE_SAMPLES);
	ASSERT_EQ(NO_ERROR, e.initOffline(FLAG_ROUNDOFF_CLIP));
	// Mixed in the blocks the render mixes: at most the buffer's 2048 frames, each call's rest last.
	std::vector<float> mixed;
	auto mixIn = [&](unsigned int aFrames) {
		for (unsigned int done = 0; done < aFrames; done += 2048)
		{
			std::vector<float> block = CantaboTest::mixFrames(e, std::min(2048u, aFrames - done));
			mixed.insert(mixed.end(), block.begin(), block.end());
		}
	};
	e.play(tone);
	mixIn((unsigned int)(1.5 * RATE));
	e.play(tone);
	mixIn(RATE / 2);
	mixIn(RATE / 2);
	ASSERT_EQ(0, std::memcmp(bytes.data() + 58, mixed.data(), mixed.size() * sizeof(float)));
}

// Nothing has the file's name before the render is finished; a failed write leaves nothing behind.
TEST(Render, TheFileGetsItsNameOnlyWhenFinished)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	const std::string path = dir.file("song.wav");
	{
		::Cantabo::Cantabo e;
		ASSERT_EQ(NO_ERROR, e.initRender(path.c_str()));
		EXPECT_STREQ(path.c_str(), e.getBackendDevice());
		ASSERT_EQ(NO_ERROR, e.render(0.25));
		struct stat status;
		EXPECT_NE(0, stat(path.c_str(), &status)) << "the file has its name while it is written";
		const std::vector<std::string> during = folderEntries(dir.path());
		ASSERT_EQ(1u, during.size());
		EXPECT_EQ(0u, during[0].find(".song.wav.")) << during[0];
	} // the destructor finishes it
	EXPECT_EQ(std::vector<std::string>{"song.wav"}, folderEntries(dir.path()));
	EXPECT_EQ(44u + (size_t)(0.25 * RATE) * 4, readBytes(path).size());
}

// Refused requests change nothing and create nothing.
TEST(Render, RefusedRequests)
{
	TempDir dir;
	ASSERT_TRUE(dir.valid());
	const std::string missing = dir.file("no/such/folder/x.wav");
	const std::string good = dir.file("x.wav");
	struct Case
	{
		const char *what;
		const char *path;
		unsigned int format, rate, frames, channels;
		result expected;
	} cases[] = {
		{"folder that does not exist", missing.c_str(), RENDER_PCM16, 0, 0, 2, FILE_NOT_FOUND},
		{"a folder's name", dir.path().c_str(), RENDER_PCM16, 0, 0, 2, FILE_NOT_FOUND},
		{"no name", "", RENDER_PCM16, 0, 0, 2, INVALID_PARAMETER},
		{"unknown format", good.c_str(), 2, 0, 0, 2, INVALID_PARAMETER},
		{"rate below devices", good.c_str(), RENDER_PCM16, 1, 0, 2, INVALID_PARAMETER},
		{"rate above devices", good.c_str(), RENDER_PCM16, 400000, 0, 2, INVALID_PARAMETER},
		{"three channels", good.c_str(), RENDER_PCM16, 0, 0, 3, INVALID_PARAMETER},
		{"huge buffer", good.c_str(), RENDER_PCM16, 0, MAX_BUFFER_FRAMES + 1, 2, INVALID_PARAMETER},
	};
	for (const Case &c : cases)
	{
		::Cantabo::Cantabo e;
		EXPECT_EQ(c.expected, e.initRender(c.path, c.format, 0, c.rate, c.frames, c.channels)) << c.what;
		EXPECT_EQ(0u, e.getBackendId()) << c.what;
	}
	EXPECT_TRUE(folderEntries(dir.path()).empty());

	::Cantabo::Cantabo e;
	EXPECT_EQ(INVALID_PARAMETER, e.render(1.0)) << "an engine that does not render";
	ASSERT_EQ(NO_ERROR, e.initRender(good.c_str(), RENDER_PCM16, 0, 8000, 0, 1));
	for (double seconds : {-1.0, (double)NAN, (double)INFINITY, 1e9, 300000.0})
		EXPECT_EQ(INVALID_PARAMETER, e.render(seconds)) << seconds;
	EXPECT_EQ(NO_ERROR, e.render(0.0));
	e.deinit();
	EXPECT_EQ(44u, readBytes(good).size()) << "the refused calls rendered nothing";
}

// The public offline mode mixes what mix() is asked for, any number of frames at a time, and
// refuses what initEx refuses.
TEST(Offline, PullsTheMixAndRefusesWhatInitExRefuses)
{
	::Cantabo::Cantabo e;
	EXPECT_EQ(INVALID_PARAMETER, e.initOffline(0, 1));
	EXPECT_EQ(INVALID_PARAMETER, e.initOffline(0, 0, MAX_BUFFER_FRAMES + 1));
	EXPECT_EQ(INVALID_PARAMETER, e.initOffline(0, 0, 0, 9));
	ASSERT_EQ(NO_ERROR, e.initOffline(0, 48000, 256, 1));
	EXPECT_EQ(0u, e.getBackendId());
	EXPECT_EQ(48000u, e.getBackendSamplerate());
	EXPECT_EQ(1u, e.getBackendChannels());
	TestSource tone(square(0.25f), 0, 1, 48000.0f);
	e.play(tone);
	std::vector<float> first = CantaboTest::mixFrames(e, 1000);
	// Past the first block's gain ramp the square passes at its level, times the centre pan's gain
	// and the post-clip scaler.
	for (unsigned int j = 256; j < 1000; j++)
		ASSERT_NEAR(std::fabs(first[j]), 0.25f * 0.95f * std::sqrt(0.5f), 1e-4f) << j;
}

// Levels, clipped samples and silence measured on the mixing thread: the meter against the
// samples the mix itself gave.
TEST(Meter, LevelsClipsAndSilenceOfAKnownMix)
{
	struct Case
	{
		float level;
		float volume;
		bool clips;
	} cases[] = {{0.5f, 1.0f, false}, {0.05f, 0.5f, false}, {1.0f, 4.0f, true}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "level " << c.level << ", volume " << c.volume);
		::Cantabo::Cantabo e;
		ASSERT_EQ(NO_ERROR, e.initOffline(0, RATE, 512, 2));
		EXPECT_TRUE(std::isinf(e.getSilentTime())) << "silent since init";
		TestSource tone(square(c.level), RATE);
		e.play(tone, c.volume);
		std::vector<float> mixed = CantaboTest::mixFrames(e, RATE / 2);
		// The last published window: 0.1 s of the steady square, in 512-frame blocks (5120 frames).
		const size_t window = 10 * 512;
		for (unsigned int ch = 0; ch < 2; ch++)
		{
			double squares = 0;
			float peak = 0;
			for (size_t f = mixed.size() / 2 - window; f < mixed.size() / 2; f++)
			{
				const float s = mixed[f * 2 + ch];
				squares += (double)s * s;
				peak = std::max(peak, std::fabs(s));
			}
			const double rms = std::sqrt(squares / window);
			EXPECT_NEAR(20 * std::log10(rms), 20 * std::log10((double)e.getMeterRms(ch)), 0.5) << "channel " << ch;
			EXPECT_NEAR(20 * std::log10((double)peak), 20 * std::log10((double)e.getMeterPeak(ch)), 0.5) << "channel " << ch;
		}
		EXPECT_EQ(0.0f, e.getMeterPeak(2)) << "a channel the output does not have";
		if (c.clips)
			EXPECT_GT(e.getClipCount(), (unsigned int)(RATE / 2)) << "most samples of both channels clipped";
		else
			EXPECT_EQ(0u, e.getClipCount());
		EXPECT_GT(e.getMixerLoad(false), 0.0f);
		EXPECT_GE(e.getMixerLoad(true), e.getMixerLoad(false));
		EXPECT_EQ(0.0, e.getSilentTime());
		// The tone ends after one second; the silence is counted to the frame.
		std::vector<float> after = CantaboTest::mixFrames(e, RATE / 2 + 1000);
		size_t loud = after.size() / 2;
		while (loud > 0 && std::fabs(after[2 * loud - 2]) < METER_SILENCE_LEVEL && std::fabs(after[2 * loud - 1]) < METER_SILENCE_LEVEL)
			loud--;
		EXPECT_NEAR(1000.0, after.size() / 2 - loud, 2.0) << "the tone's end rings for a frame at most";
		EXPECT_DOUBLE_EQ((double)(after.size() / 2 - loud) / RATE, e.getSilentTime());
		EXPECT_EQ(0u, e.getUnderrunCount()) << "no device, no underruns";
	}
}

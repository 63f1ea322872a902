// The engine on real ALSA: the device "default" routed to a private PulseAudio (paced) or to a WAV
// file (unpaced), and a default device that cannot be opened.
#include "cantabo_audio_capture.h"
#include "cantabo_backend_alsa.h"
#include "cantabo_engine.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace Cantabo;
using CantaboTest::CapturedAudio;
using CantaboTest::FileCapture;
using CantaboTest::PulseCapture;
using CantaboTest::TestSource;

namespace
{
constexpr int WAIT_LIMIT_MS = 10000; // longest wait for a capture file to grow

off_t sizeOf(const std::string &aPath)
{
	struct stat st;
	return stat(aPath.c_str(), &st) == 0 ? st.st_size : -1;
}

// Waits until aPath has grown beyond aBytes; false if it does not within the limit.
bool waitForGrowth(const std::string &aPath, off_t aBytes)
{
	for (int waited = 0; waited < WAIT_LIMIT_MS; waited += 5)
	{
		if (sizeOf(aPath) > aBytes)
			return true;
		usleep(5000);
	}
	return false;
}

// A full-scale square wave, 100 samples per period.
TestSource::Generator square()
{
	return [](unsigned long long aSample, unsigned int) { return (aSample / 50) % 2 ? -1.0f : 1.0f; };
}

// Left +1, right -1.
TestSource::Generator opposite()
{
	return [](unsigned long long, unsigned int aChannel) { return aChannel ? -1.0f : 1.0f; };
}

// Frames from the first non-silent one on, skipping aSkip frames (the gain ramp of the first block).
std::vector<int16_t> afterStart(const CapturedAudio &aAudio, size_t aSkip)
{
	size_t first = aAudio.firstFrameAbove(0) + aSkip;
	if (first >= aAudio.frames())
		return {};
	return std::vector<int16_t>(aAudio.mSamples.begin() + first * aAudio.mChannels, aAudio.mSamples.end());
}
} // namespace

// The device "default" plays into a private PulseAudio, paced in real time. The engine goes first.
class AlsaEngineOnPulse : public ::testing::Test
{
protected:
	PulseCapture pulse;
	::Cantabo::Cantabo e;
	void SetUp() override { CANTABO_START_PACED_CAPTURE(pulse); }
};

TEST_F(AlsaEngineOnPulse, InitOnTheDefaultDeviceReportsItAndPlaysSilence)
{
	ASSERT_TRUE(pulse.startRecording()) << pulse.error();
	ASSERT_EQ(NO_ERROR, e.init());
	EXPECT_EQ(44100u, e.getBackendSamplerate());
	EXPECT_EQ(2u, e.getBackendChannels());
	EXPECT_EQ(4096u, e.getBackendBufferSize());
	EXPECT_EQ((unsigned)BACKEND_ALSA, e.getBackendId());
	EXPECT_STREQ("ALSA", e.backendName());
	EXPECT_EQ(202002u, e.getVersion());
	EXPECT_EQ(1.0f, e.getGlobalVolume());
	EXPECT_EQ(0.95f, e.getPostClipScaler());
	EXPECT_EQ((unsigned)FLAG_ROUNDOFF_CLIP, CANTABO_LOCKED(e, e.mFlags));
	std::string streams = pulse.sinkInputs();
	EXPECT_NE(std::string::npos, streams.find("s16le 2ch 44100Hz")) << streams;
	usleep(300000);
	CapturedAudio got = pulse.stopRecording();
	ASSERT_TRUE(got.mValid) << got.mError;
	EXPECT_EQ(2u, got.mChannels);
	EXPECT_EQ(44100u, got.mSamplerate);
	EXPECT_GT(got.frames(), 4096u);
	EXPECT_EQ(0, got.peak());
	e.deinit();
	EXPECT_EQ(nullptr, e.mBackendState);
	EXPECT_EQ(std::string::npos, pulse.sinkInputs().find("s16le")) << "the device was not closed";
	e.deinit();
	EXPECT_EQ((unsigned)BACKEND_ALSA, e.getBackendId()) << "deinit keeps what the backend reported";
	EXPECT_EQ(4096u, e.getBackendBufferSize());
}

// With hard clipping, a square wave driven past full scale leaves the device as
// floor(+-0.95 * 32767): 31128 and -31129.
TEST_F(AlsaEngineOnPulse, ClippedSquareWaveReachesTheDeviceAtTheScaledLevel)
{
	ASSERT_TRUE(pulse.startRecording()) << pulse.error();
	ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_AUTO, 0, 0, 2));
	TestSource wave(square());
	ASSERT_NE(0u, e.play(wave, 2.0f));
	usleep(400000);
	CapturedAudio got = pulse.stopRecording();
	e.deinit();
	ASSERT_TRUE(got.mValid) << got.mError;
	std::vector<int16_t> steady = afterStart(got, 2048);
	ASSERT_GT(steady.size(), 2 * 4410u) << "less than 0.1 s of the wave arrived";
	size_t high = 0, low = 0, other = 0;
	for (int16_t s : steady)
		(s == 31128 ? high : s == -31129 ? low : other)++;
	EXPECT_EQ(0u, other);
	EXPECT_NEAR((double)high, (double)low, steady.size() * 0.02 + 200);
}

// Holding the audio mutex starves the device; the thread recovers from the underrun and plays on.
TEST_F(AlsaEngineOnPulse, AudioThreadPlaysOnAfterAnUnderrun)
{
	ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_AUTO, 0, 1024, 2));
	const AlsaState *state = static_cast<const AlsaState *>(e.mBackendState);
	// Playback has to be under way before it can be starved.
	double mixed = 0;
	for (int waited = 0; waited < WAIT_LIMIT_MS && mixed < 0.2; waited += 5)
	{
		usleep(5000);
		e.lockAudioMutex_internal();
		mixed = e.mStreamTime;
		e.unlockAudioMutex_internal();
	}
	e.lockAudioMutex_internal();
	usleep(300000);
	e.unlockAudioMutex_internal();
	for (int waited = 0; waited < WAIT_LIMIT_MS && state->underruns.load() == 0; waited += 5)
		usleep(5000);
	EXPECT_GT(state->underruns.load(), 0u) << "the device never reported the underrun";
	EXPECT_EQ(state->underruns.load(), e.getUnderrunCount()) << "the engine counts what the device reported";
	ASSERT_TRUE(pulse.startRecording()) << pulse.error();
	TestSource wave(square());
	e.play(wave, 2.0f);
	usleep(300000);
	CapturedAudio got = pulse.stopRecording();
	e.deinit();
	ASSERT_TRUE(got.mValid) << got.mError;
	EXPECT_EQ(31129, got.peak()) << "the wave did not arrive after the underrun";
}

// Losing the sound server makes every write fail (as an underrun that cannot be recovered from):
// the thread takes each failure as one to rest after instead of mixing on unpaced, and shutting
// down still ends the thread and closes the device.
TEST_F(AlsaEngineOnPulse, DeviceThatHasGoneIsWaitedForAndShutDown)
{
	ASSERT_EQ(NO_ERROR, e.init());
	TestSource wave(square());
	e.play(wave);
	usleep(100000);
	const AlsaState *state = static_cast<const AlsaState *>(e.mBackendState);
	EXPECT_EQ(0u, state->failedWrites.load()) << "writes failed while the server was there";
	pulse.stop();
	bool rested = false;
	for (int waited = 0; waited < WAIT_LIMIT_MS && !rested; waited += 5)
	{
		rested = state->failedWrites.load() > 0;
		usleep(5000);
	}
	EXPECT_TRUE(rested) << "the failed writes were not recognised as failures that recur";
	e.deinit();
	EXPECT_EQ(nullptr, e.mBackendState);
}

// The device "default" writes a WAV file, unpaced. The engine goes first, closing the device,
// then the folder with the file.
class AlsaEngineOnFile : public ::testing::Test
{
protected:
	FileCapture file;
	::Cantabo::Cantabo e;
	void SetUp() override { ASSERT_TRUE(file.valid()); }
};

TEST_F(AlsaEngineOnFile, BufferSizeRequestsAreHonouredOrRefused)
{
	struct
	{
		unsigned int frames;
		unsigned int reported;
	} accepted[] = {{0, 4096}, {256, 512}, {4096, 8192}, {1, 2}};
	for (const auto &c : accepted)
	{
		ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, 0, c.frames, 2)) << c.frames;
		EXPECT_EQ(c.reported, e.getBackendBufferSize()) << c.frames;
	}
	e.deinit();
}

TEST_F(AlsaEngineOnFile, RefusedRequestsLeaveTheRunningBackendAlone)
{
	ASSERT_EQ(NO_ERROR, e.init());
	void *running = e.mBackendState;
	// No such layout, no such backend, or a buffer too large to allocate (a negative int among them).
	struct
	{
		unsigned int backend, frames, channels;
	} refused[] = {{BACKEND_AUTO, 0, 3}, {BACKEND_ALSA, 0, 7}, {17, 0, 2}, {1000, 0, 2},
		{BACKEND_ALSA, (1u << 20) + 1, 2}, {BACKEND_ALSA, 0x80000000u, 2}, {BACKEND_AUTO, 0xFFFFFFFFu, 2}};
	for (const auto &c : refused)
	{
		EXPECT_EQ(INVALID_PARAMETER, e.initEx(0, c.backend, 0, c.frames, c.channels))
			<< "backend " << c.backend << " frames " << c.frames << " channels " << c.channels;
		EXPECT_EQ(running, e.mBackendState);
		EXPECT_EQ((unsigned)BACKEND_ALSA, e.getBackendId());
		EXPECT_EQ(4096u, e.getBackendBufferSize());
	}
	off_t size = sizeOf(file.path());
	EXPECT_TRUE(waitForGrowth(file.path(), size)) << "the device no longer receives audio";
	e.deinit();
}

TEST_F(AlsaEngineOnFile, AbsentBackendShutsTheRunningOneDown)
{
	ASSERT_EQ(NO_ERROR, e.init());
	TestSource wave(square());
	e.play(wave);
	EXPECT_EQ(NOT_IMPLEMENTED, e.initEx(0, 5, 0, 0, 2));
	EXPECT_EQ(0u, e.getVoiceCount());
	EXPECT_EQ(nullptr, e.mBackendState);
	EXPECT_EQ(0u, e.getBackendId());
	CapturedAudio got = file.read(); // the device is closed: the file is complete
	ASSERT_TRUE(got.mValid) << got.mError;
	EXPECT_EQ(2u, got.mChannels);
	e.deinit();
}

TEST_F(AlsaEngineOnFile, RequestedRateReachesTheDevice)
{
	ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, 48000, 512, 6));
	EXPECT_EQ(48000u, e.getBackendSamplerate());
	EXPECT_EQ(2u, e.getBackendChannels()) << "the device always plays two channels";
	ASSERT_TRUE(waitForGrowth(file.path(), 44 + 4 * 512));
	e.deinit();
	CapturedAudio got = file.read();
	ASSERT_TRUE(got.mValid) << got.mError;
	EXPECT_EQ(48000u, got.mSamplerate);
	EXPECT_EQ(2u, got.mChannels);
	EXPECT_EQ(0u, got.frames() % 512) << "whole buffers are written";
}

// With a post-clip scaler above 1 the samples saturate at the ends of the 16-bit range instead of
// wrapping around into loud noise of the opposite sign. deinit stops the voice before it stops the
// device, and the device takes silence as fast as it is made, so the file may end in any amount of
// silence: the frames looked at are those the voice played, past the first block (its gain ramp) and
// short of the last (which it may have left part way).
TEST_F(AlsaEngineOnFile, LoudOutputSaturates)
{
	constexpr size_t BLOCK_FRAMES = 512;
	ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, 0, BLOCK_FRAMES, 2));
	e.setPostClipScaler(2.0f);
	TestSource both(opposite(), 0, 2);
	ASSERT_NE(0u, e.play(both, 2.0f));
	off_t start = sizeOf(file.path());
	ASSERT_TRUE(waitForGrowth(file.path(), start + 12 * 4 * BLOCK_FRAMES));
	e.deinit();
	CapturedAudio got = file.read();
	ASSERT_TRUE(got.mValid) << got.mError;
	const size_t first = got.firstFrameAbove(0);
	const size_t last = got.lastFrameAbove(0);
	ASSERT_LT(last, got.frames()) << "nothing but silence";
	// 12 blocks reached the file after play, less the silence the device still held from before.
	ASSERT_GE(last - first, 4 * BLOCK_FRAMES);
	for (size_t i = first + BLOCK_FRAMES; i < last - BLOCK_FRAMES; i++)
	{
		ASSERT_EQ(32767, got.at(i, 0)) << "frame " << i;
		ASSERT_EQ(-32768, got.at(i, 1)) << "frame " << i;
	}
}

// The offline mode mixes what a device is given: the same voices pulled with mix() and converted as
// the backend converts give the live capture's samples exactly, from the voice's first block on.
TEST_F(AlsaEngineOnFile, OfflineMixIsTheLiveMix)
{
	constexpr unsigned int FRAMES = 512;
	constexpr unsigned int COMPARED = 40 * FRAMES;
	TestSource live(square(), 0, 2);
	ASSERT_EQ(NO_ERROR, e.initEx(FLAG_ROUNDOFF_CLIP, BACKEND_ALSA, 0, FRAMES, 2));
	ASSERT_NE(0u, e.play(live, 0.7f, 0.3f));
	off_t start = sizeOf(file.path());
	ASSERT_TRUE(waitForGrowth(file.path(), start + (off_t)(COMPARED + 4 * FRAMES) * 4));
	e.deinit();
	CapturedAudio got = file.read();
	ASSERT_TRUE(got.mValid) << got.mError;
	const size_t first = got.firstFrameAbove(0);
	ASSERT_GE(got.frames(), first + COMPARED);

	::Cantabo::Cantabo offline;
	TestSource pulled(square(), 0, 2);
	ASSERT_EQ(NO_ERROR, offline.initOffline(FLAG_ROUNDOFF_CLIP, 0, FRAMES, 2));
	offline.play(pulled, 0.7f, 0.3f);
	std::vector<float> mixed((size_t)COMPARED * 2);
	for (unsigned int done = 0; done < COMPARED; done += FRAMES)
		offline.mix(mixed.data() + (size_t)done * 2, FRAMES);
	std::vector<short> converted(mixed.size());
	alsaConvertSamples(mixed.data(), converted.data(), (unsigned int)mixed.size());
	size_t offset = 0;
	while (offset < COMPARED && converted[2 * offset] == 0 && converted[2 * offset + 1] == 0)
		offset++;
	for (size_t f = 0; f + offset < COMPARED; f++)
		for (unsigned int c = 0; c < 2; c++)
			ASSERT_EQ(converted[2 * (f + offset) + c], got.at(first + f, c)) << "frame " << f << ", channel " << c;
}

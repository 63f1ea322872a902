// A sound of the test's own, resampled, panned and mixed by the engine's audio thread, played through
// ALSA into a private PulseAudio and recorded: it arrives at the expected level, side, pitch and length.
#include "cantabo_audio_capture.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace CantaboTest;

namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr float TONE_HZ = 441.0f;
constexpr float SOURCE_RATE = 22050.0f; // half the output rate: every sample goes through the resampler
constexpr unsigned int SOURCE_SAMPLES = 11025; // half a second
constexpr float AMPLITUDE = 0.5f;
constexpr int THRESHOLD = 300; // well above rounding noise, well below the tone's peaks

bool waitUntilEnded(Cantabo::Cantabo &aEngine, Cantabo::handle aVoice, int aTimeoutMs)
{
	for (int waited = 0; waited < aTimeoutMs; waited += 10)
	{
		if (!aEngine.isValidVoiceHandle(aVoice))
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return false;
}

struct ChannelStats
{
	int mPeak = 0;
	size_t mFirst = 0, mLast = 0; // frames above the threshold
	unsigned int mCrossings = 0;  // sign changes between them
};

ChannelStats analyse(const CapturedAudio &aAudio, unsigned int aChannel)
{
	ChannelStats s;
	size_t frames = aAudio.frames();
	s.mFirst = frames;
	for (size_t i = 0; i < frames; i++)
	{
		int v = aAudio.at(i, aChannel);
		s.mPeak = std::max(s.mPeak, std::abs(v));
		if (std::abs(v) > THRESHOLD)
		{
			if (s.mFirst == frames)
				s.mFirst = i;
			s.mLast = i;
		}
	}
	int previous = 0;
	for (size_t i = s.mFirst; i <= s.mLast && i < frames; i++)
	{
		int v = aAudio.at(i, aChannel);
		int sign = v > THRESHOLD / 4 ? 1 : (v < -THRESHOLD / 4 ? -1 : 0);
		if (sign != 0 && previous != 0 && sign != previous)
			s.mCrossings++;
		if (sign != 0)
			previous = sign;
	}
	return s;
}

TEST(MixerE2E, PannedToneArrivesWithItsLevelPitchAndLength)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	ASSERT_TRUE(pulse.startRecording()) << pulse.error() << pulse.logTail();

	Cantabo::Cantabo engine;
	ASSERT_EQ(Cantabo::NO_ERROR, engine.initEx(0, Cantabo::BACKEND_ALSA, 44100, 1024, 2));
	ASSERT_EQ(engine.getBackendSamplerate(), 44100u);
	engine.setMainResampler(Cantabo::RESAMPLE_LINEAR);
	TestSource tone([](unsigned long long n, unsigned int) { return AMPLITUDE * (float)sin(2 * PI * TONE_HZ * n / SOURCE_RATE); },
		SOURCE_SAMPLES, 1, SOURCE_RATE);
	const float pan = -0.5f;
	Cantabo::handle voice = engine.play(tone, 1.0f, pan);
	ASSERT_NE(voice, 0u);
	ASSERT_TRUE(waitUntilEnded(engine, voice, 5000));
	std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let the device drain
	CapturedAudio got = pulse.stopRecording();
	engine.deinit();
	ASSERT_TRUE(got.mValid) << got.mError;
	ASSERT_EQ(got.mChannels, 2u);

	ChannelStats left = analyse(got, 0), right = analyse(got, 1);
	double angle = (pan + 1.0) * PI / 4;
	double fullScale = AMPLITUDE * 0.95 * 32767; // post-clip scaler 0.95
	EXPECT_NEAR(left.mPeak, fullScale * cos(angle), 0.02 * fullScale);
	EXPECT_NEAR(right.mPeak, fullScale * sin(angle), 0.02 * fullScale);
	EXPECT_NEAR((double)right.mPeak / left.mPeak, tan(angle), 0.02);

	// Half a second of sound at the output rate, the tone's frequency unchanged by resampling.
	double seconds = (double)(left.mLast - left.mFirst + 1) / 44100.0;
	EXPECT_NEAR(seconds, 0.5, 0.01);
	EXPECT_NEAR(left.mCrossings, 2 * TONE_HZ * 0.5, 4);
	EXPECT_NEAR((double)right.mFirst, (double)left.mFirst, 30.0);
}

TEST(MixerE2E, VolumeFadeIsHeardFallingAndScheduledStopEndsTheSound)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	ASSERT_TRUE(pulse.startRecording()) << pulse.error() << pulse.logTail();

	Cantabo::Cantabo engine;
	ASSERT_EQ(Cantabo::NO_ERROR, engine.initEx(0, Cantabo::BACKEND_ALSA, 44100, 1024, 2));
	TestSource tone([](unsigned long long n, unsigned int) { return AMPLITUDE * (float)sin(2 * PI * TONE_HZ * n / 44100.0); },
		0, 1, 44100.0f);
	Cantabo::handle voice = engine.play(tone, 1.0f, 0.0f, true);
	engine.fadeVolume(voice, 0.0f, 0.6);
	engine.scheduleStop(voice, 0.4);
	engine.setPause(voice, false);
	ASSERT_TRUE(waitUntilEnded(engine, voice, 5000));
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	CapturedAudio got = pulse.stopRecording();
	engine.deinit();
	ASSERT_TRUE(got.mValid) << got.mError;

	ChannelStats left = analyse(got, 0);
	double seconds = (double)(left.mLast - left.mFirst + 1) / 44100.0;
	EXPECT_NEAR(seconds, 0.4, 0.04); // the stop acts at a block boundary
	// Peaks of the first and last tenth of a second: the fade takes the level from 1 towards 1/3.
	auto peakBetween = [&](size_t aFrom, size_t aTo) {
		int peak = 0;
		for (size_t i = aFrom; i < aTo; i++)
			peak = std::max(peak, std::abs((int)got.at(i, 0)));
		return peak;
	};
	double fullScale = AMPLITUDE * 0.95 * 32767 * 0.70710677;
	size_t tenth = 4410;
	EXPECT_NEAR(peakBetween(left.mFirst, left.mFirst + tenth), fullScale, 0.05 * fullScale);
	EXPECT_NEAR(peakBetween(left.mLast - tenth, left.mLast), fullScale * (1.0 - 0.3 / 0.6), 0.12 * fullScale);
}
} // namespace

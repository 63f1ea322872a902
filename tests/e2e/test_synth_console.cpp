// Each synthesizer typed in at the console plays through ALSA's "default" device, which a private
// PulseAudio records in real time while the console keeps running: an effect preset, noise, a VIC
// tone and a tracker module written by the test.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"
#include "cantabo_mod_fixture.h"
#include "cantabo_sfxr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace CantaboTest;

namespace
{
constexpr int CONSOLE_WAIT_MS = 10000; // longest wait for the console to run its lines
constexpr int CAPTURE_WAIT_MS = 10000; // longest wait for the sound to be recorded
constexpr int HEARD = 300;             // a sample above this (of 32767) is sound, not noise floor

struct Heard
{
	CapturedAudio mAudio;
	size_t mStart = 0; // first frame heard
	std::string mOutput;
};

// Runs aLines at a console that records; once aFrames frames past the first sound are recorded
// (or the wait is over) it runs aAfter, quits, and gives back the recording and the output.
Heard playAtTheConsole(PulseCapture &aPulse, const std::vector<std::string> &aLines, size_t aFrames,
	const std::vector<std::string> &aAfter = {})
{
	Heard heard;
	const std::string recording = aPulse.home() + "/capture.wav";
	EXPECT_TRUE(aPulse.startRecording(recording)) << aPulse.error();
	ConsoleSession console(aPulse.home() + "/console.log");
	EXPECT_TRUE(console.valid());
	for (const std::string &line : aLines)
		console.send(line);
	EXPECT_TRUE(console.waitForLines(aLines.size(), CONSOLE_WAIT_MS)) << console.output();
	waitForRecordedSound(recording, HEARD, aFrames, CAPTURE_WAIT_MS);
	for (const std::string &line : aAfter)
		console.send(line);
	EXPECT_TRUE(console.waitForLines(aLines.size() + aAfter.size(), CONSOLE_WAIT_MS));
	// A moment for what the last lines did to reach the recording.
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	heard.mAudio = aPulse.stopRecording();
	EXPECT_EQ(console.finish(), 0);
	heard.mOutput = console.output();
	EXPECT_TRUE(heard.mAudio.mValid) << heard.mAudio.mError << aPulse.logTail();
	heard.mStart = heard.mAudio.firstFrameAbove(HEARD);
	EXPECT_LT(heard.mStart, heard.mAudio.frames()) << "nothing was heard";
	return heard;
}

std::vector<float> channel(const CapturedAudio &aAudio, unsigned int aChannel, size_t aFrom, size_t aCount)
{
	std::vector<float> out;
	for (size_t i = aFrom; i < aFrom + aCount && i < aAudio.frames(); i++)
		out.push_back((float)aAudio.at(i, aChannel));
	return out;
}

// Frequency from the rising zero crossings of a steady tone.
double pitchOf(const std::vector<float> &aSignal)
{
	std::vector<double> at;
	for (size_t i = 1; i < aSignal.size(); i++)
		if (aSignal[i - 1] < 0 && aSignal[i] >= 0)
			at.push_back((double)(i - 1) + aSignal[i - 1] / (aSignal[i - 1] - aSignal[i]));
	return at.size() < 2 ? 0 : (double)(at.size() - 1) / (at.back() - at.front()) * 44100;
}

double cents(double aMeasured, double aExpected) { return 1200 * std::log2(aMeasured / aExpected); }

// The last frame above aThreshold.
bool printed(const std::string &aOutput, const std::string &aVariable, const std::string &aValue)
{
	return aOutput.find("\"" + aVariable + "\" - " + aValue) != std::string::npos;
}

TEST(SynthConsole, AnSfxrPresetIsHeard)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	// Preset 0 (coin) with seed 3: a square wave that lasts its sustain and decay.
	Cantabo::Sfxr reference;
	ASSERT_EQ(reference.loadPreset(Cantabo::SFXR_COIN, 3), Cantabo::NO_ERROR);
	auto stage = [](float aParam) { return (size_t)(int)(std::pow((double)aParam, 2.0) * 100000.0); };
	const size_t length = stage(reference.mParams.envelopeSustain) + stage(reference.mParams.envelopeDecay) + 2;
	Heard heard = playAtTheConsole(pulse,
		{"e Cantabo create", "r Cantabo init e", "s Sfxr create", "p Sfxr loadPreset s 0 3", "h Cantabo play e s"},
		length + 4000, {"list"});
	EXPECT_TRUE(printed(heard.mOutput, "r", "0x00000000")) << heard.mOutput;
	EXPECT_TRUE(printed(heard.mOutput, "p", "0x00000000")) << heard.mOutput;
	EXPECT_FALSE(printed(heard.mOutput, "h", "0x00000000")) << heard.mOutput;
	ASSERT_LT(heard.mStart, heard.mAudio.frames());
	// Heard for its length (the decay's quiet end under the threshold), then silence.
	const size_t last = heard.mAudio.lastFrameAbove(HEARD);
	EXPECT_GT(last - heard.mStart, length * 6 / 10);
	EXPECT_LT(last - heard.mStart, length + 100);
	EXPECT_GT(heard.mAudio.peak(), 1000);
}

TEST(SynthConsole, NoiseIsHeardUntilItIsStopped)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	Heard heard = playAtTheConsole(pulse,
		{"e Cantabo create", "r Cantabo init e", "n Noise create", "t Noise setType n 1", "h Cantabo play e n"},
		22050, {"x Cantabo stopAll e"});
	EXPECT_FALSE(printed(heard.mOutput, "h", "0x00000000")) << heard.mOutput;
	ASSERT_LT(heard.mStart + 22050, heard.mAudio.frames());
	// Noise: loud throughout the stretch recorded, crossing zero at irregular intervals.
	std::vector<float> left = channel(heard.mAudio, 0, heard.mStart + 100, 20000);
	double energy = 0;
	std::vector<size_t> crossings;
	for (size_t i = 1; i < left.size(); i++)
	{
		energy += (double)left[i] * left[i];
		if (left[i - 1] < 0 && left[i] >= 0)
			crossings.push_back(i);
	}
	EXPECT_GT(std::sqrt(energy / left.size()), 1000.0);
	ASSERT_GT(crossings.size(), 100u);
	size_t shortest = 1000000, longest = 0;
	for (size_t i = 1; i < crossings.size(); i++)
	{
		shortest = std::min(shortest, crossings[i] - crossings[i - 1]);
		longest = std::max(longest, crossings[i] - crossings[i - 1]);
	}
	EXPECT_GT(longest, 8 * shortest);
	// Stopped: the end of the recording is silent.
	const size_t last = heard.mAudio.lastFrameAbove(HEARD);
	EXPECT_LT(last + 2000, heard.mAudio.frames());
}

TEST(SynthConsole, AVicToneIsHeardAtItsPitch)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	// Alto register 240 on PAL: 8659 / 15 Hz.
	Heard heard = playAtTheConsole(pulse,
		{"e Cantabo create", "r Cantabo init e", "v Vic create", "x Vic setRegister v 1 240",
			"g Vic getRegister v 1", "h Cantabo play e v"},
		30000, {"y Cantabo stopAll e", "list"});
	EXPECT_TRUE(printed(heard.mOutput, "g", "0x000000f0")) << heard.mOutput;
	EXPECT_FALSE(printed(heard.mOutput, "h", "0x00000000")) << heard.mOutput;
	for (unsigned int c = 0; c < 2; c++)
	{
		std::vector<float> tone = channel(heard.mAudio, c, heard.mStart + 200, 26000);
		ASSERT_EQ(tone.size(), 26000u);
		EXPECT_NEAR(cents(pitchOf(tone), 8659.0 / 15), 0.0, 2.0) << "channel " << c;
	}
}

TEST(SynthConsole, ATrackerModuleIsHeardAtItsPitches)
{
	using namespace ModFixture;
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string path = pulse.home() + "/tiny.mod";
	ASSERT_TRUE(writeFile(path, makeModule()));
	const size_t songFrames = (size_t)(SONG_SECONDS * 44100);
	Heard heard = playAtTheConsole(pulse,
		{"e Cantabo create", "r Cantabo init e", "m Openmpt create", "l Openmpt load m " + path,
			"b Openmpt load m " + pulse.home() + "/missing.mod", "l2 Openmpt load m " + path, "h Cantabo play e m"},
		songFrames + 8000, {"list"});
	EXPECT_TRUE(printed(heard.mOutput, "l", "0x00000000")) << heard.mOutput;
	EXPECT_TRUE(printed(heard.mOutput, "b", "0x00000002")) << heard.mOutput;
	EXPECT_TRUE(printed(heard.mOutput, "l2", "0x00000000")) << heard.mOutput;
	EXPECT_FALSE(printed(heard.mOutput, "h", "0x00000000")) << heard.mOutput;
	const size_t noteFrames = (size_t)(SECOND_ROW * ROW_SECONDS * 44100);
	for (unsigned int c = 0; c < 2; c++)
	{
		std::vector<float> first = channel(heard.mAudio, c, heard.mStart + 2000, noteFrames - 4000);
		std::vector<float> second = channel(heard.mAudio, c, heard.mStart + noteFrames + 2000, noteFrames - 4000);
		EXPECT_NEAR(cents(pitchOf(first), notePitch(FIRST_PERIOD)), 0.0, 5.0) << "channel " << c;
		EXPECT_NEAR(cents(pitchOf(second), notePitch(SECOND_PERIOD)), 0.0, 5.0) << "channel " << c;
	}
	// The song ends by itself, a fade after its last row.
	const size_t last = heard.mAudio.lastFrameAbove(HEARD);
	EXPECT_NEAR((double)(last - heard.mStart) / 44100, SONG_SECONDS + 0.05, 0.08);
}
} // namespace

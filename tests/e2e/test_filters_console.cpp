// Filters typed in at the console are heard: sound files written here are played through them into
// ALSA's "default" device, which a private PulseAudio records in real time.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"
#include "cantabo_fft.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace CantaboTest;

namespace
{
constexpr unsigned int RATE = 44100;
constexpr int CONSOLE_WAIT_MS = 10000;
constexpr double PI = 3.14159265358979323846;

// Samples are given as floats in -1 to 1, which libsndfile scales to 16 bits. False means the file
// could not be opened or took fewer frames than given, so no test plays a truncated sound.
bool writeWav16(const std::string &aPath, const std::vector<float> &aMono)
{
	SF_INFO info = {};
	info.samplerate = RATE;
	info.channels = 1;
	info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE *file = sf_open(aPath.c_str(), SFM_WRITE, &info);
	if (!file)
		return false;
	sf_count_t written = sf_writef_float(file, aMono.data(), (sf_count_t)aMono.size());
	sf_close(file);
	return written == (sf_count_t)aMono.size();
}

// Runs the console lines, then waits until the recording holds aFrames frames after the first sound
// (or the wait runs out) and returns the recording.
CapturedAudio playAndRecord(PulseCapture &aPulse, const std::vector<std::string> &aLines, size_t aFrames,
	int aWaitMs, std::string &aConsoleOutput)
{
	// The same path goes to the recorder and to waitForRecordedSound, which looks in that file
	// while it is still growing.
	const std::string recording = aPulse.home() + "/filters_capture.wav";
	if (!aPulse.startRecording(recording))
		return CapturedAudio{};
	ConsoleSession console(aPulse.home() + "/console.log");
	for (const std::string &line : aLines)
		console.send(line);
	// Every command has to be answered before the wait for sound starts, so a slow start of the
	// console does not use up aWaitMs.
	EXPECT_TRUE(console.waitForLines(aLines.size(), CONSOLE_WAIT_MS)) << console.output();
	// The level 50 is also the one the tests pass to firstFrameAbove, so aFrames counts from the
	// same frame as their start.
	waitForRecordedSound(recording, 50, aFrames, aWaitMs);
	console.send("list"); // the variables, with the results stored in them
	EXPECT_TRUE(console.waitForLines(aLines.size() + 1, CONSOLE_WAIT_MS));
	CapturedAudio audio = aPulse.stopRecording();
	EXPECT_EQ(console.finish(), 0);
	aConsoleOutput = console.output();
	return audio;
}

// Mean power per FFT bin of the left channel over [aStart, aStart + aCount), Hann-windowed
// segments of SEGMENT frames.
constexpr unsigned int SEGMENT = 1024;
// Segments overlap by half: 37956 frames give 73 of them. One that would run past the range or the
// recording is dropped, and with none at all every bin stays 0.
std::vector<double> powerSpectrum(const CapturedAudio &aAudio, size_t aStart, size_t aCount)
{
	std::vector<double> power(SEGMENT / 2, 0.0);
	std::vector<float> work(2 * SEGMENT);
	unsigned int segments = 0;
	for (size_t s = aStart; s + SEGMENT <= aStart + aCount && s + SEGMENT <= aAudio.frames(); s += SEGMENT / 2)
	{
		for (unsigned int i = 0; i < SEGMENT; i++)
		{
			// The Hann window keeps the loud pass band from leaking into the far bins, which must
			// read more than 30 dB lower.
			double window = 0.5 - 0.5 * cos(2 * PI * i / SEGMENT);
			// The buffer holds real and imaginary parts in turn, so its length is 2048 floats for
			// 1024 frames.
			work[2 * i] = (float)(window * aAudio.at(s + i, 0) / 32768.0);
			work[2 * i + 1] = 0;
		}
		Cantabo::FFT::fft(work.data(), 2 * SEGMENT);
		// The input is real, so the upper half of the bins mirrors the lower one and is left out.
		for (unsigned int k = 0; k < SEGMENT / 2; k++)
			power[k] += (double)work[2 * k] * work[2 * k] + (double)work[2 * k + 1] * work[2 * k + 1];
		segments++;
	}
	for (double &p : power)
		p /= segments ? segments : 1;
	return power;
}

// Mean power of the bins centred within both limits, 0 if there are none. Bins lie 43.07 Hz apart,
// so 50 to 500 Hz takes bins 2 to 11. A mean, unlike a sum, lets bands of different widths be
// compared.
double bandDensity(const std::vector<double> &aPower, double aLow, double aHigh)
{
	double sum = 0;
	unsigned int bins = 0;
	for (unsigned int k = 0; k < aPower.size(); k++)
	{
		double f = k * (double)RATE / SEGMENT;
		if (f >= aLow && f <= aHigh)
		{
			sum += aPower[k];
			bins++;
		}
	}
	return bins ? sum / bins : 0.0;
}

// The divisor is aCount even when the recording ends early, so missing frames count as silence and
// lower the result.
double windowRms(const CapturedAudio &aAudio, size_t aStart, size_t aCount)
{
	double sum = 0;
	for (size_t i = aStart; i < aStart + aCount && i < aAudio.frames(); i++)
		sum += (double)aAudio.at(i, 0) * aAudio.at(i, 0);
	return sqrt(sum / (double)aCount);
}
} // namespace

TEST(FiltersConsole, WhiteNoiseThroughALowPassIsHeardWithoutItsHighs)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string noisePath = pulse.home() + "/noise.wav";
	// The fixed seed gives the same noise on every run.
	std::mt19937 random(3);
	std::uniform_real_distribution<float> uniform(-0.15f, 0.15f);
	std::vector<float> noise(RATE); // one second
	for (float &v : noise)
		v = uniform(random);
	ASSERT_TRUE(writeWav16(noisePath, noise));

	// The filter is set on w before play, so the recording is filtered from its first frame.
	const std::vector<std::string> lines = {"e Cantabo create", "r Cantabo initEx e 0 0 44100 0 2",
		"f BiquadResonantFilter create", "p BiquadResonantFilter setParams f 0 1000 2", "w Wav create",
		"l Wav load w " + noisePath, "x Wav setFilter w 0 f", "h Cantabo play e w"};
	std::string out;
	CapturedAudio audio = playAndRecord(pulse, lines, RATE - 2048, 10000, out);
	EXPECT_NE(out.find("\"r\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"p\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"l\" - 0x00000000"), std::string::npos) << out;
	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	size_t start = audio.firstFrameAbove(50);
	ASSERT_GT(audio.frames(), start + RATE - 2048) << "the noise did not arrive whole";
	// Skips the first 2048 frames, where the filter is still settling, and ends at start + 40004,
	// inside the 42052 frames asserted above.
	std::vector<double> power = powerSpectrum(audio, start + 2048, RATE - 6144);
	double pass = bandDensity(power, 50, 500), stop = bandDensity(power, 4000, 20000);
	ASSERT_GT(pass, 0.0);
	// -30 dB means less than a thousandth of the pass band's mean power per bin.
	EXPECT_LT(10 * log10(stop / pass), -30.0) << "energy above 4 kHz against the pass band";
}

TEST(FiltersConsole, ASoundWithAnEchoIsHeardAgainAfterTheDelay)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	const std::string burstPath = pulse.home() + "/burst.wav";
	const size_t burst = RATE / 25; // 40 ms of tone, then silence for the echoes
	std::vector<float> sound(RATE, 0.0f);
	for (size_t i = 0; i < burst; i++)
	{
		// Ramps over 200 samples at both ends, so the burst starts and stops without a click that
		// would spread into the gap measured below.
		double fade = std::min(1.0, std::min((double)i, (double)(burst - i)) / 200.0);
		sound[i] = (float)(0.4 * fade * sin(2 * PI * 660 * (double)i / RATE));
	}
	ASSERT_TRUE(writeWav16(burstPath, sound));

	const std::vector<std::string> lines = {"e Cantabo create", "r Cantabo init e", "f EchoFilter create",
		"p EchoFilter setParamsEx f 0.3 0.5 0", "w Wav create", "l Wav load w " + burstPath, "x Wav setFilter w 0 f",
		"h Cantabo play e w"};
	std::string out;
	const size_t delay = 13231; // 0.3 s at 44100 Hz, rounded up
	// Three delays are 39693 frames, enough for the second echo, which ends at 2 x 13231 + 1764 =
	// 28226.
	CapturedAudio audio = playAndRecord(pulse, lines, 3 * delay, 10000, out);
	EXPECT_NE(out.find("\"p\" - 0x00000000"), std::string::npos) << out;
	ASSERT_TRUE(audio.mValid) << audio.mError << pulse.logTail();
	size_t start = audio.firstFrameAbove(50);
	ASSERT_GT(audio.frames(), start + 3 * delay) << "the echoes did not arrive";
	// The tone's first sample is quiet (it fades in): start from the window's true beginning.
	start = start > 20 ? start - 20 : 0;
	double first = windowRms(audio, start, burst);
	// Covers frames 2164 to 12831 after start, 400 clear of the burst and of its echo, so a start
	// that is a few frames off does not let either in.
	double gap = windowRms(audio, start + burst + 400, delay - burst - 800);
	double echo = windowRms(audio, start + delay, burst);
	double second = windowRms(audio, start + 2 * delay, burst);
	ASSERT_GT(first, 1000.0);
	EXPECT_LT(gap, 0.01 * first) << "silence between the sound and its echo";
	// Half the amplitude is -6.02 dB and a quarter is -12.04 dB, each allowed 1 dB either way.
	EXPECT_NEAR(20 * log10(echo / first), 20 * log10(0.5), 1.0) << "heard again after 0.3 s at half its level";
	EXPECT_NEAR(20 * log10(second / first), 20 * log10(0.25), 1.0) << "and again, at a quarter";
}

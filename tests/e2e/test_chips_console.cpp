// Chip music reaches ALSA's "default" device, recorded in real time by a private PulseAudio: a
// TedSid dump and a Monotone song written here are loaded and played from the console, and an Ay
// dump (which the console cannot load) is played by an engine of this program.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"
#include "cantabo_ay_player.h"
#include "cantabo_engine.h"
#include "cantabo_chipsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace CantaboTest;
using namespace ChipTest;

namespace
{
constexpr int CONSOLE_WAIT_MS = 10000;
constexpr double RATE = 44100;

void writeFile(const std::string &aPath, const std::vector<uint8_t> &aBytes)
{
	FILE *f = fopen(aPath.c_str(), "wb");
	ASSERT_NE(f, nullptr) << aPath;
	fwrite(aBytes.data(), 1, aBytes.size(), f);
	fclose(f);
}

std::vector<float> channel(const CapturedAudio &aAudio, unsigned int aChannel, size_t aFrom, size_t aCount)
{
	std::vector<float> out;
	for (size_t i = aFrom; i < aFrom + aCount && i < aAudio.frames(); i++)
		out.push_back(aAudio.at(i, aChannel));
	return out;
}

double rms(const std::vector<float> &aSignal)
{
	double mean = 0, sum = 0;
	for (float v : aSignal)
		mean += v;
	mean /= (double)aSignal.size();
	for (float v : aSignal)
		sum += (v - mean) * (v - mean);
	return std::sqrt(sum / (double)aSignal.size());
}

// Loads aClass from aPath at the console, plays it while the capture records aSeconds, and returns
// the recording.
CapturedAudio playFromConsole(PulseCapture &aPulse, const std::string &aClass, const std::string &aPath, double aSeconds)
{
	EXPECT_TRUE(aPulse.startRecording(aPulse.home() + "/chip_capture.wav")) << aPulse.error();
	ConsoleSession console(aPulse.home() + "/console.log");
	EXPECT_TRUE(console.valid());
	const std::vector<std::string> lines = {"e Cantabo create", "r Cantabo init e", "s " + aClass + " create",
		"l " + aClass + " load s " + aPath, "h Cantabo play e s"};
	for (const std::string &line : lines)
		console.send(line);
	EXPECT_TRUE(console.waitForLines(lines.size(), CONSOLE_WAIT_MS)) << console.output();
	std::this_thread::sleep_for(std::chrono::milliseconds((int)(aSeconds * 1000)));
	CapturedAudio audio = aPulse.stopRecording();
	console.send("list");
	EXPECT_TRUE(console.waitForLines(lines.size() + 1, CONSOLE_WAIT_MS));
	EXPECT_EQ(console.finish(), 0);
	const std::string out = console.output();
	EXPECT_NE(out.find("\"r\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"l\" - 0x00000000"), std::string::npos) << out;
	EXPECT_EQ(out.find("\"h\" - 0x00000000"), std::string::npos) << out;
	return audio;
}

// Two notes of aHz[0] then aHz[1], each aNoteSeconds long, from the first sound of channel 0 on.
void expectNotes(const CapturedAudio &aAudio, const double aHz[2], double aNoteSeconds)
{
	ASSERT_TRUE(aAudio.mValid) << aAudio.mError;
	ASSERT_EQ(aAudio.mSamplerate, 44100u);
	const size_t start = aAudio.firstFrameAbove(300);
	const size_t note = (size_t)(aNoteSeconds * RATE);
	ASSERT_GT(aAudio.frames(), start + 2 * note) << "the notes did not arrive whole";
	for (int k = 0; k < 2; k++)
	{
		// The middle of each note, away from where it starts and ends.
		const std::vector<float> part = channel(aAudio, 0, start + k * note + note / 5, note * 3 / 5);
		EXPECT_GT(rms(part), 500) << "note " << k;
		const double f = measureFrequency(part, RATE);
		EXPECT_LT(std::fabs(cents(f, aHz[k])), 5.0) << "note " << k << ": " << f << " against " << aHz[k];
	}
}
} // namespace

TEST(ChipsConsole, ATedSidDumpLoadedAtTheConsoleIsHeardWithItsNotes)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	// Half a second of a SID sawtooth, then half a second of the TED's channel 1; it loops.
	const unsigned int sidRegister = 7493; // 440 Hz at 985248 Hz
	const unsigned int tedRegister = 636;  // 221680 / (2 x 386) = 287.15 Hz
	std::vector<uint16_t> words = {0x1800 | 0x0F, 0x0500, 0x06F0, (uint16_t)(sidRegister & 0xFF),
		(uint16_t)(0x0100 | (sidRegister >> 8)), 0x0421, 0x4000 | (tedRegister & 0xFF),
		(uint16_t)(0x4400 | (tedRegister >> 8)), 0x4300};
	for (int k = 0; k < 5; k++)
		words.push_back(0x8000 | 22168); // 0.1 s
	words.insert(words.end(), {0x0420, 0x1800, 0x4318});
	for (int k = 0; k < 5; k++)
		words.push_back(0x8000 | 22168);
	words.push_back(0x4300);
	const std::string path = pulse.home() + "/tune.tsd";
	DumpHeader header;
	header.mFlags = 0x00; // packed
	writeFile(path, makeDump(header, words));
	const CapturedAudio audio = playFromConsole(pulse, "TedSid", path, 1.6);
	const double hz[2] = {sidRegister * 985248.0 / 16777216, 221680.0 / (2 * (1022 - tedRegister))};
	expectNotes(audio, hz, 0.5);
}

TEST(ChipsConsole, AMonotoneSongLoadedAtTheConsoleIsHeardWithItsNotes)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	// Rows every 4 ticks (1/15 s): note 49 (440 Hz) for 8 rows, then note 56 (659 Hz) for 8 rows.
	std::vector<uint8_t> song = {0x08, 'M', 'O', 'N', 'O', 'T', 'O', 'N', 'E'};
	song.resize(9 + 82, 0);
	song.insert(song.end(), {1, 1, 1, 2});
	std::vector<uint8_t> orders(256, 255);
	orders[0] = 0;
	song.insert(song.end(), orders.begin(), orders.end());
	std::vector<uint16_t> cells(64, 0);
	cells[0] = 49 << 9;
	cells[8] = 56 << 9;
	cells[15] = 6 << 6; // pattern break: the song repeats every 16 rows
	const std::vector<uint8_t> bytes = wordBytes(cells);
	song.insert(song.end(), bytes.begin(), bytes.end());
	const std::string path = pulse.home() + "/song.mon";
	writeFile(path, song);
	const CapturedAudio audio = playFromConsole(pulse, "Monotone", path, 1.6);
	const double hz[2] = {440, 659};
	expectNotes(audio, hz, 8.0 / 15);
}

TEST(ChipsConsole, AnAyDumpPlayedByAnEngineIsHeardInStereo)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	ASSERT_TRUE(pulse.startRecording()) << pulse.error() << pulse.logTail();
	// Channel A (left) at 440 Hz for half a second, then channel C (right) at 660 Hz; played once.
	const uint32_t clock = 1773400;
	const unsigned int periodA = 252, periodC = 168;
	const std::vector<uint16_t> words = {(uint16_t)(0x0000 | (periodA & 0xFF)), (uint16_t)(0x0100 | (periodA >> 8)),
		(uint16_t)(0x0400 | periodC), 0x073E, 0x080F, 0x8000 | 25, 0x0800, 0x073B, 0x0A0F, 0x8000 | 25, 0x0A00};
	DumpHeader header;
	header.mKind = 1;
	header.mField20 = 50;
	header.mField24 = clock;
	const std::string path = pulse.home() + "/tune.ay";
	writeFile(path, makeDump(header, words));
	Cantabo::Ay ay;
	ASSERT_EQ(ay.load(path.c_str()), Cantabo::NO_ERROR);

	Cantabo::Cantabo engine;
	ASSERT_EQ(engine.init(), Cantabo::NO_ERROR);
	const Cantabo::handle voice = engine.play(ay);
	ASSERT_NE(voice, 0u);
	int waited = 0;
	while (engine.isValidVoiceHandle(voice) && waited < 5000)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		waited += 20;
	}
	EXPECT_FALSE(engine.isValidVoiceHandle(voice)) << "the dump plays once and ends";
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const CapturedAudio audio = pulse.stopRecording();
	engine.deinit();

	ASSERT_TRUE(audio.mValid) << audio.mError;
	ASSERT_EQ(audio.mChannels, 2u);
	const size_t start = audio.firstFrameAbove(300);
	const size_t note = (size_t)(0.5 * RATE);
	ASSERT_GT(audio.frames(), start + 2 * note);
	const double hz[2] = {clock / 16.0 / periodA, clock / 16.0 / periodC};
	for (int k = 0; k < 2; k++)
	{
		const std::vector<float> left = channel(audio, 0, start + k * note + note / 5, note * 3 / 5);
		const std::vector<float> right = channel(audio, 1, start + k * note + note / 5, note * 3 / 5);
		// A is ten times louder on the left than on the right, C the other way round.
		const double ratio = rms(left) / rms(right);
		if (k == 0)
			EXPECT_NEAR(ratio, 10.0, 1.0);
		else
			EXPECT_NEAR(ratio, 0.1, 0.01);
		const double f = measureFrequency(k == 0 ? left : right, RATE);
		EXPECT_LT(std::fabs(cents(f, hz[k])), 5.0) << "note " << k << ": " << f;
	}
	// After the dump: silence.
	const std::vector<float> after = channel(audio, 0, start + 2 * note + 2000, 2000);
	EXPECT_LT(rms(after), 5.0);
}

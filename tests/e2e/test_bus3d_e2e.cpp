// Buses, queues and 3D sound typed at the real console and heard on ALSA's "default" device, which
// a private PulseAudio records.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using CantaboTest::CapturedAudio;
using CantaboTest::PulseCapture;

namespace
{
constexpr unsigned int PATTERN_RATE = 4410; // rate of the raw 8-bit sounds
constexpr unsigned int WINDOW_FRAMES = 441; // 10 ms of the capture
constexpr int SILENT_SPREAD = 200;          // a window whose samples stay within this is silence
constexpr int LOUD_SPREAD = 8000;           // the loud pattern's spread is far above this
constexpr int CONSOLE_WAIT_MS = 10000;      // longest wait for the console to run its lines
constexpr int QUIET_SPREAD_MAX = 7000;      // the quiet pattern's spread lies between silence and this

// Raw unsigned 8-bit samples typed as text: aLength bytes alternating four aLow and four aHigh, a
// square wave of 551 Hz at 4410 Hz. '!' (33) and '~' (126) give a wide swing, '`' (96) and 'p'
// (112) a narrow one.
std::string pattern(char aLow, char aHigh, unsigned int aLength)
{
	std::string text;
	for (unsigned int i = 0; i < aLength; i++)
		text += (i / 4) % 2 ? aHigh : aLow;
	return text;
}

// A line that loads the pattern into the Wav named aWav.
std::string loadLine(const std::string &aWav, char aLow, char aHigh, unsigned int aLength)
{
	return "r Wav loadRawWave8Ex " + aWav + " \"" + pattern(aLow, aHigh, aLength) + "\" " + std::to_string(aLength) +
	       " " + std::to_string(PATTERN_RATE) + " 1";
}

// The lines that start an engine and load a Wav named w with the wide pattern, looping.
std::vector<std::string> engineWithLoopingSound()
{
	return {"e Cantabo create", "r Cantabo init e", "w Wav create", loadLine("w", '!', '~', 64),
	        "x Wav setLooping w 1"};
}

// Runs aLines at the console, waits until it has run them all, lets the sound play for aPlayMs
// and returns what was recorded.
CapturedAudio playAtConsole(PulseCapture &aPulse, const std::vector<std::string> &aLines, int aPlayMs)
{
	CantaboTest::ConsoleSession console(aPulse.home() + "/console.log");
	EXPECT_TRUE(console.valid());
	if (!console.valid())
		return {};
	for (const std::string &line : aLines)
		console.send(line);
	EXPECT_TRUE(console.waitForLines(aLines.size(), CONSOLE_WAIT_MS)) << "the console did not run every line";
	usleep((useconds_t)aPlayMs * 1000);
	CapturedAudio got = aPulse.stopRecording();
	EXPECT_EQ(console.finish(), 0);
	return got;
}

// Largest minus smallest sample of a channel (or of both, for aChannel 2) in frames [aFrom, aTo).
int spread(const CapturedAudio &aAudio, size_t aFrom, size_t aTo, unsigned int aChannel)
{
	int low = 32767, high = -32768;
	for (size_t f = aFrom; f < aTo && f < aAudio.frames(); f++)
		for (unsigned int c = 0; c < aAudio.mChannels; c++)
			if (aChannel == 2 || c == aChannel)
			{
				low = std::min(low, (int)aAudio.at(f, c));
				high = std::max(high, (int)aAudio.at(f, c));
			}
	return high >= low ? high - low : 0;
}
} // namespace

// A sound played into a playing bus is heard; the same with the bus voice at volume 0 is not.
TEST(Bus3dConsole, SoundPlayedOnABusIsHeard)
{
	for (const char *busVolume : {"1", "0"})
	{
		SCOPED_TRACE(testing::Message() << "bus volume " << busVolume);
		PulseCapture pulse;
		CANTABO_START_PACED_CAPTURE(pulse);
		ASSERT_TRUE(pulse.startRecording()) << pulse.error();
		std::vector<std::string> lines = engineWithLoopingSound();
		lines.push_back("b Bus create");
		lines.push_back(std::string("hb Cantabo playEx e b ") + busVolume + " 0 0 0");
		lines.push_back("h Bus play b w");
		CapturedAudio got = playAtConsole(pulse, lines, 500);
		ASSERT_TRUE(got.mValid) << got.mError << pulse.logTail();
		ASSERT_GT(got.frames(), 4410u);
		if (busVolume[0] == '1')
			EXPECT_GT(got.peak(), 5000) << "the sound on the bus was not heard";
		else
			EXPECT_EQ(got.peak(), 0) << "the bus at volume 0 let sound through";
	}
}

// Two sounds queued one after the other are heard in that order, the wide one first, each for
// about its length, and then the queue falls silent.
TEST(Bus3dConsole, QueuedSoundsAreHeardOneAfterTheOther)
{
	PulseCapture pulse;
	CANTABO_START_PACED_CAPTURE(pulse);
	ASSERT_TRUE(pulse.startRecording()) << pulse.error();
	const unsigned int length = PATTERN_RATE * 4 / 10; // 0.4 s each
	std::vector<std::string> lines = {"e Cantabo create", "r Cantabo init e"};
	lines.push_back("w1 Wav create");
	lines.push_back(loadLine("w1", '!', '~', length));
	lines.push_back("w2 Wav create");
	lines.push_back(loadLine("w2", '`', 'p', length));
	lines.push_back("q Queue create");
	lines.push_back("r Queue setParamsEx q " + std::to_string(PATTERN_RATE) + " 1");
	lines.push_back("hq Cantabo play e q");
	for (const char *wav : {"w1", "w2"})
		lines.push_back(std::string("r Queue play q ") + wav);
	CapturedAudio got = playAtConsole(pulse, lines, 1500);
	ASSERT_TRUE(got.mValid) << got.mError << pulse.logTail();

	// Classify every 10 ms of the capture.
	unsigned int loud = 0, quiet = 0, quietBeforeLoud = 0, lastSound = 0, windows = 0;
	for (size_t from = 0; from + WINDOW_FRAMES <= got.frames(); from += WINDOW_FRAMES, windows++)
	{
		const int s = spread(got, from, from + WINDOW_FRAMES, 2);
		if (s >= LOUD_SPREAD)
		{
			loud++;
			quietBeforeLoud += quiet;
			lastSound = windows;
		}
		else if (s > SILENT_SPREAD && s < QUIET_SPREAD_MAX)
		{
			quiet++;
			lastSound = windows;
		}
	}
	// Each sound lasts 40 windows; the windows at its edges may fall into another class.
	EXPECT_NEAR(loud, 40, 4) << "the first sound";
	EXPECT_NEAR(quiet, 40, 4) << "the second sound";
	EXPECT_EQ(quietBeforeLoud, 0u) << "the second sound was heard before the first";
	EXPECT_LT(lastSound + 5, windows) << "the queue did not fall silent after its last sound";
}

// A sound to one side of the listener is much louder on that side's channel.
TEST(Bus3dConsole, SoundToOneSideIsLouderOnThatSide)
{
	const struct
	{
		const char *mX;
		unsigned int mLouder;
	} cases[] = {{"10", 1}, {"-10", 0}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "source at x = " << c.mX);
		PulseCapture pulse;
		CANTABO_START_PACED_CAPTURE(pulse);
		ASSERT_TRUE(pulse.startRecording()) << pulse.error();
		std::vector<std::string> lines = engineWithLoopingSound();
		lines.push_back(std::string("h Cantabo play3d e w ") + c.mX + " 0 0");
		CapturedAudio got = playAtConsole(pulse, lines, 500);
		ASSERT_TRUE(got.mValid) << got.mError << pulse.logTail();
		const int louder = spread(got, 0, got.frames(), c.mLouder);
		const int softer = spread(got, 0, got.frames(), 1 - c.mLouder);
		EXPECT_GT(louder, 5000);
		EXPECT_GT(louder, 8 * softer) << "gains of 0.947 and 0.053 differ by a factor of about 18";
	}
}

// Buses and queues that are not playing refuse sounds, as the console shows.
TEST(Bus3dConsole, RefusalsBeforePlaying)
{
	const std::string out = CantaboTest::runConsole("e Cantabo create\n"
	                                                "b Bus create\n"
	                                                "q Queue create\n"
	                                                "h Bus play b b\n"
	                                                "r Queue play q b\n"
	                                                "n Queue getQueueCount q\n"
	                                                "c Bus setChannels b 3\n"
	                                                "list\n");
	EXPECT_NE(out.find("\"h\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"r\" - 0x00000001"), std::string::npos) << out;
	EXPECT_NE(out.find("\"n\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"c\" - 0x00000001"), std::string::npos) << out;
}

// Engines, buses and queues destroyed in any order typed at the console leave nothing behind that
// reaches freed memory (this runs under AddressSanitizer with the rest of the suite).
TEST(Bus3dConsole, LifetimesInAnyOrder)
{
	const struct
	{
		const char *mWhat;
		const char *mLines;
		const char *mExpect; // a line that list prints at the end
	} cases[] = {
	    {"engine destroyed under a playing bus and queue",
	     "e Cantabo create\nb Bus create\nq Queue create\nhb Cantabo play e b\nhq Cantabo play e q\n"
	     "r Queue play q b\nx Cantabo destroy e\nh Bus play b q\nr Queue play q b\nx Bus destroy b\n"
	     "x Queue destroy q\nlist\n",
	     "\"h\" - 0x00000000"},
	    {"outer bus destroyed under an inner one",
	     "e Cantabo create\nb1 Bus create\nb2 Bus create\nh1 Cantabo play e b1\nh2 Bus play b1 b2\n"
	     "x Bus destroy b1\nh Bus play b2 b2\nn Cantabo getVoiceCount e\nx Cantabo destroy e\nx Bus destroy b2\n"
	     "list\n",
	     "\"n\" - 0x00000000"},
	    {"queue destroyed while queued in another",
	     "e Cantabo create\nq1 Queue create\nq2 Queue create\nh Cantabo play e q1\nr Queue play q1 q2\n"
	     "x Queue destroy q2\nn Queue getQueueCount q1\nx Queue destroy q1\nx Cantabo destroy e\nlist\n",
	     "\"n\" - 0x00000000"},
	    {"queue into itself, bus into its own voice",
	     "e Cantabo create\nq Queue create\nb Bus create\nh Cantabo play e q\nr Queue play q q\n"
	     "hb Cantabo play e b\nx Bus annexSound b hb\nn Bus getActiveVoiceCount b\nx Bus destroy b\n"
	     "x Queue destroy q\nx Cantabo destroy e\nlist\n",
	     "\"r\" - 0x00000001"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.mWhat);
		int status = -1;
		const std::string out = CantaboTest::runConsole(c.mLines, &status);
		EXPECT_EQ(status, 0) << out;
		EXPECT_NE(out.find(c.mExpect), std::string::npos) << out;
	}
}

// Engines, sources and filters destroyed at the console in orders a C++ caller must avoid: each order
// ends in a clean quit with the counts the engine reports, and nothing reaches freed memory (this
// suite also runs under AddressSanitizer). Each order runs twice: on an engine that was never
// started, and on one whose audio thread mixes into a file device while the lines arrive.
#include "cantabo_audio_capture.h"
#include "cantabo_console_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A short looping sound w (a square wave typed as 8-bit samples) and an FFT filter f.
const std::string SOUND = "w Wav create\n"
                          "r Wav loadRawWave8Ex w \"!!!!~~~~!!!!~~~~!!!!~~~~!!!!~~~~\" 32 4410 1\n"
                          "x Wav setLooping w 1\n"
                          "f FFTFilter create\n";

struct LifetimeCase
{
	const char *mWhat;
	const char *mLines;  // typed after "e Cantabo create", the optional init, and SOUND
	const char *mExpect; // lines that list prints at the end, each ending in a newline
};

const LifetimeCase CASES[] = {
    {"engine destroyed before its playing source, its filter and their slots",
     "x Wav setFilter w 0 f\nh Cantabo play e w\nh Cantabo play e w\nx Cantabo setGlobalFilter e 1 f\n"
     "x Cantabo destroy e\nx Wav stop w\nx Wav setVolume w 0.5\ne3 Cantabo create\nh3 Cantabo play e3 w\n"
     "n Cantabo getVoiceCount e3\nx FFTFilter destroy f\nx Wav destroy w\nm Cantabo getVoiceCount e3\n"
     "x Cantabo destroy e3\nlist\n",
     " \"n\" - 0x00000001\n \"m\" - 0x00000000\n"},
    {"source destroyed while its voices play",
     "h Cantabo play e w\nh Cantabo play e w\nx Wav destroy w\nn Cantabo getVoiceCount e\n"
     "x Cantabo setVolume e h 0.5\nx Cantabo destroy e\nx FFTFilter destroy f\nlist\n",
     " \"n\" - 0x00000000\n"},
    {"filter destroyed while a source and its voice use it",
     "x Wav setFilter w 0 f\nh Cantabo play e w\nx FFTFilter destroy f\ng Cantabo getFilterParameter e h 0 0\n"
     "x Cantabo setFilterParameter e h 0 0 0.5\nx Cantabo fadeFilterParameter e h 0 0 1 0.1\nh2 Cantabo play e w\nn "
     "Cantabo getVoiceCount e\n"
     "x Cantabo destroy e\nx Wav destroy w\nlist\n",
     " \"n\" - 0x00000002\n"},
    {"filter destroyed in a global slot while voices play",
     "x Cantabo setGlobalFilter e 0 f\nh Cantabo play e w\nx FFTFilter destroy f\ng Cantabo getFilterParameter e 0 0 "
     "0\n"
     "x Cantabo setFilterParameter e 0 0 0 0.5\nx Cantabo oscillateFilterParameter e 0 0 0 0 1 0.1\nx Cantabo "
     "setGlobalFilter e 0 0\nn Cantabo getVoiceCount e\n"
     "x Wav destroy w\nx Cantabo destroy e\nlist\n",
     " \"n\" - 0x00000001\n"},
    {"one source played on two engines",
     "e2 Cantabo create\nh Cantabo play e w\nh Cantabo play e w\nh2 Cantabo play e2 w\n"
     "n Cantabo getVoiceCount e\nn2 Cantabo countAudioSource e2 w\nx Cantabo destroy e2\n"
     "h3 Cantabo play e w\nn3 Cantabo countAudioSource e w\nx Wav destroy w\nx Cantabo destroy e\n"
     "x FFTFilter destroy f\nlist\n",
     " \"n\" - 0x00000000\n \"n2\" - 0x00000001\n \"n3\" - 0x00000001\n"},
    {"bus destroyed under the sound it plays, then the sound after the engine",
     "b Bus create\nhb Cantabo play e b\nhw Bus play b w\nx Bus destroy b\nn Cantabo getVoiceCount e\n"
     "x Cantabo destroy e\nx Wav destroy w\nx FFTFilter destroy f\nlist\n",
     " \"n\" - 0x00000000\n"},
    {"queued sound destroyed, then the queue after the engine",
     "q Queue create\nhq Cantabo play e q\nr Queue play q w\nr Queue play q w\nx Wav destroy w\n"
     "n Queue getQueueCount q\nx Cantabo destroy e\nr Queue play q q\nx Queue destroy q\n"
     "x FFTFilter destroy f\nlist\n",
     " \"n\" - 0x00000000\n \"r\" - 0x00000001\n"},
    {"queue destroyed while it plays, before the sound it holds",
     "q Queue create\nhq Cantabo play e q\nr Queue play q w\nr Queue play q w\nx Queue destroy q\n"
     "n Cantabo getVoiceCount e\nn2 Cantabo countAudioSource e w\nx Wav destroy w\nx Cantabo destroy e\n"
     "x FFTFilter destroy f\nlist\n",
     " \"n\" - 0x00000000\n \"n2\" - 0x00000000\n"},
};

// aStart runs after the engine e is created; aStartExpect is a line list then prints for it.
void expectEveryOrder(const std::string &aStart, const std::string &aStartExpect)
{
	for (const LifetimeCase &c : CASES)
	{
		SCOPED_TRACE(c.mWhat);
		int status = -1;
		const std::string out = CantaboTest::runConsole("e Cantabo create\n" + aStart + SOUND + c.mLines, &status);
		EXPECT_EQ(status, 0) << out;
		const std::string expect = aStartExpect + c.mExpect;
		for (size_t start = 0, end; (end = expect.find('\n', start)) != std::string::npos; start = end + 1)
			EXPECT_NE(out.find(expect.substr(start, end + 1 - start)), std::string::npos)
			    << expect.substr(start, end - start) << " in\n"
			    << out;
		EXPECT_EQ(out.find("does not hold"), std::string::npos) << "every line's objects were live:\n" << out;
	}
}
} // namespace

TEST(ConsoleLifetimes, AnyOrderOnAnEngineThatNeverStarted)
{
	expectEveryOrder("", "");
}

TEST(ConsoleLifetimes, AnyOrderWhileTheAudioThreadMixes)
{
	CantaboTest::FileCapture device;
	ASSERT_TRUE(device.valid());
	expectEveryOrder("i Cantabo init e\n", " \"i\" - 0x00000000\n");
}

// Voices may wait in an engine that has no device yet; starting it, and starting it again while it
// mixes, stops them, and the engine goes on playing what comes after.
TEST(ConsoleLifetimes, InitAfterPlayingAndAgainWhileTheAudioThreadMixes)
{
	CantaboTest::FileCapture device;
	ASSERT_TRUE(device.valid());
	int status = -1;
	const std::string out = CantaboTest::runConsole(
	    "e Cantabo create\n" + SOUND +
	        "x Wav setFilter w 0 f\nh Cantabo play e w\nh Cantabo play e w\na Cantabo getActiveVoiceCount e\n"
	        "i Cantabo init e\nn Cantabo getVoiceCount e\nh Cantabo play e w\ni2 Cantabo init e\n"
	        "n2 Cantabo getVoiceCount e\nh Cantabo play e w\nn3 Cantabo getActiveVoiceCount e\nx Cantabo destroy e\n"
	        "x FFTFilter destroy f\nx Wav destroy w\nlist\n",
	    &status);
	EXPECT_EQ(status, 0) << out;
	for (const char *line : {" \"a\" - 0x00000002\n", " \"i\" - 0x00000000\n", " \"n\" - 0x00000000\n",
	                         " \"i2\" - 0x00000000\n", " \"n2\" - 0x00000000\n", " \"n3\" - 0x00000001\n"})
		EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

// Shutting the ALSA backend down on a paced device, the sample rates initEx accepts, and the open's
// diagnostics on standard error.
#include "cantabo_audio_capture.h"
#include "cantabo_backend_alsa.h"
#include "cantabo_console_runner.h"
#include "cantabo_engine.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Cantabo;
using CantaboTest::PulseCapture;
using CantaboTest::TestSource;

namespace
{
// A shutdown that waited for the device to play its queue, or for a blocked write, took tens of
// seconds here; one that looks at the stop request takes a mix and a short wait. The limit is
// generous so that a loaded machine or a sanitizer build cannot make the test fail.
constexpr double SHUTDOWN_LIMIT_SECONDS = 10.0;

double secondsSince(std::chrono::steady_clock::time_point aStart)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - aStart).count();
}

// Runs aCall and returns how long it took, in seconds.
template <class Call> double timed(Call aCall)
{
	const auto start = std::chrono::steady_clock::now();
	aCall();
	return secondsSince(start);
}

// Standard error of this process while aCall runs, read back from a file.
template <class Call> std::string capturedStderr(const std::string &aPath, Call aCall)
{
	std::fflush(stderr);
	const int saved = dup(2);
	const int file = open(aPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (saved < 0 || file < 0)
		return "(standard error could not be captured)";
	dup2(file, 2);
	close(file);
	aCall();
	std::fflush(stderr);
	dup2(saved, 2);
	close(saved);
	std::ifstream in(aPath);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}
} // namespace

// Like the other tests on the paced device these stay out of the ThreadSanitizer run (no "Thread" in
// their names): it reports races inside libpulse, which is not built for it.
class AlsaShutdownOnPulse : public ::testing::Test
{
protected:
	PulseCapture pulse;
	void SetUp() override { CANTABO_START_PACED_CAPTURE(pulse); }
};

// Tiny buffers, a huge one and low rates: whatever the device was given, deinit, initEx (which
// shuts the running backend down first) and the engine's destruction return promptly while a
// voice plays and the audio thread is writing.
TEST_F(AlsaShutdownOnPulse, ShutdownIsPromptForAnyBufferAndRate)
{
	struct Case
	{
		unsigned int rate;
		unsigned int frames;
	};
	const Case cases[] = {{44100, 1}, {8000, 1}, {8000, 16}, {44100, 64}, {8000, 2048}, {8000, MAX_BUFFER_FRAMES}};
	TestSource tone([](unsigned long long aSample, unsigned int) { return (aSample / 20) % 2 ? -0.5f : 0.5f; });
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
		auto engine = std::make_unique<::Cantabo::Cantabo>();
		::Cantabo::Cantabo &e = *engine;
		ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, c.rate, c.frames, 2));
		ASSERT_NE(0u, e.play(tone));
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_LT(timed([&] { e.deinit(); }), SHUTDOWN_LIMIT_SECONDS) << "deinit";

		ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, c.rate, c.frames, 2));
		ASSERT_NE(0u, e.play(tone));
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_LT(timed([&] { EXPECT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, c.rate, c.frames, 2)); }),
			SHUTDOWN_LIMIT_SECONDS)
			<< "initEx over a running backend";
		ASSERT_NE(0u, e.play(tone));
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_LT(timed([&] { engine.reset(); }), SHUTDOWN_LIMIT_SECONDS) << "destruction";
	}
}
// The console lines that used to hang: a destroy right after an initEx with tiny buffers, and an
// initEx at 1 Hz, which is now refused (1, INVALID_PARAMETER) before anything is opened.
TEST_F(AlsaShutdownOnPulse, ConsoleDestroyAfterTinyBuffersIsPrompt)
{
	int status = -1;
	std::string out;
	const double seconds = timed([&] {
		out = CantaboTest::runConsole("e Cantabo create\n"
		                              "r Cantabo initEx e 1 0 44100 16 2\n"
		                              "_ Cantabo destroy e\n"
		                              "f Cantabo create\n"
		                              "s Cantabo initEx f 1 0 1 0 2\n"
		                              "n Cantabo getBackendSamplerate f\n"
		                              "t Cantabo initEx f 1 0 8000 1 2\n"
		                              "_ Cantabo destroy f\n"
		                              "list\n",
			&status);
	});
	EXPECT_EQ(status, 0) << out;
	EXPECT_LT(seconds, 2 * SHUTDOWN_LIMIT_SECONDS) << out;
	EXPECT_NE(out.find("\"r\" - 0x00000000"), std::string::npos) << out;
	EXPECT_NE(out.find("\"s\" - 0x00000001"), std::string::npos) << out;
	EXPECT_NE(out.find("\"n\" - 0x00000000"), std::string::npos) << "no device was opened at 1 Hz: " << out;
	EXPECT_NE(out.find("\"t\" - 0x00000000"), std::string::npos) << out;
}

// The lowest accepted rate plays at that rate on the paced device, and the thread keeps it fed.
TEST_F(AlsaShutdownOnPulse, LowestRatePlays)
{
	::Cantabo::Cantabo e;
	ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, MIN_SAMPLERATE, 64, 2));
	EXPECT_EQ(MIN_SAMPLERATE, e.getBackendSamplerate());
	const std::string streams = pulse.sinkInputs();
	EXPECT_NE(std::string::npos, streams.find("8000Hz")) << streams;
	e.deinit();
}

// Rates no sound device plays are refused before anything changes, so the running backend plays
// on; the limits themselves are accepted.
TEST(AlsaRates, RatesOutsideTheDeviceRangeAreRefused)
{
	CantaboTest::FileCapture file;
	ASSERT_TRUE(file.valid());
	::Cantabo::Cantabo e;
	ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, 22050, 256, 2));
	for (unsigned int rate : {1u, MIN_SAMPLERATE - 1, MAX_SAMPLERATE + 1, 0xFFFFFFFFu})
	{
		EXPECT_EQ(INVALID_PARAMETER, e.initEx(0, BACKEND_ALSA, rate, 256, 2)) << rate;
		EXPECT_EQ((unsigned)BACKEND_ALSA, e.getBackendId()) << rate;
		EXPECT_EQ(22050u, e.getBackendSamplerate()) << rate;
	}
	for (unsigned int rate : {MIN_SAMPLERATE, MAX_SAMPLERATE})
	{
		ASSERT_EQ(NO_ERROR, e.initEx(0, BACKEND_ALSA, rate, 256, 2)) << rate;
		EXPECT_EQ(rate, e.getBackendSamplerate());
	}
}

// With CANTABO_LOG=1 a failed open says on standard error which call failed and libasound's reason;
// without it (the default) standard error stays empty.
TEST(AlsaLog, FailedOpenIsLoggedOnlyWhenAsked)
{
	CantaboTest::NoDevice none;
	ASSERT_TRUE(none.valid());
	const std::string path = none.home() + "/stderr.txt";
	::Cantabo::Cantabo e;
	unsetenv(ALSA_LOG_VARIABLE);
	EXPECT_EQ("", capturedStderr(path, [&] { EXPECT_EQ(OTHER_ERROR, e.initEx(0, BACKEND_ALSA, 0, 0, 2)); }));
	setenv(ALSA_LOG_VARIABLE, "0", 1);
	EXPECT_EQ("", capturedStderr(path, [&] { EXPECT_EQ(OTHER_ERROR, e.initEx(0, BACKEND_ALSA, 0, 0, 2)); }));
	setenv(ALSA_LOG_VARIABLE, "1", 1);
	const std::string logged = capturedStderr(path, [&] { EXPECT_EQ(OTHER_ERROR, e.initEx(0, BACKEND_ALSA, 0, 0, 2)); });
	unsetenv(ALSA_LOG_VARIABLE);
	EXPECT_EQ(0u, logged.find("cantabo: ALSA: snd_pcm_open(\"default\") failed: ")) << logged;
	EXPECT_GT(logged.size(), std::string("cantabo: ALSA: snd_pcm_open(\"default\") failed: \n").size())
		<< "libasound's reason is missing: " << logged;
	e.deinit();
}

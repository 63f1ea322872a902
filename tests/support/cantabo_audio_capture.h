// Real ALSA output for tests on machines without a sound card.
//
// Every set-up lives in a fresh temporary folder that becomes this process's HOME and
// XDG_RUNTIME_DIR (child processes such as the console inherit both), holding a private .asoundrc
// that decides where ALSA's "default" device goes:
//  - PulseCapture: a private PulseAudio with a null sink named "capture"; "default" plays into it,
//    paced in real time as on a desktop, and parec records the sink's monitor to a WAV file.
//  - FileCapture: "default" writes a WAV file through a null device, unpaced (the device accepts
//    audio far faster than real time, so keep such runs short).
//  - NoDevice: "default" names a device that cannot be opened.
// Every process a set-up starts is stopped by its pid when the set-up stops or is destroyed, and
// the folder is removed; they are also told to end if the test process dies, so start a set-up
// from the test's own thread (not from a thread that ends before the test). Only one set-up
// should be alive at a time in a process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace CantaboTest
{
// 16-bit PCM audio read back from a capture.
struct CapturedAudio
{
	std::vector<int16_t> mSamples; // interleaved
	unsigned int mChannels = 0;
	unsigned int mSamplerate = 0;
	bool mValid = false;           // false when the file could not be read
	std::string mError;            // why, when mValid is false

	size_t frames() const { return mChannels ? mSamples.size() / mChannels : 0; }
	int16_t at(size_t aFrame, unsigned int aChannel) const { return mSamples[aFrame * mChannels + aChannel]; }
	// Largest absolute sample value over all channels (0 for silence or no samples).
	int peak() const;
	// Index of the first frame from aFrame on with a sample whose absolute value exceeds aThreshold,
	// or frames().
	size_t firstFrameAbove(int aThreshold, size_t aFrom = 0) const;
	// Index of the last frame with a sample whose absolute value exceeds aThreshold, or frames().
	size_t lastFrameAbove(int aThreshold) const;
};

// Reads a 16-bit PCM WAV file. Header sizes of 0 or 0xFFFFFFFF (or larger than the file), as
// streaming writers leave them, mean "up to the end of the file".
CapturedAudio readWav16(const std::string &aPath);

// Reads the WAV file at aPath every 20 ms until, as far as it is written, it holds more than aFrames
// frames after its first frame above aLevel (a sound heard whole, with what follows it), or until
// aTimeoutMs has passed; returns whether it does.
bool waitForRecordedSound(const std::string &aPath, int aLevel, size_t aFrames, int aTimeoutMs);

// A temporary folder that is HOME and XDG_RUNTIME_DIR of this process while it lives; the previous
// values come back when it is destroyed. ALSA's cached configuration is dropped whenever the
// .asoundrc is written, so the next device open in this process reads the new one.
class ScratchHome
{
public:
	ScratchHome();
	~ScratchHome();
	ScratchHome(const ScratchHome &) = delete;
	ScratchHome &operator=(const ScratchHome &) = delete;

	bool valid() const { return !mPath.empty(); }
	const std::string &path() const { return mPath; }
	std::string file(const std::string &aName) const { return mPath + "/" + aName; }
	void writeFile(const std::string &aName, const std::string &aText) const;
	void writeAsoundrc(const std::string &aText) const;

private:
	std::string mPath;
	std::string mOldHome, mOldRuntime;
	bool mHadHome = false, mHadRuntime = false;
};

// Starts aArgv[0] (searched in PATH) as a child with stdout and stderr appended to aLogPath; the
// child gets SIGTERM if this process dies. Returns its pid, or -1.
pid_t spawnProcess(const std::vector<std::string> &aArgv, const std::string &aLogPath);
// Sends aSignal, waits up to aGraceMs for the child to end and kills it after that. Returns its
// exit status as waitpid reports it.
int stopProcess(pid_t aPid, int aSignal, int aGraceMs);
// Runs a command to its end and returns its standard output ("" when it cannot be run).
std::string runAndRead(const std::vector<std::string> &aArgv);

// A private PulseAudio whose default sink "capture" (44100 Hz) is ALSA's "default" device.
class PulseCapture
{
public:
	PulseCapture() = default;
	~PulseCapture();
	PulseCapture(const PulseCapture &) = delete;
	PulseCapture &operator=(const PulseCapture &) = delete;

	// Starts the server and waits until it accepts clients. On failure error() says why.
	bool start();
	// Starts parec on the sink's monitor writing aPath (default: capture.wav in the folder) and
	// waits until audio reaches the file, so whatever plays afterwards is recorded.
	bool startRecording(const std::string &aPath = "");
	// Stops parec and reads what it recorded (leading silence included).
	CapturedAudio stopRecording();
	// `pactl list sink-inputs` of the private server: the streams playing right now, with their
	// sample format, rate and channel count.
	std::string sinkInputs() const;
	// Stops parec and the server, and removes the folder.
	void stop();

	const std::string &error() const { return mError; }
	const std::string &home() const;
	std::string logTail() const; // last lines of the server's and parec's output, for messages

private:
	ScratchHome *mHome = nullptr;
	pid_t mServer = -1;
	pid_t mRecorder = -1;
	std::string mRecordPath;
	std::string mError;
};

// ALSA's "default" writes a WAV file through a null device, as fast as the writer goes.
class FileCapture
{
public:
	FileCapture();
	~FileCapture();
	FileCapture(const FileCapture &) = delete;
	FileCapture &operator=(const FileCapture &) = delete;

	bool valid() const { return mHome.valid(); }
	const std::string &path() const { return mPath; } // the WAV file ALSA writes
	const std::string &home() const { return mHome.path(); }
	// Reads the file back (call after the device has been closed, e.g. after deinit).
	CapturedAudio read() const { return readWav16(mPath); }

private:
	ScratchHome mHome;
	std::string mPath;
};

// ALSA's "default" names a device that cannot be opened, so an engine's init fails.
class NoDevice
{
public:
	NoDevice();
	bool valid() const { return mHome.valid(); }
	const std::string &home() const { return mHome.path(); }

private:
	ScratchHome mHome;
};
// False where paced capture is turned off with CANTABO_TEST_PACED=0 (the ARM run under an emulator,
// whose programs have no PulseAudio plugin of their architecture); the ALSA file device still works.
bool pacedCaptureEnabled();
} // namespace CantaboTest

// Starts a paced capture inside a test (or its SetUp), or skips the test where paced capture is off.
#define CANTABO_START_PACED_CAPTURE(aCapture) \
	do \
	{ \
		if (!CantaboTest::pacedCaptureEnabled()) \
			GTEST_SKIP() << "paced capture is turned off here"; \
		ASSERT_TRUE((aCapture).start()) << (aCapture).error(); \
	} while (0)

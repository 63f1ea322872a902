/*
 * Points ALSA's default device at a test set-up and reads back what was played. ScratchHome makes
 * a temporary folder the process's HOME and XDG_RUNTIME_DIR, and each set-up writes the .asoundrc
 * there. On the paced path PulseCapture::start() launches the server, startRecording() launches
 * parec on the sink's monitor, and stopRecording() ends parec and parses its file with
 * readWav16(). Child processes come from spawnProcess() and end through stopProcess(); a pid of -1
 * means that none is held.
 */
#include "cantabo_audio_capture.h"
#include "cantabo_temp_dir.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// PulseAudio's client libraries are not built with ThreadSanitizer, which then misreads the
// locking between their own threads; the engine's code is still checked in full.
extern "C" const char *__tsan_default_suppressions()
{
	return "race:libpulsecommon\n"
		   "race:libpulse.so\n"
		   "race:libasound_module_pcm_pulse\n"
		   "mutex:libpulsecommon\n"
		   "called_from_lib:libpulsecommon\n"
		   "called_from_lib:libpulse.so\n";
}

namespace CantaboTest
{
namespace
{
constexpr int SERVER_START_MS = 10000;  // longest wait for PulseAudio to accept clients
constexpr int RECORDER_START_MS = 5000; // longest wait for parec to deliver audio
constexpr int STOP_GRACE_MS = 3000;     // how long a process may take to end before it is killed
constexpr int POLL_MS = 10;
constexpr const char *SINK_NAME = "capture";

void sleepMs(int aMs)
{
	// Splits the time into seconds and nanoseconds: 1500 ms becomes 1 s and 500000000 ns. An
	// interrupted nanosleep writes the remaining time back into ts, so the loop sleeps only for
	// the rest.
	struct timespec ts = {aMs / 1000, (long)(aMs % 1000) * 1000000L};
	while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
	{
	}
}

// The top byte is cast before the shift because a value of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t le32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t le16(const unsigned char *p) { return (uint16_t)(p[0] | (p[1] << 8)); }

std::string readTail(const std::string &aPath, size_t aBytes)
{
	std::ifstream in(aPath, std::ios::binary);
	if (!in)
		return "";
	std::stringstream ss;
	ss << in.rdbuf();
	std::string text = ss.str();
	return text.size() > aBytes ? text.substr(text.size() - aBytes) : text;
}

off_t fileSize(const std::string &aPath)
{
	struct stat st;
	// The -1 for a file that does not exist yet compares as too small in startRecording(), which
	// then keeps waiting.
	return stat(aPath.c_str(), &st) == 0 ? st.st_size : -1;
}

bool canConnect(const std::string &aSocket)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	struct sockaddr_un addr;
	memset(&addr, 0, sizeof(addr));
	addr.sun_family = AF_UNIX;
	// The structure was zeroed, so copying at most one byte less than the array holds leaves a
	// terminating null.
	strncpy(addr.sun_path, aSocket.c_str(), sizeof(addr.sun_path) - 1);
	bool ok = connect(fd, (struct sockaddr *)&addr, sizeof(addr)) == 0;
	close(fd);
	return ok;
}

// True while the child still runs; reaps it (and stores its status) once it has ended.
bool stillRunning(pid_t aPid, int *aStatus)
{
	int status = 0;
	pid_t r = waitpid(aPid, &status, WNOHANG);
	// With WNOHANG, 0 means the child has not ended. Any other result, an error included, counts
	// as ended. A reaped pid may be reused by the system, so callers must not signal it again.
	if (r == 0)
		return true;
	if (aStatus)
		*aStatus = status;
	return false;
}

void setOrUnset(const char *aName, bool aHad, const std::string &aValue)
{
	if (aHad)
		setenv(aName, aValue.c_str(), 1);
	else
		unsetenv(aName);
}
} // namespace

int CapturedAudio::peak() const
{
	int best = 0;
	for (int16_t s : mSamples)
	{
		// Widened to int first, since the absolute value of -32768 does not fit int16_t.
		int a = s < 0 ? -(int)s : s;
		if (a > best)
			best = a;
	}
	return best;
}

size_t CapturedAudio::firstFrameAbove(int aThreshold, size_t aFrom) const
{
	// Walks the interleaved samples and turns the index back into a frame by integer division:
	// with 2 channels frame 3 starts at sample 6, and a hit at sample 7 gives 7 / 2 = 3.
	for (size_t i = aFrom * mChannels; i < mSamples.size(); i++)
	{
		int s = mSamples[i];
		if ((s < 0 ? -s : s) > aThreshold)
			return i / mChannels;
	}
	return frames();
}

size_t CapturedAudio::lastFrameAbove(int aThreshold) const
{
	// Testing before the decrement lets the unsigned index reach 0 without wrapping round.
	for (size_t i = mSamples.size(); i-- > 0;)
	{
		int s = mSamples[i];
		if ((s < 0 ? -s : s) > aThreshold)
			return i / mChannels;
	}
	return frames();
}

CapturedAudio readWav16(const std::string &aPath)
{
	CapturedAudio out;
	std::ifstream in(aPath, std::ios::binary);
	if (!in)
	{
		out.mError = "cannot open " + aPath;
		return out;
	}
	std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0)
	{
		out.mError = aPath + " is not a RIFF/WAVE file (" + std::to_string(bytes.size()) + " bytes)";
		return out;
	}
	size_t pos = 12;
	bool haveFormat = false;
	while (pos + 8 <= bytes.size())
	{
		const unsigned char *chunk = bytes.data() + pos;
		uint32_t size = le32(chunk + 4);
		size_t body = pos + 8;
		// Cannot wrap below zero, because the loop condition guarantees that the 8-byte chunk
		// header lies within the file.
		size_t left = bytes.size() - body;
		if (memcmp(chunk, "fmt ", 4) == 0)
		{
			if (size < 16 || left < 16)
			{
				out.mError = "short fmt chunk in " + aPath;
				return out;
			}
			unsigned int tag = le16(chunk + 8);
			out.mChannels = le16(chunk + 10);
			out.mSamplerate = le32(chunk + 12);
			unsigned int bits = le16(chunk + 22);
			// Tag 1 is plain PCM and 0xFFFE the extensible format, whose sub-format is not
			// examined. A channel count of 0 is refused here because the frame size computed from
			// it is used as a divisor below.
			if ((tag != 1 && tag != 0xFFFE) || bits != 16 || out.mChannels == 0)
			{
				out.mError = aPath + " is not 16-bit PCM (format " + std::to_string(tag) + ", " +
					std::to_string(bits) + " bits, " + std::to_string(out.mChannels) + " channels)";
				return out;
			}
			haveFormat = true;
		}
		else if (memcmp(chunk, "data", 4) == 0)
		{
			if (!haveFormat)
			{
				out.mError = "data before fmt in " + aPath;
				return out;
			}
			// Streaming writers leave the size at 0 or at its largest value until they close.
			size_t count = (size == 0 || size == 0xFFFFFFFFu || size > left) ? left : size;
			size_t frameBytes = 2 * out.mChannels;
			// Drops a frame that is only partly written, as happens when the file is read during a
			// recording: in stereo a frame takes 4 bytes, so 1027 bytes become 1024, or 512
			// samples.
			count -= count % frameBytes;
			out.mSamples.resize(count / 2);
			for (size_t i = 0; i < out.mSamples.size(); i++)
				out.mSamples[i] = (int16_t)le16(bytes.data() + body + 2 * i);
			out.mValid = true;
			return out;
		}
		if (size > left)
			break;
		// RIFF chunks are padded to an even length: a chunk of size 5 occupies 6 bytes after its
		// header, so the next one starts 14 bytes further on.
		pos = body + size + (size & 1);
	}
	out.mError = "no data chunk in " + aPath;
	return out;
}

namespace
{
bool recordingHoldsSound(const std::string &aPath, int aLevel, size_t aFrames)
{
	// The whole file is parsed afresh on each call. Early in a recording the header may still be
	// incomplete, which only means "not yet" to the caller.
	const CapturedAudio sofar = readWav16(aPath);
	if (!sofar.mValid)
		return false;
	const size_t first = sofar.firstFrameAbove(aLevel);
	// A first frame equal to frames() means nothing was loud enough. With the sound starting at
	// frame 100 and aFrames 50, the file must hold at least 151 frames.
	return first < sofar.frames() && sofar.frames() > first + aFrames;
}
} // namespace

bool waitForRecordedSound(const std::string &aPath, int aLevel, size_t aFrames, int aTimeoutMs)
{
	constexpr int POLL_MS = 20;
	for (int waited = 0;; waited += POLL_MS)
	{
		// Checked before the timeout, so the file is read at least once even when aTimeoutMs is 0.
		// Only the sleeps count towards the timeout; the time spent parsing comes on top.
		if (recordingHoldsSound(aPath, aLevel, aFrames))
			return true;
		if (waited >= aTimeoutMs)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
	}
}

ScratchHome::ScratchHome()
{
	mPath = makeTempFolder("cantabo-audio.");
	if (mPath.empty())
		return;
	const char *home = getenv("HOME");
	const char *runtime = getenv("XDG_RUNTIME_DIR");
	// Remembers whether each variable existed, so that the destructor can tell an unset variable
	// from an empty one.
	mHadHome = home != nullptr;
	mHadRuntime = runtime != nullptr;
	if (home)
		mOldHome = home;
	if (runtime)
		mOldRuntime = runtime;
	setenv("HOME", mPath.c_str(), 1);
	setenv("XDG_RUNTIME_DIR", mPath.c_str(), 1);
	// Nothing may lead a client to another server or start one on its own.
	unsetenv("PULSE_SERVER");
	unsetenv("PULSE_RUNTIME_PATH");
	// mkdir creates one level at a time, so the parent folder has to come first.
	mkdir(file(".config").c_str(), 0700);
	mkdir(file(".config/pulse").c_str(), 0700);
	writeFile(".config/pulse/client.conf", "autospawn = no\n");
}

ScratchHome::~ScratchHome()
{
	if (mPath.empty())
		return;
	setOrUnset("HOME", mHadHome, mOldHome);
	setOrUnset("XDG_RUNTIME_DIR", mHadRuntime, mOldRuntime);
	removeTree(mPath);
	// Drops the configuration read from the removed folder, so the next device opened follows the
	// restored HOME.
	snd_config_update_free_global();
}

void ScratchHome::writeFile(const std::string &aName, const std::string &aText) const
{
	std::ofstream out(file(aName), std::ios::binary | std::ios::trunc);
	out << aText;
}

void ScratchHome::writeAsoundrc(const std::string &aText) const
{
	writeFile(".asoundrc", aText);
	// ALSA reads its configuration once per process and keeps it; make it read this one.
	snd_config_update_free_global();
}

pid_t spawnProcess(const std::vector<std::string> &aArgv, const std::string &aLogPath)
{
	if (aArgv.empty())
		return -1;
	// Everything the child needs is prepared before fork: only async-signal-safe calls follow it.
	std::vector<char *> argv;
	for (const std::string &a : aArgv)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	const char *log = aLogPath.c_str();
	// Taken before the fork so that the child can compare it with its own parent's pid.
	pid_t parent = getpid();
	pid_t pid = fork();
	if (pid != 0)
		return pid < 0 ? -1 : pid;
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	// The death signal covers only a parent that dies after prctl. If the parent was already gone
	// by then, the child has a new parent and ends itself.
	if (getppid() != parent)
		_exit(127);
	int in = open("/dev/null", O_RDONLY);
	int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
	if (in >= 0)
		dup2(in, 0);
	if (out >= 0)
	{
		dup2(out, 1);
		dup2(out, 2);
	}
	execvp(argv[0], argv.data());
	// Reached only when execvp fails. PulseCapture::start() reads status 127 as a program that
	// could not be run. _exit avoids running the exit handlers and flushing the buffers copied
	// from the parent.
	_exit(127);
}

int stopProcess(pid_t aPid, int aSignal, int aGraceMs)
{
	// Callers may pass -1 for "nothing running". The check also matters because kill() with 0 or
	// -1 addresses whole groups of processes instead of one.
	if (aPid <= 0)
		return -1;
	int status = 0;
	if (!stillRunning(aPid, &status))
		return status;
	kill(aPid, aSignal);
	for (int waited = 0; waited < aGraceMs; waited += POLL_MS)
	{
		if (!stillRunning(aPid, &status))
			return status;
		sleepMs(POLL_MS);
	}
	kill(aPid, SIGKILL);
	// SIGKILL cannot be caught, so this wait may block; it also reaps the child.
	waitpid(aPid, &status, 0);
	return status;
}

std::string runAndRead(const std::vector<std::string> &aArgv)
{
	if (aArgv.empty())
		return "";
	std::vector<char *> argv;
	for (const std::string &a : aArgv)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	int fds[2];
	// Both descriptors close themselves at exec. The copy dup2 makes on descriptor 1 does not
	// inherit that flag, so the command keeps just its standard output.
	if (pipe2(fds, O_CLOEXEC) != 0)
		return "";
	pid_t pid = fork();
	if (pid == 0)
	{
		int in = open("/dev/null", O_RDWR);
		dup2(in, 0);
		dup2(in, 2);
		dup2(fds[1], 1);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	// The parent has to give up its write end, or read() would never report the end of the output.
	close(fds[1]);
	std::string text;
	if (pid > 0)
	{
		char buf[4096];
		ssize_t n;
		// Reads until end of file before waiting for the child: a command that fills the pipe
		// would otherwise block for good while the parent waits for it to exit.
		while ((n = read(fds[0], buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR))
			if (n > 0)
				text.append(buf, (size_t)n);
		int status;
		waitpid(pid, &status, 0);
	}
	close(fds[0]);
	return text;
}

PulseCapture::~PulseCapture() { stop(); }

const std::string &PulseCapture::home() const
{
	// A static string, so that the returned reference stays valid when there is no folder.
	// Otherwise the reference lasts until stop() deletes mHome.
	static const std::string none;
	return mHome ? mHome->path() : none;
}

std::string PulseCapture::logTail() const
{
	if (!mHome)
		return "";
	return "server log:\n" + readTail(mHome->file("pulseaudio.log"), 2000) + "\nparec log:\n" +
		readTail(mHome->file("parec.log"), 1000);
}

bool PulseCapture::start()
{
	// Ends an earlier run first, which makes start() repeatable and frees the old mHome before a
	// new one is stored.
	stop();
	mError.clear();
	// The test command may run a paced test again when the server falls behind; CTest marks every
	// test it does not know as paced.
	if (getenv("CANTABO_TEST_UNPACED"))
	{
		mError = "this test plays through the paced server: list it in CANTABO_PACED_TESTS in tests/CMakeLists.txt";
		return false;
	}
	// When a later step fails, mHome is kept, so logTail() can still read the logs; stop() or the
	// next start() deletes it.
	mHome = new ScratchHome();
	if (!mHome->valid())
	{
		mError = "cannot create a temporary folder for PulseAudio";
		return false;
	}
	// The socket module comes last: once a client can connect, the sink is in place.
	mHome->writeFile("server.pa", std::string("load-module module-null-sink sink_name=") + SINK_NAME +
		" rate=44100 norewinds=1\nset-default-sink " + SINK_NAME + "\nload-module module-native-protocol-unix\n");
	mHome->writeAsoundrc("pcm.!default { type pulse }\nctl.!default { type pulse }\n");
	// Not daemonized, so that the server stays our child: we know its pid, can reap it, and it
	// goes away with us even if a test crashes.
	mServer = spawnProcess({"pulseaudio", "-n", "-F", mHome->file("server.pa"), "--exit-idle-time=-1",
		"--daemonize=no", "--system=false", "--realtime=no", "--high-priority=no", "--log-target=stderr"},
		mHome->file("pulseaudio.log"));
	if (mServer < 0)
	{
		mError = "cannot start pulseaudio";
		return false;
	}
	// The server inherits XDG_RUNTIME_DIR, which is the scratch folder, and puts its native socket
	// below it.
	std::string socketPath = mHome->file("pulse/native");
	for (int waited = 0; waited < SERVER_START_MS; waited += POLL_MS)
	{
		int status = 0;
		if (!stillRunning(mServer, &status))
		{
			// stillRunning() has already reaped the server, so the pid is forgotten here and
			// stop() will not signal it.
			mServer = -1;
			if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
				mError = "pulseaudio could not be run (is the pulseaudio package installed?)";
			else
				mError = "pulseaudio ended during start-up (status " + std::to_string(status) + ")\n" + logTail();
			return false;
		}
		if (canConnect(socketPath))
			return true;
		sleepMs(POLL_MS);
	}
	mError = "pulseaudio did not accept clients within " + std::to_string(SERVER_START_MS) + " ms\n" + logTail();
	return false;
}

bool PulseCapture::startRecording(const std::string &aPath)
{
	if (!mHome || mServer < 0)
	{
		mError = "startRecording without a running server";
		return false;
	}
	stopProcess(mRecorder, SIGINT, STOP_GRACE_MS);
	// An existing file at this path is removed, since its size could pass the check below before
	// parec has written anything.
	mRecordPath = aPath.empty() ? mHome->file("capture.wav") : aPath;
	::remove(mRecordPath.c_str());
	mRecorder = spawnProcess({"parec", "-d", std::string(SINK_NAME) + ".monitor", "--file-format=wav",
		"--latency-msec=10", mRecordPath}, mHome->file("parec.log"));
	if (mRecorder < 0)
	{
		mError = "cannot start parec";
		return false;
	}
	// The monitor delivers silence while nothing plays, so audio in the file means parec is
	// connected and recording.
	for (int waited = 0; waited < RECORDER_START_MS; waited += POLL_MS)
	{
		if (!stillRunning(mRecorder, nullptr))
		{
			mRecorder = -1;
			mError = "parec ended during start-up\n" + logTail();
			return false;
		}
		// A plain PCM WAV header takes 44 bytes, so the file must grow past 1068 bytes, which
		// means that more than 1024 bytes of audio have arrived.
		if (fileSize(mRecordPath) > 44 + 1024)
			return true;
		sleepMs(POLL_MS);
	}
	mError = "parec recorded nothing within " + std::to_string(RECORDER_START_MS) + " ms\n" + logTail();
	return false;
}

CapturedAudio PulseCapture::stopRecording()
{
	if (mRecorder < 0)
	{
		CapturedAudio none;
		none.mError = "stopRecording without a recording";
		return none;
	}
	// The file is read only after parec has ended, so nothing is appended during the parse.
	// Clearing the pid makes a second call report an error instead of reading the file again.
	stopProcess(mRecorder, SIGINT, STOP_GRACE_MS);
	mRecorder = -1;
	return readWav16(mRecordPath);
}

std::string PulseCapture::sinkInputs() const
{
	// pactl inherits this process's environment, which leads it to the private server while the
	// set-up is alive.
	return runAndRead({"pactl", "list", "sink-inputs"});
}

void PulseCapture::stop()
{
	// The recorder goes before the server it is connected to, and the folder last, because both
	// processes write their logs there. Each step accepts that nothing is running, so stop() may
	// be called repeatedly, as start() and the destructor do.
	stopProcess(mRecorder, SIGINT, STOP_GRACE_MS);
	mRecorder = -1;
	stopProcess(mServer, SIGTERM, STOP_GRACE_MS);
	mServer = -1;
	delete mHome;
	mHome = nullptr;
}

FileCapture::FileCapture()
{
	if (!mHome.valid())
		return;
	mPath = mHome.file("out.wav");
	// The null slave discards the audio after the file plugin has written it to mPath. If the
	// folder could not be made, mPath stays empty.
	mHome.writeAsoundrc("pcm.!default { type file slave.pcm \"null\" file \"" + mPath + "\" format \"wav\" }\n");
}

FileCapture::~FileCapture() = default;

NoDevice::NoDevice()
{
	if (!mHome.valid())
		return;
	mHome.writeAsoundrc("pcm.!default { type hw card \"cantabo_no_such_card\" }\n"
						"ctl.!default { type hw card \"cantabo_no_such_card\" }\n");
}
bool pacedCaptureEnabled()
{
	const char *setting = getenv("CANTABO_TEST_PACED");
	// Only the exact value "0" turns capture off; an unset or empty variable, or any other text,
	// leaves it on.
	return !(setting && strcmp(setting, "0") == 0);
}
} // namespace CantaboTest

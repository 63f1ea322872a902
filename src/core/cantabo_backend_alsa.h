// The ALSA output backend: plays the engine's mix on the device "default" from its own thread.
#pragma once

#include "cantabo_types.h"

#include <atomic>
#include <chrono>

typedef struct _snd_pcm snd_pcm_t;

namespace Cantabo
{
namespace Thread
{
struct ThreadData;
}

constexpr const char *ALSA_BACKEND_NAME = "ALSA";
constexpr unsigned int ALSA_CHANNELS = 2;        // the only channel count the backend plays
constexpr int ALSA_ERROR_PAUSE_MS = 10;          // rest after a failed write that would fail again at once
// Longest the audio thread waits for room in the device before it looks at the stop request again,
// so that a shutdown never waits for a device that plays slowly or not at all.
constexpr int ALSA_WAIT_MS = 20;
// The environment variable that switches on the open's diagnostics on standard error ("1").
constexpr const char *ALSA_LOG_VARIABLE = "CANTABO_LOG";
constexpr float ALSA_SAMPLE_SCALE = 32767.0f;    // float full scale to 16-bit
// The environment variable that asks for SCHED_FIFO at its priority for the audio thread. Off unless
// set: an unpaced device would spin a core at real-time priority.
constexpr const char *ALSA_RT_PRIORITY_VARIABLE = "CANTABO_RT_PRIORITY";
// deinit lets the device play out what was mixed for at most its buffer's length and this margin:
// the sound server behind a plug-in device keeps a little more queued than the device reports, and
// the rest of the block being written follows what the device holds.
constexpr double ALSA_PLAY_OUT_MARGIN_SECONDS = 0.1;
constexpr int ALSA_PLAY_OUT_POLL_MS = 2;
// and never longer than this: a device may accept minutes of buffer (a sound server's plug-in takes
// 4 MiB), which no program ending should wait for. Ordinary buffers play in a fraction of it.
constexpr double ALSA_PLAY_OUT_MAX_SECONDS = 2.0;

// Backend state, owned through the engine's mBackendState while the backend is open.
struct AlsaState
{
	float *mixBuffer = nullptr;      // bufferFrames x channels interleaved floats
	short *sampleBuffer = nullptr;   // the same, converted for the device
	snd_pcm_t *pcm = nullptr;        // null until the device is open
	Cantabo *engine = nullptr;
	int bufferFrames = 0;
	int channels = ALSA_CHANNELS;
	std::atomic<bool> quit{false};   // set by the cleanup to end the audio thread once its buffer is written
	char *deviceName = nullptr;      // the PCM's name, as opened
	unsigned int rate = 0;           // the rate the device accepted
	unsigned long deviceBufferFrames = 0; // the buffer the device chose, in frames
	// Until when the thread and the cleanup let the device play out; written before quit is set.
	std::chrono::steady_clock::time_point playOutDeadline;
	Thread::ThreadData *thread = nullptr;
	std::atomic<unsigned int> underruns{0};    // writes that found the device starved
	std::atomic<unsigned int> failedWrites{0}; // writes that failed in a way that would recur at once
};

// Opens the PCM aDevice (null or empty: the one DEVICE_VARIABLE names, else "default") at about
// aSamplerate Hz with aBufferFrames-frame buffers, sizes the engine through backendReady_internal
// and starts the audio thread. Installs the cleanup in the engine before anything can fail, so
// deinit always releases what was built. OTHER_ERROR on any failure.
result alsa_init(Cantabo *aEngine, unsigned int aFlags, unsigned int aSamplerate, unsigned int aBufferFrames,
	const char *aDevice = nullptr);
// The name alsa_init opens for aDevice.
const char *alsaDeviceName(const char *aDevice);

// Converts floats to 16-bit samples as floor(x * 32767), saturated to -32768..32767 (NaN gives 0).
void alsaConvertSamples(const float *aSource, short *aDestination, unsigned int aCount);
} // namespace Cantabo

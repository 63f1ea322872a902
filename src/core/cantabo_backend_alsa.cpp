#include "cantabo_backend_alsa.h"

#include "cantabo_engine.h"
#include "cantabo_thread.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Cantabo
{
void alsaConvertSamples(const float *aSource, short *aDestination, unsigned int aCount)
{
	for (unsigned int i = 0; i < aCount; i++)
	{
		// The product is formed in double so that the floor sees its exact value.
		double v = std::floor((double)aSource[i] * ALSA_SAMPLE_SCALE);
		v = v == v ? v : 0.0; // NaN
		v = v < -32768.0 ? -32768.0 : v;
		v = v > 32767.0 ? 32767.0 : v;
		aDestination[i] = (short)(int)v;
	}
}

namespace
{
// True once the stop request is there and the time deinit gives the device to play out has passed.
CANTABO_AUDIO_THREAD bool playOutOver(const AlsaState *aState)
{
	return aState->quit.load(std::memory_order_acquire) &&
		std::chrono::steady_clock::now() >= aState->playOutDeadline;
}

// Writes one buffer. The device is non-blocking: while it is full the thread waits for room at most
// ALSA_WAIT_MS at a time. Once the stop request is there it finishes the buffer only until the
// play-out deadline (what was mixed is played out, but a device that plays slowly or not at all
// never holds the shutdown). An underrun re-prepares the device; any other error, or a device that
// cannot be prepared, also rests a moment, so a device that keeps failing cannot make the thread
// spin. Audio lost to an error is not replayed: the next buffer follows.
CANTABO_AUDIO_THREAD void writeBuffer(AlsaState *aState)
{
	const short *data = aState->sampleBuffer;
	snd_pcm_uframes_t left = (snd_pcm_uframes_t)aState->bufferFrames;
	while (left > 0 && !playOutOver(aState))
	{
		snd_pcm_sframes_t written = snd_pcm_writei(aState->pcm, data, left);
		if (written > 0)
		{
			left -= (snd_pcm_uframes_t)written;
			data += written * aState->channels;
			continue;
		}
		if (written == -EAGAIN || written == 0)
		{
			// A wait that fails reports its error at the next write; resting keeps that from spinning.
			if (snd_pcm_wait(aState->pcm, ALSA_WAIT_MS) < 0)
				Thread::sleep(ALSA_ERROR_PAUSE_MS);
			continue;
		}
		if (written == -EINTR)
			continue;
		// A device that has gone away reports an underrun on every write and cannot be prepared
		// again: that, too, is a failure that would recur at once.
		int prepared = snd_pcm_prepare(aState->pcm);
		if (written == -EPIPE)
			aState->underruns.fetch_add(1, std::memory_order_relaxed);
		if (written != -EPIPE || prepared < 0)
		{
			aState->failedWrites.fetch_add(1, std::memory_order_relaxed);
			Thread::sleep(ALSA_ERROR_PAUSE_MS);
		}
		return;
	}
}

CANTABO_AUDIO_THREAD void alsaThread(void *aParam)
{
	AlsaState *state = static_cast<AlsaState *>(aParam);
	unsigned int samples = (unsigned int)(state->bufferFrames * state->channels);
	while (!state->quit.load(std::memory_order_acquire))
	{
		state->engine->mix(state->mixBuffer, (unsigned int)state->bufferFrames);
		alsaConvertSamples(state->mixBuffer, state->sampleBuffer, samples);
		writeBuffer(state);
	}
}

// Lets the device play what it holds until the play-out deadline. No drain: a plug-in device's
// drain may block whatever the mode, for as long as its sound server takes.
void playOut(AlsaState *aState)
{
	// Sound shorter than the start threshold has not started yet; it must, to be heard.
	if (snd_pcm_state(aState->pcm) == SND_PCM_STATE_PREPARED)
		snd_pcm_start(aState->pcm);
	while (std::chrono::steady_clock::now() < aState->playOutDeadline &&
		snd_pcm_state(aState->pcm) == SND_PCM_STATE_RUNNING)
	{
		snd_pcm_sframes_t queued = 0;
		if (snd_pcm_delay(aState->pcm, &queued) < 0 || queued <= 0)
			return;
		Thread::sleep(ALSA_PLAY_OUT_POLL_MS);
	}
}

// Tells the thread to mix no more, and sets the time until which what it mixed may play out.
void alsaStopMixing(Cantabo *aEngine)
{
	AlsaState *state = static_cast<AlsaState *>(aEngine->mBackendState);
	if (!state || state->quit.load(std::memory_order_acquire))
		return;
	// What the device holds takes its buffer's length to play; the margin also lets the rest of the
	// block being written follow it, when that block is no longer than the margin.
	double seconds = (double)state->deviceBufferFrames / (state->rate ? state->rate : 1) + ALSA_PLAY_OUT_MARGIN_SECONDS;
	seconds = seconds < ALSA_PLAY_OUT_MAX_SECONDS ? seconds : ALSA_PLAY_OUT_MAX_SECONDS;
	state->playOutDeadline = std::chrono::steady_clock::now() +
		std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
	state->quit.store(true, std::memory_order_release);
}

// Stops the thread (within one mix and the rest of its buffer), lets the device play out what was
// mixed, bounded by its buffer's length, then drops whatever a stalled device still holds. deinit
// told the thread to mix no more before it stopped the voices, so what plays out is what they made.
void alsaCleanup(Cantabo *aEngine)
{
	AlsaState *state = static_cast<AlsaState *>(aEngine->mBackendState);
	if (!state)
		return;
	alsaStopMixing(aEngine);
	const bool started = state->thread != nullptr;
	if (state->thread)
	{
		Thread::wait(state->thread);
		Thread::release(state->thread);
		state->thread = nullptr;
	}
	if (state->pcm)
	{
		if (started)
			playOut(state);
		snd_pcm_drop(state->pcm);
		snd_pcm_close(state->pcm);
		state->pcm = nullptr;
	}
	aEngine->mBackendDevice = nullptr;
	aEngine->mBackendUnderruns = nullptr;
	aEngine->mBackendStopMixing = nullptr;
	delete[] state->deviceName;
	delete[] state->sampleBuffer;
	delete[] state->mixBuffer;
	delete state;
	aEngine->mBackendState = nullptr;
}

unsigned int alsaUnderruns(const Cantabo *aEngine)
{
	const AlsaState *state = static_cast<const AlsaState *>(aEngine->mBackendState);
	return state ? state->underruns.load(std::memory_order_relaxed) : 0;
}

// The open's diagnostics, on standard error when CANTABO_LOG is 1 (read once per open, on the
// user's thread; the audio thread never logs).
class OpenLog
{
public:
	OpenLog()
	{
		const char *value = std::getenv(ALSA_LOG_VARIABLE);
		mEnabled = value && std::strcmp(value, "1") == 0;
	}
	// aWhat failed with libasound's error aError.
	void failed(const char *aWhat, int aError) const
	{
		if (mEnabled)
			std::fprintf(stderr, "cantabo: ALSA: %s failed: %s\n", aWhat, snd_strerror(aError));
	}
	// aWhat failed for a reason of the backend's own.
	void refused(const char *aWhat) const
	{
		if (mEnabled)
			std::fprintf(stderr, "cantabo: ALSA: %s\n", aWhat);
	}
	void openFailed(const char *aDevice, int aError) const
	{
		if (mEnabled)
			std::fprintf(stderr, "cantabo: ALSA: snd_pcm_open(\"%s\") failed: %s\n", aDevice, snd_strerror(aError));
	}
	void priority(int aPriority, int aError) const
	{
		if (!mEnabled)
			return;
		if (aError == 0)
			std::fprintf(stderr, "cantabo: ALSA: the audio thread runs at SCHED_FIFO priority %d\n", aPriority);
		else
			std::fprintf(stderr, "cantabo: ALSA: SCHED_FIFO priority %d refused: %s\n", aPriority, std::strerror(aError));
	}
	void rateRefused(unsigned int aRate) const
	{
		if (mEnabled)
			std::fprintf(stderr, "cantabo: ALSA: the device offers %u Hz, outside %u to %u Hz\n", aRate,
				MIN_SAMPLERATE, MAX_SAMPLERATE);
	}
	void channelsRefused(unsigned int aChannels) const
	{
		if (mEnabled)
			std::fprintf(stderr, "cantabo: ALSA: the device plays %u channels, not %u\n", aChannels, ALSA_CHANNELS);
	}

private:
	bool mEnabled = false;
};

// Applies the hardware parameters; false when the device refuses the rate or the set-up, or does
// not play the backend's channel count. aRate receives the rate the device accepted.
bool configureDevice(AlsaState *aState, unsigned int &aRate, const OpenLog &aLog)
{
	snd_pcm_hw_params_t *params = nullptr;
	int err = snd_pcm_hw_params_malloc(&params);
	if (err < 0)
	{
		aLog.failed("snd_pcm_hw_params_malloc", err);
		return false;
	}
	bool ok = false;
	snd_pcm_hw_params_any(aState->pcm, params);
	// What the device cannot do exactly it adjusts; the rate and the final set-up decide.
	snd_pcm_hw_params_set_access(aState->pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
	snd_pcm_hw_params_set_format(aState->pcm, params, SND_PCM_FORMAT_S16_LE);
	snd_pcm_hw_params_set_channels(aState->pcm, params, ALSA_CHANNELS);
	snd_pcm_hw_params_set_buffer_size(aState->pcm, params, (snd_pcm_uframes_t)aState->bufferFrames);
	int dir = 0;
	unsigned int channels = 0;
	if ((err = snd_pcm_hw_params_set_rate_near(aState->pcm, params, &aRate, &dir)) < 0)
		aLog.failed("snd_pcm_hw_params_set_rate_near", err);
	else if ((err = snd_pcm_hw_params(aState->pcm, params)) < 0)
		aLog.failed("snd_pcm_hw_params", err);
	else if ((err = snd_pcm_hw_params_get_rate(params, &aRate, &dir)) < 0)
		aLog.failed("snd_pcm_hw_params_get_rate", err);
	else if ((err = snd_pcm_hw_params_get_channels(params, &channels)) < 0)
		aLog.failed("snd_pcm_hw_params_get_channels", err);
	else
	{
		snd_pcm_uframes_t bufferFrames = 0;
		if (snd_pcm_hw_params_get_buffer_size(params, &bufferFrames) == 0)
			aState->deviceBufferFrames = bufferFrames;
		aState->channels = (int)channels;
		ok = channels == ALSA_CHANNELS;
		if (!ok)
			aLog.channelsRefused(channels);
		else if (aRate < MIN_SAMPLERATE || aRate > MAX_SAMPLERATE)
		{
			aLog.rateRefused(aRate);
			ok = false;
		}
	}
	snd_pcm_hw_params_free(params);
	return ok;
}

// The engine reports a device that cannot be opened through its result code (and, when asked, the
// open's own log); libasound's diagnostics would otherwise land on the console's standard error.
void quietAlsaErrors(const char *, int, const char *, int, const char *, ...)
{
}
} // namespace

const char *alsaDeviceName(const char *aDevice)
{
	if (aDevice && *aDevice)
		return aDevice;
	const char *variable = std::getenv(DEVICE_VARIABLE);
	return variable && *variable ? variable : DEFAULT_DEVICE_NAME;
}

namespace
{
// The priority CANTABO_RT_PRIORITY asks for, or 0 when it asks for none (unset, empty, 0 or not a
// number from 1 to 99).
int requestedPriority(const OpenLog &aLog)
{
	const char *value = std::getenv(ALSA_RT_PRIORITY_VARIABLE);
	if (!value || !*value)
		return 0;
	char *end = nullptr;
	long priority = std::strtol(value, &end, 10);
	if (*end != '\0' || priority < 0 || priority > 99)
	{
		aLog.refused("CANTABO_RT_PRIORITY is not a priority from 1 to 99");
		return 0;
	}
	return (int)priority;
}
} // namespace

result alsa_init(Cantabo *aEngine, unsigned int aFlags, unsigned int aSamplerate, unsigned int aBufferFrames,
	const char *aDevice)
{
	const OpenLog log;
	snd_lib_error_set_handler(quietAlsaErrors);
	AlsaState *state = new (std::nothrow) AlsaState;
	if (!state)
	{
		log.refused("no memory for the backend state");
		return OTHER_ERROR;
	}
	aEngine->mBackendState = state;
	aEngine->mBackendShutdown = alsaCleanup;
	state->bufferFrames = (int)aBufferFrames;
	state->engine = aEngine;
	const char *device = alsaDeviceName(aDevice);
	const size_t nameBytes = std::strlen(device) + 1;
	state->deviceName = new (std::nothrow) char[nameBytes];
	if (!state->deviceName)
	{
		log.refused("no memory for the device name");
		return OTHER_ERROR;
	}
	std::memcpy(state->deviceName, device, nameBytes);

	int err = snd_pcm_open(&state->pcm, state->deviceName, SND_PCM_STREAM_PLAYBACK, 0);
	if (err < 0)
	{
		state->pcm = nullptr;
		log.openFailed(state->deviceName, err);
		return OTHER_ERROR;
	}
	unsigned int rate = aSamplerate;
	if (!configureDevice(state, rate, log))
		return OTHER_ERROR;
	state->rate = rate;
	// Writes return at once when the device is full; the thread then waits with a timeout.
	if ((err = snd_pcm_nonblock(state->pcm, 1)) < 0)
	{
		log.failed("snd_pcm_nonblock", err);
		return OTHER_ERROR;
	}

	unsigned int samples = aBufferFrames * (unsigned int)state->channels;
	state->mixBuffer = new (std::nothrow) float[samples];
	state->sampleBuffer = new (std::nothrow) short[samples];
	if (!state->mixBuffer || !state->sampleBuffer)
	{
		log.refused("no memory for the sample buffers");
		return OTHER_ERROR;
	}
	// Without its buffers the engine cannot mix, so no thread is started.
	if (aEngine->backendReady_internal(rate, samples, aFlags, ALSA_CHANNELS) != NO_ERROR)
	{
		log.refused("no memory for the engine's buffers");
		return OTHER_ERROR;
	}

	const int priority = requestedPriority(log);
	state->thread = Thread::createThread(alsaThread, state);
	if (!state->thread)
	{
		log.refused("the audio thread cannot be started");
		return OTHER_ERROR;
	}
	// Asked for from here, so that a refusal is logged on the user's thread, never the audio thread's.
	if (priority > 0)
		log.priority(priority, Thread::setRealtimePriority(state->thread, priority));
	aEngine->mBackendName = ALSA_BACKEND_NAME;
	aEngine->mBackendDevice = state->deviceName;
	aEngine->mBackendUnderruns = alsaUnderruns;
	aEngine->mBackendStopMixing = alsaStopMixing;
	return NO_ERROR;
}
} // namespace Cantabo

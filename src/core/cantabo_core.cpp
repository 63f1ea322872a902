// Engine construction, initialisation and shutdown, global settings and the audio mutex.
#include "cantabo_engine.h"

#include "cantabo_audiosource.h"
#include "cantabo_backend_alsa.h"
#include "cantabo_backend_render.h"
#include "cantabo_filter.h"
#include "cantabo_livelist.h"

#include <cmath>
#include <mutex>
#include <new>

namespace Cantabo
{
namespace
{
// Default speaker positions (x, y, z per channel) for each output layout that has them.
struct SpeakerLayout
{
	unsigned int mChannels;
	float mPos[3 * MAX_CHANNELS];
};
constexpr SpeakerLayout SPEAKER_LAYOUTS[] = {
	{1, {0, 0, 1}},
	{2, {2, 0, 1, -2, 0, 1}},
	{4, {2, 0, 1, -2, 0, 1, 2, 0, -1, -2, 0, -1}},
	{6, {2, 0, 1, -2, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, -1, -2, 0, -1}},
	{8, {2, 0, 1, -2, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, -2, 0, 0, 2, 0, -1, -2, 0, -1}},
};

constexpr unsigned int WORK_FRAMES_ALIGN = 16;    // work buffers hold a multiple of this many frames
constexpr unsigned int SEEK_SCRATCH_CHANNELS = MAX_CHANNELS; // seek scratch: mWorkFrames frames per channel
constexpr float DEFAULT_POST_CLIP_SCALER = 0.95f;
constexpr float DEFAULT_GLOBAL_VOLUME = 1.0f;

// The output layout of aChannels channels, or null when there is none.
const SpeakerLayout *layoutOf(unsigned int aChannels)
{
	for (const SpeakerLayout &layout : SPEAKER_LAYOUTS)
		if (layout.mChannels == aChannels)
			return &layout;
	return nullptr;
}

// initEx accepts every channel count that has an output layout, and 0.
bool isAcceptedChannelCount(unsigned int aChannels) { return aChannels == 0 || layoutOf(aChannels); }

// The live-engine list: engines link themselves in on construction and out on destruction.
typedef LiveList<Cantabo, std::mutex, &Cantabo::mNextLive_internal, &Cantabo::mPrevLive_internal> LiveEngines;

// A pool of resample buffers for aCount active voices: 2 buffers of 4096 floats per voice, owners
// all empty. Everything or nothing is allocated.
struct ResamplePool
{
	float **mBuffers = nullptr;
	AudioSourceInstance **mOwner = nullptr;
	float *mStorage = nullptr;
	unsigned int mStorageFloats = 0;

	bool allocate(unsigned int aCount)
	{
		mStorageFloats = aCount * 2 * RESAMPLE_BUFFER_FLOATS;
		mBuffers = new (std::nothrow) float *[2 * aCount];
		mOwner = new (std::nothrow) AudioSourceInstance *[aCount];
		mStorage = new (std::nothrow) float[mStorageFloats];
		if (!mBuffers || !mOwner || !mStorage)
		{
			release();
			return false;
		}
		for (unsigned int i = 0; i < 2 * aCount; i++)
			mBuffers[i] = mStorage + i * RESAMPLE_BUFFER_FLOATS;
		for (unsigned int i = 0; i < aCount; i++)
			mOwner[i] = nullptr;
		return true;
	}
	void release()
	{
		delete[] mBuffers;
		delete[] mOwner;
		delete[] mStorage;
		mBuffers = nullptr;
		mOwner = nullptr;
		mStorage = nullptr;
		mStorageFloats = 0;
	}
};

// Swaps aPool with the engine's pool (the caller holds the audio mutex).
void swapResamplePool(Cantabo &aEngine, ResamplePool &aPool) CANTABO_REQUIRES(aEngine.mAudioMutex)
{
	float **buffers = aEngine.mResampleBuffers;
	AudioSourceInstance **owner = aEngine.mResampleOwner;
	float *storage = aEngine.mResampleStorage.mData;
	unsigned int floats = aEngine.mResampleStorage.mFloats;
	aEngine.mResampleBuffers = aPool.mBuffers;
	aEngine.mResampleOwner = aPool.mOwner;
	aEngine.mResampleStorage.mData = aPool.mStorage;
	aEngine.mResampleStorage.mFloats = aPool.mStorageFloats;
	aPool.mBuffers = buffers;
	aPool.mOwner = owner;
	aPool.mStorage = storage;
	aPool.mStorageFloats = floats;
}
} // namespace

Cantabo::Cantabo()
{
	LiveEngines::instance().insert(this);
}

Cantabo::~Cantabo()
{
	LiveEngines::instance().remove(this);
	stopAll();
	deinit();
	freeRetiredVoices_internal();
	// Sources the user still holds must not reach this engine once it is gone.
	AudioSource::detachEngine_internal(this);
	// No thread mixes any more (and the mutex is gone); the lock only says what is touched.
	AudioMutexLock lock(this);
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
	{
		delete mFilterSlotInstance[i];
		mFilterSlotInstance[i] = nullptr;
		mFilter[i] = nullptr;
	}
	for (unsigned int i = 0; i < mGroupCount; i++)
		delete[] mGroups[i];
	delete[] mGroups;
	mGroups = nullptr;
	mGroupCount = 0;
	ResamplePool none;
	swapResamplePool(*this, none);
	none.release();
	mMixBuffer.clear();
	mWorkBuffer.clear();
	mSeekScratch.clear();
}

void Cantabo::forEachLiveEngine_internal(void (*aFunc)(Cantabo *aEngine, void *aUser), void *aUser)
{
	LiveEngines::instance().forEach([aFunc, aUser](Cantabo *aEngine) { aFunc(aEngine, aUser); });
}

result Cantabo::init() { return initEx(FLAG_ROUNDOFF_CLIP, BACKEND_AUTO, 0, 0, 2); }

namespace
{
// The requests every initialisation refuses before anything changes: a running backend keeps
// playing. A buffer beyond the limit (a negative int among them) could not be sized safely.
bool isAcceptedRequest(unsigned int aSamplerate, unsigned int aBufferSize, unsigned int aChannels)
{
	return isAcceptedChannelCount(aChannels) && aBufferSize <= MAX_BUFFER_FRAMES &&
		(aSamplerate == 0 || (aSamplerate >= MIN_SAMPLERATE && aSamplerate <= MAX_SAMPLERATE));
}
} // namespace

result Cantabo::restartForInit_internal()
{
	deinit();
	if (!mAudioMutex.create())
		return OUT_OF_MEMORY;
	mBackendId = 0;
	mBackendName = nullptr;
	return NO_ERROR;
}

result Cantabo::initEx(unsigned int aFlags, unsigned int aBackend, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels)
{
	if (aBackend > BACKEND_MAX || !isAcceptedRequest(aSamplerate, aBufferSize, aChannels))
		return INVALID_PARAMETER;
	if (aBackend != BACKEND_AUTO && aBackend != BACKEND_ALSA)
	{
		const result ready = restartForInit_internal();
		return ready != NO_ERROR ? ready : NOT_IMPLEMENTED;
	}
	// The device init opens when no name is given (the ALSA backend fails with OTHER_ERROR only).
	return initDevice(nullptr, aFlags, aSamplerate, aBufferSize, aChannels);
}

result Cantabo::initDevice(const char *aDevice, unsigned int aFlags, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels)
{
	if (!isAcceptedRequest(aSamplerate, aBufferSize, aChannels))
		return INVALID_PARAMETER;
	const result ready = restartForInit_internal();
	if (ready != NO_ERROR)
		return ready;
	result r = alsa_init(this, aFlags, aSamplerate ? aSamplerate : DEFAULT_SAMPLERATE,
		aBufferSize ? aBufferSize : DEFAULT_BUFFER_FRAMES, aDevice);
	if (r == NO_ERROR)
		mBackendId = BACKEND_ALSA;
	return r;
}

result Cantabo::initOffline(unsigned int aFlags, unsigned int aSamplerate, unsigned int aBufferSize,
	unsigned int aChannels)
{
	if (aSamplerate != 0 && (aSamplerate < MIN_SAMPLERATE || aSamplerate > MAX_SAMPLERATE))
		return INVALID_PARAMETER;
	return initOffline_internal(aFlags, aSamplerate, aBufferSize, aChannels);
}

result Cantabo::initRender(const char *aFilename, unsigned int aFormat, unsigned int aFlags,
	unsigned int aSamplerate, unsigned int aBufferSize, unsigned int aChannels)
{
	if (!aFilename || !*aFilename || (aFormat != RENDER_PCM16 && aFormat != RENDER_FLOAT32) ||
		!isAcceptedRequest(aSamplerate, aBufferSize, aChannels))
		return INVALID_PARAMETER;
	const result ready = restartForInit_internal();
	if (ready != NO_ERROR)
		return ready;
	result r = render_init(this, aFilename, aFormat, aFlags, aSamplerate ? aSamplerate : DEFAULT_SAMPLERATE,
		aBufferSize ? aBufferSize : DEFAULT_BUFFER_FRAMES, aChannels ? aChannels : 2);
	if (r == NO_ERROR)
		mBackendId = BACKEND_RENDER;
	return r;
}

result Cantabo::render(time aSeconds)
{
	if (mBackendId != BACKEND_RENDER)
		return INVALID_PARAMETER;
	return render_advance(this, aSeconds);
}

void Cantabo::deinit()
{
	if (mBackendStopMixing)
		mBackendStopMixing(this);
	// Waits until the audio thread is outside its locked section.
	{
		AudioMutexLock lock(this);
	}
	stopAll();
	if (mBackendShutdown)
		mBackendShutdown(this);
	mBackendShutdown = nullptr;
	mBackendDevice = nullptr;
	mBackendUnderruns = nullptr;
	mBackendStopMixing = nullptr;
	freeRetiredVoices_internal(); // those the audio thread ended before it stopped
	mAudioMutex.destroy();
}

result Cantabo::initOffline_internal(unsigned int aFlags, unsigned int aSamplerate, unsigned int aBufferFrames,
	unsigned int aChannels)
{
	// Any channel count the mixer can write is accepted, also those without a speaker layout
	// (3, 5, 7) that a device may still report.
	if (aChannels > MAX_CHANNELS || aBufferFrames > MAX_BUFFER_FRAMES)
		return INVALID_PARAMETER;
	const result ready = restartForInit_internal();
	if (ready != NO_ERROR)
		return ready;
	const unsigned int samplerate = aSamplerate ? aSamplerate : DEFAULT_SAMPLERATE;
	const unsigned int frames = aBufferFrames ? aBufferFrames : DEFAULT_BUFFER_FRAMES;
	const unsigned int channels = aChannels ? aChannels : 2;
	return backendReady_internal(samplerate, frames * channels, aFlags, channels);
}

result Cantabo::backendReady_internal(unsigned int aSamplerate, unsigned int aBufferSamples, unsigned int aFlags,
	unsigned int aChannels)
{
	// No audio thread runs yet; a program mixing offline must not mix while it initialises.
	AudioMutexLock lock(this);
	mBufferSize = aBufferSamples;
	mChannels = aChannels;
	mSamplerate = aSamplerate;
	mGlobalVolume = DEFAULT_GLOBAL_VOLUME;
	mFlags = aFlags;
	mPostClipScaler = DEFAULT_POST_CLIP_SCALER;
	mMeter.reset(aSamplerate, aChannels);
	// Layouts without default positions (3, 5, 7 channels) keep the previous ones.
	if (const SpeakerLayout *layout = layoutOf(aChannels))
		for (unsigned int i = 0; i < 3 * aChannels; i++)
			mSpeakerPos[i] = layout->mPos[i];

	// Each work buffer holds at least as many frames per channel as the device buffer has samples.
	const unsigned int workFrames = (aBufferSamples + WORK_FRAMES_ALIGN - 1) / WORK_FRAMES_ALIGN * WORK_FRAMES_ALIGN;
	mWorkFrames = workFrames < MIN_WORK_FRAMES ? MIN_WORK_FRAMES : workFrames;
	// The seek scratch is sized here with the work buffers. Seeks decode and discard into it (the
	// user's seeks and the mixer's loop restarts, both under the audio mutex), so they never
	// overwrite the block the clip stage is writing.
	ResamplePool pool;
	bool ok = mWorkBuffer.init(mWorkFrames * MAX_CHANNELS) == NO_ERROR &&
		mMixBuffer.init(mWorkFrames * MAX_CHANNELS) == NO_ERROR &&
		mSeekScratch.init(mWorkFrames * SEEK_SCRATCH_CHANNELS) == NO_ERROR && pool.allocate(mMaxActiveVoices);
	// Voices of an earlier pool hold pointers into it; none may use them once it is gone.
	for (unsigned int i = 0; i < VOICE_COUNT; i++)
		if (mVoiceSlots[i])
			mVoiceSlots[i]->mResampleBuffers[0] = mVoiceSlots[i]->mResampleBuffers[1] = nullptr;
	swapResamplePool(*this, pool);
	pool.release();
	mActiveStale = true;
	// Global filters set before the engine knew its rate and channels get their memory now, before
	// any block (an instance keeps what it made first).
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
		if (mFilterSlotInstance[i])
			mFilterSlotInstance[i]->prepare_internal((float)aSamplerate, aChannels);
	if (ok)
		return NO_ERROR;
	// An engine without its buffers is one that was never sized: nothing mixes.
	mWorkBuffer.clear();
	mMixBuffer.clear();
	mSeekScratch.clear();
	ResamplePool none;
	swapResamplePool(*this, none);
	none.release();
	mWorkFrames = 0;
	return OUT_OF_MEMORY;
}

unsigned int Cantabo::getVersion() const { return VERSION; }
unsigned int Cantabo::getBackendId() const { return mBackendId; }
const char *Cantabo::backendName() const { return mBackendName; }
unsigned int Cantabo::getBackendChannels() const { return mChannels; }
unsigned int Cantabo::getBackendSamplerate() const { return mSamplerate; }
unsigned int Cantabo::getBackendBufferSize() const { return mBufferSize; }
const char *Cantabo::getBackendDevice() const { return mBackendDevice; }
float Cantabo::getMeterPeak(unsigned int aChannel) const { return aChannel < mChannels ? mMeter.peak(aChannel) : 0.0f; }
float Cantabo::getMeterRms(unsigned int aChannel) const { return aChannel < mChannels ? mMeter.rms(aChannel) : 0.0f; }
unsigned int Cantabo::getClipCount() const { return mMeter.clipCount(); }
time Cantabo::getSilentTime() const { return mMeter.silentSeconds(); }
float Cantabo::getMixerLoad(bool aWorst) const { return mMeter.load(aWorst); }
unsigned int Cantabo::getUnderrunCount() const { return mBackendUnderruns ? mBackendUnderruns(this) : 0; }
const char *Cantabo::resultMessage(result aErrorCode) { return ::Cantabo::resultMessage(aErrorCode); }

// The global volume and its fader are shared with the mixer, which evaluates the fader and writes
// mGlobalVolume under the audio mutex once per block; both sides take it (fadeGlobalVolume and
// oscillateGlobalVolume too).
void Cantabo::setGlobalVolume(float aVolume)
{
	// No range check, but a volume that is not a number would silence or blast the whole output.
	if (!std::isfinite(aVolume))
		return;
	AudioMutexLock lock(this);
	mGlobalVolumeFade.mActive = Fader::IDLE;
	mGlobalVolume = aVolume;
}

float Cantabo::getGlobalVolume()
{
	AudioMutexLock lock(this);
	float v = mGlobalVolume;
	return v;
}

// The output settings below are read by the mixing thread; they change under the audio mutex, so a
// change takes effect at the next block.
void Cantabo::setPostClipScaler(float aScaler)
{
	if (!std::isfinite(aScaler))
		return;
	AudioMutexLock lock(this);
	mPostClipScaler = aScaler;
}
float Cantabo::getPostClipScaler() const
{
	AudioMutexLock lock(this);
	return mPostClipScaler;
}

void Cantabo::setMainResampler(unsigned int aResampler)
{
	if (aResampler > RESAMPLE_CATMULL_ROM)
		return;
	AudioMutexLock lock(this);
	mResampler = aResampler;
}

unsigned int Cantabo::getMainResampler() const
{
	AudioMutexLock lock(this);
	return mResampler;
}

result Cantabo::setMaxActiveVoiceCount(unsigned int aVoiceCount)
{
	if (aVoiceCount == 0 || aVoiceCount > MAX_ACTIVE_VOICES)
		return INVALID_PARAMETER;
	// An engine that was never sized gets its pool from backendReady_internal; one that was gets a
	// new pool, allocated outside the lock so the audio thread does not wait for it.
	ResamplePool pool;
	bool sized = false;
	{
		AudioMutexLock lock(this);
		sized = mResampleOwner != nullptr;
	}
	if (sized && !pool.allocate(aVoiceCount))
		return OUT_OF_MEMORY;
	{
		AudioMutexLock lock(this);
		mMaxActiveVoices = aVoiceCount;
		if (sized)
		{
			// No voice may keep pointers into the old pool; the next rebuild maps the new one.
			for (unsigned int i = 0; i < VOICE_COUNT; i++)
				if (mVoiceSlots[i])
					mVoiceSlots[i]->mResampleBuffers[0] = mVoiceSlots[i]->mResampleBuffers[1] = nullptr;
			swapResamplePool(*this, pool);
		}
		mActiveStale = true;
	}
	pool.release();
	return NO_ERROR;
}

unsigned int Cantabo::getMaxActiveVoiceCount() const
{
	AudioMutexLock lock(this);
	return mMaxActiveVoices;
}

result Cantabo::setSpeakerPosition(unsigned int aChannel, float aX, float aY, float aZ)
{
	if (aChannel >= mChannels || aChannel >= MAX_CHANNELS || !std::isfinite(aX) || !std::isfinite(aY) ||
		!std::isfinite(aZ))
		return INVALID_PARAMETER;
	mSpeakerPos[3 * aChannel] = aX;
	mSpeakerPos[3 * aChannel + 1] = aY;
	mSpeakerPos[3 * aChannel + 2] = aZ;
	return NO_ERROR;
}

result Cantabo::getSpeakerPosition(unsigned int aChannel, float &aX, float &aY, float &aZ) const
{
	if (aChannel >= mChannels || aChannel >= MAX_CHANNELS)
		return INVALID_PARAMETER;
	aX = mSpeakerPos[3 * aChannel];
	aY = mSpeakerPos[3 * aChannel + 1];
	aZ = mSpeakerPos[3 * aChannel + 2];
	return NO_ERROR;
}

void Cantabo::setVisualizationEnable(bool aEnable)
{
	AudioMutexLock lock(this);
	if (aEnable)
		mFlags |= FLAG_VISUALIZATION;
	else
		mFlags &= ~FLAG_VISUALIZATION;
}

result Cantabo::pauseOutput() { return mBackendPauseOutput ? mBackendPauseOutput(this) : NOT_IMPLEMENTED; }
result Cantabo::resumeOutput() { return mBackendResumeOutput ? mBackendResumeOutput(this) : NOT_IMPLEMENTED; }

namespace
{
// The engine whose audio mutex the calling thread holds (one at a time, as the lock order says).
thread_local const Cantabo *tAudioMutexHolder = nullptr;
} // namespace

bool Cantabo::holdsAudioMutex_internal() const
{
	return tAudioMutexHolder == this;
}

void Cantabo::lockAudioMutex_internal() const
{
	// A thread taking the mutex it already holds would deadlock; it is the same violation.
	if (!mAudioMutex.lock())
		invariantFailed("!mInsideAudioThreadMutex", __FILE__, __LINE__);
	CANTABO_ASSERT(!mInsideAudioThreadMutex);
	mInsideAudioThreadMutex = true;
	tAudioMutexHolder = this;
}

void Cantabo::assertAudioMutexHeld_internal() const
{
	CANTABO_ASSERT(mInsideAudioThreadMutex);
}

void Cantabo::unlockAudioMutex_internal() const
{
	CANTABO_ASSERT(mInsideAudioThreadMutex);
	mInsideAudioThreadMutex = false;
	tAudioMutexHolder = nullptr;
	if (!mAudioMutex.unlock())
		invariantFailed("mInsideAudioThreadMutex", __FILE__, __LINE__);
}
} // namespace Cantabo

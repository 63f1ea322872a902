// The engine object: lifecycle, global settings, voices, mixer, voice attributes and 3D audio.
// Each group of operations is implemented in its own file (cantabo_core_*.cpp).
#pragma once

#include "cantabo_types.h"
#include "cantabo_audiosource.h"
#include "cantabo_fader.h"
#include "cantabo_thread.h"
#include "cantabo_3d.h"
#include "cantabo_meter.h"

#include <memory>

namespace Cantabo
{
class Cantabo
{
public:
	typedef void (*backendShutdownFunc)(Cantabo *aEngine);
	typedef result (*backendPauseFunc)(Cantabo *aEngine);
	typedef unsigned int (*backendCountFunc)(const Cantabo *aEngine);

	// ---- Fields, grouped by the threads that touch them (lock order: cantabo_thread.h) ----

	// Set while the engine is initialised or shut down, on the user's thread, while no audio thread
	// runs (before the backend starts it, after the backend has joined it); read freely afterwards.
	void *mBackendState = nullptr;
	backendShutdownFunc mBackendShutdown = nullptr;
	backendPauseFunc mBackendPauseOutput = nullptr;
	backendPauseFunc mBackendResumeOutput = nullptr;
	unsigned int mSamplerate = 0;
	unsigned int mChannels = 2;
	unsigned int mBackendId = 0;
	const char *mBackendName = nullptr;
	unsigned int mBufferSize = 0;
	unsigned int mWorkFrames = 0; // frames per channel that each work buffer holds
	// The device (or file) the backend plays into, owned by the backend; null without one.
	const char *mBackendDevice = nullptr;
	// Optional: the underruns the backend's device reported since it was opened.
	backendCountFunc mBackendUnderruns = nullptr;
	// Optional: called first by deinit, so that the backend mixes nothing after the voices stop and
	// plays out only what was mixed before.
	backendShutdownFunc mBackendStopMixing = nullptr;

	// What the output plays: written by the mixing thread, read by any (cantabo_meter.h).
	OutputMeter mMeter;

	// The audio mutex, and the flag that says it is held (read by the invariant checks).
	// Mutable, so that getters of guarded settings take it too.
	mutable Thread::Mutex mAudioMutex;
	mutable bool mInsideAudioThreadMutex = false;

	// Guarded by the audio mutex: the voice table, the groups, the active list, the resample pool,
	// the global filters, the global volume and the stream clock.
	unsigned int mMaxActiveVoices CANTABO_GUARDED_BY(mAudioMutex) = DEFAULT_ACTIVE_VOICES;
	unsigned int mSlotLimit CANTABO_GUARDED_BY(mAudioMutex) = 0;
	AudioSourceInstance *mVoiceSlots[VOICE_COUNT] CANTABO_GUARDED_BY(mAudioMutex) = {};
	float **mResampleBuffers CANTABO_GUARDED_BY(mAudioMutex) = nullptr;           // 2 x mMaxActiveVoices buffers of 4096 floats
	FloatBuffer mResampleStorage CANTABO_GUARDED_BY(mAudioMutex);
	AudioSourceInstance **mResampleOwner CANTABO_GUARDED_BY(mAudioMutex) = nullptr; // which voice holds each buffer pair
	unsigned int mResampler CANTABO_GUARDED_BY(mAudioMutex) = RESAMPLE_LINEAR;
	float mGlobalVolume CANTABO_GUARDED_BY(mAudioMutex) = 0;
	unsigned int mPlaySerial CANTABO_GUARDED_BY(mAudioMutex) = 0;
	Fader mGlobalVolumeFade CANTABO_GUARDED_BY(mAudioMutex);
	time mStreamTime CANTABO_GUARDED_BY(mAudioMutex) = 0;
	time mClockedReference CANTABO_GUARDED_BY(mAudioMutex) = 0;
	Filter *mFilter[FILTERS_PER_STREAM] CANTABO_GUARDED_BY(mAudioMutex) = {};
	FilterInstance *mFilterSlotInstance[FILTERS_PER_STREAM] CANTABO_GUARDED_BY(mAudioMutex) = {};
	unsigned int **mGroups CANTABO_GUARDED_BY(mAudioMutex) = nullptr;
	unsigned int mGroupCount CANTABO_GUARDED_BY(mAudioMutex) = 0;
	unsigned int mActiveList[VOICE_COUNT] CANTABO_GUARDED_BY(mAudioMutex) = {};
	unsigned int mActiveCount CANTABO_GUARDED_BY(mAudioMutex) = 0;
	bool mActiveStale CANTABO_GUARDED_BY(mAudioMutex) = true;
	// The last block's visualization data, written by the mixer and copied out by the queries.
	float mChannelPeak[MAX_CHANNELS] CANTABO_GUARDED_BY(mAudioMutex) = {};
	float mVisualWave[VISUALIZATION_SAMPLES] CANTABO_GUARDED_BY(mAudioMutex) = {};
	// Scratch lent to seeks (the user's and the mixer's loop restarts), so that they never write the
	// block the clip stage is writing.
	FloatBuffer mSeekScratch CANTABO_GUARDED_BY(mAudioMutex);
	// Voices taken out of their slots and not destroyed yet, linked through mNextRetired_internal: an
	// instance is never destroyed under the mutex, nor on the audio thread (see retireVoice_internal).
	AudioSourceInstance *mRetiredVoices CANTABO_GUARDED_BY(mAudioMutex) = nullptr;
	// Set while a thread is inside mix or mixSigned16, so that a second caller gets silence instead
	// of sharing the mixer's buffers.
	bool mMixerBusy_internal CANTABO_GUARDED_BY(mAudioMutex) = false;
	// Voices whose channel layout allows it are resampled straight into the output channels; off, every
	// voice goes through the scratch and the channel matrix (the same sound, the general path).
	bool mDirectMix_internal CANTABO_GUARDED_BY(mAudioMutex) = true;

	// Read once per block: the mixer copies them under the audio mutex at the start of each block
	// (into the mixer's own copies below); the user's thread changes them under the mutex.
	unsigned int mFlags CANTABO_GUARDED_BY(mAudioMutex) = 0;
	float mPostClipScaler CANTABO_GUARDED_BY(mAudioMutex) = 0;

	// The mixing thread's own (the one inside mix, which mMixerBusy_internal admits alone): its
	// buffers and its per-block copies, used by the clip and visualization stages outside the mutex.
	FloatBuffer mWorkBuffer;   // source scratch, then the clipped output block
	FloatBuffer mMixBuffer;    // the voices are mixed into this
	unsigned int mBlockFlags_internal = 0;
	float mBlockPostClipScaler_internal = 0;

	// The user's thread's own: the 3D update reads them there and applies its results under the
	// mutex; the visualization queries return these copies.
	float mListenerPos[3] = {0, 0, 0};
	float mListenerAt[3] = {0, 0, -1};
	float mListenerUp[3] = {0, 1, 0};
	float mListenerVel[3] = {0, 0, 0};
	float mSoundSpeed = DEFAULT_SOUND_SPEED;
	float mSpeakerPos[3 * MAX_CHANNELS] = {};
	float mSpectrum[VISUALIZATION_SAMPLES] = {};
	float mWaveCopy[VISUALIZATION_SAMPLES] = {};

	// The 3D records of the voices: written under the audio mutex, read without it only by the user's
	// thread, which alone writes them (the 3D update computes on them there); the mixer reads the
	// gain and doppler ratio they hold, under the mutex.
	Voice3dData mVoice3d[VOICE_COUNT];

	// Links of the live-engine list, under that list's own lock.
	Cantabo *mNextLive_internal = nullptr;
	Cantabo *mPrevLive_internal = nullptr;

	// ---- Lifecycle and global settings (cantabo_core.cpp) ----
	Cantabo();
	~Cantabo();
	Cantabo(const Cantabo &) = delete;
	Cantabo &operator=(const Cantabo &) = delete;

	result init();
	result initEx(unsigned int aFlags, unsigned int aBackend, unsigned int aSamplerate,
		unsigned int aBufferSize, unsigned int aChannels);
	// As initEx with the ALSA backend, on the PCM named aDevice ("hw:1,0", "plughw:0", "null", a name
	// from .asoundrc). A null or empty name opens what init opens: the device CANTABO_DEVICE names,
	// else "default". OTHER_ERROR when the device cannot be opened (CANTABO_LOG=1 logs why).
	result initDevice(const char *aDevice, unsigned int aFlags = FLAG_ROUNDOFF_CLIP, unsigned int aSamplerate = 0,
		unsigned int aBufferSize = 0, unsigned int aChannels = 2);
	// Initialises without a device and without an audio thread: the engine is sized for
	// aBufferSize-frame blocks (0: 2048) of aChannels channels (1 to 8; 0: 2) at aSamplerate Hz (0:
	// 44100), and its owner pulls the mix with mix or mixSigned16, any number of frames at a time.
	// The same results as initEx; getBackendId reports 0.
	result initOffline(unsigned int aFlags = 0, unsigned int aSamplerate = 0, unsigned int aBufferSize = 0,
		unsigned int aChannels = 2);
	// Initialises to write the mix into the WAV file aFilename instead of a device: RENDER_PCM16 or
	// RENDER_FLOAT32 samples, at the rate and channel count asked for (the defaults of initEx), mixed
	// in blocks of aBufferSize frames. Nothing plays until render is called. The file is written
	// under a temporary name in its folder and gets its name at deinit (or destruction); until then,
	// and when a write fails, nothing of it has that name. getBackendId reports BACKEND_RENDER.
	// INVALID_PARAMETER for a format, rate, buffer or channel count that is refused, FILE_NOT_FOUND
	// when the file cannot be created (errno says why).
	result initRender(const char *aFilename, unsigned int aFormat = RENDER_PCM16, unsigned int aFlags = FLAG_ROUNDOFF_CLIP,
		unsigned int aSamplerate = 0, unsigned int aBufferSize = 0, unsigned int aChannels = 2);
	// Mixes aSeconds more into the render file, as fast as the machine mixes: the engine's clock moves
	// on by exactly that much (the frames written are always the total seconds asked for times the
	// rate, rounded). INVALID_PARAMETER for an engine that does not render, or a time that is
	// negative, not finite, above a day or beyond the 4 GiB a WAV file holds; OTHER_ERROR when the
	// file cannot be written (it is then removed at deinit).
	result render(time aSeconds);
	void deinit();
	// The offline backend: initialises like initEx (the same defaults and results; any channel count
	// up to MAX_CHANNELS) but opens no device and starts no thread. The engine is sized for aBufferFrames-frame blocks
	// of aChannels channels at aSamplerate Hz, and its owner calls mix or mixSigned16 itself (tests,
	// benchmarks, rendering to a file). getBackendId stays 0.
	result initOffline_internal(unsigned int aFlags = 0, unsigned int aSamplerate = DEFAULT_SAMPLERATE,
		unsigned int aBufferFrames = DEFAULT_BUFFER_FRAMES, unsigned int aChannels = 2);
	// The start of every initialisation: deinit, a new audio mutex, no backend yet.
	result restartForInit_internal();
	// Called by a backend once its device is open, before mixing starts; aBufferSamples is the
	// device buffer in interleaved samples (frames times channels).
	result backendReady_internal(unsigned int aSamplerate, unsigned int aBufferSamples, unsigned int aFlags,
		unsigned int aChannels);
	bool hasAudioMutex_internal() const { return mAudioMutex.exists(); }
	unsigned int getVersion() const;
	unsigned int getBackendId() const;
	const char *backendName() const;
	unsigned int getBackendChannels() const;
	unsigned int getBackendSamplerate() const;
	unsigned int getBackendBufferSize() const;
	// The device the backend opened, or the file it renders into; null without a backend.
	const char *getBackendDevice() const;
	// What the output plays, for meters: the peak and RMS level of output channel aChannel over the
	// last 0.1 s mixed (1 is full scale), the samples that were beyond full scale before clipping
	// since init, the seconds the output has stayed below -90 dBFS (infinite when it has been silent
	// since init), the share of real time that mixing
	// took in the last mix call (aWorst false) or at worst since init, and the device's underruns
	// since init (each one recovered from: the device is prepared again and plays on).
	float getMeterPeak(unsigned int aChannel) const;
	float getMeterRms(unsigned int aChannel) const;
	unsigned int getClipCount() const;
	time getSilentTime() const;
	float getMixerLoad(bool aWorst) const;
	unsigned int getUnderrunCount() const;
	static const char *resultMessage(result aErrorCode);
	void setGlobalVolume(float aVolume);
	float getGlobalVolume();
	void setPostClipScaler(float aScaler);
	float getPostClipScaler() const;
	void setMainResampler(unsigned int aResampler);
	unsigned int getMainResampler() const;
	result setMaxActiveVoiceCount(unsigned int aVoiceCount);
	unsigned int getMaxActiveVoiceCount() const;
	result setSpeakerPosition(unsigned int aChannel, float aX, float aY, float aZ);
	result getSpeakerPosition(unsigned int aChannel, float &aX, float &aY, float &aZ) const;
	void setVisualizationEnable(bool aEnable);
	result pauseOutput();
	result resumeOutput();
	// Take and let go of the audio mutex; taking it twice on one thread, or letting go of it when it
	// is not held, is an invariant failure (!mInsideAudioThreadMutex, mInsideAudioThreadMutex).
	void lockAudioMutex_internal() const CANTABO_ACQUIRE(mAudioMutex);
	void unlockAudioMutex_internal() const CANTABO_RELEASE(mAudioMutex);
	// For code that the engine calls with its mutex held where the analysis cannot see it (a voice's
	// instance being destroyed): checks that the mutex is held, as an invariant.
	void assertAudioMutexHeld_internal() const CANTABO_ASSERT_CAPABILITY(mAudioMutex);
	// True when the calling thread holds this engine's audio mutex: for code that may run under
	// another engine's mutex (a filter on another engine's voice) and must then leave this one alone.
	bool holdsAudioMutex_internal() const;
	// Process-wide list of live engines, kept by the constructor and destructor, so that a filter
	// or source going away can detach itself from every engine.
	static void forEachLiveEngine_internal(void (*aFunc)(Cantabo *aEngine, void *aUser), void *aUser);

	// ---- Voices, handles and groups (cantabo_core_voiceops.cpp, cantabo_core_voicegroup.cpp) ----
	handle play(AudioSource &aSound, float aVolume = -1.0f, float aPan = 0.0f, bool aPaused = false,
		handle aBus = 0);
	handle playClocked(time aSoundTime, AudioSource &aSound, float aVolume = -1.0f, float aPan = 0.0f,
		handle aBus = 0);
	handle playBackground(AudioSource &aSound, float aVolume = -1.0f, bool aPaused = false, handle aBus = 0);
	void stop(handle aVoiceHandle);
	void stopAll();
	void stopAudioSource(AudioSource &aSound);
	int countAudioSource(AudioSource &aSound);
	unsigned int getVoiceCount();
	unsigned int getActiveVoiceCount();
	bool isValidVoiceHandle(handle aVoiceHandle);
	handle createVoiceGroup();
	result destroyVoiceGroup(handle aVoiceGroupHandle);
	result addVoiceToGroup(handle aVoiceGroupHandle, handle aVoiceHandle);
	bool isVoiceGroup(handle aVoiceGroupHandle);
	bool isVoiceGroupEmpty(handle aVoiceGroupHandle);

	// The locked part of play: puts aInstance, with the filter instances aFilters (FILTERS_PER_STREAM
	// of them, taken over), in a slot; 0 when there is no slot or no such bus, aInstance then retired
	// (the caller frees it with freeRetiredVoices_internal once the mutex is let go).
	handle placeVoice_internal(AudioSource &aSound, AudioSourceInstance *aInstance,
		std::unique_ptr<FilterInstance> *aFilters, float aVolume, float aPan, bool aPaused, handle aBus);
	// Makes aSound a source of this engine before an instance of it is made here. A source moving
	// from another engine is stopped there first, queued instances included, so that every
	// instance of a source lives on the engine its mEngine names.
	void adoptSource_internal(AudioSource &aSound);
	int claimVoiceSlot_internal() CANTABO_REQUIRES(mAudioMutex);
	int slotOfHandle_internal(handle aVoiceHandle) CANTABO_REQUIRES(mAudioMutex);
	handle handleOfSlot_internal(unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex);
	// Takes the voice out of its slot and retires it.
	void stopVoice_internal(unsigned int aSlot) CANTABO_REQUIRES(mAudioMutex);
	// Tells aVoice it has left its slot and keeps it for freeRetiredVoices_internal.
	void retireVoice_internal(AudioSourceInstance *aVoice) CANTABO_REQUIRES(mAudioMutex);
	// Destroys the retired voices, without the mutex (it takes the list under it). Every operation
	// of the user's thread that can end a voice calls it once it has let go of the mutex; the
	// voices that ended on the audio thread go with the next such call, so no voice outlives the
	// next stop of its source.
	void freeRetiredVoices_internal();
	void rebuildActiveList_internal() CANTABO_REQUIRES(mAudioMutex);
	// Delay in samples of a clocked play at aSoundTime after the first clocked play of the block,
	// which becomes the reference; 0 when negative, above MAX_CLOCKED_DELAY or not finite. The
	// caller holds the mutex.
	unsigned int clockedDelay_internal(time aSoundTime) CANTABO_REQUIRES(mAudioMutex);
	unsigned int *groupMembers_internal(handle aVoiceGroupHandle) CANTABO_REQUIRES(mAudioMutex);
	// Drops the members whose voices have ended; takes the audio mutex itself.
	void pruneVoiceGroup_internal(handle aVoiceGroupHandle);
	// Detaches every voice and global slot from aFilter before it is destroyed; true when one held it.
	bool forgetFilter_internal(Filter *aFilter);

	// ---- Mixer (cantabo_core_mixer.cpp) ----
	// Mix aSamples frames into aBuffer, interleaved. Run by the audio thread, or by the owner of an
	// offline engine; they take the audio mutex themselves.
	CANTABO_AUDIO_THREAD void mix(float *aBuffer, unsigned int aSamples);
	CANTABO_AUDIO_THREAD void mixSigned16(short *aBuffer, unsigned int aSamples);
	CANTABO_AUDIO_THREAD void mixBlock_internal(unsigned int aSamples, unsigned int aStride);
	// Mixes aFrames frames of the voices that play into bus aBus into aBuffer (channel c at
	// aBuffer + c * aChannelStride); aScratch holds a voice's resampled channels at the same stride.
	CANTABO_AUDIO_THREAD void mixBusBlock_internal(float *aBuffer, unsigned int aFrames, unsigned int aChannelStride,
		float *aScratch, handle aBus, float aSamplerate, unsigned int aChannels, unsigned int aResampler)
		CANTABO_REQUIRES(mAudioMutex);
	CANTABO_AUDIO_THREAD void panIntoChannels(AudioSourceInstance *aVoice, float *aBuffer, unsigned int aFrames,
		unsigned int aChannelStride, float *aScratch, unsigned int aChannels) CANTABO_REQUIRES(mAudioMutex);
	// The global volume ramp, the clip and the post-clip scale over aStride frames of every channel;
	// aLevels (one per channel), when given, receives what the meter measures of each.
	CANTABO_AUDIO_THREAD void clipBlock_internal(const float *aSource, float *aDestination, unsigned int aStride, float aVolume0,
		float aVolume1, ChannelLevels *aLevels = nullptr);
	void mapResampleBuffers_internal() CANTABO_REQUIRES(mAudioMutex);
	float getApproximateVolume(unsigned int aChannel);
	float *waveSnapshot();
	float *computeSpectrum();

	// ---- Voice attributes, faders and scheduling (cantabo_core_attributes.cpp, cantabo_core_getters.cpp,
	//      cantabo_core_filterops.cpp) ----
	void setVolume(handle aVoiceHandle, float aVolume);
	void setPan(handle aVoiceHandle, float aPan);
	void setPanAbsolute(handle aVoiceHandle, float aLVolume, float aRVolume);
	void setChannelVolume(handle aVoiceHandle, unsigned int aChannel, float aVolume);
	result setRelativePlaySpeed(handle aVoiceHandle, float aSpeed);
	void setSamplerate(handle aVoiceHandle, float aSamplerate);
	void setPause(handle aVoiceHandle, bool aPause);
	void setPauseAll(bool aPause);
	void setProtectVoice(handle aVoiceHandle, bool aProtect);
	void setLooping(handle aVoiceHandle, bool aLooping);
	void setAutoStop(handle aVoiceHandle, bool aAutoStop);
	void setInaudibleBehavior(handle aVoiceHandle, bool aMustTick, bool aKill);
	void setLoopPoint(handle aVoiceHandle, time aLoopPoint);
	void setDelaySamples(handle aVoiceHandle, unsigned int aSamples);
	result seek(handle aVoiceHandle, time aSeconds);
	void fadeVolume(handle aVoiceHandle, float aTo, time aTime);
	void fadePan(handle aVoiceHandle, float aTo, time aTime);
	void fadeRelativePlaySpeed(handle aVoiceHandle, float aTo, time aTime);
	void oscillateVolume(handle aVoiceHandle, float aFrom, float aTo, time aTime);
	void oscillatePan(handle aVoiceHandle, float aFrom, float aTo, time aTime);
	void oscillateRelativePlaySpeed(handle aVoiceHandle, float aFrom, float aTo, time aTime);
	void schedulePause(handle aVoiceHandle, time aTime);
	void scheduleStop(handle aVoiceHandle, time aTime);
	void fadeGlobalVolume(float aTo, time aTime);
	void oscillateGlobalVolume(float aFrom, float aTo, time aTime);

	float getVolume(handle aVoiceHandle);
	float getOverallVolume(handle aVoiceHandle);
	float getPan(handle aVoiceHandle);
	float getSamplerate(handle aVoiceHandle);
	float getRelativePlaySpeed(handle aVoiceHandle);
	bool getPause(handle aVoiceHandle);
	bool getProtectVoice(handle aVoiceHandle);
	bool getLooping(handle aVoiceHandle);
	bool getAutoStop(handle aVoiceHandle);
	time getLoopPoint(handle aVoiceHandle);
	time getStreamTime(handle aVoiceHandle);
	time getStreamPosition(handle aVoiceHandle);
	unsigned int getLoopCount(handle aVoiceHandle);
	float getInfo(handle aVoiceHandle, unsigned int aInfoKey);

	void setGlobalFilter(unsigned int aFilterId, Filter *aFilter);
	void setFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId, float aValue);
	float getFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId);
	void fadeFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId, float aTo,
		time aTime);
	void oscillateFilterParameter(handle aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId,
		float aFrom, float aTo, time aTime);

	void setVoicePause_internal(unsigned int aVoice, bool aPause) CANTABO_REQUIRES(mAudioMutex);
	void setVoicePan_internal(unsigned int aVoice, float aPan) CANTABO_REQUIRES(mAudioMutex);
	void setVoiceVolume_internal(unsigned int aVoice, float aVolume) CANTABO_REQUIRES(mAudioMutex);
	void updateVoiceVolume_internal(unsigned int aVoice) CANTABO_REQUIRES(mAudioMutex);
	result setVoiceRelativePlaySpeed_internal(unsigned int aVoice, float aSpeed) CANTABO_REQUIRES(mAudioMutex);
	void updateVoiceRelativePlaySpeed_internal(unsigned int aVoice) CANTABO_REQUIRES(mAudioMutex);

	// ---- 3D audio (cantabo_core_3d.cpp) ----
	handle play3d(AudioSource &aSound, float aPosX, float aPosY, float aPosZ, float aVelX = 0.0f,
		float aVelY = 0.0f, float aVelZ = 0.0f, float aVolume = 1.0f, bool aPaused = false, handle aBus = 0);
	handle play3dClocked(time aSoundTime, AudioSource &aSound, float aPosX, float aPosY, float aPosZ,
		float aVelX = 0.0f, float aVelY = 0.0f, float aVelZ = 0.0f, float aVolume = 1.0f, handle aBus = 0);
	void update3dAudio();
	result set3dSoundSpeed(float aSpeed);
	float get3dSoundSpeed() const;
	void set3dListenerParameters(float aPosX, float aPosY, float aPosZ, float aAtX, float aAtY, float aAtZ,
		float aUpX, float aUpY, float aUpZ, float aVelocityX = 0.0f, float aVelocityY = 0.0f,
		float aVelocityZ = 0.0f);
	void set3dListenerPosition(float aPosX, float aPosY, float aPosZ);
	void set3dListenerAt(float aAtX, float aAtY, float aAtZ);
	void set3dListenerUp(float aUpX, float aUpY, float aUpZ);
	void set3dListenerVelocity(float aVelocityX, float aVelocityY, float aVelocityZ);
	void set3dSourceParameters(handle aVoiceHandle, float aPosX, float aPosY, float aPosZ,
		float aVelocityX = 0.0f, float aVelocityY = 0.0f, float aVelocityZ = 0.0f);
	void set3dSourcePosition(handle aVoiceHandle, float aPosX, float aPosY, float aPosZ);
	void set3dSourceVelocity(handle aVoiceHandle, float aVelocityX, float aVelocityY, float aVelocityZ);
	void set3dSourceMinMaxDistance(handle aVoiceHandle, float aMinDistance, float aMaxDistance);
	void set3dSourceAttenuation(handle aVoiceHandle, unsigned int aAttenuationModel,
		float aAttenuationRolloffFactor);
	void set3dSourceDopplerFactor(handle aVoiceHandle, float aDopplerFactor);
	void apply3dToVoices_internal(const unsigned int *aSlots, unsigned int aCount) CANTABO_REQUIRES(mAudioMutex);

	// Runs aOperation(slot) for every live voice a voice or group handle names, under the audio mutex.
	template <class Op> void forEachVoice_internal(handle aVoiceHandle, Op aOperation);
	// The same for a caller that already holds the mutex.
	template <class Op> void forEachVoiceLocked_internal(handle aVoiceHandle, Op aOperation) CANTABO_REQUIRES(mAudioMutex)
	{
		unsigned int single[2] = {aVoiceHandle, 0};
		const unsigned int *members = groupMembers_internal(aVoiceHandle);
		if (!members)
			members = single;
		for (; *members; ++members)
		{
			int slot = slotOfHandle_internal(*members);
			if (slot >= 0)
				aOperation((unsigned int)slot);
		}
	}
	// The voice a handle names (a group handle reads its first member), or null; caller holds the mutex.
	// A source keeps its instance's voice through these, never through the voice table itself.
	AudioSourceInstance *voiceOfHandle_internal(handle aVoiceHandle) CANTABO_REQUIRES(mAudioMutex);
	// The handle of the voice that aInstance plays as, or 0 when it is not one of this engine's voices.
	handle handleOfInstance_internal(const AudioSourceInstance *aInstance) CANTABO_REQUIRES(mAudioMutex);
	// Runs aOperation(slot, voice) for every voice that plays into bus aBus (0: the main mix).
	template <class Op> void forEachVoiceOfBus_internal(handle aBus, Op aOperation) CANTABO_REQUIRES(mAudioMutex)
	{
		for (unsigned int i = 0; i < mSlotLimit; i++)
			if (mVoiceSlots[i] && mVoiceSlots[i]->mOwnerBus == aBus)
				aOperation(i, mVoiceSlots[i]);
	}
	// Stops every voice that plays into a bus that is not a live bus voice any more (a bus voice has
	// just ended): such a voice could never be mixed again. Main-mix voices are never touched.
	void stopOrphanedBusVoices_internal() CANTABO_REQUIRES(mAudioMutex);
};

// The engine under a name of its own: the class shares its name with the namespace, so after
// "using namespace Cantabo;" a program writes Engine (Cantabo::Cantabo stays as it was).
using Engine = Cantabo;

// Holds an engine's audio mutex for the scope it lives in; with no engine it holds nothing (the
// analysis takes it as held: code under a lock of no engine touches no engine's state).
class CANTABO_SCOPED_CAPABILITY AudioMutexLock
{
public:
	explicit AudioMutexLock(const Cantabo *aEngine) CANTABO_ACQUIRE(aEngine->mAudioMutex) CANTABO_NO_THREAD_SAFETY_ANALYSIS
		: mEngine(aEngine)
	{
		if (mEngine)
			mEngine->lockAudioMutex_internal();
	}
	~AudioMutexLock() CANTABO_RELEASE() CANTABO_NO_THREAD_SAFETY_ANALYSIS
	{
		if (mEngine)
			mEngine->unlockAudioMutex_internal();
	}
	AudioMutexLock(const AudioMutexLock &) = delete;
	AudioMutexLock &operator=(const AudioMutexLock &) = delete;

private:
	const Cantabo *mEngine;
};

template <class Op> void Cantabo::forEachVoice_internal(handle aVoiceHandle, Op aOperation)
{
	AudioMutexLock lock(this);
	forEachVoiceLocked_internal(aVoiceHandle, aOperation);
}
} // namespace Cantabo

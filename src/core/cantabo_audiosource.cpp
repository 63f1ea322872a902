// Audio source and instance base classes, the process-wide source list and the generic seek.
#include "cantabo_audiosource.h"
#include "cantabo_engine.h"
#include "cantabo_filter.h"
#include "cantabo_livelist.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace Cantabo
{
namespace
{
// The list of live sources. Its lock is always the innermost one: nothing that holds it takes an
// audio mutex except the queue hooks, which are called with no audio mutex held. Recursive so that
// a hook may itself stop a source.
typedef LiveList<AudioSource, std::recursive_mutex, &AudioSource::mNextLive_internal,
	&AudioSource::mPrevLive_internal>
	LiveSources;

// One counter for the whole process, so that an id never names sources on two engines.
std::atomic<unsigned int> gNextSourceId{1};

std::atomic<unsigned int> gLateDetaches{0};

// A generic seek discards at most this many samples before it gives up: about 27 hours at
// 44.1 kHz. Anything further is taken as a seek that would never end on an endless source.
constexpr double MAX_SEEK_DISCARD = 4294967296.0;

// The deadline of the seek this thread is running (zero while none runs), and the samples it has
// discarded so far.
thread_local std::chrono::steady_clock::time_point tSeekDeadline{};
thread_local unsigned long long tSeekDiscarded = 0;

inline void setFlag(unsigned int &aFlags, unsigned int aBit, bool aOn)
{
	if (aOn)
		aFlags |= aBit;
	else
		aFlags &= ~aBit;
}
} // namespace

AudioSource::AudioSource()
{
	LiveSources::instance().insert(this);
}

AudioSource::~AudioSource()
{
	if (mEngine && mEngine->countAudioSource(*this) > 0)
		gLateDetaches.fetch_add(1);
	stop();
	LiveSources::instance().remove(this);
}

void AudioSource::setFilter(unsigned int aFilterId, Filter *aFilter)
{
	if (aFilterId < FILTERS_PER_STREAM)
		mFilter[aFilterId] = aFilter;
}

void AudioSource::sourceStopped_internal(unsigned int) {}

// Values that are not finite would poison every voice started later, so the setters keep the
// last good value.
void AudioSource::setVolume(float aVolume)
{
	if (std::isfinite(aVolume))
		mVolume = aVolume;
}

void AudioSource::setLooping(bool aLoop)
{
	setFlag(mFlags, SRC_LOOP, aLoop);
}

void AudioSource::setSingleInstance(bool aSingleInstance)
{
	setFlag(mFlags, SRC_SINGLE, aSingleInstance);
}

void AudioSource::setAutoStop(bool aAutoStop)
{
	setFlag(mFlags, NO_AUTOSTOP, !aAutoStop);
}

void AudioSource::set3dMinMaxDistance(float aMinDistance, float aMaxDistance)
{
	if (!std::isfinite(aMinDistance) || !std::isfinite(aMaxDistance))
		return;
	m3dMinDistance = aMinDistance;
	m3dMaxDistance = aMaxDistance;
}

void AudioSource::set3dAttenuation(unsigned int aAttenuationModel, float aAttenuationRolloffFactor)
{
	if (!std::isfinite(aAttenuationRolloffFactor))
		return;
	m3dAttenuationModel = aAttenuationModel;
	m3dRolloff = aAttenuationRolloffFactor;
}

void AudioSource::set3dDopplerFactor(float aDopplerFactor)
{
	if (std::isfinite(aDopplerFactor))
		m3dDopplerFactor = aDopplerFactor;
}

void AudioSource::set3dListenerRelative(bool aListenerRelative)
{
	setFlag(mFlags, REL_LISTENER, aListenerRelative);
}

void AudioSource::set3dDistanceDelay(bool aDistanceDelay)
{
	setFlag(mFlags, SRC_TRAVEL_DELAY, aDistanceDelay);
}

void AudioSource::set3dCollider(AudioCollider *aCollider, int aUserData)
{
	m3dCollider = aCollider;
	m3dColliderValue = aUserData;
}

void AudioSource::set3dAttenuator(AudioAttenuator *aAttenuator)
{
	m3dAttenuator = aAttenuator;
}

void AudioSource::setInaudibleBehavior(bool aMustTick, bool aKill)
{
	mFlags &= ~(TICK_WHEN_INAUDIBLE | KILL_WHEN_INAUDIBLE);
	if (aMustTick)
		mFlags |= TICK_WHEN_INAUDIBLE;
	if (aKill)
		mFlags |= KILL_WHEN_INAUDIBLE;
}

void AudioSource::setLoopPoint(time aLoopPoint)
{
	if (std::isfinite(aLoopPoint))
		mLoopPoint = aLoopPoint;
}

time AudioSource::getLoopPoint() const
{
	return mLoopPoint;
}

void AudioSource::setVisualizationEnable(bool aEnable)
{
	setFlag(mFlags, SRC_VISUALS, aEnable);
}

void AudioSource::stop()
{
	if (mEngine)
		mEngine->stopAudioSource(*this);
	if (mSourceId == 0)
		return;
	// Instances of this source may also wait in other sources (queues) that are not voices yet.
	const unsigned int id = mSourceId;
	LiveSources::instance().forEach([this, id](AudioSource *aSource) {
		if (aSource != this)
			aSource->sourceStopped_internal(id);
	});
}

unsigned int AudioSource::nextSourceId_internal()
{
	unsigned int id = gNextSourceId.fetch_add(1);
	while (id == 0) // after 2^32 ids the counter wraps; 0 means "never played"
		id = gNextSourceId.fetch_add(1);
	return id;
}

void AudioSource::detachEngine_internal(Cantabo *aEngine)
{
	LiveSources::instance().forEach([aEngine](AudioSource *aSource) {
		if (aSource->mEngine == aEngine)
			aSource->mEngine = nullptr;
	});
}

bool AudioSource::forgetFilter_internal(Filter *aFilter)
{
	bool found = false;
	LiveSources::instance().forEach([aFilter, &found](AudioSource *aSource) {
		for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
			if (aSource->mFilter[i] == aFilter)
			{
				aSource->mFilter[i] = nullptr;
				found = true;
			}
	});
	return found;
}

unsigned int AudioSource::lateDetachCount_internal()
{
	return gLateDetaches.load();
}

AudioSourceInstance::~AudioSourceInstance()
{
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
		delete mFilter[i];
}

result AudioSourceInstance::seek(time aSeconds, float *aScratch, unsigned int aScratchSize)
{
	if (!std::isfinite(aSeconds) || aSeconds < 0)
		return INVALID_PARAMETER;
	double offset = aSeconds - mStreamPosition;
	const bool backwards = offset <= 0;
	if (backwards)
		offset = aSeconds;
	// The discard is planned in full before anything moves, so a refused seek leaves the voice alone.
	// Positions are seconds of the source at its native rate (the mixer advances them by the
	// relative speed), so the discard counts native-rate samples whatever the playing speed.
	const double samples = std::floor((double)mNativeRate * offset);
	if (!(samples < MAX_SEEK_DISCARD))
		return INVALID_PARAMETER;
	unsigned long long discard = samples > 0 ? (unsigned long long)samples : 0;
	const unsigned int channels = mChannels ? mChannels : 1;
	unsigned int chunk = aScratch ? aScratchSize / channels : 0;
	if (chunk > SAMPLE_GRANULARITY)
		chunk = SAMPLE_GRANULARITY;
	if (discard > 0 && chunk == 0)
		return INVALID_PARAMETER;

	if (backwards && restart() != NO_ERROR)
		return NOT_IMPLEMENTED;
	const SeekDeadline deadline;
	while (discard > 0)
	{
		const unsigned int n = discard < chunk ? (unsigned int)discard : chunk;
		// A short read means the data has run out: the seek went past the end.
		if (getAudio(aScratch, n, n) < n)
			break;
		discard -= n;
		// Too far to reach in time: the voice stays where the discard got to.
		if (discard > 0 && deadline.passed((unsigned long long)n * channels))
		{
			mStreamPosition = aSeconds - (double)discard / (double)mNativeRate;
			return INVALID_PARAMETER;
		}
	}
	mStreamPosition = aSeconds;
	return NO_ERROR;
}

result AudioSourceInstance::restart()
{
	return NOT_IMPLEMENTED;
}

float AudioSourceInstance::getInfo(unsigned int)
{
	return 0;
}

void AudioSourceInstance::retired_internal() {}

bool AudioSourceInstance::isBus_internal() const
{
	return false;
}

float AudioSourceInstance::channelPeak_internal(unsigned int) const
{
	return 0;
}

SeekDeadline::SeekDeadline() : mOutermost(tSeekDeadline == std::chrono::steady_clock::time_point{})
{
	if (mOutermost)
	{
		tSeekDeadline =
			std::chrono::steady_clock::now() + std::chrono::milliseconds(AudioSourceInstance::SEEK_TIME_LIMIT_MS);
		tSeekDiscarded = 0;
	}
}

SeekDeadline::~SeekDeadline()
{
	if (mOutermost)
		tSeekDeadline = std::chrono::steady_clock::time_point{};
}

bool SeekDeadline::passed(unsigned long long aSamples) const
{
	tSeekDiscarded += aSamples;
	return tSeekDiscarded > SEEK_FREE_SAMPLES && std::chrono::steady_clock::now() >= tSeekDeadline;
}

void AudioSourceInstance::init(AudioSource &aSource, unsigned int aPlayIndex)
{
	mPlaySerial = aPlayIndex;
	mNativeRate = aSource.mNativeRate;
	mSamplerate = aSource.mNativeRate;
	mChannels = aSource.mChannels;
	mStreamTime = 0;
	mStreamPosition = 0;
	mLoopPoint = aSource.mLoopPoint;
	// The source flags that voices inherit carry the same bit values as the voice flags.
	constexpr unsigned int inherited = AudioSource::SRC_LOOP | AudioSource::IS_3D | AudioSource::REL_LISTENER |
	                                   AudioSource::KILL_WHEN_INAUDIBLE | AudioSource::TICK_WHEN_INAUDIBLE |
	                                   AudioSource::NO_AUTOSTOP;
	static_assert(inherited ==
	                  (LOOPING | IS_3D | REL_LISTENER | KILL_WHEN_INAUDIBLE | TICK_WHEN_INAUDIBLE | NO_AUTOSTOP),
	              "source and voice flags share their bits");
	mFlags |= aSource.mFlags & inherited;
}
} // namespace Cantabo

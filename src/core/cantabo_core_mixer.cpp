// The mixer: advances the voices' faders and timers, pulls 512-sample blocks from every active voice,
// runs its filters, resamples and pans it into the output channels with gain ramps, runs the global
// filters, applies the global volume, clips and interleaves. Also the visualization queries.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"
#include "cantabo_fft.h"
#include "cantabo_mixer.h"
#include "cantabo_pan.h"
#include "cantabo_resample.h"
#include "cantabo_simd.h"

#include <cmath>
#include <cstring>

namespace Cantabo
{
namespace
{
using Resample::BLOCK;
using Resample::BLOCK_FIXED;

inline bool hasFlag(const AudioSourceInstance *aVoice, unsigned int aFlag)
{
	return (aVoice->mFlags & aFlag) != 0;
}

inline unsigned int voiceChannels(const AudioSourceInstance *aVoice)
{
	return aVoice->mChannels < MAX_CHANNELS ? aVoice->mChannels : MAX_CHANNELS;
}

void zeroChannels(float *aBuffer, unsigned int aChannels, unsigned int aStride, unsigned int aFrom,
	unsigned int aTo)
{
	if (aTo <= aFrom)
		return;
	for (unsigned int c = 0; c < aChannels; c++)
		memset(aBuffer + c * aStride + aFrom, 0, (aTo - aFrom) * sizeof(float));
}

template <bool SOFT>
void clipChannel(const float *__restrict aSource, float *__restrict aDestination, int aCount, float aVolume0,
	float aVolumeStep, float aScaler)
{
	using namespace Simd;
	overBlock(aCount, [&](auto aTag, int j) {
		auto y = load(aSource + j, aTag) * (aVolume0 + ((float)j + laneIndex(aTag)) * aVolumeStep);
		if (SOFT)
		{
			auto soft = Mixer::SOFT_LINEAR * y - Mixer::SOFT_CUBIC * (y * y * y);
			y = select(y <= -Mixer::SOFT_KNEE, splat(-Mixer::SOFT_LIMIT, aTag),
				select(y >= Mixer::SOFT_KNEE, splat(Mixer::SOFT_LIMIT, aTag), soft));
		}
		else
		{
			y = select(y <= -Mixer::HARD_LIMIT, splat(-Mixer::HARD_LIMIT, aTag),
				select(y >= Mixer::HARD_LIMIT, splat(Mixer::HARD_LIMIT, aTag), y));
		}
		store(aDestination + j, y * aScaler);
	});
}

// Writes the finished block, channel-interleaved, into the caller's buffer.
void interleave(float *aOut, const float *aBlock, unsigned int aChannels, unsigned int aStride, unsigned int aFrames)
{
	for (unsigned int c = 0; c < aChannels; c++)
	{
		const float *src = aBlock + c * aStride;
		float *dst = aOut + c;
		for (unsigned int j = 0; j < aFrames; j++)
			dst[j * aChannels] = src[j];
	}
}

void interleave(short *aOut, const float *aBlock, unsigned int aChannels, unsigned int aStride,
	unsigned int aFrames)
{
	for (unsigned int c = 0; c < aChannels; c++)
	{
		const float *src = aBlock + c * aStride;
		short *dst = aOut + c;
		for (unsigned int j = 0; j < aFrames; j++)
			dst[j * aChannels] = Mixer::toSigned16(src[j]);
	}
}

// The scratch lent to every seek: user seeks and the mixer's loop restarts both run under the audio
// mutex, so they never share it at the same time, and it is neither a resampling scratch nor the
// block the clip stage writes.
inline float *seekScratch(Cantabo &aEngine) REQUIRES(aEngine.mAudioMutex)
{
	return aEngine.mSeekScratch.mData;
}
inline unsigned int seekScratchSize(Cantabo &aEngine) REQUIRES(aEngine.mAudioMutex)
{
	return aEngine.mSeekScratch.mData ? aEngine.mSeekScratch.mFloats : 0;
}

// Moves to the voice's next source block: the current block becomes the previous one, the source
// fills the new one (restarting at the loop point as often as needed for a looping voice), silence
// pads what is missing, and the voice's filters run on it when aFilter is set.
AUDIO_THREAD void fetchBlock(Cantabo &aEngine, AudioSourceInstance *aVoice, bool aFilter) REQUIRES(aEngine.mAudioMutex)
{
	float *tmp = aVoice->mResampleBuffers[0];
	aVoice->mResampleBuffers[0] = aVoice->mResampleBuffers[1];
	aVoice->mResampleBuffers[1] = tmp;
	float *block = aVoice->mResampleBuffers[0];
	bool looping = hasFlag(aVoice, AudioSourceInstance::LOOPING);

	unsigned int read = 0;
	if (looping || !aVoice->hasFinished())
	{
		read = aVoice->getAudio(block, BLOCK, BLOCK);
		if (read > BLOCK)
			read = BLOCK;
	}
	if (read < BLOCK && looping)
	{
		while (read < BLOCK &&
			aVoice->seek(aVoice->mLoopPoint, seekScratch(aEngine), seekScratchSize(aEngine)) == NO_ERROR)
		{
			aVoice->mLoopCount++;
			unsigned int n = aVoice->getAudio(block + read, BLOCK - read, BLOCK);
			if (n > BLOCK - read)
				n = BLOCK - read;
			read += n;
			if (n == 0)
				break;
		}
	}
	zeroChannels(block, voiceChannels(aVoice), BLOCK, read, BLOCK);
	aVoice->mBlockSamples_internal = read;
	aVoice->mReadPos = aVoice->mReadPos >= BLOCK_FIXED ? aVoice->mReadPos - BLOCK_FIXED : 0;

	if (aFilter)
	{
		for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
			if (aVoice->mFilter[i])
				aVoice->mFilter[i]->filter(block, BLOCK, BLOCK, aVoice->mChannels, aVoice->mSamplerate,
					aEngine.mStreamTime);
	}
}

// True once every sample the source gave for the current block has been resampled. A finished
// source's last samples often sit in a block that the output has not reached yet (a short sound at a
// low rate spans many output blocks); the voice must not end before they are heard.
inline bool playedOut(const AudioSourceInstance *aVoice)
{
	return aVoice->mReadPos >= ((uint64_t)aVoice->mBlockSamples_internal << FIXPOINT_FRAC_BITS);
}

// Consumes the voice's start delay for a block of aSamples outputs; returns the outputs it covers.
unsigned int consumeDelay(AudioSourceInstance *aVoice, unsigned int aSamples)
{
	if (aVoice->mDelaySamples > aSamples)
	{
		aVoice->mDelaySamples -= aSamples;
		return aSamples;
	}
	unsigned int delay = aVoice->mDelaySamples;
	aVoice->mDelaySamples = 0;
	return delay;
}

// Output positions of the current block that fit into the outputs left; a block that does not fit
// is kept for the next call.
unsigned int takePositions(AudioSourceInstance *aVoice, uint64_t aStep, unsigned int aOutPos, unsigned int aSamples)
{
	unsigned int count = Resample::positionsInBlock(aVoice->mReadPos, aStep);
	if (count > aSamples - aOutPos)
	{
		aVoice->mOwedSamples = count - (aSamples - aOutPos);
		count = aSamples - aOutPos;
	}
	return count;
}

// Moves a voice on by aSamples outputs. An audible voice has its blocks filtered and resampled into
// aScratch (channel k at aScratch + k * aStride); an inaudible ticking one only keeps its source and
// counters moving.
template <bool AUDIBLE>
AUDIO_THREAD void advanceVoice(Cantabo &aEngine, AudioSourceInstance *aVoice, float *aScratch, unsigned int aSamples,
	unsigned int aStride, float aSamplerate, unsigned int aResampler) REQUIRES(aEngine.mAudioMutex)
{
	unsigned int channels = voiceChannels(aVoice);
	uint64_t step = Resample::stepFixed(aVoice->mSamplerate, aSamplerate);
	unsigned int outPos = 0;
	if (aVoice->mDelaySamples > 0)
	{
		outPos = consumeDelay(aVoice, aSamples);
		if (AUDIBLE)
			zeroChannels(aScratch, channels, aStride, 0, outPos);
	}
	if (step == 0)
	{
		if (AUDIBLE)
			zeroChannels(aScratch, channels, aStride, outPos, aSamples);
		return;
	}
	Resample::Kernel kernel = Resample::kernelFor(aResampler);
	while (outPos < aSamples)
	{
		if (aVoice->mOwedSamples != 0)
			aVoice->mOwedSamples = 0;
		else
			fetchBlock(aEngine, aVoice, AUDIBLE);
		unsigned int count = takePositions(aVoice, step, outPos, aSamples);
		if (AUDIBLE && count > 0)
		{
			uint32_t pos = (uint32_t)aVoice->mReadPos;
			uint32_t kernelStep = count > 1 ? (uint32_t)step : 0;
			for (unsigned int k = 0; k < channels; k++)
				kernel(aVoice->mResampleBuffers[0] + k * BLOCK, aVoice->mResampleBuffers[1] + k * BLOCK,
					aScratch + k * aStride + outPos, pos, kernelStep, count);
		}
		outPos += count;
		aVoice->mReadPos += count * step;
	}
}
} // namespace

namespace
{
// Mixes aSamples frames in blocks of at most the work size and interleaves them into aBuffer.
template <class Sample> AUDIO_THREAD void mixInterleaved(Cantabo &aEngine, Sample *aBuffer, unsigned int aSamples)
{
	if (aSamples == 0 || !aBuffer)
		return;
	unsigned int chunk = aEngine.mWorkFrames & ~(Mixer::STRIDE_GRANULE - 1);
	bool ready = aEngine.mWorkBuffer.mData && aEngine.mMixBuffer.mData && chunk > 0 && aEngine.mSamplerate > 0 &&
		aEngine.mWorkBuffer.mFloats >= chunk * MAX_CHANNELS && aEngine.mMixBuffer.mFloats >= chunk * MAX_CHANNELS;

	// Only one thread mixes at a time; a second caller gets silence instead of sharing the buffers.
	aEngine.lockAudioMutex_internal();
	bool busy = aEngine.mMixerBusy_internal;
	if (ready && !busy)
		aEngine.mMixerBusy_internal = true;
	aEngine.unlockAudioMutex_internal();
	if (!ready || busy)
	{
		memset(aBuffer, 0, sizeof(Sample) * aSamples * aEngine.mChannels);
		return;
	}

	unsigned int channels = aEngine.mChannels < MAX_CHANNELS ? aEngine.mChannels : MAX_CHANNELS;
	for (unsigned int done = 0; done < aSamples;)
	{
		unsigned int samples = aSamples - done < chunk ? aSamples - done : chunk;
		unsigned int stride = Mixer::strideFor(samples);
		aEngine.mixBlock_internal(samples, stride);
		interleave(aBuffer + (size_t)done * aEngine.mChannels, aEngine.mWorkBuffer.mData, channels, stride, samples);
		if (aEngine.mChannels > channels)
			for (unsigned int j = 0; j < samples; j++)
				for (unsigned int c = channels; c < aEngine.mChannels; c++)
					aBuffer[((size_t)done + j) * aEngine.mChannels + c] = 0;
		done += samples;
	}

	aEngine.lockAudioMutex_internal();
	aEngine.mMixerBusy_internal = false;
	aEngine.unlockAudioMutex_internal();
}
} // namespace

void Cantabo::mix(float *aBuffer, unsigned int aSamples)
{
	mixInterleaved(*this, aBuffer, aSamples);
}

void Cantabo::mixSigned16(short *aBuffer, unsigned int aSamples)
{
	mixInterleaved(*this, aBuffer, aSamples);
}

void Cantabo::mixBlock_internal(unsigned int aSamples, unsigned int aStride)
{
	CANTABO_ASSERT(aSamples <= aStride && aStride <= mWorkFrames && mWorkBuffer.mData && mMixBuffer.mData);
	float blockTime = (float)aSamples / (float)mSamplerate;

	lockAudioMutex_internal();
	mBlockFlags_internal = mFlags;
	mBlockPostClipScaler_internal = mPostClipScaler;
	float volume0 = mGlobalVolume;
	mStreamTime += blockTime;
	mClockedReference = 0;
	if (mGlobalVolumeFade.mActive != Fader::IDLE)
		mGlobalVolume = mGlobalVolumeFade.valueAt(mStreamTime);
	float volume1 = mGlobalVolume;

	for (unsigned int slot = 0; slot < mSlotLimit; slot++)
	{
		AudioSourceInstance *v = mVoiceSlots[slot];
		if (!v || hasFlag(v, AudioSourceInstance::PAUSED))
			continue;
		v->mStreamTime += blockTime;
		v->mStreamPosition += (double)blockTime * (double)v->mEffectiveSpeed;
		if (v->mSpeedFader.mActive > 0)
			setVoiceRelativePlaySpeed_internal(slot, v->mSpeedFader.valueAt(v->mStreamTime));
		if (v->mVolumeFader.mActive > 0)
		{
			v->mUserVolume = v->mVolumeFader.valueAt(v->mStreamTime);
			updateVoiceVolume_internal(slot);
			mActiveStale = true;
		}
		if (v->mPanFader.mActive > 0)
			setVoicePan_internal(slot, v->mPanFader.valueAt(v->mStreamTime));
		if (v->mPauseTimer.mActive != Fader::IDLE)
		{
			v->mPauseTimer.valueAt(v->mStreamTime);
			if (v->mPauseTimer.mActive == Fader::FINISHED)
			{
				v->mPauseTimer.mActive = Fader::IDLE;
				setVoicePause_internal(slot, true);
			}
		}
		if (v->mStopTimer.mActive != Fader::IDLE)
		{
			v->mStopTimer.valueAt(v->mStreamTime);
			if (v->mStopTimer.mActive == Fader::FINISHED)
			{
				v->mStopTimer.mActive = Fader::IDLE;
				stopVoice_internal(slot);
			}
		}
	}

	if (mActiveStale)
		rebuildActiveList_internal();

	unsigned int channels = mChannels < MAX_CHANNELS ? mChannels : MAX_CHANNELS;
	mixBusBlock_internal(mMixBuffer.mData, aSamples, aStride, mWorkBuffer.mData, 0, (float)mSamplerate, channels,
		mResampler);
	for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
		if (mFilterSlotInstance[i])
			mFilterSlotInstance[i]->filter(mMixBuffer.mData, aSamples, aStride, channels, (float)mSamplerate,
				mStreamTime);
	unlockAudioMutex_internal();

	// The clip stage runs over the whole stride; the samples past the block hold no sound.
	zeroChannels(mMixBuffer.mData, channels, aStride, aSamples, aStride);
	clipBlock_internal(mMixBuffer.mData, mWorkBuffer.mData, aStride, volume0, volume1);

	if (mBlockFlags_internal & FLAG_VISUALIZATION)
	{
		lockAudioMutex_internal();
		Mixer::recordVisualization(mWorkBuffer.mData, aSamples, aStride, channels, mChannelPeak, mVisualWave);
		unlockAudioMutex_internal();
	}
}

void Cantabo::mixBusBlock_internal(float *aBuffer, unsigned int aFrames, unsigned int aChannelStride,
	float *aScratch, handle aBus, float aSamplerate, unsigned int aChannels, unsigned int aResampler)
{
	if (aChannels > MAX_CHANNELS)
		aChannels = MAX_CHANNELS;
	zeroChannels(aBuffer, aChannels, aChannelStride, 0, aFrames);
	if (aFrames == 0)
		return;

	for (unsigned int j = 0; j < mActiveCount; j++)
	{
		unsigned int slot = mActiveList[j];
		AudioSourceInstance *v = mVoiceSlots[slot];
		if (!v || v->mOwnerBus != aBus || !v->mResampleBuffers[0] || !v->mResampleBuffers[1])
			continue;
		bool paused = hasFlag(v, AudioSourceInstance::PAUSED);
		bool inaudible = hasFlag(v, AudioSourceInstance::INAUDIBLE);
		if (!paused && !inaudible)
		{
			advanceVoice<true>(*this, v, aScratch, aFrames, aChannelStride, aSamplerate, aResampler);
			panIntoChannels(v, aBuffer, aFrames, aChannelStride, aScratch, aChannels);
		}
		else if (inaudible && !paused && hasFlag(v, AudioSourceInstance::TICK_WHEN_INAUDIBLE))
		{
			advanceVoice<false>(*this, v, nullptr, aFrames, aChannelStride, aSamplerate, aResampler);
		}
		else
		{
			continue;
		}
		if (!hasFlag(v, AudioSourceInstance::LOOPING) && !hasFlag(v, AudioSourceInstance::NO_AUTOSTOP) &&
			v->hasFinished() && playedOut(v))
			stopVoice_internal(slot);
	}
}

void Cantabo::panIntoChannels(AudioSourceInstance *aVoice, float *aBuffer, unsigned int aFrames,
	unsigned int aChannelStride, float *aScratch, unsigned int aChannels)
{
	if (aChannels > MAX_CHANNELS)
		aChannels = MAX_CHANNELS;
	float target[MAX_CHANNELS];
	Pan::Ramp ramp[MAX_CHANNELS];
	for (unsigned int c = 0; c < aChannels; c++)
	{
		target[c] = aVoice->mChannelVolume[c] * aVoice->mOverallVolume;
		float start = aVoice->mRampChannelVolume[c];
		ramp[c].mStart = start;
		ramp[c].mStep = aFrames ? (target[c] - start) / (float)aFrames : 0.0f;
	}

	if (aFrames > 0)
	{
		unsigned int voiceChannelCount = voiceChannels(aVoice);
		const float *source[MAX_CHANNELS];
		for (unsigned int k = 0; k < voiceChannelCount; k++)
			source[k] = aScratch + k * aChannelStride;

		if (aChannels == 1)
		{
			for (unsigned int k = 0; k < voiceChannelCount; k++)
				Pan::addTerm(aBuffer, &source[k], 1, 1.0f, ramp[0], aFrames);
		}
		else if (const Pan::Matrix *matrix = Pan::matrixFor(aChannels, voiceChannelCount))
		{
			for (unsigned int c = 0; c < aChannels; c++)
			{
				const Pan::OutputTerm &term = matrix->mOutput[c];
				float *out = aBuffer + c * aChannelStride;
				if (term.mExtraCount == 2)
				{
					Pan::addTermWithExtra(out, source[term.mSource[0]], source[term.mExtra[0]],
						source[term.mExtra[1]], term.mExtraCoef, ramp[c], aFrames);
				}
				else if (term.mSourceCount > 0)
				{
					const float *terms[Pan::MAX_TERM_SOURCES];
					for (unsigned int t = 0; t < term.mSourceCount; t++)
						terms[t] = source[term.mSource[t]];
					Pan::addTerm(out, terms, term.mSourceCount, term.mCoef, ramp[c], aFrames);
				}
			}
		}
	}

	for (unsigned int c = 0; c < aChannels; c++)
		aVoice->mRampChannelVolume[c] = target[c];
}

void Cantabo::clipBlock_internal(const float *aSource, float *aDestination, unsigned int aStride, float aVolume0,
	float aVolume1)
{
	float volumeStep = aStride ? (aVolume1 - aVolume0) / (float)aStride : 0.0f;
	unsigned int channels = mChannels < MAX_CHANNELS ? mChannels : MAX_CHANNELS;
	bool soft = (mBlockFlags_internal & FLAG_ROUNDOFF_CLIP) != 0;
	float scaler = mBlockPostClipScaler_internal;
	for (unsigned int c = 0; c < channels; c++)
	{
		if (soft)
			clipChannel<true>(aSource + c * aStride, aDestination + c * aStride, (int)aStride, aVolume0,
				volumeStep, scaler);
		else
			clipChannel<false>(aSource + c * aStride, aDestination + c * aStride, (int)aStride, aVolume0,
				volumeStep, scaler);
	}
}

float Cantabo::getApproximateVolume(unsigned int aChannel)
{
	if (aChannel >= mChannels || aChannel >= MAX_CHANNELS)
		return 0;
	lockAudioMutex_internal();
	float peak = mChannelPeak[aChannel];
	unlockAudioMutex_internal();
	return peak;
}

float *Cantabo::waveSnapshot()
{
	lockAudioMutex_internal();
	memcpy(mWaveCopy, mVisualWave, sizeof(mWaveCopy));
	unlockAudioMutex_internal();
	return mWaveCopy;
}

float *Cantabo::computeSpectrum()
{
	float buffer[FFT::SPECTRUM_FFT_FLOATS];
	lockAudioMutex_internal();
	Mixer::spectrumInput(mVisualWave, buffer);
	unlockAudioMutex_internal();
	Mixer::spectrumMagnitudes(buffer, mSpectrum);
	return mSpectrum;
}

namespace Mixer
{
void recordVisualization(const float *aBlock, unsigned int aSamples, unsigned int aStride, unsigned int aChannels,
	float *aPeak, float *aWave)
{
	if (aSamples == 0)
		return;
	if (aChannels > MAX_CHANNELS)
		aChannels = MAX_CHANNELS;
	for (unsigned int c = 0; c < MAX_CHANNELS; c++)
		aPeak[c] = 0;
	for (unsigned int i = 0; i < VISUALIZATION_SAMPLES; i++)
	{
		unsigned int m = aSamples >= VISUALIZATION_SAMPLES ? i : i % aSamples;
		float sum = 0;
		for (unsigned int c = 0; c < aChannels; c++)
		{
			float s = aBlock[c * aStride + m];
			sum += s;
			float magnitude = fabsf(s);
			if (magnitude > aPeak[c])
				aPeak[c] = magnitude;
		}
		aWave[i] = sum;
	}
}

void spectrumInput(const float *aWave, float *aBuffer)
{
	for (unsigned int i = 0; i < VISUALIZATION_SAMPLES; i++)
	{
		aBuffer[2 * i] = aWave[i];
		aBuffer[2 * i + 1] = 0;
	}
	for (unsigned int i = 2 * VISUALIZATION_SAMPLES; i < FFT::SPECTRUM_FFT_FLOATS; i++)
		aBuffer[i] = 0;
}

void spectrumMagnitudes(float *aBuffer, float *aSpectrum)
{
	FFT::fft1024(aBuffer);
	for (unsigned int i = 0; i < VISUALIZATION_SAMPLES; i++)
		aSpectrum[i] = sqrtf(aBuffer[2 * i] * aBuffer[2 * i] + aBuffer[2 * i + 1] * aBuffer[2 * i + 1]);
}
} // namespace Mixer
} // namespace Cantabo

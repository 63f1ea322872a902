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
#include "cantabo_resample_kernels.h"
#include "cantabo_simd.h"

#include <chrono>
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

// Kept a loop of vector stores rather than the memset call that compilers turn it into: the same work
// on these short runs, and instruction counts that compare with the rest of the mixer (a string store
// counts once per byte).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void zeroChannels(float *aBuffer, unsigned int aChannels, unsigned int aStride, unsigned int aFrom,
	unsigned int aTo)
{
	if (aTo <= aFrom)
		return;
	for (unsigned int c = 0; c < aChannels; c++)
	{
		float *channel = aBuffer + c * aStride;
		Simd::overBlock((int)(aTo - aFrom), [&](auto aTag, int j) { Simd::store(channel + aFrom + j, Simd::splat(0.0f, aTag)); });
	}
}

template <bool SOFT, class T> inline T clipSample(T aY, T aTag)
{
	using namespace Simd;
	if (SOFT)
	{
		auto soft = Mixer::SOFT_LINEAR * aY - Mixer::SOFT_CUBIC * (aY * aY * aY);
		return select(aY <= -Mixer::SOFT_KNEE, splat(-Mixer::SOFT_LIMIT, aTag),
			select(aY >= Mixer::SOFT_KNEE, splat(Mixer::SOFT_LIMIT, aTag), soft));
	}
	// Below -limit: -limit; above +limit: +limit; a NaN stays.
	return minOf(splat(Mixer::HARD_LIMIT, aTag), maxOf(splat(-Mixer::HARD_LIMIT, aTag), aY));
}

// Measures what passes through the clip stage, four lanes at a time: the extremes of the mix and of
// the output (their magnitudes are the peaks), and the sum of the output's squares.
struct LevelSums
{
	Simd::Vec4 mMixHigh = Simd::splat(0.0f, Simd::Vec4{});
	Simd::Vec4 mMixLow = Simd::splat(0.0f, Simd::Vec4{});
	Simd::Vec4 mOutputHigh = Simd::splat(0.0f, Simd::Vec4{});
	Simd::Vec4 mOutputLow = Simd::splat(0.0f, Simd::Vec4{});
	Simd::Vec4 mOutputSquares = Simd::splat(0.0f, Simd::Vec4{});

	inline void add(Simd::Vec4 aMix, Simd::Vec4 aOutput)
	{
		mMixHigh = Simd::maxOf(mMixHigh, aMix);
		mMixLow = Simd::minOf(mMixLow, aMix);
		mOutputHigh = Simd::maxOf(mOutputHigh, aOutput);
		mOutputLow = Simd::minOf(mOutputLow, aOutput);
		mOutputSquares += aOutput * aOutput;
	}
	// The lanes' results, then the samples of a part group one by one.
	ChannelLevels total(const float *aMix, const float *aOutput, int aCount) const
	{
		float mixHigh[Simd::LANES], mixLow[Simd::LANES], high[Simd::LANES], low[Simd::LANES], squares[Simd::LANES];
		Simd::store(mixHigh, mMixHigh);
		Simd::store(mixLow, mMixLow);
		Simd::store(high, mOutputHigh);
		Simd::store(low, mOutputLow);
		Simd::store(squares, mOutputSquares);
		ChannelLevels levels;
		for (unsigned int i = 0; i < Simd::LANES; i++)
		{
			levels.mMixPeak = std::fmax(levels.mMixPeak, std::fmax(mixHigh[i], -mixLow[i]));
			levels.mOutputPeak = std::fmax(levels.mOutputPeak, std::fmax(high[i], -low[i]));
			levels.mOutputSquares += squares[i];
		}
		for (int j = 0; j < aCount; j++)
		{
			levels.mMixPeak = std::fmax(levels.mMixPeak, std::fabs(aMix[j]));
			levels.mOutputPeak = std::fmax(levels.mOutputPeak, std::fabs(aOutput[j]));
			levels.mOutputSquares += aOutput[j] * aOutput[j];
		}
		return levels;
	}
};

// Sample j is scaled by the global volume aVolume0 + j * aVolumeStep, clipped and scaled by aScaler;
// the meter's levels of the channel are measured on the way (in the same pass, so the block is read
// once). The frame numbers j of a group run in a vector of their own (exact: blocks are far below 2^24).
template <bool SOFT>
ChannelLevels clipChannel(const float *__restrict aSource, float *__restrict aDestination, int aCount,
	float aVolume0, float aVolumeStep, float aScaler)
{
	using namespace Simd;
	typedef Vec4 V;
	LevelSums sums;
	int j = 0;
	if (aVolumeStep == 0.0f)
	{
		// A steady volume: every sample's gain is aVolume0 + j * 0, which is aVolume0 + 0.
		const float volume = aVolume0 + 0.0f;
		for (; j + (int)LANES <= aCount; j += LANES)
		{
			const V x = load(aSource + j, V{});
			const V out = clipSample<SOFT>(x * volume, V{}) * aScaler;
			store(aDestination + j, out);
			sums.add(x, out);
		}
		const int grouped = j;
		for (; j < aCount; j++)
			aDestination[j] = clipSample<SOFT>(aSource[j] * volume, 0.0f) * aScaler;
		return sums.total(aSource + grouped, aDestination + grouped, aCount - grouped);
	}
	V frame = laneIndex(V{});
	for (; j + (int)LANES <= aCount; j += LANES)
	{
		const V x = load(aSource + j, V{});
		const V out = clipSample<SOFT>(x * (aVolume0 + frame * aVolumeStep), V{}) * aScaler;
		store(aDestination + j, out);
		sums.add(x, out);
		frame += splat((float)LANES, V{});
	}
	const int grouped = j;
	for (; j < aCount; j++)
	{
		float y = aSource[j] * (aVolume0 + (float)j * aVolumeStep);
		aDestination[j] = clipSample<SOFT>(y, 0.0f) * aScaler;
	}
	return sums.total(aSource + grouped, aDestination + grouped, aCount - grouped);
}

// Writes the finished block, channel-interleaved, into the caller's buffer: four frames at a time
// through lane moves for 2, 4 and 8 channels, sample by sample otherwise.
void interleave(float *aOut, const float *aBlock, unsigned int aChannels, unsigned int aStride, unsigned int aFrames)
{
	using Simd::load;
	using Simd::store;
	typedef Simd::Vec4 V;
	unsigned int j = 0;
	if (aChannels == 1)
	{
		memcpy(aOut, aBlock, aFrames * sizeof(float));
		return;
	}
	if (aChannels == 2)
	{
		const float *l = aBlock, *r = aBlock + aStride;
		for (; j + Simd::LANES <= aFrames; j += Simd::LANES)
		{
			V low, high;
			Simd::zip(load(l + j, V{}), load(r + j, V{}), low, high);
			store(aOut + 2 * j, low);
			store(aOut + 2 * j + 4, high);
		}
	}
	else if (aChannels == 4 || aChannels == 8)
	{
		for (; j + Simd::LANES <= aFrames; j += Simd::LANES)
		{
			for (unsigned int c = 0; c < aChannels; c += 4)
			{
				V r0 = load(aBlock + c * aStride + j, V{}), r1 = load(aBlock + (c + 1) * aStride + j, V{});
				V r2 = load(aBlock + (c + 2) * aStride + j, V{}), r3 = load(aBlock + (c + 3) * aStride + j, V{});
				Simd::transpose(r0, r1, r2, r3);
				float *frame = aOut + j * aChannels + c;
				store(frame, r0);
				store(frame + aChannels, r1);
				store(frame + 2 * aChannels, r2);
				store(frame + 3 * aChannels, r3);
			}
		}
	}
	for (unsigned int c = 0; c < aChannels; c++)
	{
		const float *src = aBlock + c * aStride;
		float *dst = aOut + c;
		for (unsigned int k = j; k < aFrames; k++)
			dst[k * aChannels] = src[k];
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
inline float *seekScratch(Cantabo &aEngine) CANTABO_REQUIRES(aEngine.mAudioMutex)
{
	return aEngine.mSeekScratch.mData;
}
inline unsigned int seekScratchSize(Cantabo &aEngine) CANTABO_REQUIRES(aEngine.mAudioMutex)
{
	return aEngine.mSeekScratch.mData ? aEngine.mSeekScratch.mFloats : 0;
}

// Moves to the voice's next source block: the current block becomes the previous one, the source
// fills the new one (restarting at the loop point as often as needed for a looping voice), silence
// pads what is missing, and the voice's filters run on it when aFilter is set.
CANTABO_AUDIO_THREAD void fetchBlock(Cantabo &aEngine, AudioSourceInstance *aVoice, bool aFilter) CANTABO_REQUIRES(aEngine.mAudioMutex)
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
CANTABO_AUDIO_THREAD void advanceVoice(Cantabo &aEngine, AudioSourceInstance *aVoice, float *aScratch, unsigned int aSamples,
	unsigned int aStride, float aSamplerate, unsigned int aResampler) CANTABO_REQUIRES(aEngine.mAudioMutex)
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

// The gain ramp of every output channel over a block of aFrames frames, towards the voice's current
// channel volumes (aTarget).
void blockRamps(const AudioSourceInstance *aVoice, unsigned int aFrames, unsigned int aChannels, float *aTarget,
	Pan::Ramp *aRamp)
{
	for (unsigned int c = 0; c < aChannels; c++)
	{
		aTarget[c] = aVoice->mChannelVolume[c] * aVoice->mOverallVolume;
		float start = aVoice->mRampChannelVolume[c];
		aRamp[c].mStart = start;
		aRamp[c].mStep = aFrames ? (aTarget[c] - start) / (float)aFrames : 0.0f;
	}
}

// The outputs that each voice channel feeds when every output channel takes one voice channel at full
// coefficient (mono voices into any layout, stereo into stereo, like into like): the voice can then be
// resampled straight into the output channels. False for every other layout.
struct DirectRoute
{
	unsigned int mCount[MAX_CHANNELS];
	unsigned char mOutput[MAX_CHANNELS][MAX_CHANNELS];
};

bool directRoute(unsigned int aOutputs, unsigned int aVoiceChannels, DirectRoute &aRoute)
{
	for (unsigned int k = 0; k < aVoiceChannels; k++)
		aRoute.mCount[k] = 0;
	if (aOutputs == 1)
	{
		// Every voice channel goes into the mono output with its gain.
		for (unsigned int k = 0; k < aVoiceChannels; k++)
		{
			aRoute.mOutput[k][0] = 0;
			aRoute.mCount[k] = 1;
		}
		return true;
	}
	const Pan::Matrix *matrix = Pan::matrixFor(aOutputs, aVoiceChannels);
	if (!matrix)
		return false;
	for (unsigned int c = 0; c < aOutputs; c++)
	{
		const Pan::OutputTerm &term = matrix->mOutput[c];
		if (term.mSourceCount != 1 || term.mCoef != 1.0f || term.mExtraCount != 0)
			return false;
		unsigned int k = term.mSource[0];
		aRoute.mOutput[k][aRoute.mCount[k]++] = (unsigned char)c;
	}
	// The fan-outs the direct kernels are built for.
	for (unsigned int k = 0; k < aVoiceChannels; k++)
		if (aRoute.mCount[k] != 1 && aRoute.mCount[k] != 2 && aRoute.mCount[k] != 4 && aRoute.mCount[k] != 6 &&
			aRoute.mCount[k] != 8)
			return false;
	return true;
}

// Adds each resampled sample into the N outputs of one voice channel with their ramped gains:
// out_c[j] += value * gain_c(j), j counted from the start of the engine block, the gain worked out
// exactly as the channel matrix's kernels do (start + (j + 1) * step).
template <bool RAMP, unsigned int N> struct GainSink
{
	float *mOut[N];
	Pan::Ramp mRamp[N];
	int mBase; // block frame of output 0 of the run

	// One output: its frame number from the integer.
	inline void operator()(float aTag, unsigned int aIndex, float aValue)
	{
		add(aTag, mBase + (int)aIndex, aValue, (float)(mBase + (int)aIndex + 1));
	}
	// Four outputs: the kernel counts their steps, j + 1, from frameOrigin (the same integers, exact).
	inline void operator()(Simd::Vec4 aTag, unsigned int aIndex, Simd::Vec4 aValue, Simd::Vec4 aSteps)
	{
		add(aTag, mBase + (int)aIndex, aValue, aSteps);
	}
	float frameOrigin() const { return (float)(mBase + 1); }

	// aSteps: j + 1 for each output j.
	template <class T> inline void add(T aTag, int j, T aValue, T aSteps)
	{
		if (RAMP)
		{
#pragma GCC unroll 8
			for (unsigned int c = 0; c < N; c++)
			{
				const T gain = mRamp[c].mStart + aSteps * mRamp[c].mStep;
				Simd::store(mOut[c] + j, Simd::load(mOut[c] + j, aTag) + aValue * gain);
			}
		}
		else
		{
#pragma GCC unroll 8
			for (unsigned int c = 0; c < N; c++)
				Simd::store(mOut[c] + j, Simd::load(mOut[c] + j, aTag) + aValue * mRamp[c].mStart);
		}
	}
};

template <bool RAMP, unsigned int N>
void resampleInto(const unsigned char *aOutputs, float *aBuffer, unsigned int aStride, const Pan::Ramp *aRamp,
	unsigned int aResampler, const float *aSrc, const float *aPrev, uint32_t aPos, uint32_t aStep,
	unsigned int aCount, unsigned int aOutPos)
{
	GainSink<RAMP, N> sink;
	sink.mBase = (int)aOutPos;
	for (unsigned int i = 0; i < N; i++)
	{
		sink.mOut[i] = aBuffer + aOutputs[i] * aStride;
		sink.mRamp[i] = aRamp[aOutputs[i]];
	}
	Resample::resampleInto(aResampler, aSrc, aPrev, aPos, aStep, aCount, sink);
}

template <bool RAMP>
void resampleChannelInto(const DirectRoute &aRoute, unsigned int aChannel, float *aBuffer, unsigned int aStride,
	const Pan::Ramp *aRamp, unsigned int aResampler, const float *aSrc, const float *aPrev, uint32_t aPos,
	uint32_t aStep, unsigned int aCount, unsigned int aOutPos)
{
	const unsigned char *outputs = aRoute.mOutput[aChannel];
	switch (aRoute.mCount[aChannel])
	{
	case 1:
		resampleInto<RAMP, 1>(outputs, aBuffer, aStride, aRamp, aResampler, aSrc, aPrev, aPos, aStep, aCount, aOutPos);
		break;
	case 2:
		resampleInto<RAMP, 2>(outputs, aBuffer, aStride, aRamp, aResampler, aSrc, aPrev, aPos, aStep, aCount, aOutPos);
		break;
	case 4:
		resampleInto<RAMP, 4>(outputs, aBuffer, aStride, aRamp, aResampler, aSrc, aPrev, aPos, aStep, aCount, aOutPos);
		break;
	case 6:
		resampleInto<RAMP, 6>(outputs, aBuffer, aStride, aRamp, aResampler, aSrc, aPrev, aPos, aStep, aCount, aOutPos);
		break;
	case 8:
		resampleInto<RAMP, 8>(outputs, aBuffer, aStride, aRamp, aResampler, aSrc, aPrev, aPos, aStep, aCount, aOutPos);
		break;
	default:
		break;
	}
}

// advanceVoice<true> and the channel matrix in one pass, for a voice whose layout has a direct route:
// the resampled samples go straight into the output channels, with no scratch in between. The sound
// is the same as through the scratch and the matrix (the same sums in the same order).
template <bool RAMP>
CANTABO_AUDIO_THREAD void advanceVoiceDirect(Cantabo &aEngine, AudioSourceInstance *aVoice, const DirectRoute &aRoute,
	float *aBuffer, unsigned int aSamples, unsigned int aStride, const Pan::Ramp *aRamp, float aSamplerate,
	unsigned int aResampler) CANTABO_REQUIRES(aEngine.mAudioMutex)
{
	unsigned int channels = voiceChannels(aVoice);
	uint64_t step = Resample::stepFixed(aVoice->mSamplerate, aSamplerate);
	unsigned int outPos = 0;
	if (aVoice->mDelaySamples > 0)
		outPos = consumeDelay(aVoice, aSamples);
	if (step == 0)
		return;
	while (outPos < aSamples)
	{
		if (aVoice->mOwedSamples != 0)
			aVoice->mOwedSamples = 0;
		else
			fetchBlock(aEngine, aVoice, true);
		unsigned int count = takePositions(aVoice, step, outPos, aSamples);
		if (count > 0)
		{
			uint32_t pos = (uint32_t)aVoice->mReadPos;
			uint32_t kernelStep = count > 1 ? (uint32_t)step : 0;
			for (unsigned int k = 0; k < channels; k++)
				resampleChannelInto<RAMP>(aRoute, k, aBuffer, aStride, aRamp, aResampler,
					aVoice->mResampleBuffers[0] + k * BLOCK, aVoice->mResampleBuffers[1] + k * BLOCK, pos, kernelStep,
					count, outPos);
		}
		outPos += count;
		aVoice->mReadPos += count * step;
	}
}

// Mixes an audible voice into the output channels: straight from the resampler where its layout
// allows, through the scratch and the channel matrix otherwise.
CANTABO_AUDIO_THREAD void mixVoice(Cantabo &aEngine, AudioSourceInstance *aVoice, float *aBuffer, unsigned int aFrames,
	unsigned int aStride, float *aScratch, unsigned int aChannels, float aSamplerate, unsigned int aResampler)
	CANTABO_REQUIRES(aEngine.mAudioMutex)
{
	DirectRoute route;
	if (aChannels == 0 || !directRoute(aChannels, voiceChannels(aVoice), route))
	{
		advanceVoice<true>(aEngine, aVoice, aScratch, aFrames, aStride, aSamplerate, aResampler);
		aEngine.panIntoChannels(aVoice, aBuffer, aFrames, aStride, aScratch, aChannels);
		return;
	}
	float target[MAX_CHANNELS];
	Pan::Ramp ramp[MAX_CHANNELS];
	blockRamps(aVoice, aFrames, aChannels, target, ramp);
	bool ramping = false;
	for (unsigned int c = 0; c < aChannels; c++)
		ramping = ramping || ramp[c].mStep != 0.0f;
	if (ramping)
		advanceVoiceDirect<true>(aEngine, aVoice, route, aBuffer, aFrames, aStride, ramp, aSamplerate, aResampler);
	else
		advanceVoiceDirect<false>(aEngine, aVoice, route, aBuffer, aFrames, aStride, ramp, aSamplerate, aResampler);
	for (unsigned int c = 0; c < aChannels; c++)
		aVoice->mRampChannelVolume[c] = target[c];
}
} // namespace

namespace
{
// Mixes aSamples frames in blocks of at most the work size and interleaves them into aBuffer.
template <class Sample> CANTABO_AUDIO_THREAD void mixInterleaved(Cantabo &aEngine, Sample *aBuffer, unsigned int aSamples)
{
	if (aSamples == 0 || !aBuffer)
		return;
	unsigned int chunk = aEngine.mWorkFrames & ~(Mixer::STRIDE_GRANULE - 1);
	bool ready = aEngine.mWorkBuffer.mData && aEngine.mMixBuffer.mData && chunk > 0 && aEngine.mSamplerate > 0 &&
		aEngine.mWorkBuffer.mFloats >= chunk * MAX_CHANNELS && aEngine.mMixBuffer.mFloats >= chunk * MAX_CHANNELS;

	// Only one thread mixes at a time; a second caller gets silence instead of sharing the buffers.
	bool busy = false;
	{
		AudioMutexLock lock(&aEngine);
		busy = aEngine.mMixerBusy_internal;
		if (ready && !busy)
			aEngine.mMixerBusy_internal = true;
	}
	if (!ready || busy)
	{
		memset(aBuffer, 0, sizeof(Sample) * aSamples * aEngine.mChannels);
		return;
	}

	const auto started = std::chrono::steady_clock::now();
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
	aEngine.mMeter.addLoad(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
		(double)aSamples / aEngine.mSamplerate);

	AudioMutexLock lock(&aEngine);
	aEngine.mMixerBusy_internal = false;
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

	const unsigned int channels = mChannels < MAX_CHANNELS ? mChannels : MAX_CHANNELS;
	float volume0 = 0, volume1 = 0; // the global volume at the start and at the end of the block
	{
		AudioMutexLock lock(this);
		mBlockFlags_internal = mFlags;
		mBlockPostClipScaler_internal = mPostClipScaler;
		volume0 = mGlobalVolume;
		mStreamTime += blockTime;
		mClockedReference = 0;
		if (mGlobalVolumeFade.mActive != Fader::IDLE)
			mGlobalVolume = mGlobalVolumeFade.valueAt(mStreamTime);
		volume1 = mGlobalVolume;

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

		mixBusBlock_internal(mMixBuffer.mData, aSamples, aStride, mWorkBuffer.mData, 0, (float)mSamplerate, channels,
			mResampler);
		for (unsigned int i = 0; i < FILTERS_PER_STREAM; i++)
			if (mFilterSlotInstance[i])
				mFilterSlotInstance[i]->filter(mMixBuffer.mData, aSamples, aStride, channels, (float)mSamplerate,
					mStreamTime);
	}

	// The clip stage runs over the whole stride; the samples past the block hold no sound.
	zeroChannels(mMixBuffer.mData, channels, aStride, aSamples, aStride);
	ChannelLevels levels[MAX_CHANNELS];
	clipBlock_internal(mMixBuffer.mData, mWorkBuffer.mData, aStride, volume0, volume1, levels);
	mMeter.addBlock(mWorkBuffer.mData, mMixBuffer.mData, levels, aSamples, aStride, volume0,
		(volume1 - volume0) / (float)aStride);

	if (mBlockFlags_internal & FLAG_VISUALIZATION)
	{
		AudioMutexLock lock(this);
		Mixer::recordVisualization(mWorkBuffer.mData, aSamples, aStride, channels, mChannelPeak, mVisualWave);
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
			if (mDirectMix_internal)
				mixVoice(*this, v, aBuffer, aFrames, aChannelStride, aScratch, aChannels, aSamplerate, aResampler);
			else
			{
				advanceVoice<true>(*this, v, aScratch, aFrames, aChannelStride, aSamplerate, aResampler);
				panIntoChannels(v, aBuffer, aFrames, aChannelStride, aScratch, aChannels);
			}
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
	blockRamps(aVoice, aFrames, aChannels, target, ramp);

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
	float aVolume1, ChannelLevels *aLevels)
{
	float volumeStep = aStride ? (aVolume1 - aVolume0) / (float)aStride : 0.0f;
	unsigned int channels = mChannels < MAX_CHANNELS ? mChannels : MAX_CHANNELS;
	bool soft = (mBlockFlags_internal & FLAG_ROUNDOFF_CLIP) != 0;
	float scaler = mBlockPostClipScaler_internal;
	for (unsigned int c = 0; c < channels; c++)
	{
		const ChannelLevels levels = soft
			? clipChannel<true>(aSource + c * aStride, aDestination + c * aStride, (int)aStride, aVolume0, volumeStep,
				  scaler)
			: clipChannel<false>(aSource + c * aStride, aDestination + c * aStride, (int)aStride, aVolume0, volumeStep,
				  scaler);
		if (aLevels)
			aLevels[c] = levels;
	}
}

float Cantabo::getApproximateVolume(unsigned int aChannel)
{
	if (aChannel >= mChannels || aChannel >= MAX_CHANNELS)
		return 0;
	AudioMutexLock lock(this);
	return mChannelPeak[aChannel];
}

float *Cantabo::waveSnapshot()
{
	AudioMutexLock lock(this);
	memcpy(mWaveCopy, mVisualWave, sizeof(mWaveCopy));
	return mWaveCopy;
}

float *Cantabo::computeSpectrum()
{
	float buffer[FFT::SPECTRUM_FFT_FLOATS];
	{
		AudioMutexLock lock(this);
		Mixer::spectrumInput(mVisualWave, buffer);
	}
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

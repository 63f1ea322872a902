// Ducking. The listened voice is looked up afresh every block, inside the mixer (the audio mutex is
// held), so a bus that ends simply stops resolving and the level comes back. A voice that is not a
// bus reports no levels and so never ducks.
#include "cantabo_duckfilter.h"
#include "cantabo_filterkernels.h"
#include "cantabo_audiosource.h"
#include "cantabo_engine.h"

#include <cmath>

namespace Cantabo
{
DuckFilterInstance::DuckFilterInstance(DuckFilter *aParent)
{
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
	{
		mParamValue[ONRAMP] = aParent->mOnRamp;
		mParamValue[OFFRAMP] = aParent->mOffRamp;
		mParamValue[LEVEL] = aParent->mLevel;
	}
	mListenedBus = aParent->mListenedBus;
	mEngine = aParent->mEngine;
}

void DuckFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float aSamplerate, time aTime)
{
	advanceParams(aTime);
	if (mNumParams == 0 || !std::isfinite(aSamplerate) || !(aSamplerate > 0))
		return;
	const float on = liveParam(*this, DUCK_TABLE, ONRAMP);
	const float off = liveParam(*this, DUCK_TABLE, OFFRAMP);
	const float level = liveParam(*this, DUCK_TABLE, LEVEL);
	const float w = liveParam(*this, DUCK_TABLE, WET);
	const float down = (double)on > DUCK_SHORTEST_RAMP ? (1.0f - level) / (on * aSamplerate) : 1.0f;
	const float up = (double)off > DUCK_SHORTEST_RAMP ? (1.0f - level) / (aSamplerate * off) : 1.0f;

	bool sounding = false;
	// The bus is looked at only under its engine's mutex: on a voice of another engine this
	// thread holds that engine's mutex instead, and the filter does not duck.
	if (mEngine && mListenedBus && mEngine->holdsAudioMutex_internal())
	{
		mEngine->assertAudioMutexHeld_internal();
		if (AudioSourceInstance *bus = mEngine->voiceOfHandle_internal(mListenedBus))
		{
			float sum = 0;
			unsigned int channels = bus->mChannels < MAX_CHANNELS ? bus->mChannels : MAX_CHANNELS;
			for (unsigned int c = 0; c < channels; c++)
				sum += bus->channelPeak_internal(c);
			sounding = sum > DUCK_SOUNDING_LEVEL;
		}
	}

	// Every channel follows the same ramp from the stored level: g after n + 1 steps, each step
	// followed by the clamp to [level, 1], is the start moved by n + 1 steps and clamped once.
	const float start = clampParam(mCurrentLevel, level, 1.0f);
	const float step = sounding ? -down : up;
	for (unsigned int c = 0; c < aChannels; c++)
	{
		float *x = aBuffer + (size_t)c * aBufferSize;
		Simd::overBlock((int)aSamples, [&](auto aTag, int j) {
			auto steps = Simd::laneIndex(aTag) + (float)(j + 1);
			auto g = start + step * steps;
			g = Simd::select(g < level, Simd::splat(level, aTag), g);
			g = Simd::select(g > 1.0f, Simd::splat(1.0f, aTag), g);
			auto in = Simd::load(x + j, aTag);
			Simd::store(x + j, in + (g * in - in) * w);
		});
		keepFinite(x, aSamples);
	}
	float g = aSamples ? clampParam(start + step * (float)aSamples, level, 1.0f) : start;
	mCurrentLevel = g;
}

result DuckFilter::setParams(Cantabo *aCantabo, handle aListenTo, float aOnRamp, float aOffRamp, float aLevel)
{
	using I = DuckFilterInstance;
	if (!aCantabo || !paramAccepts(DUCK_TABLE.at(I::ONRAMP), aOnRamp) ||
	    !paramAccepts(DUCK_TABLE.at(I::OFFRAMP), aOffRamp) || !paramAccepts(DUCK_TABLE.at(I::LEVEL), aLevel) ||
	    !aCantabo->isValidVoiceHandle(aListenTo))
		return INVALID_PARAMETER;
	mEngine = aCantabo;
	mListenedBus = aListenTo;
	mOnRamp = aOnRamp;
	mOffRamp = aOffRamp;
	mLevel = aLevel;
	return NO_ERROR;
}

FilterInstance *DuckFilter::makeInstance()
{
	return new DuckFilterInstance(this);
}
} // namespace Cantabo

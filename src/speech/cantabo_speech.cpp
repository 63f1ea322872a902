/*
 * Turns text into one array of speech elements that the voices share, each synthesizing from it on
 * demand. setText stops the voices and rebuilds the array, while setParams only stores values that
 * a voice picks up at its next getAudio. A voice renders one element at a time into its own buffer
 * and copies it out over as many blocks as needed, until the synthesizer returns a negative count.
 */
#include "cantabo_speech_instance.h"
#include "cantabo_speech_intonation.h"
#include "cantabo_speech_rules.h"
#include "cantabo_speech_timing.h"

#include <cmath>
#include <new>

namespace Cantabo
{
SpeechInstance::SpeechInstance(Speech *aParent) : mParent(aParent)
{
	// Has to come first: the capacity is derived from the frame length set here, and while the
	// capacity is still 0 the frame cap is skipped.
	applyBaseParams();
	mSampleCapacity = SPEECH_BUFFER_FRAMES * mSynth.mSamplesPerFrame;
	mSample = new (std::nothrow) short[(size_t)mSampleCapacity];
	if (!mSample)
		mSampleCapacity = 0;
	mSynth.startElements(mParent->mElements.mUsed, mParent->mElements.mData);
}

SpeechInstance::~SpeechInstance()
{
	delete[] mSample;
}

void SpeechInstance::applyBaseParams()
{
	const unsigned int frequency = mParent->mBaseFrequency.load(std::memory_order_relaxed);
	// Compared as unsigned before the cast, so a value above INT_MAX is clamped instead of turning
	// negative.
	const int base = frequency > (unsigned int)KLATT_MAX_PITCH_TENTHS ? KLATT_MAX_PITCH_TENTHS : (int)frequency;
	const float speed = mParent->mBaseSpeed.load(std::memory_order_relaxed);
	const float declination = mParent->mBaseDeclination.load(std::memory_order_relaxed);
	const int waveform = mParent->mBaseWaveform.load(std::memory_order_relaxed);
	// Restarting the glottal period and clearing the filter memories mid-word would click, so the
	// synthesizer is only told when a value has changed.
	if (mBaseApplied && base == mSynth.mBaseFrequency && speed == mSynth.mBaseSpeed &&
		declination == mSynth.mBaseDeclination && waveform == mSynth.mBaseWaveform)
		return;
	mBaseApplied = true;
	mSynth.setBaseParams(base, speed, declination, waveform);
	// A speed raised while the voice plays cannot make an element outgrow the buffer: frames then get
	// no longer than the buffer allows.
	if (mSampleCapacity > 0)
	{
		// A buffer created at 100 samples per frame holds 10000, so frames may grow to 10000 / 18
		// = 555 samples, and the longest element then takes 9990.
		const int longest = mSampleCapacity / (int)SPEECH_ELEMENT_MAX_FRAMES;
		if (mSynth.mSamplesPerFrame > longest)
			mSynth.mSamplesPerFrame = longest;
	}
}

unsigned int SpeechInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize)
{
	(void)aBufferSize;
	if (!mSample)
	{
		mSampleCount = -1;
		return 0;
	}
	applyBaseParams();
	unsigned int written = 0;
	if (mSampleCount > mOffsetSamples)
	{
		unsigned int count = (unsigned int)(mSampleCount - mOffsetSamples);
		if (count > aSamplesToRead)
			count = aSamplesToRead;
		for (unsigned int i = 0; i < count; i++)
			aBuffer[i] = (float)mSample[mOffsetSamples + (int)i] * SPEECH_SAMPLE_SCALE;
		mOffsetSamples += (int)count;
		written = count;
	}
	// Room left here means the buffer is drained, so overwriting it loses nothing. A count of 0
	// tries again; a negative one ends the voice.
	while (written < aSamplesToRead && mSampleCount >= 0)
	{
		mOffsetSamples = 0;
		mSampleCount = mSynth.synthesizeElement(mSample, mSampleCapacity);
		if (mSampleCount > 0)
		{
			unsigned int count = (unsigned int)mSampleCount;
			if (count > aSamplesToRead - written)
				count = aSamplesToRead - written;
			for (unsigned int i = 0; i < count; i++)
				aBuffer[written + i] = (float)mSample[i] * SPEECH_SAMPLE_SCALE;
			mOffsetSamples = (int)count;
			written += count;
		}
	}
	return written;
}

bool SpeechInstance::hasFinished()
{
	return mSampleCount < 0;
}

result SpeechInstance::restart()
{
	// Forces setBaseParams even for unchanged values, so the repeat starts with a new glottal
	// period and cleared filters.
	mBaseApplied = false;
	applyBaseParams();
	mSynth.startElements(mParent->mElements.mUsed, mParent->mElements.mData);
	mSampleCount = mOffsetSamples = SPEECH_EMPTY_BUFFER;
	mStreamPosition = 0;
	return NO_ERROR;
}

Speech::Speech()
{
	mNativeRate = (float)KLATT_SAMPLE_RATE;
}

Speech::~Speech()
{
	stop();
	mElements.clear();
}

AudioSourceInstance *Speech::makeInstance()
{
	// Null if the instance cannot be allocated; if only its sample buffer fails, the voice
	// finishes at its first getAudio.
	return new (std::nothrow) SpeechInstance(this);
}

result Speech::setText(const char *aText)
{
	if (!aText)
		return INVALID_PARAMETER;
	// Voices were handed mElements.mData, so they must stop before clear frees it.
	stop();
	mElements.clear();
	GrowableByteArray phonemes;
	textToPhonemes(aText, phonemes, STRESS_MARKED);
	phonemesToElements((const char *)phonemes.mData, phonemes.mUsed, mElements);
	applyTimingRules(mElements);
	applyIntonation(mElements);
	return NO_ERROR;
}

result Speech::setParams(unsigned int aBaseFrequency, float aBaseSpeed, float aBaseDeclination, int aBaseWaveform)
{
	// NaN would pass both range comparisons, hence the separate finiteness test.
	if (!std::isfinite(aBaseSpeed) || aBaseSpeed < SPEECH_MIN_SPEED || aBaseSpeed > SPEECH_MAX_SPEED ||
		!std::isfinite(aBaseDeclination))
		return INVALID_PARAMETER;
	mBaseFrequency = aBaseFrequency;
	mBaseSpeed = aBaseSpeed;
	mBaseDeclination = aBaseDeclination;
	mBaseWaveform = aBaseWaveform;
	return NO_ERROR;
}
} // namespace Cantabo

/*
 * Turns phoneme text into triples of element, frame count and stress, and turns those triples into
 * 16-bit samples. phonemesToElements fills a buffer that startElements then borrows, once
 * setBaseParams has set the frame length and pitch; the buffer must stay alive and unchanged while
 * synthesizeElement reads it. A synthesizeElement call consumes one triple, glides its parameters
 * from and towards its neighbours frame by frame and lays a pitch contour over them, which may
 * span several elements. synthesizeFrame renders mFrame, carrying filter memory, noise and glottal
 * phase from frame to frame, so elements have to be rendered in sequence order.
 */
#include "cantabo_klatt.h"
#include "cantabo_speech_intonation.h"
#include "cantabo_speech_rules.h"

#include <cmath>
#include <cstring>

namespace Cantabo
{
namespace
{
// Linear amplitudes (times 1000) of the dB indices 0 to 87: 6 steps double the value.
constexpr short DB_TABLE[KLATT_DB_TABLE_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7, 8, 9, 10, 11, 13, 14,
	16, 18, 20, 22, 25, 28, 32, 35, 40, 45, 51, 57, 64, 71, 80, 90, 101, 114, 128, 142, 159, 179, 202, 227, 256,
	284, 318, 359, 405, 455, 512, 568, 638, 719, 811, 911, 1024, 1137, 1276, 1438, 1622, 1823, 2048, 2273, 2552,
	2875, 3244, 3645, 4096, 4547, 5104, 5751, 6488, 7291, 8192, 9093, 10207, 11502, 12976, 14582, 16384, 18350,
	20644, 23429, 26214, 29491, 32767};

// Gains of the parallel formant branches 1 to 6 on top of their amplitude indices.
constexpr float PARALLEL_GAINS[6] = {0.4f, 0.15f, 0.06f, 0.04f, 0.022f, 0.03f};
constexpr float ASPIRATION_SCALE = 0.05f;
constexpr float FRICATION_SCALE = 0.25f;
constexpr float BYPASS_SCALE = 0.05f;
constexpr float BREATHINESS_SCALE = 0.1f;
constexpr float TILT_SCALE = 0.033f;
constexpr float NOISE_MEMORY = 0.75f;   // one-pole low-pass of the noise
constexpr int NOISE_SHIFT = 18;
constexpr uint32_t NOISE_MULTIPLIER = 1664525u;
constexpr int OUTPUT_GAIN_FALLBACK = 57;
constexpr int MIN_OPEN_PHASE = 40;      // oversampled samples
// Equal to KLATT_OVERSAMPLING, so a period without pitch lasts one output sample and a returning
// pitch is picked up at the next sample.
constexpr int UNVOICED_PERIOD = 4;      // oversampled samples of a period without pitch
constexpr float GLOTTAL_PEAK = 8192.0f;
constexpr int GLOTTAL_CYCLE = 200;      // oversampled samples of one waveform cycle
constexpr float STRESS_LEVELS = 3.0f;
constexpr float UNSTRESSED_VOWEL_LEVEL = 0.1f;
// The contour value of the low tone: the pitch of KLATT_PITCH_LOW times the top, below the floor.
constexpr float LOW_TONE_LEVEL = (KLATT_PITCH_LOW - KLATT_PITCH_FLOOR) / (1.0f - KLATT_PITCH_FLOOR);

// An index past the table reads as the end element, so a stray byte in a sequence cannot index
// outside SPEECH_ELEMENTS.
const SpeechElement &element(unsigned int aIndex)
{
	return SPEECH_ELEMENTS[aIndex < SPEECH_ELEMENT_COUNT ? aIndex : (unsigned int)ELEMENT_END];
}

// A zero aLength never reaches the division: time 0 gives aFrom and any later time gives aTo.
float linearRamp(float aTime, float aLength, float aFrom, float aTo)
{
	if (aTime <= 0)
		return aFrom;
	if (aTime < aLength)
		return aFrom + (aTime / aLength) * (aTo - aFrom);
	return aTo;
}

// The boundary between aDominant and aOther as seen from aDominant, which ramps over aFrames.
KlattTransition boundary(const ElementParameter &aDominant, const ElementParameter &aOther, int aFrames)
{
	KlattTransition t;
	t.mFrames = aFrames;
	// mProportion is a percentage of the neighbour's steady value: mFixed 350 and mProportion 50
	// against a steady 700 give 350 + 350 = 700. Without a ramp the neighbour's steady value is
	// taken as it is.
	if (aFrames != 0)
		t.mValue = aDominant.mFixed + ((float)aDominant.mProportion * aOther.mSteady) * 0.01f;
	else
		t.mValue = aOther.mSteady;
	return t;
}

// A float held to an int range before it is truncated, so that no value can overflow the conversion.
int truncateClamped(float aValue, int aLow, int aHigh)
{
	if (!(aValue > (float)aLow)) // also catches NaN
		return aLow;
	if (aValue >= (float)aHigh)
		return aHigh;
	return (int)aValue;
}
} // namespace

float dbToLinear(int aIndex)
{
	if (aIndex < 0)
		aIndex = 0;
	if (aIndex >= KLATT_DB_TABLE_SIZE)
		aIndex = KLATT_DB_TABLE_SIZE - 1;
	// Index 57 gives 1.024 and index 63, six steps up, 2.048.
	return (float)DB_TABLE[aIndex] * 0.001f;
}

int elementFrames(unsigned int aElement)
{
	const SpeechElement &el = element(aElement);
	// The integer division rounds down: durations 7 and 8 give 7 frames.
	return (el.mDuration1 + el.mDuration2) / 2;
}

// A mark's stress waits through any consonants before the vowel, is carried by each vowel element
// of the run, and is cleared by the first consonant after it. After a ' mark, consonant, vowel,
// vowel, consonant get 0, 3, 3, 0.
int phonemesToElements(const char *aPhonemes, int aLength, GrowableByteArray &aOutput)
{
	int stress = 0;
	bool stressTaken = false; // a vowel has carried the running stress
	int total = 0;
	int i = 0;
	while (i < aLength && aPhonemes[i] != 0)
	{
		const char c0 = aPhonemes[i];
		int matched = 0;
		const PhonemeCode *match = matchPhonemeCode(aPhonemes + i, aLength - i, matched);
		if (!match)
		{
			// Stress marks steer the pitch of the vowels that follow; anything else says nothing.
			if (c0 == '\'' || c0 == ',' || c0 == '+')
			{
				stress = c0 == '\'' ? 3 : c0 == ',' ? 2 : 1;
				// A new mark starts a new syllable, so the consonants that open it must not clear
				// its stress.
				stressTaken = false;
			}
			i++;
			continue;
		}
		for (unsigned int k = 0; k < match->mCount; k++)
		{
			const unsigned char e = match->mElements[k];
			const int duration = elementFrames(e);
			unsigned char s = 0;
			if (isVowelElement(e))
			{
				s = (unsigned char)stress;
				stressTaken = true;
			}
			else if (stressTaken)
			{
				// The stressed syllable ends at its first consonant after the vowel.
				stress = 0;
			}
			// Readers step through the buffer three bytes at a time, so conversion ends as soon as
			// one byte of a triple cannot be stored.
			if (!aOutput.append(e) || !aOutput.append((unsigned char)duration) || !aOutput.append(s))
				return total;
			total += duration;
		}
		i += matched;
	}
	return total;
}

// With 10 frames, a start ramp of 3 and an end ramp of 4, frames 0 to 2 ramp in, 3 to 6 hold
// aMiddle and 7 to 9 ramp out. The last frame stops one step short of aEnd, which the following
// element or segment supplies as its frame 0. aFrames must not be 0 when the ramps overlap, since
// the blend divides by it.
float interpolateParameter(KlattTransition aStart, KlattTransition aEnd, int aFrame, int aFrames, float aMiddle)
{
	const int steady = aFrames - aStart.mFrames - aEnd.mFrames;
	if (steady >= 0)
	{
		if (aFrame < aStart.mFrames)
			return linearRamp((float)aFrame, (float)aStart.mFrames, aStart.mValue, aMiddle);
		if (aFrame - aStart.mFrames <= steady)
			return aMiddle;
		return linearRamp((float)(aFrame - aStart.mFrames - steady), (float)aEnd.mFrames, aMiddle, aEnd.mValue);
	}
	// The two ramps overlap: blend them, the start one fading out across the element.
	const float f = 1.0f - (float)aFrame / (float)aFrames;
	// The end ramp is measured backwards from the end of the element, hence its swapped values.
	// Frame 0 has weight 1 on the start ramp and so begins exactly at aStart.
	return f * linearRamp((float)aFrame, (float)aStart.mFrames, aStart.mValue, aMiddle) +
		(1.0f - f) * linearRamp((float)(aFrames - aFrame), (float)aEnd.mFrames, aEnd.mValue, aMiddle);
}

void KlattSynthesizer::setBaseParams(int aBaseFrequency, float aSpeed, float aDeclination, int aWaveform)
{
	mBaseFrequency = aBaseFrequency;
	mBaseSpeed = aSpeed;
	mBaseDeclination = aDeclination;
	mBaseWaveform = aWaveform;
	mPitch = aBaseFrequency;
	mFrame.mPitchTenthsHz = aBaseFrequency;
	mSampleRate = KLATT_SAMPLE_RATE;
	// The product is held in range before the conversion to int; 10 ms per frame gives 110250 /
	// 1000 = 110 samples.
	mSamplesPerFrame = truncateClamped(aSpeed * (float)KLATT_SAMPLE_RATE, 0, 1000 * KLATT_SAMPLE_RATE) / 1000;
	mResonators[R_GLOTTAL_LOWPASS].setResonator(KLATT_GLOTTAL_LOWPASS_HZ, KLATT_GLOTTAL_LOWPASS_BANDWIDTH_HZ,
		KLATT_SAMPLE_RATE);
	mGlottalCounter = 0;
	// A period of 0 makes the first oversampled step call pitchPeriodReset, which sets the
	// amplitudes before the first sample is mixed.
	mPeriodSamples = 0;
	mPreviousVoice = 0;
	mFilteredNoise = 0;
	mPreviousCascade = 0;
}

void KlattSynthesizer::startElements(int aByteCount, const unsigned char *aElements)
{
	// A null sequence counts as empty, so the first synthesizeElement call returns -1.
	mElementBytes = aElements ? aByteCount : 0;
	mElements = aElements;
	mReadByte = 0;
	// Equal frame and length counters make the first rendered frame open a pitch segment. It takes
	// over mContourEnd as its start, so the contour begins at 0, the pitch floor.
	mContourFrame = 0;
	mContourSegmentFrames = 0;
	mFrame.mPitchTenthsHz = mBaseFrequency;
	mFrame.mFormant1BandwidthHz = mFrame.mParallel1BandwidthHz = 60;
	mFrame.mFormant2BandwidthHz = mFrame.mParallel2BandwidthHz = 90;
	mFrame.mFormant3BandwidthHz = mFrame.mParallel3BandwidthHz = 150;
	mPreviousElement = &SPEECH_ELEMENTS[ELEMENT_END];
	mContourStart.mFrames = KLATT_CONTOUR_FRAMES;
	mContourEnd.mFrames = KLATT_CONTOUR_FRAMES;
	mContourEnd.mValue = 0;
	mPitchTop = (float)mBaseFrequency * KLATT_PITCH_TOP_SCALE;
	// Restarting the seed makes the generator draw the same random numbers for every sequence.
	mNoiseSeed = KLATT_NOISE_SEED;
	// synthesizeElement moves only the nasal zero; the pole stays at this frequency for the whole
	// sequence.
	mFrame.mNasalPoleHz = (int)SPEECH_ELEMENTS[ELEMENT_END].mParameters[PARAM_NASAL_ZERO].mSteady;
}

// Looks ahead from mReadByte, already past the current element, for the next element with a tone
// or a vowel, and makes its level the end of the segment. The length is aDuration, plus the
// elements skipped on the way, plus half the vowel run found: 10 frames, a consonant of 6 and
// vowels of 8 and 7 give 10 + 6 + 7 = 23. The previous end becomes the new start, so the pitch
// does not jump between segments.
void KlattSynthesizer::startPitchSegment(int aDuration)
{
	mContourStart = mContourEnd;
	mContourFrame = 0;
	mContourSegmentFrames = aDuration;
	int j = mReadByte;
	int stress = 0;
	int duration = 0;
	for (;;)
	{
		// With no element ahead, the segment lasts aDuration frames and ends at the level it
		// started from.
		if (j >= mElementBytes)
			return;
		if (j + 2 >= mElementBytes)
		{
			mContourEnd.mValue = 1.0f;
			duration = j + 1 < mElementBytes ? mElements[j + 1] : 0;
			break;
		}
		stress = mElements[j + 2];
		duration = mElements[j + 1];
		// A stressed vowel rises towards the top, by its stress; a low tone falls below the floor.
		const int tone = stress & ~PHRASE_START;
		if (tone & TONE_LOW)
		{
			mContourEnd.mValue = LOW_TONE_LEVEL;
			break;
		}
		if (tone != 0)
		{
			// Stress 3 reaches the top (1.0), 2 gives 0.67 and 1 gives 0.33.
			mContourEnd.mValue = (float)(tone & TRIPLE_STRESS_BITS) / STRESS_LEVELS;
			break;
		}
		if (isVowelElement(mElements[j]))
		{
			mContourEnd.mValue = UNSTRESSED_VOWEL_LEVEL;
			break;
		}
		mContourSegmentFrames += duration;
		j += 3;
	}
	// Half of the run of vowel elements with the same stress belongs to this segment.
	int sum = 0;
	for (;;)
	{
		sum += duration;
		j += 3;
		if (j + 2 >= mElementBytes || !isVowelElement(mElements[j]) || mElements[j + 2] != stress)
			break;
		duration = mElements[j + 1];
	}
	mContourSegmentFrames += sum >> 1;
}

int KlattSynthesizer::frameValue(float aValue) const
{
	return truncateClamped(aValue, -1000000, 1000000);
}

// Returning 0 means an element without samples, not the end of the sequence; only -1 ends it.
int KlattSynthesizer::synthesizeElement(short *aOutput, int aCapacity)
{
	if (mReadByte + 1 >= mElementBytes)
		return -1;
	const SpeechElement &current = element(mElements[mReadByte]);
	const int frames = mElements[mReadByte + 1];
	mReadByte += 3;

	// The top starts again at the end element and with each phrase.
	const bool phraseStart = mReadByte - 1 < mElementBytes && (mElements[mReadByte - 1] & PHRASE_START);
	if (current.mRank == ELEMENT_RANK_END || phraseStart)
	{
		mFrame.mPitchTenthsHz = mBaseFrequency;
		mPitchTop = (float)mBaseFrequency * KLATT_PITCH_TOP_SCALE;
	}
	if (frames == 0)
	{
		// An element of no frames is not heard, but the next element still glides from its
		// parameters.
		mPreviousElement = &current;
		return 0;
	}
	const SpeechElement &next =
		mReadByte < mElementBytes ? element(mElements[mReadByte]) : SPEECH_ELEMENTS[ELEMENT_END];
	const SpeechElement &previous = *mPreviousElement;

	KlattTransition start[ELEMENT_PARAMETER_COUNT];
	KlattTransition end[ELEMENT_PARAMETER_COUNT];
	for (unsigned int k = 0; k < ELEMENT_PARAMETER_COUNT; k++)
	{
		// The higher rank dominates a boundary, and a tie goes to the earlier element. Both sides
		// apply the same rule, so an element's end and the next one's start agree on who
		// dominates. The dominant element also sets the ramp lengths: mInternalFrames on its own
		// side, mExternalFrames on its neighbour's.
		if (current.mRank > previous.mRank)
			start[k] = boundary(current.mParameters[k], previous.mParameters[k],
				current.mParameters[k].mInternalFrames);
		else
			start[k] = boundary(previous.mParameters[k], current.mParameters[k],
				previous.mParameters[k].mExternalFrames);
		if (next.mRank > current.mRank)
			end[k] = boundary(next.mParameters[k], current.mParameters[k], next.mParameters[k].mExternalFrames);
		else
			end[k] = boundary(current.mParameters[k], next.mParameters[k], current.mParameters[k].mInternalFrames);
	}

	int written = 0;
	for (int i = 0; i < frames; i++)
	{
		if (mContourFrame == mContourSegmentFrames)
			startPitchSegment(frames);
		float w[ELEMENT_PARAMETER_COUNT];
		for (unsigned int k = 0; k < ELEMENT_PARAMETER_COUNT; k++)
			w[k] = interpolateParameter(start[k], end[k], i, frames, current.mParameters[k].mSteady);
		// The middle level is 0, so the pitch sinks to the floor between two distant contour
		// points.
		const float contour = interpolateParameter(mContourStart, mContourEnd, mContourFrame, mContourSegmentFrames, 0.0f);
		const float floor = KLATT_PITCH_FLOOR * mPitchTop;
		// For a top of 1100 the floor is 880: level 1 gives 1100, an unstressed vowel's 0.1 gives
		// 902, and the low tone's -0.5 gives 770, which is 0.7 of the top.
		mFrame.mPitchTenthsHz = truncateClamped(floor + (mPitchTop - floor) * contour, -KLATT_MAX_PITCH_TENTHS,
			KLATT_MAX_PITCH_TENTHS);

		mFrame.mVoicingDb = mFrame.mParallelVoicingDb = frameValue(w[PARAM_VOICING]);
		mFrame.mFricationDb = frameValue(w[PARAM_FRICATION]);
		mFrame.mNasalZeroHz = frameValue(w[PARAM_NASAL_ZERO]);
		mFrame.mAspirationDb = frameValue(w[PARAM_ASPIRATION]);
		mFrame.mBreathinessDb = frameValue(w[PARAM_BREATHINESS]);
		mFrame.mFormant1BandwidthHz = mFrame.mParallel1BandwidthHz = frameValue(w[PARAM_B1]);
		mFrame.mFormant2BandwidthHz = mFrame.mParallel2BandwidthHz = frameValue(w[PARAM_B2]);
		mFrame.mFormant3BandwidthHz = mFrame.mParallel3BandwidthHz = frameValue(w[PARAM_B3]);
		mFrame.mFormant1Hz = frameValue(w[PARAM_F1]);
		mFrame.mFormant2Hz = frameValue(w[PARAM_F2]);
		mFrame.mFormant3Hz = frameValue(w[PARAM_F3]);
		mFrame.mBypassDb = frameValue(w[PARAM_BYPASS]) + KLATT_PARAMETER_DB_OFFSET;
		int32_t *parallelDb[6] = {&mFrame.mParallel1Db, &mFrame.mParallel2Db, &mFrame.mParallel3Db,
			&mFrame.mParallel4Db, &mFrame.mParallel5Db, &mFrame.mParallel6Db};
		// Relies on PARAM_A1 to PARAM_A6 being consecutive, in the order of parallelDb.
		for (unsigned int k = 0; k < 6; k++)
			*parallelDb[k] = frameValue(w[PARAM_A1 + k]) + KLATT_PARAMETER_DB_OFFSET;

		// A frame that would not fit the caller's buffer is left out; the voice moves on regardless.
		if (written + mSamplesPerFrame <= aCapacity)
		{
			synthesizeFrame(aOutput + written);
			written += mSamplesPerFrame;
		}
		mContourFrame++;
		// The floor is derived from the top, so the whole pitch range sinks with each frame until
		// a phrase start or an end element restores it.
		mPitchTop -= mBaseDeclination;
	}
	mPreviousElement = &current;
	return written;
}

void KlattSynthesizer::setupFrame()
{
	const KlattFrame &f = mFrame;
	mPitch = f.mPitchTenthsHz;
	// Only stored here; pitchPeriodReset turns it into an amplitude, so voicing changes level at a
	// period start and not in the middle of a pulse.
	mVoicingMinus7 = f.mVoicingDb - 7 > 0 ? f.mVoicingDb - 7 : 0;
	mAspirationAmplitude = dbToLinear(f.mAspirationDb) * ASPIRATION_SCALE;
	mFricationAmplitude = dbToLinear(f.mFricationDb) * FRICATION_SCALE;
	mSkew = f.mPeriodSkew;
	mBypassAmplitude = dbToLinear(f.mBypassDb) * BYPASS_SCALE;

	mResonators[R_NASAL_POLE].setResonator(f.mNasalPoleHz, f.mNasalPoleBandwidthHz, KLATT_SAMPLE_RATE);
	mResonators[R_NASAL_ZERO].setAntiresonator(f.mNasalZeroHz, f.mNasalZeroBandwidthHz, KLATT_SAMPLE_RATE);

	const int32_t frequencies[6] = {f.mFormant1Hz, f.mFormant2Hz, f.mFormant3Hz, f.mFormant4Hz, f.mFormant5Hz,
		f.mFormant6Hz};
	const int32_t bandwidths[6] = {f.mParallel1BandwidthHz, f.mParallel2BandwidthHz, f.mParallel3BandwidthHz,
		f.mParallel4BandwidthHz, f.mParallel5BandwidthHz, f.mParallel6BandwidthHz};
	const int32_t amplitudes[6] = {f.mParallel1Db, f.mParallel2Db, f.mParallel3Db, f.mParallel4Db, f.mParallel5Db,
		f.mParallel6Db};
	for (unsigned int k = 0; k < 6; k++)
	{
		mResonators[R_PARALLEL1 + k].setResonator(frequencies[k], bandwidths[k], KLATT_SAMPLE_RATE);
		mResonators[R_PARALLEL1 + k].setGain(dbToLinear(amplitudes[k]) * PARALLEL_GAINS[k]);
	}

	mResonators[R_OUTPUT_LOWPASS].setResonator(0, KLATT_SAMPLE_RATE, KLATT_SAMPLE_RATE);
	// The default gain of 62 reads index 59, a factor of 1.276; a gain of 3 or less uses the
	// fallback index instead.
	mResonators[R_OUTPUT_LOWPASS].setGain(
		dbToLinear(f.mOutputGainDb - 3 <= 0 ? OUTPUT_GAIN_FALLBACK : f.mOutputGainDb - 3));
}

void KlattSynthesizer::pitchPeriodReset(int aSample)
{
	if (mPitch > 0)
	{
		// The pitch is in tenths of Hz, hence the factor 10: 1000 (100 Hz) gives 441000 / 1000 =
		// 441 oversampled samples.
		mPeriodSamples = KLATT_OVERSAMPLING * 10 * KLATT_SAMPLE_RATE / mPitch;
		mVoicingAmplitude = dbToLinear(mVoicingMinus7);
		mNoiseModulationSample = mVoicingMinus7 > 0 ? mPeriodSamples / 2 : mPeriodSamples;
		mBreathinessAmplitude = dbToLinear(mFrame.mBreathinessDb) * BREATHINESS_SCALE;
		mOpenPhaseSamples = KLATT_OVERSAMPLING * mFrame.mOpenPhase;
		if (mOpenPhaseSamples >= mPeriodSamples - 1)
			mOpenPhaseSamples = mPeriodSamples - 2;
		if (mOpenPhaseSamples < MIN_OPEN_PHASE)
			mOpenPhaseSamples = MIN_OPEN_PHASE;
		// The skew is limited to the closed phase, so that a shortened period still holds the open
		// phase.
		if (mPeriodSamples - mOpenPhaseSamples < mSkew)
			mSkew = mPeriodSamples - mOpenPhaseSamples;
		// The sign flips at each voiced period, lengthening and shortening them in turn: a skew of
		// 10 on 441 samples gives 451, then 431.
		const int s = mSignedSkew < 0 ? -mSkew : mSkew;
		mPeriodSamples += s;
		mSignedSkew = -s;
	}
	else
	{
		mPeriodSamples = UNVOICED_PERIOD;
		mVoicingAmplitude = 0;
		mNoiseModulationSample = UNVOICED_PERIOD;
		mBreathinessAmplitude = 0;
	}
	// Without pitch this runs for every output sample, so the tilt is then refreshed only at the
	// first sample of a frame.
	if (mPeriodSamples != UNVOICED_PERIOD || aSample == 0)
	{
		mTiltDecay = (float)mFrame.mSpectralTilt * TILT_SCALE;
		// The two factors add up to 1, which keeps the tilt filter's gain at 1 for a constant
		// input.
		mTiltComplement = mTiltDecay > 0 ? 1.0f - mTiltDecay : 1.0f;
	}
}

// The waveform cycle has a fixed length and does not follow the pitch; pitch comes from how often
// aCounter restarts. A period plays the cycle from its beginning for mOpenPhaseSamples and is
// silent after that.
float KlattSynthesizer::glottalSample(int aCounter) const
{
	if (aCounter >= mOpenPhaseSamples)
		return 0;
	const int b = aCounter % GLOTTAL_CYCLE;
	switch (mBaseWaveform)
	{
	case KW_SAW:
		return (float)(b - 100) * 81.92f;
	case KW_SIN:
		return std::sin((float)aCounter * 0.0314f) * GLOTTAL_PEAK;
	case KW_SQUARE:
		return b > 100 ? GLOTTAL_PEAK : -GLOTTAL_PEAK;
	case KW_PULSE:
		return b > 150 ? GLOTTAL_PEAK : -GLOTTAL_PEAK;
	case KW_NOISE:
		return (truncateClamped(mFilteredNoise, INT32_MIN, INT32_MAX) & 1) ? -GLOTTAL_PEAK : GLOTTAL_PEAK;
	case KW_WARBLE:
		// Positive only when the low three bits are all zero, one value in eight, where KW_NOISE
		// splits evenly on one bit.
		return (truncateClamped(mFilteredNoise, INT32_MIN, INT32_MAX) & 7) ? -GLOTTAL_PEAK : GLOTTAL_PEAK;
	default:
		return (float)(std::abs(b - 100) - 50) * 163.84f;
	}
}

void KlattSynthesizer::synthesizeFrame(short *aOutput)
{
	setupFrame();
	Resonator *parallel = &mResonators[R_PARALLEL1];
	for (int i = 0; i < mSamplesPerFrame; i++)
	{
		// The arithmetic is unsigned because it is meant to wrap, and signed overflow would be
		// undefined. The shift keeps the top 14 bits, -8192 to 8191.
		mNoiseSeed = (int32_t)((uint32_t)mNoiseSeed * NOISE_MULTIPLIER + 1u);
		const int r = mNoiseSeed >> NOISE_SHIFT;
		mFilteredNoise = (float)r + NOISE_MEMORY * mFilteredNoise;
		float noise = mFilteredNoise;
		if (mGlottalCounter > mNoiseModulationSample)
			noise *= 0.5f;
		const float frication = noise * mFricationAmplitude;

		float lowpassed = 0;
		for (int step = 0; step < KLATT_OVERSAMPLING; step++)
		{
			const float g = glottalSample(mGlottalCounter);
			if (mGlottalCounter >= mPeriodSamples)
			{
				mGlottalCounter = 0;
				pitchPeriodReset(i);
			}
			// Every oversampled step must pass through the low-pass to keep its state right,
			// though only the last of the four results is used.
			lowpassed = mResonators[R_GLOTTAL_LOWPASS].resonate(g);
			mGlottalCounter++;
		}

		float voice = lowpassed * mTiltComplement + mPreviousVoice * mTiltDecay;
		// Saved before the breath noise is added, which keeps that noise out of the tilt filter's
		// feedback.
		mPreviousVoice = voice;
		if (mGlottalCounter < mOpenPhaseSamples)
			voice += (float)r * mBreathinessAmplitude;

		const float glottal = voice * mVoicingAmplitude + noise * mAspirationAmplitude;
		const float cascade =
			mResonators[R_NASAL_POLE].resonate(mResonators[R_NASAL_ZERO].antiresonate(glottal));
		const float f1 = parallel[0].resonate(cascade);
		// Formants 2 to 6 and the bypass are fed the sample-to-sample difference of the cascade
		// plus frication, while formant 1 takes the cascade itself.
		const float source = cascade - mPreviousCascade + frication;
		mPreviousCascade = cascade;

		const float f6 = parallel[5].resonate(source);
		const float f5 = parallel[4].resonate(source);
		const float f4 = parallel[3].resonate(source);
		const float f3 = parallel[2].resonate(source);
		const float f2 = parallel[1].resonate(source);
		// Neighbouring formants are summed with opposite signs, as is usual in parallel synthesis,
		// because their phases would otherwise cancel between the peaks.
		const float out = f1 - f2 + f3 - f4 + f5 - f6 + source * mBypassAmplitude;

		const float sample = mResonators[R_OUTPUT_LOWPASS].resonate(out);
		aOutput[i] = (short)truncateClamped(sample, -KLATT_SAMPLE_LIMIT, KLATT_SAMPLE_LIMIT);
	}
}
} // namespace Cantabo

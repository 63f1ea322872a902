// A formant synthesizer after Klatt: a 4x oversampled glottal source, a nasal pole/zero pair, six
// parallel formant resonators and an output low-pass at 11025 Hz, driven frame by frame from a
// sequence of speech elements whose parameters glide into each other.
#pragma once

#include "cantabo_speechvoice.h"
#include "cantabo_resonator.h"
#include "cantabo_speech_elements.h"

#include <cstdint>

namespace Cantabo
{
class GrowableByteArray;

constexpr int KLATT_SAMPLE_RATE = 11025;
constexpr int KLATT_OVERSAMPLING = 4;           // glottal source steps per output sample
constexpr int KLATT_DB_TABLE_SIZE = 88;
constexpr int KLATT_SAMPLE_LIMIT = 32767;
constexpr float KLATT_PITCH_TOP_SCALE = 1.1f;   // the contour's top over the base frequency
constexpr float KLATT_PITCH_FLOOR = 0.8f;       // the contour's bottom as a share of its top
constexpr float KLATT_PITCH_LOW = 0.7f;         // where a statement's final fall ends, likewise
constexpr int KLATT_CONTOUR_FRAMES = 40;        // transition length of a contour point
constexpr int KLATT_NOISE_SEED = 5;
constexpr int KLATT_GLOTTAL_LOWPASS_HZ = 1047;
constexpr int KLATT_GLOTTAL_LOWPASS_BANDWIDTH_HZ = 694;
constexpr int KLATT_PARAMETER_DB_OFFSET = 14;   // added to the element amplitudes for the frame
constexpr int KLATT_MAX_PITCH_TENTHS = 100000;  // pitches are held below 10 kHz

// Amplitude index (1 dB steps, clamped to 0..87) to a linear gain; indices below 13 are silent.
float dbToLinear(int aIndex);

// The values one frame of synthesis is made from. Frequencies and bandwidths in Hz, amplitudes as
// dbToLinear indices.
struct KlattFrame
{
	int32_t mPitchTenthsHz = KLATT_DEFAULT_FREQUENCY;
	int32_t mVoicingDb = 60;
	int32_t mFormant1Hz = 500;
	int32_t mFormant1BandwidthHz = 60;
	int32_t mFormant2Hz = 1500;
	int32_t mFormant2BandwidthHz = 90;
	int32_t mFormant3Hz = 2800;
	int32_t mFormant3BandwidthHz = 150;
	int32_t mFormant4Hz = 3250;
	int32_t mFormant4BandwidthHz = 200;
	int32_t mFormant5Hz = 3700;
	int32_t mFormant5BandwidthHz = 200;
	int32_t mFormant6Hz = 4990;
	int32_t mFormant6BandwidthHz = 500;
	int32_t mNasalZeroHz = 270;
	int32_t mNasalZeroBandwidthHz = 100;
	int32_t mNasalPoleHz = 270;
	int32_t mNasalPoleBandwidthHz = 100;
	int32_t mAspirationDb = 0;
	int32_t mOpenPhase = 30; // in units of 4 oversampled samples
	int32_t mBreathinessDb = 0;
	int32_t mSpectralTilt = 10;
	int32_t mFricationDb = 0;
	int32_t mPeriodSkew = 0;
	int32_t mParallel1Db = 0;
	int32_t mParallel1BandwidthHz = 80;
	int32_t mParallel2Db = 0;
	int32_t mParallel2BandwidthHz = 200;
	int32_t mParallel3Db = 0;
	int32_t mParallel3BandwidthHz = 350;
	int32_t mParallel4Db = 0;
	int32_t mParallel4BandwidthHz = 500;
	int32_t mParallel5Db = 0;
	int32_t mParallel5BandwidthHz = 600;
	int32_t mParallel6Db = 0;
	int32_t mParallel6BandwidthHz = 800;
	int32_t mParallelNasalDb = 0;
	int32_t mBypassDb = 0;
	int32_t mParallelVoicingDb = 0;
	int32_t mOutputGainDb = 62;
};

// Turns a phoneme string of aLength characters into element triples (element, frames, stress)
// appended to aOutput; returns the sum of the frames. The stress marks ' , + set the stress that
// the following vowel elements carry (3, 2, 1); other characters that name no phoneme are skipped.
int phonemesToElements(const char *aPhonemes, int aLength, GrowableByteArray &aOutput);
// The frames element aElement lasts in a sequence: (mDuration1 + mDuration2) / 2.
int elementFrames(unsigned int aElement);

// A value and the frames its ramp takes, at one end of an element or of a pitch segment.
struct KlattTransition
{
	float mValue = 0;
	int mFrames = 0;
};

// The value at frame aFrame of aFrames: a ramp from aStart to aMiddle, the middle, and a ramp to aEnd.
float interpolateParameter(KlattTransition aStart, KlattTransition aEnd, int aFrame, int aFrames, float aMiddle);

class KlattSynthesizer
{
public:
	enum ResonatorIndex
	{
		R_PARALLEL1 = 0, // parallel formants 1 to 6: 0 to 5
		R_NASAL_POLE = 6,
		R_NASAL_ZERO = 7,
		R_GLOTTAL_LOWPASS = 8,
		R_OUTPUT_LOWPASS = 9,
		RESONATOR_COUNT = 10
	};

	Resonator mResonators[RESONATOR_COUNT];
	int mBaseFrequency = KLATT_DEFAULT_FREQUENCY;
	float mBaseSpeed = KLATT_DEFAULT_SPEED;
	float mBaseDeclination = KLATT_DEFAULT_DECLINATION;
	int mBaseWaveform = KW_TRIANGLE;
	int mSampleRate = KLATT_SAMPLE_RATE;
	int mSamplesPerFrame = 110;
	int mPitch = KLATT_DEFAULT_FREQUENCY; // working pitch, tenths of Hz
	int mVoicingMinus7 = 0;
	int mSkew = 0;
	int mGlottalCounter = 0; // oversampled samples into the period
	int mPeriodSamples = 0;         // oversampled, like the two below
	int mOpenPhaseSamples = 0;
	int mNoiseModulationSample = 0; // where in the period the noise is halved
	float mVoicingAmplitude = 0;
	float mBypassAmplitude = 0;
	float mAspirationAmplitude = 0;
	float mFricationAmplitude = 0;
	float mBreathinessAmplitude = 0;
	int mSignedSkew = 0;
	float mPreviousVoice = 0;
	float mFilteredNoise = 0;
	float mPreviousCascade = 0;
	float mTiltDecay = 0;
	float mTiltComplement = 1;
	int32_t mNoiseSeed = KLATT_NOISE_SEED;
	int mElementBytes = 0;
	const unsigned char *mElements = nullptr; // not owned
	int mReadByte = 0;
	KlattFrame mFrame;
	const SpeechElement *mPreviousElement = &SPEECH_ELEMENTS[ELEMENT_END];
	int mContourFrame = 0;         // frames into the pitch segment
	int mContourSegmentFrames = 0; // frames the pitch segment lasts
	KlattTransition mContourStart;
	KlattTransition mContourEnd;
	float mPitchTop = KLATT_DEFAULT_FREQUENCY * KLATT_PITCH_TOP_SCALE;

	// Takes the voice's base values and restarts the glottal period. aSpeed is in milliseconds per
	// frame and must lie within 1 to 1000.
	void setBaseParams(int aBaseFrequency, float aSpeed, float aDeclination, int aWaveform);
	// Starts the sequence of aByteCount bytes of element triples, which stays the caller's.
	void startElements(int aByteCount, const unsigned char *aElements);
	// Synthesizes the next element into aOutput, which holds aCapacity samples; frames that would
	// not fit are left out. Returns the samples written, or -1 once the sequence is exhausted.
	int synthesizeElement(short *aOutput, int aCapacity);
	// One frame of mSamplesPerFrame samples from mFrame.
	void synthesizeFrame(short *aOutput);

private:
	void startPitchSegment(int aDuration);
	void setupFrame();
	void pitchPeriodReset(int aSample);
	float glottalSample(int aCounter) const;
	int frameValue(float aValue) const;
};
} // namespace Cantabo

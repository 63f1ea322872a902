// Vizsn: a small speech synthesizer that reads its text letter by letter, each letter one sound of
// a phonetic spelling (a to z, ä and ö), at 8000 Hz through a fixed bank of two-pole filters whose
// coefficients glide from sound to sound; a feedback delay and an 8-bit quantizer colour the output,
// whose samples are unsigned, in [0, 1].
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_resonator.h"

#include <cstdint>

namespace Cantabo
{
class Vizsn;

constexpr float VIZSN_SAMPLE_RATE = 8000.0f;
constexpr int VIZSN_SOUNDS = 20;              // sounds 0 to 7 are vowels, 8 to 19 consonants
constexpr int VIZSN_VOWELS = 8;
constexpr int VIZSN_RECORD_WORDS = 35;        // words of a consonant's record
constexpr int VIZSN_RESONATORS = 10;
constexpr unsigned char VIZSN_PAUSE = 254;    // prepared-text byte of anything that is not a letter
constexpr unsigned char VIZSN_END = 255;      // prepared-text byte after the last letter
constexpr unsigned int VIZSN_BUFFER_SAMPLES = 2048;
constexpr unsigned int VIZSN_RING_SAMPLES = 1024;  // the feedback delay
constexpr float VIZSN_PITCH_STEP = 800.0f;    // sawtooth phase step per sample (65536 per period)
constexpr int VIZSN_GLIDE_STEPS = 50;         // coefficient steps from one sound to the next
constexpr int VIZSN_GLIDE_STEP_SAMPLES = 10;
constexpr int VIZSN_SOUND_SAMPLES = 300;      // steady part of a sound
constexpr int VIZSN_STOP_SAMPLES = 100;       // steady part of a stop (k, q, d, t, b, p)
constexpr int VIZSN_BEFORE_STOP_SAMPLES = 150; // held, without gliding, before a stop
constexpr int VIZSN_MAX_SOUND_SAMPLES = VIZSN_SOUND_SAMPLES + VIZSN_GLIDE_STEPS * VIZSN_GLIDE_STEP_SAMPLES;

// The filters of one sound: R0 shapes the sawtooth, R1/R2 the voice, R3 the output, R4 the first
// formant (subtracted), R6 and R7 the higher ones from the differentiated voice; e0 the pitch step,
// e1 noise into the differentiated voice, e2 voice gain, e3 noise into the voice, e4 bypass gain.
struct VizsnFilterSet
{
	Resonator mR[VIZSN_RESONATORS];
	float mE[6] = {};
};

class VizsnInstance : public AudioSourceInstance
{
public:
	Vizsn *mParent;
	VizsnFilterSet mCurrent;
	VizsnFilterSet mNext;
	VizsnFilterSet mDelta;
	int mSampleCounter = 0;         // samples into the current sound
	int mRing[VIZSN_RING_SAMPLES] = {};
	unsigned int mRingIndex = 0;
	float mPitchStep = VIZSN_PITCH_STEP;
	unsigned int mTextPosition = 0; // the current sound's byte in the prepared text
	float mBuffer[VIZSN_BUFFER_SAMPLES] = {};
	unsigned int mBufferWrite = 0;
	unsigned int mBufferRead = 0;
	uint32_t mPhase = 0;            // sawtooth phase; wraps around
	bool mStarted = false;          // the first sample starts the phase at 0
	bool mEnded = false;            // the end of the text was reached: nothing more is synthesized
	float mPrevious = 0;
	uint32_t mNoiseSeed = 1;        // the noise generator's state

	explicit VizsnInstance(Vizsn *aParent);
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	// True once the last sound of the text has played out (at once for a Vizsn without text).
	bool hasFinished() override;
	// Back to the start of the text with fresh filters, so that a looping voice says it again.
	result restart() override;

	// The values of sound aSound (a pause or the end: everything 0, so the sound fades to silence).
	void loadPhoneme(VizsnFilterSet &aSet, unsigned int aSound) const;
	float vizsnSample();
	// Synthesizes the sound at the text position into the buffer and moves on to the next one.
	void synthesizeSound();
};

class Vizsn : public AudioSource
{
public:
	// The prepared text: VIZSN_PAUSE, one sound byte per character, VIZSN_END, 0. Owned; null until
	// a text is set.
	unsigned char *mText = nullptr;
	unsigned int mTextLength = 0;    // bytes, the closing 0 included

	Vizsn();
	// Stops the voices, then frees the text.
	~Vizsn() override;
	AudioSourceInstance *makeInstance() override;

	// Ignored for null. Otherwise stops this source's voices, then replaces the prepared text.
	void setText(const char *aText);
};
} // namespace Cantabo

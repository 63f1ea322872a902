// The speech elements of the formant synthesizer: each sound's targets (formants, bandwidths,
// amplitudes, sources) and how it joins its neighbours, and the phoneme codes that name them.
#pragma once

#include <cstdint>

namespace Cantabo
{
constexpr unsigned int SPEECH_ELEMENT_COUNT = 69;
constexpr unsigned int ELEMENT_PARAMETER_COUNT = 19;
constexpr unsigned int PHONEME_CODE_COUNT = 53;
constexpr unsigned int PHONEME_CODE_MAX_ELEMENTS = 4;
constexpr uint32_t ELEMENT_VOWEL = 0x10000000; // feature bit of the vowel elements
constexpr unsigned char ELEMENT_RANK_END = 31;
// The longest element, (mDuration1 + mDuration2) / 2 frames: ER.
constexpr unsigned int SPEECH_ELEMENT_MAX_FRAMES = 18;

// Element indices the synthesizer names.
enum SpeechElementIndex : unsigned char
{
	ELEMENT_END = 0,
	ELEMENT_Q = 1,     // short pause between words
	ELEMENT_M = 20,
	ELEMENT_S = 25,
	ELEMENT_QQ = 30,   // zero-length joint that keeps the halves of a long consonant apart
	ELEMENT_AA = 48
};

// The parameters of an element, in table order.
enum ElementParameterIndex : unsigned int
{
	PARAM_NASAL_ZERO = 0,
	PARAM_F1 = 1,
	PARAM_F2 = 2,
	PARAM_F3 = 3,
	PARAM_B1 = 4,
	PARAM_B2 = 5,
	PARAM_B3 = 6,
	PARAM_NASAL_AMPLITUDE = 7, // interpolated, not heard
	PARAM_A1 = 8,              // parallel formant amplitudes 1 to 6: 8 to 13
	PARAM_A6 = 13,
	PARAM_BYPASS = 14,
	PARAM_VOICING = 15,
	PARAM_BREATHINESS = 16,
	PARAM_ASPIRATION = 17,
	PARAM_FRICATION = 18
};

// One parameter of an element. At a junction the side with the higher rank decides the boundary
// value, mFixed + mProportion % of the other side's steady value, and how many frames the ramp takes
// inside its own element (mInternalFrames) and inside its neighbour (mExternalFrames).
struct ElementParameter
{
	float mSteady;
	float mFixed;
	unsigned char mProportion;
	unsigned char mExternalFrames;
	unsigned char mInternalFrames;
};

struct SpeechElement
{
	const char *mName;
	unsigned char mRank;      // the higher rank shapes the transition at a junction
	unsigned char mDuration1; // frames; an element lasts (mDuration1 + mDuration2) / 2
	unsigned char mDuration2;
	uint32_t mFeatures;       // ELEMENT_VOWEL is the one bit read
	ElementParameter mParameters[ELEMENT_PARAMETER_COUNT];
};

// A phoneme of one or two characters and the elements that say it.
struct PhonemeCode
{
	const char *mCode;
	unsigned char mCount;
	unsigned char mElements[PHONEME_CODE_MAX_ELEMENTS];
};

extern const SpeechElement SPEECH_ELEMENTS[SPEECH_ELEMENT_COUNT];
// Searched in order: the first code that matches wins.
extern const PhonemeCode PHONEME_CODES[PHONEME_CODE_COUNT];

inline bool isVowelElement(unsigned int aIndex)
{
	return aIndex < SPEECH_ELEMENT_COUNT && (SPEECH_ELEMENTS[aIndex].mFeatures & ELEMENT_VOWEL) != 0;
}

// The phoneme code at the start of aPhonemes (aRemaining bytes, at least one), with the number of
// characters it takes in aMatched; null for a character that names no phoneme (a stress mark, say).
// Each entry is tried in table order, by its two characters and then by its first alone.
const PhonemeCode *matchPhonemeCode(const char *aPhonemes, int aRemaining, int &aMatched);

// True for a code whose first element is a vowel: the codes that make a syllable.
inline bool isVowelCode(const PhonemeCode &aCode) { return isVowelElement(aCode.mElements[0]); }
} // namespace Cantabo

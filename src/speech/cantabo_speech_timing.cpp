// Timing of connected speech, after the measurements of English segment durations in read speech:
// - Within a phrase words follow each other without a pause, as they do in read English, where
//   pauses stand at the syntactic boundaries that punctuation marks (Goldman-Eisler's measurements
//   of reading; the pause rule of Klatt's duration rules of 1979); the text starts with its first
//   word and ends with its last, not with a pause. The word pause keeps its place in the sequence
//   with no frames of its own, so the junction of two words is still shaped by its transitions (a
//   short dip in level), which a listener takes as a word boundary
//   (Speech.WordsOfAPhraseFollowEachOtherWithoutAPause).
// - The rows of s and m hold the lengths these sounds have before a pause (s 120 ms, m 80 ms);
//   within a phrase they last 70 % of that, as a consonant of a phrase's last syllable is some 1.4
//   times as long as the same consonant inside the phrase (Klatt's measurements of [s], 1974, and
//   his phrase-final rule) (Speech.SAndMAreLongOnlyBeforeAPause). The other rows hold lengths of
//   the middle of a phrase already.
// - Klatt's duration rules of 1979 in his form: an element's row is its inherent length, a share of
//   it (half for a vowel, 65 % for a consonant) a minimum that no context takes away, and each rule
//   scales only the part above the minimum, the percents of successive rules multiplying:
//   DUR = MIN + (INH - MIN) * PERCENT / 100.
// - A vowel is as long as the consonant after it in its word lets it be: shorter before a voiceless
//   stop or a nasal, longer before a voiced stop or fricative and at the end of a word, the most in
//   a phrase's last syllable (Klatt's postvocalic rule, from Peterson and Lehiste's and House's
//   measurements) (Speech.AVowelIsAsLongAsTheConsonantAfterItLetsIt).
// - The last syllable before a phrase's pause is lengthened, its vowel and the consonants after it,
//   as speakers slow down into a pause (Klatt's clause-final lengthening, from Oller's and his own
//   measurements); s and m are not, as their rows hold that length already
//   (Speech.ThePhrasesLastSyllableIsLengthened).
#include "cantabo_speech_timing.h"

#include "cantabo_growablebytearray.h"

namespace Cantabo
{
namespace
{
// A run of this many word pauses or more, or one with the end element, is a phrase boundary: each
// word ends with two pauses, and a comma, colon or bracket adds a third.
constexpr int PHRASE_BOUNDARY_PAUSES = 3;

// Within a phrase, the share of their rows' length that s and m last.
constexpr int PHRASE_INTERNAL_PERCENT = 70;

// The share of an element's inherent length that no context takes away (Klatt's minimum durations
// are some 35 to 60 % of the inherent ones for vowels, 50 to 80 % for consonants).
constexpr int VOWEL_MINIMUM_PERCENT = 50;
constexpr int CONSONANT_MINIMUM_PERCENT = 65;

// The percent that the last syllable of a phrase gives the compressible part of its vowel and of the
// consonants after it.
constexpr int PHRASE_FINAL_PERCENT = 140;

// The part of the postvocalic effect that a syllable inside a phrase keeps: the effect is largest
// before a pause, where Peterson and Lehiste and Klatt measured it.
constexpr int POSTVOCALIC_INSIDE_PHRASE_PERCENT = 50;

// The first elements of the consonants that steer the length of the vowel before them, with the
// percent they give the compressible part of that vowel (Klatt 1979): voiceless stops and the
// affricate p t k ch, nasals m n ng, voiced stops and the affricate b d g j, voiced fricatives v dh z zh.
struct Postvocalic
{
	unsigned char mElement;
	unsigned char mPercent;
};
constexpr Postvocalic POSTVOCALIC[] = {{2 /* P */, 70}, {5 /* T */, 70}, {8 /* K */, 70}, {36 /* CH */, 70},
	{20 /* M */, 85}, {21 /* N */, 85}, {22 /* NG */, 85}, {11 /* B */, 120}, {14 /* D */, 120}, {17 /* G */, 120},
	{38 /* J */, 120}, {29 /* V */, 160}, {31 /* DH */, 160}, {33 /* Z */, 160}, {35 /* ZH */, 160}};
// A vowel at the end of its word, with no consonant after it.
constexpr int OPEN_WORD_FINAL_PERCENT = 120;

// The second elements of the diphthongs (I, OV, IB), and the first elements they follow there.
constexpr unsigned char OFFGLIDES[] = {46, 62, 65};
constexpr unsigned char DIPHTHONG_STARTS[] = {58, 59, 60, 61, 63, 64, 66, 67, 68};

bool isSilence(unsigned char aElement)
{
	return aElement == ELEMENT_Q || aElement == ELEMENT_END;
}

bool isVowel(unsigned char aElement)
{
	return (SPEECH_ELEMENTS[aElement].mFeatures & ELEMENT_VOWEL) != 0;
}

template <unsigned int N> bool isOneOf(unsigned char aElement, const unsigned char (&aSet)[N])
{
	for (unsigned char e : aSet)
		if (e == aElement)
			return true;
	return false;
}

// A vowel element that ends the diphthong begun by the element before it: one vowel with it.
bool isOffglide(const unsigned char *aData, int aAt)
{
	return aAt >= 3 && isOneOf(aData[aAt], OFFGLIDES) && isOneOf(aData[aAt - 3], DIPHTHONG_STARTS);
}

bool isPhraseBoundary(const unsigned char *aData, int aAt)
{
	return aData[aAt] == ELEMENT_END || (aData[aAt] == ELEMENT_Q && aData[aAt + 1] != 0);
}

// The word pauses: none inside a phrase, before the first word or after the last.
void closeWordPauses(GrowableByteArray &aElements, int aUsed)
{
	for (int start = 0; start < aUsed;)
	{
		if (!isSilence(aElements.mData[start]))
		{
			start += 3;
			continue;
		}
		int end = start;
		int pauses = 0;
		bool boundary = false;
		for (; end < aUsed && isSilence(aElements.mData[end]); end += 3)
		{
			pauses += aElements.mData[end] == ELEMENT_Q;
			boundary = boundary || aElements.mData[end] == ELEMENT_END;
		}
		// Before the first word and after the last nothing is left to keep apart: pauses there take
		// no frames.
		boundary = (boundary || pauses >= PHRASE_BOUNDARY_PAUSES) && start != 0 && end != aUsed;
		if (!boundary)
			for (int k = start; k < end; k += 3)
				if (aElements.mData[k] == ELEMENT_Q)
					aElements.mData[k + 1] = 0;
		start = end;
	}
}

// s and m inside a phrase: anything but a pause with frames or the end of the text follows them.
void shortenPhraseInternalSAndM(GrowableByteArray &aElements, int aUsed)
{
	for (int k = 0; k < aUsed; k += 3)
	{
		if (aElements.mData[k] != ELEMENT_S && aElements.mData[k] != ELEMENT_M)
			continue;
		int next = k + 3;
		while (next < aUsed && aElements.mData[next] == ELEMENT_Q && aElements.mData[next + 1] == 0)
			next += 3;
		if (next < aUsed && !isSilence(aElements.mData[next]))
			aElements.mData[k + 1] = (unsigned char)((aElements.mData[k + 1] * PHRASE_INTERNAL_PERCENT + 50) / 100);
	}
}

// The percent of its compressible part that a vowel keeps before the element at aAfter.
int postvocalicPercent(unsigned char aAfter, bool aLastOfPhrase)
{
	int percent = 100;
	if (isSilence(aAfter))
		percent = OPEN_WORD_FINAL_PERCENT;
	for (const Postvocalic &p : POSTVOCALIC)
		if (p.mElement == aAfter)
			percent = p.mPercent;
	if (!aLastOfPhrase)
		percent = 100 + (percent - 100) * POSTVOCALIC_INSIDE_PHRASE_PERCENT / 100;
	return percent;
}

// DUR = MIN + (INH - MIN) * PERCENT / 100 for the frames aFrames, within 1 and SPEECH_TIMED_MAX_FRAMES.
unsigned char scaledFrames(int aFrames, int aMinimumPercent, int aPercent)
{
	const int minimum = aFrames * aMinimumPercent; // hundredths of a frame
	const int frames = (minimum + (aFrames * 100 - minimum) * aPercent / 100 + 50) / 100;
	return (unsigned char)(frames < 1 ? 1 : frames > (int)SPEECH_TIMED_MAX_FRAMES ? SPEECH_TIMED_MAX_FRAMES : frames);
}

void scaleElement(unsigned char *aData, int aAt, int aMinimumPercent, int aPercent)
{
	if (aData[aAt + 1] != 0)
		aData[aAt + 1] = scaledFrames(aData[aAt + 1], aMinimumPercent, aPercent);
}

// The vowels of the phrase [aFrom, aTo) by the consonants after them and by their place in it; the
// consonants after its last vowel.
void retimePhrase(unsigned char *aData, int aFrom, int aTo)
{
	int lastNucleus = -1;
	for (int k = aFrom; k < aTo; k += 3)
		if (isVowel(aData[k]) && !isOffglide(aData, k))
			lastNucleus = k;
	for (int nucleus = aFrom; nucleus < aTo;)
	{
		if (!isVowel(aData[nucleus]))
		{
			nucleus += 3;
			continue;
		}
		int end = nucleus + 3;
		while (end < aTo && isVowel(aData[end]) && isOffglide(aData, end))
			end += 3;
		const unsigned char after = end < aTo ? aData[end] : (unsigned char)ELEMENT_Q;
		const bool last = nucleus == lastNucleus;
		const int percent = postvocalicPercent(after, last) * (last ? PHRASE_FINAL_PERCENT : 100) / 100;
		for (int k = nucleus; k < end; k += 3)
			scaleElement(aData, k, VOWEL_MINIMUM_PERCENT, percent);
		nucleus = end;
	}
	if (lastNucleus < 0)
		return;
	for (int k = lastNucleus + 3; k < aTo; k += 3)
		if (!isVowel(aData[k]) && !isSilence(aData[k]) && aData[k] != ELEMENT_S && aData[k] != ELEMENT_M)
			scaleElement(aData, k, CONSONANT_MINIMUM_PERCENT, PHRASE_FINAL_PERCENT);
}
} // namespace

void applyTimingRules(GrowableByteArray &aElements)
{
	const int used = aElements.mUsed - aElements.mUsed % 3;
	closeWordPauses(aElements, used);
	shortenPhraseInternalSAndM(aElements, used);
	for (int from = 0; from < used;)
	{
		int to = from;
		while (to < used && !isPhraseBoundary(aElements.mData, to))
			to += 3;
		retimePhrase(aElements.mData, from, to);
		from = to + 3;
	}
}
} // namespace Cantabo

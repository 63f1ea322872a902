// Phrase intonation. Two rules, each measured with the recogniser:
// - A statement falls at its end (the H* L-L% of Pierrehumbert's notation, the final fall of
//   't Hart's): from the nucleus, the last accented syllable, the pitch falls over the rest of the
//   phrase to 0.7 of the contour's top, some 20 % below the light accent's peak (falls of 20 to 30 %
//   over the nucleus and what follows are typical of read English); the nucleus keeps the light
//   accent of every content word (Speech.AStatementFallsAfterItsLastAccent). A stronger nucleus, at
//   the medium or the full stress, lost single words (17.3 -> 19.2 and 22.5 %), as a vowel at a high
//   pitch is heard as another vowel; a fall to 0.6 of the top lost them too (19.2 %).
// - The declining top starts again with each phrase (declination resets at the boundaries that
//   pauses mark, as in 't Hart's measurements of Dutch and English), so a long text does not sink.
//   A comma's phrase keeps its plain contour at its end: non-final phrases are said with a level or
//   rising end, not with the fall of a statement.
#include "cantabo_speech_intonation.h"

#include "cantabo_growablebytearray.h"
#include "cantabo_speech_phrase.h"

namespace Cantabo
{
namespace
{
constexpr unsigned char LIGHT_STRESS = 1;

// The byte offset of the nucleus's vowel element, the last stressed vowel of the triples from aBegin
// up to aEnd or failing one the last vowel, or -1 for a phrase without a vowel.
int nucleusOf(const unsigned char *aData, int aBegin, int aEnd)
{
	int lastVowel = -1;
	for (int k = aEnd - 3; k >= aBegin; k -= 3)
	{
		if (!isVowelElement(aData[k]))
			continue;
		if (aData[k + 2] & TRIPLE_STRESS_BITS)
			return k;
		if (lastVowel < 0)
			lastVowel = k;
	}
	return lastVowel;
}

// The statement's fall over the phrase from aBegin up to aEnd, whose last element is sounding.
void markFinalFall(unsigned char *aData, int aBegin, int aEnd)
{
	const int nucleus = nucleusOf(aData, aBegin, aEnd);
	if (nucleus < 0)
		return;
	if ((aData[nucleus + 2] & TRIPLE_STRESS_BITS) == 0)
	{
		// The vowel elements of the nucleus's syllable (a diphthong's two halves) take the accent.
		const unsigned char plain = aData[nucleus + 2];
		for (int k = nucleus; k >= aBegin && isVowelElement(aData[k]) && aData[k + 2] == plain; k -= 3)
			aData[k + 2] = (unsigned char)(plain | LIGHT_STRESS);
	}
	for (int k = nucleus + 3; k < aEnd; k += 3)
		if (isVowelElement(aData[k]))
			aData[k + 2] |= TONE_LOW;
	if (aEnd - 3 > nucleus)
		aData[aEnd - 1] |= TONE_LOW;
}
} // namespace

void applyIntonation(GrowableByteArray &aElements)
{
	unsigned char *data = aElements.mData;
	const int used = aElements.mUsed - aElements.mUsed % 3;
	int begin = 0;
	while (begin < used)
	{
		// The phrase runs to the next boundary (or the end of the text), over the word pauses.
		int end = begin;
		int resume = used;
		bool sentenceEnd = true;
		while (end < used)
		{
			if (!isSilenceElement(data[end]))
			{
				end += 3;
				continue;
			}
			const SilenceRun run = silenceRunAt(data, end, used);
			if (run.mBoundary || run.mEnd >= used)
			{
				resume = run.mEnd;
				sentenceEnd = run.mEndElement || run.mEnd >= used;
				break;
			}
			end = run.mEnd;
		}
		if (sentenceEnd && end > begin)
			markFinalFall(data, begin, end);
		if (resume < used)
			data[resume + 2] |= PHRASE_START;
		begin = resume;
	}
}
} // namespace Cantabo

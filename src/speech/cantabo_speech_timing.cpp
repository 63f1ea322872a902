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
#include "cantabo_speech_timing.h"

#include "cantabo_growablebytearray.h"
#include "cantabo_speech_phrase.h"

namespace Cantabo
{
namespace
{
// Within a phrase, the share of their rows' length that s and m last.
constexpr int PHRASE_INTERNAL_PERCENT = 70;
} // namespace

void applyTimingRules(GrowableByteArray &aElements)
{
	const int used = aElements.mUsed - aElements.mUsed % 3;
	for (int start = 0; start < used;)
	{
		if (!isSilenceElement(aElements.mData[start]))
		{
			start += 3;
			continue;
		}
		const SilenceRun run = silenceRunAt(aElements.mData, start, used);
		// Before the first word and after the last nothing is left to keep apart: pauses there take
		// no frames.
		const bool boundary = run.mBoundary && start != 0 && run.mEnd != used;
		if (!boundary)
			for (int k = start; k < run.mEnd; k += 3)
				if (aElements.mData[k] == ELEMENT_Q)
					aElements.mData[k + 1] = 0;
		start = run.mEnd;
	}
	// s and m inside a phrase: anything but a pause with frames or the end of the text follows them.
	for (int k = 0; k < used; k += 3)
	{
		if (aElements.mData[k] != ELEMENT_S && aElements.mData[k] != ELEMENT_M)
			continue;
		int next = k + 3;
		while (next < used && aElements.mData[next] == ELEMENT_Q && aElements.mData[next + 1] == 0)
			next += 3;
		if (next < used && !isSilenceElement(aElements.mData[next]))
			aElements.mData[k + 1] = (unsigned char)((aElements.mData[k + 1] * PHRASE_INTERNAL_PERCENT + 50) / 100);
	}
}
} // namespace Cantabo

// Segment durations by context: the element triples that phonemesToElements made, retimed by the
// rules of connected English speech.
#pragma once

#include "cantabo_speech_elements.h"

namespace Cantabo
{
class GrowableByteArray;

// The longest an element lasts once retimed: the rules together lengthen an element to less than
// twice its row.
constexpr unsigned int SPEECH_TIMED_MAX_FRAMES = SPEECH_ELEMENT_MAX_FRAMES * 2;

// Rewrites the frame counts of the element triples in aElements: the word pauses inside a phrase,
// before the first word and after the last take no frames; those at a phrase boundary within the
// text (punctuation) keep theirs; an s or m inside a phrase is shortened; a vowel is lengthened or
// shortened by the consonant after it; the last syllable of a phrase is lengthened.
void applyTimingRules(GrowableByteArray &aElements);
} // namespace Cantabo

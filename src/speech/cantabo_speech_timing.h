// Segment durations by context: the element triples that phonemesToElements made, retimed by the
// rules of connected English speech.
#pragma once

#include "cantabo_speech_elements.h"

namespace Cantabo
{
class GrowableByteArray;

// The longest an element lasts once retimed: no rule lengthens an element by more than half its row.
constexpr unsigned int SPEECH_TIMED_MAX_FRAMES = SPEECH_ELEMENT_MAX_FRAMES * 3 / 2;

// Rewrites the frame counts of the element triples in aElements: the word pauses inside a phrase,
// before the first word and after the last take no frames; those at a phrase boundary within the
// text (punctuation) keep theirs; an s or m inside a phrase is shortened; a vowel is lengthened or
// shortened by the consonant after it.
void applyTimingRules(GrowableByteArray &aElements);
} // namespace Cantabo

// Segment durations by context: the element triples that phonemesToElements made, retimed by the
// rules of connected English speech.
#pragma once

namespace Cantabo
{
class GrowableByteArray;

// Rewrites the frame counts of the element triples in aElements: the word pauses inside a phrase,
// before the first word and after the last take no frames; those at a phrase boundary within the
// text (punctuation) keep theirs; an s or m inside a phrase is shortened.
void applyTimingRules(GrowableByteArray &aElements);
} // namespace Cantabo

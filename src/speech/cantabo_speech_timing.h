// Segment durations by context: the element triples that phonemesToElements made, retimed by the
// rules of connected English speech.
#pragma once

namespace Cantabo
{
class GrowableByteArray;

// Rewrites the frame counts of the element triples in aElements: the word pauses inside a phrase
// take no frames, those at its boundaries (punctuation, the ends of the text) keep theirs.
void applyTimingRules(GrowableByteArray &aElements);
} // namespace Cantabo

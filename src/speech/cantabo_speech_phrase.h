// Phrases in the element triples that setText makes: each word ends with two word pauses, a comma,
// colon or bracket adds a third, and a sentence ends with the end element. A run of three pauses or
// more, or one that holds the end element, is therefore a phrase boundary.
#pragma once

#include "cantabo_speech_elements.h"

namespace Cantabo
{
constexpr int PHRASE_BOUNDARY_PAUSES = 3;

inline bool isSilenceElement(unsigned char aElement)
{
	return aElement == ELEMENT_Q || aElement == ELEMENT_END;
}

// A run of silent triples.
struct SilenceRun
{
	int mEnd;          // the byte offset just after the run
	bool mEndElement;  // the run holds the end element: a sentence ends here
	bool mBoundary;    // the run ends a phrase: the end element, or enough pauses
};

// The run of silent triples that starts at the byte offset aAt of aData (aUsed bytes of whole
// triples); empty when the triple there is not silent.
inline SilenceRun silenceRunAt(const unsigned char *aData, int aAt, int aUsed)
{
	SilenceRun run{aAt, false, false};
	int pauses = 0;
	for (; run.mEnd < aUsed && isSilenceElement(aData[run.mEnd]); run.mEnd += 3)
	{
		pauses += aData[run.mEnd] == ELEMENT_Q;
		run.mEndElement = run.mEndElement || aData[run.mEnd] == ELEMENT_END;
	}
	run.mBoundary = run.mEndElement || pauses >= PHRASE_BOUNDARY_PAUSES;
	return run;
}
} // namespace Cantabo

// Intrusive doubly linked lists of live objects (engines, sources, filters), so that an object
// going away can find the others that refer to it. The caller holds the list's lock.
#pragma once

namespace Cantabo
{
// Puts aItem at the front of the list that starts at aHead.
template <class T> void liveListInsert(T *&aHead, T *aItem, T *T::*aNext, T *T::*aPrev)
{
	aItem->*aNext = aHead;
	aItem->*aPrev = nullptr;
	if (aHead)
		aHead->*aPrev = aItem;
	aHead = aItem;
}

// Takes aItem out of the list that starts at aHead.
template <class T> void liveListRemove(T *&aHead, T *aItem, T *T::*aNext, T *T::*aPrev)
{
	if (aItem->*aPrev)
		(aItem->*aPrev)->*aNext = aItem->*aNext;
	else
		aHead = aItem->*aNext;
	if (aItem->*aNext)
		(aItem->*aNext)->*aPrev = aItem->*aPrev;
	aItem->*aNext = aItem->*aPrev = nullptr;
}
} // namespace Cantabo

// Intrusive doubly linked lists of live objects (engines, sources, filters), so that an object
// going away can find the others that refer to it.
#pragma once

#include <mutex>

namespace Cantabo
{
// The list of live T, linked through T's aNext and aPrev fields and guarded by a Lock. Objects put
// themselves in when they are made and take themselves out when they go.
template <class T, class Lock, T *T::*aNext, T *T::*aPrev> class LiveList
{
public:
	// The one list of its kind, made on first use, so that objects built before main find it ready.
	static LiveList &instance()
	{
		static LiveList list;
		return list;
	}

	void insert(T *aItem)
	{
		std::lock_guard<Lock> guard(mLock);
		aItem->*aNext = mFirst;
		aItem->*aPrev = nullptr;
		if (mFirst)
			mFirst->*aPrev = aItem;
		mFirst = aItem;
	}

	void remove(T *aItem)
	{
		std::lock_guard<Lock> guard(mLock);
		if (aItem->*aPrev)
			(aItem->*aPrev)->*aNext = aItem->*aNext;
		else
			mFirst = aItem->*aNext;
		if (aItem->*aNext)
			(aItem->*aNext)->*aPrev = aItem->*aPrev;
		aItem->*aNext = aItem->*aPrev = nullptr;
	}

	// Calls aVisit(item) for every live item, holding the lock throughout; aVisit must not add or
	// remove items unless the Lock is recursive and it leaves the links it walks intact.
	template <class Visit> void forEach(Visit aVisit)
	{
		std::lock_guard<Lock> guard(mLock);
		for (T *item = mFirst; item; item = item->*aNext)
			aVisit(item);
	}

	// True while aItem is in the list.
	bool contains(const T *aItem)
	{
		bool found = false;
		forEach([&](T *aLive) { found = found || aLive == aItem; });
		return found;
	}

private:
	LiveList() = default;
	Lock mLock;
	T *mFirst = nullptr;
};
} // namespace Cantabo

/*
 * Tallies the heap allocations and frees one thread makes between start() and stop(). The replaced
 * allocation functions call note() or noteFree() before passing the request on, and these add to a
 * tally only while counting is on and the caller is the thread that called start(). Normally the C
 * malloc family is replaced and forwards to glibc's __libc_ functions; under a sanitizer the C++
 * operators are replaced instead and forward to std::malloc and std::free.
 */
#include "cantabo_heap_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CANTABO_REPLACE_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// The feature test sits in a nested #if because a preprocessor without __has_feature could not
// parse the call in the same condition as defined().
#define CANTABO_REPLACE_MALLOC 0
#endif
#endif
#ifndef CANTABO_REPLACE_MALLOC
#define CANTABO_REPLACE_MALLOC 1
#endif

namespace
{
std::atomic<bool> gCounting{false};
pthread_t gCountingThread; // written before gCounting is set
std::atomic<unsigned long> gCalls{0};
std::atomic<unsigned long> gFrees{0};

inline bool counting()
{
	// The acquire load pairs with the release store in start(): a thread that sees true also sees
	// the thread id written before it.
	return gCounting.load(std::memory_order_acquire) && pthread_equal(pthread_self(), gCountingThread);
}

inline void note()
{
	if (counting())
		gCalls.fetch_add(1, std::memory_order_relaxed);
}

inline void noteFree(void *aPointer)
{
	// Freeing a null pointer releases nothing, so it is not counted.
	if (aPointer && counting())
		gFrees.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace CantaboTest
{
namespace HeapCounter
{
void start()
{
	gCalls = 0;
	gFrees = 0;
	gCountingThread = pthread_self();
	gCounting.store(true, std::memory_order_release);
}
unsigned long stop()
{
	// Only the flag changes here; both tallies stay, so frees() can still be read afterwards.
	gCounting = false;
	return gCalls.load();
}
unsigned long frees() { return gFrees.load(); }
bool cAllocationsCounted() { return CANTABO_REPLACE_MALLOC; }
} // namespace HeapCounter
} // namespace CantaboTest

#if CANTABO_REPLACE_MALLOC
// glibc's own entry points stay reachable under these names.
extern "C"
{
	void *__libc_malloc(size_t);
	void *__libc_calloc(size_t, size_t);
	void *__libc_realloc(void *, size_t);
	void *__libc_memalign(size_t, size_t);
	void __libc_free(void *);

	void *malloc(size_t aSize)
	{
		note();
		return __libc_malloc(aSize);
	}
	void *calloc(size_t aCount, size_t aSize)
	{
		note();
		return __libc_calloc(aCount, aSize);
	}
	void *realloc(void *aPointer, size_t aSize)
	{
		// Counts as one allocation even when the block is resized in place, and an old block
		// released on the way is not added to the frees.
		note();
		return __libc_realloc(aPointer, aSize);
	}
	void *memalign(size_t aAlignment, size_t aSize)
	{
		note();
		return __libc_memalign(aAlignment, aSize);
	}
	int posix_memalign(void **aResult, size_t aAlignment, size_t aSize)
	{
		note();
		// This function reports failure by its return value, and *aResult stays untouched then.
		void *p = __libc_memalign(aAlignment, aSize);
		if (!p)
			return 12; // ENOMEM
		*aResult = p;
		return 0;
	}
	void *aligned_alloc(size_t aAlignment, size_t aSize)
	{
		note();
		return __libc_memalign(aAlignment, aSize);
	}
	void free(void *aPointer)
	{
		noteFree(aPointer);
		__libc_free(aPointer);
	}
}

// operator new reaches the counted malloc.
#else

// The sanitizer owns malloc: count the C++ allocations at operator new, and hand them to malloc so
// that the sanitizer still sees every block.
namespace
{
void *allocate(std::size_t aSize)
{
	note();
	// operator new must not return null for size 0, which malloc(0) may do, so one byte is
	// requested.
	return std::malloc(aSize ? aSize : 1);
}
} // namespace

void *operator new(std::size_t aSize)
{
	void *p = allocate(aSize);
	if (!p)
		throw std::bad_alloc();
	return p;
}
void *operator new[](std::size_t aSize) { return operator new(aSize); }
void *operator new(std::size_t aSize, const std::nothrow_t &) noexcept { return allocate(aSize); }
void *operator new[](std::size_t aSize, const std::nothrow_t &) noexcept { return allocate(aSize); }
#pragma GCC diagnostic ignored "-Wmismatched-new-delete" // every form here allocates with malloc
namespace
{
void release(void *aPointer)
{
	noteFree(aPointer);
	std::free(aPointer);
}
} // namespace
void operator delete(void *aPointer) noexcept { release(aPointer); }
void operator delete[](void *aPointer) noexcept { release(aPointer); }
void operator delete(void *aPointer, std::size_t) noexcept { release(aPointer); }
void operator delete[](void *aPointer, std::size_t) noexcept { release(aPointer); }
void operator delete(void *aPointer, const std::nothrow_t &) noexcept { release(aPointer); }
void operator delete[](void *aPointer, const std::nothrow_t &) noexcept { release(aPointer); }
#endif

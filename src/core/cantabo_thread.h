// Thin layer over POSIX threads used by the engine and the output backend; the annotations that let
// clang's thread-safety analysis check who may touch what are in cantabo_thread_annotations.h.
#pragma once

// Lock order, the one place it is written down:
//   1. the process-wide list of live sources (recursive; a source stopping walks it and calls the
//      queue hooks with no audio mutex held),
//   2. one engine's audio mutex.
// The process-wide list of live engines is taken with nothing else held and calls out with it held
// only to functions that take nothing but an audio mutex. No thread ever holds the audio mutexes of
// two engines at once: code that moves a source from one engine to another lets go of the first
// before it takes the second. Filters and sources have no locks of their own.

#include "cantabo_thread_annotations.h"

namespace Cantabo
{
namespace Thread
{
typedef void (*threadFunction)(void *aParam);
struct MutexData;
struct ThreadData;
typedef MutexData *MutexHandle;
typedef ThreadData *ThreadHandle;

MutexHandle createMutex();          // non-recursive, error-checking; null if it cannot be made
void destroyMutex(MutexHandle aMutex); // null is ignored
// Both report false, changing nothing, when the calling thread already holds the mutex (lock) or
// does not hold it (unlock): the engine turns that into an invariant failure instead of a deadlock.
bool lockMutex(MutexHandle aMutex);    // null is ignored (true)
bool unlockMutex(MutexHandle aMutex);  // null is ignored (true)

// A mutex handle as a capability the analysis can follow. It may be empty (no mutex made yet):
// locking an empty one does nothing, as for a null handle.
class CANTABO_CAPABILITY("mutex") Mutex
{
public:
	Mutex() = default;
	~Mutex() { destroy(); }
	Mutex(const Mutex &) = delete;
	Mutex &operator=(const Mutex &) = delete;

	bool create(); // false, leaving it empty, when no mutex can be made
	void destroy();
	bool exists() const { return mHandle != nullptr; }
	// Results as lockMutex and unlockMutex.
	bool lock() CANTABO_ACQUIRE();
	bool unlock() CANTABO_RELEASE();

private:
	MutexHandle mHandle = nullptr;
};

// Starts a thread that calls aFunc(aParam) once; null if it cannot be started.
ThreadHandle createThread(threadFunction aFunc, void *aParam);
void wait(ThreadHandle aThread);    // waits until the thread has ended
void release(ThreadHandle aThread); // frees the handle
// Asks for SCHED_FIFO at aPriority for the thread; 0 when granted, else the errno value of the refusal
// (EPERM without the right to it, EINVAL for a priority the system does not have).
int setRealtimePriority(ThreadHandle aThread, int aPriority);
void sleep(int aMilliseconds);      // values of 1000 or more are taken as milliseconds too
} // namespace Thread
} // namespace Cantabo

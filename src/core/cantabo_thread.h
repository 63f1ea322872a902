// Thin layer over POSIX threads used by the engine and the output backend, and the annotations that
// let clang's thread-safety analysis check who may touch what.
#pragma once

// Lock order, the one place it is written down:
//   1. the process-wide list of live sources (recursive; a source stopping walks it and calls the
//      queue hooks with no audio mutex held),
//   2. one engine's audio mutex.
// The process-wide list of live engines is taken with nothing else held and calls out with it held
// only to functions that take nothing but an audio mutex. No thread ever holds the audio mutexes of
// two engines at once: code that moves a source from one engine to another lets go of the first
// before it takes the second. Filters and sources have no locks of their own.
//
// Annotations (clang's -Wthread-safety checks them; other compilers see nothing):
//   CANTABO_GUARDED_BY(m)                the field is read and written only with m held
//   CANTABO_REQUIRES(m)                  the caller holds m
//   CANTABO_ACQUIRE / CANTABO_RELEASE    the function takes / lets go of m
//   CANTABO_AUDIO_THREAD                 the function runs on the audio thread (inside mix): it
//                                        allocates nothing, blocks on nothing but the audio mutex and
//                                        prints nothing
#if defined(__clang__)
#define CANTABO_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define CANTABO_THREAD_ATTRIBUTE(x)
#endif
#define CANTABO_CAPABILITY(x) CANTABO_THREAD_ATTRIBUTE(capability(x))
#define CANTABO_SCOPED_CAPABILITY CANTABO_THREAD_ATTRIBUTE(scoped_lockable)
#define CANTABO_GUARDED_BY(x) CANTABO_THREAD_ATTRIBUTE(guarded_by(x))
#define CANTABO_PT_GUARDED_BY(x) CANTABO_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define CANTABO_REQUIRES(...) CANTABO_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define CANTABO_EXCLUDES(...) CANTABO_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define CANTABO_ACQUIRE(...) CANTABO_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define CANTABO_RELEASE(...) CANTABO_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define CANTABO_ASSERT_CAPABILITY(x) CANTABO_THREAD_ATTRIBUTE(assert_capability(x))
#define CANTABO_NO_THREAD_SAFETY_ANALYSIS CANTABO_THREAD_ATTRIBUTE(no_thread_safety_analysis)
#define CANTABO_AUDIO_THREAD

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

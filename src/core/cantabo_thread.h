// Thin layer over POSIX threads used by the engine and the output backend.
#pragma once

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

// Starts a thread that calls aFunc(aParam) once; null if it cannot be started.
ThreadHandle createThread(threadFunction aFunc, void *aParam);
void wait(ThreadHandle aThread);    // waits until the thread has ended
void release(ThreadHandle aThread); // frees the handle
void sleep(int aMilliseconds);      // values of 1000 or more are taken as milliseconds too
} // namespace Thread
} // namespace Cantabo

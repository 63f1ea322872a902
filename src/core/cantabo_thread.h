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

MutexHandle createMutex();          // non-recursive, default attributes
void destroyMutex(MutexHandle aMutex); // null is ignored
void lockMutex(MutexHandle aMutex);    // null is ignored
void unlockMutex(MutexHandle aMutex);  // null is ignored

// Starts a thread that calls aFunc(aParam) once; null if it cannot be started.
ThreadHandle createThread(threadFunction aFunc, void *aParam);
void wait(ThreadHandle aThread);    // waits until the thread has ended
void release(ThreadHandle aThread); // frees the handle
void sleep(int aMilliseconds);      // values of 1000 or more are taken as milliseconds too
} // namespace Thread
} // namespace Cantabo

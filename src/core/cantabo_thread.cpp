/*
 * Wraps pthread mutexes and threads in heap-allocated handles and reports failure by return value.
 * Mutex owns one handle and forwards to the free functions, which treat a null mutex as nothing to
 * do. A new thread receives its function and argument in a separate record, so the caller's handle
 * and that record have independent lifetimes. Call wait before release, since release only frees
 * the handle's memory and neither stops nor joins the thread.
 */
#include "cantabo_thread.h"

#include <cerrno>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace Cantabo
{
namespace Thread
{
struct MutexData
{
	pthread_mutex_t mMutex;
};

struct ThreadData
{
	pthread_t mThread;
};

namespace
{
// What the new thread runs; owned by the thread once it has started.
struct StartRecord
{
	threadFunction mFunc;
	void *mParam;
};

void *threadEntry(void *aRecord)
{
	StartRecord *record = static_cast<StartRecord *>(aRecord);
	record->mFunc(record->mParam);
	delete record;
	return nullptr;
}
} // namespace

MutexHandle createMutex()
{
	MutexData *m = new (std::nothrow) MutexData;
	if (!m)
		return nullptr;
	// Error-checking, so that a thread taking the mutex it already holds is told so instead of
	// deadlocking; otherwise it behaves as a default mutex.
	pthread_mutexattr_t attr;
	pthread_mutexattr_init(&attr);
	pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
	int err = pthread_mutex_init(&m->mMutex, &attr);
	pthread_mutexattr_destroy(&attr);
	if (err != 0)
	{
		delete m;
		return nullptr;
	}
	return m;
}

void destroyMutex(MutexHandle aMutex)
{
	if (!aMutex)
		return;
	pthread_mutex_destroy(&aMutex->mMutex);
	delete aMutex;
}

bool lockMutex(MutexHandle aMutex)
{
	if (!aMutex)
		return true;
	// The error-checking type returns EDEADLK to a thread that already owns the mutex.
	return pthread_mutex_lock(&aMutex->mMutex) != EDEADLK;
}

bool unlockMutex(MutexHandle aMutex)
{
	if (!aMutex)
		return true;
	return pthread_mutex_unlock(&aMutex->mMutex) == 0;
}

bool Mutex::create()
{
	// Frees any earlier mutex first, so no thread may hold or await it here.
	destroy();
	mHandle = createMutex();
	return mHandle != nullptr;
}

void Mutex::destroy()
{
	destroyMutex(mHandle);
	// Cleared so that the destructor, or a second destroy, frees nothing twice.
	mHandle = nullptr;
}

bool Mutex::lock() CANTABO_NO_THREAD_SAFETY_ANALYSIS
{
	return lockMutex(mHandle);
}

bool Mutex::unlock() CANTABO_NO_THREAD_SAFETY_ANALYSIS
{
	return unlockMutex(mHandle);
}

ThreadHandle createThread(threadFunction aFunc, void *aParam)
{
	StartRecord *record = new (std::nothrow) StartRecord{aFunc, aParam};
	ThreadData *thread = new (std::nothrow) ThreadData;
	if (!record || !thread || pthread_create(&thread->mThread, nullptr, threadEntry, record) != 0)
	{
		// No thread started, so both allocations still belong here; deleting a null one is
		// harmless.
		delete record;
		delete thread;
		return nullptr;
	}
	return thread;
}

void wait(ThreadHandle aThread)
{
	if (aThread)
		pthread_join(aThread->mThread, nullptr);
}

void release(ThreadHandle aThread) { delete aThread; }

int setRealtimePriority(ThreadHandle aThread, int aPriority)
{
	if (!aThread)
		return EINVAL;
	struct sched_param param = {};
	param.sched_priority = aPriority;
	return pthread_setschedparam(aThread->mThread, SCHED_FIFO, &param);
}

void sleep(int aMilliseconds)
{
	if (aMilliseconds <= 0)
		return;
	struct timespec ts;
	ts.tv_sec = aMilliseconds / 1000;
	// The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
	ts.tv_nsec = (long)(aMilliseconds % 1000) * 1000000L;
	// An interrupting signal leaves the remaining time in ts, so each retry sleeps only the rest.
	while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
	{
	}
}
} // namespace Thread
} // namespace Cantabo

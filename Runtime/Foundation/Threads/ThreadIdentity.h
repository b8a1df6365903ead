#pragma once
// Which thread is running: the identifier type and the main thread's identifier. The
// allocators, the memory manager and logging ask whether they run on the main thread without
// needing the Thread class above them; Thread::mainThreadId names the same record.
#include <pthread.h>

typedef pthread_t ThreadId;

// The main thread: recorded during static initialisation (ThreadIdentity.cpp) and again at
// engine start-up.
extern ThreadId g_MainThreadId;

inline bool CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), g_MainThreadId) != 0; }

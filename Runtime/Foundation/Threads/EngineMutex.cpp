/*
 * Wraps a recursive pthread mutex whose Lock polls with trylock before it falls back to a blocking
 * wait.
 */
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include <immintrin.h>

EngineMutex::EngineMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

EngineMutex::~EngineMutex() { pthread_mutex_destroy(&m_Mutex); }

void EngineMutex::Lock()
{
    // Spin a little first: most engine locks are held for a few instructions only.
    for (int i = 0; i < kSpinCount; ++i)
    {
        if (pthread_mutex_trylock(&m_Mutex) == 0)
            return;
        _mm_pause();
    }
    pthread_mutex_lock(&m_Mutex);
}

// The owner must unlock once for each successful Lock or TryLock before another thread can get in.
void EngineMutex::Unlock() { pthread_mutex_unlock(&m_Mutex); }

bool EngineMutex::TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

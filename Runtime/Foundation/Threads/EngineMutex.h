#pragma once
// A recursive lock that spins briefly before it blocks (the owning thread may lock again).
#include <pthread.h>

class EngineMutex
{
public:
    enum
    {
        kSpinCount = 200
    };

    EngineMutex();
    ~EngineMutex();
    EngineMutex(const EngineMutex&) = delete;
    EngineMutex& operator=(const EngineMutex&) = delete;

    void Lock();
    void Unlock();
    bool TryLock(); // true when acquired without waiting

    class AutoLock
    {
    public:
        explicit AutoLock(EngineMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        EngineMutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};

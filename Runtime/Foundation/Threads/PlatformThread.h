#pragma once
// The operating-system half of Thread, over pthreads: it starts, names, prioritises and joins
// the thread, and knows nothing of Thread itself. Thread derives from it, so the handle comes
// first in every Thread.
#include <pthread.h>
#include <sys/types.h>
#include <atomic>
#include <cstddef>
#include "Runtime/Foundation/Threads/ThreadIdentity.h"
#include "Runtime/Foundation/Threads/ThreadPriority.h"

class PlatformThread
{
public:
    // The calling thread's identifier (compare with pthread_equal or Thread helpers only).
    static ThreadId GetCurrentThreadID() { return pthread_self(); }

protected:
    typedef void* (*StartFunction)(void* argument);

    PlatformThread() : m_Thread(), m_KernelThreadId(0), m_Priority(kNormalPriority) {}

    // Starts the thread running start(argument) (Thread passes its start wrapper). A stack size
    // of 0 takes the system's default; smaller sizes are raised to the minimum pthreads accepts.
    // False when the system could not create the thread (nothing is started then).
    bool Create(StartFunction start, void* argument, size_t stackSize, int processor);
    // Runs first on the new thread: records the kernel identifier, applies a stored priority
    // other than normal and gives the thread its name (null: none).
    void Enter(const char* name);
    // Runs last on the new thread, once the owner may no longer rely on the kernel identifier.
    void Leave();
    // Waits for the thread to end and releases the handle. From the thread itself it logs an
    // error naming the thread and returns false without waiting; the handle stays for the
    // owner's join.
    bool Join(const char* name);
    // Applies the stored priority to the running thread. Raising a priority needs a privilege
    // the player does not normally have; such a refusal is ignored.
    void UpdatePriority() const;

    bool HasPlatformThread() const { return m_Thread != ThreadId(); }

    pthread_t m_Thread;                  // the handle and identifier; 0 until started
    std::atomic<pid_t> m_KernelThreadId; // the kernel's identifier while the thread runs, else 0
    std::atomic<int> m_Priority;         // a ThreadPriority
};

// The nice value that stands for a thread priority, relative to the process's own.
int GetNiceValueOffsetForPriority(int priority);

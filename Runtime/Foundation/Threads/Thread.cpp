#include "Runtime/Foundation/Threads/Thread.h"
#include <ctime>
#include <cerrno>
#include <cstdint>
#include <sched.h>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/MemoryBarrier.h"

// Static initialisation runs on the main thread; the player records it again at start-up.
ThreadId Thread::mainThreadId = pthread_self();

Thread::Thread()
    : m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(false), m_QuitSignaled(false), m_Priority(kNormalPriority),
      m_Name(nullptr)
{
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_EntryPoint = entry;
    m_UserData = userData;
    m_QuitSignaled.store(false);
    m_Running.store(true);
    if (Create(this, stackSize, processor))
        return true;

    m_Running.store(false);
    ErrorString("Failed to create a thread: the system refused to start it.");
    return false;
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(0);
    thread->Enter(thread);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // Once the running flag is clear the owner may join and destroy the Thread object, so
    // nothing below touches it.
    thread->Leave();
    thread->m_Running.store(false);
    FullMemoryBarrier();
    GetMemoryManager().ThreadCleanup();
    return result;
}

void Thread::SignalQuit()
{
    m_QuitSignaled.store(true);
    FullMemoryBarrier();
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    // A thread cannot wait for itself; it keeps running, so the flag stays set for the owner.
    if (Join(this))
        m_Running.store(false);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (m_Priority.exchange(priority) == priority)
        return;
    if (IsRunning())
        UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    // Negative or sub-millisecond requests only give up the rest of the time slice.
    const int64_t milliseconds = seconds > 0.0 ? static_cast<int64_t>(seconds * 1000.0) : 0;
    if (milliseconds <= 0)
    {
        sched_yield();
        return;
    }
    timespec remaining;
    remaining.tv_sec = static_cast<time_t>(milliseconds / 1000);
    remaining.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

double Thread::GetThreadRunningTime(ThreadId id)
{
    clockid_t clock;
    if (pthread_getcpuclockid(id, &clock) != 0)
        return 0.0;
    timespec time;
    if (clock_gettime(clock, &time) != 0)
        return 0.0;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

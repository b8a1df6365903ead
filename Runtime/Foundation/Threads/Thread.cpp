#include "Runtime/Foundation/Threads/Thread.h"
#include <algorithm>
#include <ctime>
#include <cerrno>
#include <cstdint>
#include <sched.h>
#include <sys/prctl.h>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/MemoryBarrier.h"

Thread::Thread() : m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(false), m_QuitSignaled(false), m_Name(nullptr)
{
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_EntryPoint = entry;
    m_UserData = userData;
    m_QuitSignaled.store(false);
    m_Running.store(true);
    if (Create(&RunThreadWrapper, this, stackSize, processor))
        return true;

    m_Running.store(false);
    ErrorString("Failed to create a thread: the system refused to start it.");
    return false;
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(0);
    thread->Enter(thread->GetName());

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
    if (Join(m_Name))
        m_Running.store(false);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (m_Priority.exchange(priority) == priority)
        return;
    if (IsRunning())
        UpdatePriority();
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

namespace
{
double ToSeconds(const timespec& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}
} // namespace

double Thread::SleepPrecisely(double seconds)
{
    if (!(seconds > 0.0))
        return 0.0;
    thread_local bool slackLowered = false;
    if (!slackLowered)
    {
        prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
        slackLowered = true;
    }
    // A year at most, so the deadline's nanoseconds cannot overflow.
    const int64_t nanoseconds = static_cast<int64_t>(std::min(seconds, 3.2e7) * 1e9);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    timespec deadline = start;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
    deadline.tv_nsec += static_cast<long>(nanoseconds % 1000000000);
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    // An absolute deadline: a signal that interrupts the sleep does not stretch it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
    {
    }
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    return ToSeconds(end) - ToSeconds(start);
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

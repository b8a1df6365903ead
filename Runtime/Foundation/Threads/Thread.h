#pragma once
// A named thread with a priority that runs the memory manager's per-thread set-up around its
// entry function.
#include <pthread.h>
#include <atomic>
#include <cstddef>
#include "Runtime/Foundation/Threads/PlatformThread.h"
#include "Runtime/Foundation/Threads/ThreadIdentity.h"
#include "Runtime/Foundation/Threads/ThreadPriority.h"

class Thread : public PlatformThread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    // The main thread: set during static initialisation and again at engine start-up. The
    // record itself lives in ThreadIdentity.h, where code below threads reads it.
    static inline ThreadId& mainThreadId = g_MainThreadId;

    Thread();
    // Does nothing: the owner joins (WaitForExit) before it lets go of the object.
    ~Thread() {}
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Stores the entry and its data, clears the quit flag, sets the running flag and starts the
    // thread (stack size 0: the default). The processor is not used on this platform. False,
    // with an error logged and the running flag clear, when the thread could not be started.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);

    // The name is not copied: it must outlive the thread. The kernel keeps its first 15 bytes.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitSignaled.load(std::memory_order_acquire); }
    // Lets the entry function report itself finished early (IsRunning turns false); a join
    // still waits for the thread's end.
    void ExternalEarlySetRunningFalse() { m_Running.store(false, std::memory_order_release); }
    // Asks the entry function, which polls IsQuitSignaled, to return.
    void SignalQuit();
    // Optionally signals quit, joins, and clears the running flag. Returns at once when the
    // thread has already finished. Called from the thread itself it logs an error and returns.
    void WaitForExit(bool signalQuit = false);

    // Stored, and applied at once while the thread runs.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return static_cast<ThreadPriority>(m_Priority.load()); }

    // Sleeps the calling thread for seconds * 1000 milliseconds (truncated); 0 or less yields.
    static void Sleep(double seconds);
    // Sleeps the calling thread for the given seconds, to the microsecond rather than the
    // millisecond: an absolute deadline on the monotonic clock, with the thread's timer slack
    // lowered to 1 microsecond on its first call (the kernel would otherwise let a wake-up drift
    // by up to 50 microseconds). Returns the seconds that actually passed, so a caller can learn
    // how late the wake-ups come; 0 or less returns 0 at once.
    static double SleepPrecisely(double seconds);

    static ThreadId GetCurrentThreadID() { return PlatformThread::GetCurrentThreadID(); }
    static bool CurrentThreadIsMainThread() { return ::CurrentThreadIsMainThread(); }
    static bool EqualsCurrentThreadIDForAssert(ThreadId id) { return pthread_equal(pthread_self(), id) != 0; }
    // Processor time (user plus system) the thread has used, in seconds; 0 when it cannot be
    // read. The identifier must be of a thread that has not been joined yet.
    static double GetThreadRunningTime(ThreadId id);
    static void SetCurrentThreadProcessor(int processor) {}

private:
    static void* RunThreadWrapper(void* thread);

    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitSignaled;
    const char* m_Name; // not owned; null for none
};

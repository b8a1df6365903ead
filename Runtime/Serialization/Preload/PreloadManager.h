#pragma once
// Background loading. Operations are queued with the preload manager; its thread "KavriPreload"
// runs their threaded part (Perform) one at a time, highest priority first, while the main thread
// integrates them (awakes what the thread has read) a few milliseconds per frame, in the order in
// which the thread took them.
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Threads/MemoryBarrier.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Serialization/Preload/AsyncOperation.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State
    {
        kQueued = 0,
        kThreadedPartDone = 1,
        kFinished = 2
    };

    PreloadManagerOperation() {}

    bool IsDone() const override { return GetState() == kFinished; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    virtual int GetPriority() const { return m_Priority.load(std::memory_order_relaxed); }
    virtual void SetPriority(int priority) { m_Priority.store(priority, std::memory_order_relaxed); }
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // The threaded part (loading thread).
    virtual void Perform() = 0;
    // One slice of main-thread integration within the budget; true when nothing is left.
    virtual bool IntegrateMainThread(int budgetMilliseconds)
    {
        (void)budgetMilliseconds;
        return true;
    }
    // The operation is retired (main thread).
    virtual void IntegrationComplete() {}
    virtual bool MustCompleteNextFrame() const { return false; }
    // False: the loading thread waits after Perform until the main thread has retired this one.
    virtual bool LoadingThreadMayContinue() const { return true; }

    int GetState() const { return m_State.load(std::memory_order_acquire); }
    // Written after a full fence: the other thread sees everything written before it.
    void SetState(int state)
    {
        FullMemoryBarrier();
        m_State.store(state, std::memory_order_seq_cst);
    }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
    uint64_t GetIntegrationTicks() const { return m_IntegrationTicks; }
    void AddIntegrationTicks(uint64_t ticks) { m_IntegrationTicks += ticks; }

protected:
    ~PreloadManagerOperation() override {}

private:
    std::atomic<int> m_State{kQueued};
    uint64_t m_IntegrationTicks = 0; // high-resolution ticks spent integrating
    std::atomic<int> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};

// The integration budget in milliseconds for a loading-thread priority (2, 4, 10, 50; 4 for any
// other value).
int GetIntegrationBudgetMilliseconds(int threadPriority);

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation, queues it and wakes the thread once.
    void AddToQueue(PreloadManagerOperation* operation);
    // Per frame (main thread): completes everything when an operation must finish next frame,
    // else one integration slice.
    void UpdatePreloading();
    // One integration slice (main thread). Force retires operations even when scene activation is
    // not allowed, and does not start the thread.
    void RunIntegrationStep(bool force);
    // Runs until both lists are empty, with the thread at high priority (main thread).
    void CompleteAllOperations();
    // Stops the thread, finishing what it has taken and cancelling what is still queued.
    void Stop();
    // Stops and deletes the manager.
    static void Destroy();

    // The background loading priority (a ThreadPriority value).
    void SetThreadPriority(int priority) { m_Thread.SetPriority(static_cast<ThreadPriority>(priority)); }
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Operations queued and not yet taken / taken and not yet retired.
    size_t GetQueuedCount();
    size_t GetIntegratingCount();

private:
    static void* ThreadEntry(void* manager);
    void ThreadLoop();
    PreloadManagerOperation* PopNextOperation();

    Thread m_Thread;
    Semaphore* m_WorkSemaphore; // replaced by a fresh one by Stop
    Semaphore m_IntegrationDoneSemaphore;
    EngineMutex m_Mutex;                                   // guards both lists
    dynamic_array<PreloadManagerOperation*> m_Queue;       // not yet taken; one reference each
    dynamic_array<PreloadManagerOperation*> m_Integrating; // taken, in the order taken
    void* m_ScriptingDomain;
};

// The manager, created on first call.
PreloadManager& GetPreloadManager();
// The manager when it exists, else null.
PreloadManager* GetPreloadManagerPtr();
void StopPreloadManagerIfRunning();

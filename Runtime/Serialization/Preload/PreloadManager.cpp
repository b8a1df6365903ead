/*
 * Performs queued operations one at a time on a loading thread and finishes them in steps on the
 * main thread. An operation waits in m_Queue, moves to m_Integrating when the thread takes it, and
 * is retired from the front of that list once it is read, integrated and allowed to activate. The
 * reference taken by AddToQueue travels with it until it is retired or cancelled. m_Mutex guards
 * both lists but is not held while operations run. The thread starts with the first unforced step
 * that finds work, so the manager can be used again after Stop.
 */
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Preload/LoadBatchHooks.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;

const size_t kPreloadThreadTempAllocatorSize = 262144;
const size_t kPreloadThreadStackSize = 131072;
const double kCompletionPollSeconds = 0.01;
// Stopping waits only for a thread already told to quit: it looks again far sooner.
const double kStopPollSeconds = 0.0002;
}

int GetIntegrationBudgetMilliseconds(int threadPriority)
{
    switch (threadPriority)
    {
        case kLowPriority: return 2;
        case kBelowNormalPriority: return 4;
        case kNormalPriority: return 10;
        case kHighPriority: return 50;
        default: return 4;
    }
}

PreloadManager::PreloadManager()
    : m_WorkSemaphore(KAVRI_NEW(Semaphore, kMemManager)(0, Semaphore::kDefaultMaximumCount)),
      m_IntegrationDoneSemaphore(0, Semaphore::kDefaultMaximumCount), m_Queue(kMemDynamicArray),
      m_Integrating(kMemDynamicArray), m_ScriptingDomain(nullptr)
{
    m_Thread.SetName("KavriPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
    KAVRI_DELETE(m_WorkSemaphore, kMemManager);
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    operation->Retain();
    {
        EngineMutex::AutoLock lock(m_Mutex);
        m_Queue.push_back(operation);
    }
    // Signaled after the push, so the thread it wakes can find the operation.
    m_WorkSemaphore->Signal();
}

size_t PreloadManager::GetQueuedCount()
{
    EngineMutex::AutoLock lock(m_Mutex);
    return m_Queue.size();
}

size_t PreloadManager::GetIntegratingCount()
{
    EngineMutex::AutoLock lock(m_Mutex);
    return m_Integrating.size();
}

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->ThreadLoop();
    return nullptr;
}

PreloadManagerOperation* PreloadManager::PopNextOperation()
{
    EngineMutex::AutoLock lock(m_Mutex);
    if (m_Queue.empty())
        return nullptr;
    size_t best = 0;
    int bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->GetPriority();
        // Strictly greater keeps the earliest of equal priorities: 0, 2, 2 picks index 1.
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + best);
    // Listed before Perform begins, so the main thread can integrate its objects while the rest
    // are still being read.
    m_Integrating.push_back(operation);
    return operation;
}

void PreloadManager::ThreadLoop()
{
    GetMemoryManager().ThreadTempAllocatorResize(kPreloadThreadTempAllocatorSize);
    if (m_ScriptingDomain != nullptr)
        GetScriptingHost().AttachLoadingThread(m_ScriptingDomain);
    m_ScriptingDomain = nullptr;

    for (;;)
    {
        m_WorkSemaphore->WaitForSignal();
        // Checked before anything is popped, so operations still queued at a quit are left for
        // Stop to cancel.
        if (m_Thread.IsQuitSignaled())
            break;

        if (PreloadManagerOperation* operation = PopNextOperation())
        {
            operation->Perform();
            const bool mayContinue = operation->LoadingThreadMayContinue();
            operation->SetState(PreloadManagerOperation::kThreadedPartDone);
            // The operation may be retired and released by the main thread from here on.
            if (!mayContinue)
                m_IntegrationDoneSemaphore.WaitForSignal();
        }
        GetMemoryManager().ThreadTempFrameMaintenance();
    }

    GetScriptingHost().DetachLoadingThread();
}

void PreloadManager::RunIntegrationStep(bool force)
{
    if (!m_Thread.IsRunning() && !force)
    {
        bool queued;
        {
            EngineMutex::AutoLock lock(m_Mutex);
            queued = !m_Queue.empty();
        }
        if (queued)
        {
            // Set before the thread starts, because ThreadLoop reads the domain to attach itself
            // and then clears it.
            m_ScriptingDomain = GetScriptingHost().GetCurrentDomain();
            m_Thread.Run(&PreloadManager::ThreadEntry, this, kPreloadThreadStackSize);
        }
    }

    // Keep the work of the current load batch moving (procedural materials uploading what they
    // generated); a forced step comes from Stop, which drops what is still queued.
    UpdateLoadBatchWhileNotDone(force);

    PreloadManagerOperation* operation;
    {
        EngineMutex::AutoLock lock(m_Mutex);
        if (m_Integrating.empty() || m_Integrating[0] == nullptr)
            return;
        operation = m_Integrating[0];
    }

    // Must be read before integrating. If the reading was already done here, no ID can arrive
    // after the queue is found empty; read afterwards, the thread could push its last IDs in
    // between, and they would be dropped on completion.
    const bool threadedPartDone = operation->GetState() == PreloadManagerOperation::kThreadedPartDone;
    const TimeTicks start = GetHighResolutionTicks();
    // The budget follows the loading thread's priority: 4 ms at below normal, 50 ms while
    // CompleteAllOperations raises it to high.
    const int budget = GetIntegrationBudgetMilliseconds(m_Thread.GetPriority());
    const bool integrated = operation->IntegrateMainThread(budget);
    operation->AddIntegrationTicks(ElapsedHighResolutionTicks(start));
    if (!integrated)
        return;

    const bool activationAllowed = operation->GetAllowSceneActivation() || force;
    if (!threadedPartDone || !activationAllowed)
        return;

    {
        EngineMutex::AutoLock lock(m_Mutex);
        // The loading thread only appends to this list, so the front is still the operation
        // handled above.
        m_Integrating.erase(m_Integrating.begin());
    }
    operation->IntegrationComplete();
    // Comes after IntegrationComplete, so the waiting loading thread takes its next operation only
    // when that work is over.
    if (!operation->LoadingThreadMayContinue())
        m_IntegrationDoneSemaphore.Signal();
    operation->SetState(PreloadManagerOperation::kFinished);
    operation->InvokeObjectCallbackOnce();
    // Gives up the reference taken by AddToQueue. It may be the last one, so the operation is not
    // touched after this.
    operation->Release();
}

void PreloadManager::UpdatePreloading()
{
    // A single operation that must complete, queued or integrating, makes the call finish all of
    // them.
    bool mustComplete = false;
    {
        EngineMutex::AutoLock lock(m_Mutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_Integrating)
            mustComplete = mustComplete || (operation != nullptr && operation->MustCompleteNextFrame());
    }
    if (mustComplete)
        CompleteAllOperations();
    else
        RunIntegrationStep(false);
}

void PreloadManager::CompleteAllOperations()
{
    const ThreadPriority previous = m_Thread.GetPriority();
    m_Thread.SetPriority(kHighPriority);
    for (;;)
    {
        {
            EngineMutex::AutoLock lock(m_Mutex);
            if (m_Queue.empty() && m_Integrating.empty())
                break;
        }
        // An unforced step can start the thread and respects scene activation, so the loop ends
        // only once activation is allowed for each operation.
        RunIntegrationStep(false);
        Thread::Sleep(kCompletionPollSeconds);
    }
    m_Thread.SetPriority(previous);
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    // Wakes a thread waiting for work; the quit flag is already set, so it leaves its loop instead
    // of taking an operation.
    m_WorkSemaphore->Signal();

    for (;;)
    {
        bool integratingEmpty;
        {
            EngineMutex::AutoLock lock(m_Mutex);
            integratingEmpty = m_Integrating.empty() || m_Integrating[0] == nullptr;
        }
        // Both are needed: a thread held by an operation it may not continue past exits only after
        // a step here retires that operation.
        if (!m_Thread.IsRunning() && integratingEmpty)
            break;
        // Forced steps retire what the thread has taken, even without scene activation.
        RunIntegrationStep(true);
        Thread::Sleep(kStopPollSeconds);
    }

    m_Thread.WaitForExit();
    // Work signals left by cancelled operations go with the old semaphore, so a thread started
    // later does not wake for them.
    KAVRI_DELETE(m_WorkSemaphore, kMemManager);
    m_WorkSemaphore = KAVRI_NEW(Semaphore, kMemManager)(0, Semaphore::kDefaultMaximumCount);

    dynamic_array<PreloadManagerOperation*> cancelled(kMemDynamicArray);
    {
        EngineMutex::AutoLock lock(m_Mutex);
        cancelled.swap(m_Queue);
        m_ScriptingDomain = nullptr;
    }
    for (PreloadManagerOperation* operation : cancelled)
    {
        // A cancelled operation gets only this callback: it is neither performed nor marked
        // finished. The callbacks run outside the lock, on a list already detached from the
        // manager.
        operation->InvokeUserDataCallbackOnce();
        operation->Release();
    }
}

void PreloadManager::Destroy()
{
    if (s_PreloadManager == nullptr)
        return;
    PreloadManager* manager = s_PreloadManager;
    // Stopped while still registered, so a callback that asks for the manager gets this one
    // instead of creating another.
    manager->Stop();
    s_PreloadManager = nullptr;
    KAVRI_DELETE(manager, kMemManager);
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = KAVRI_NEW(PreloadManager, kMemManager)();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr() { return s_PreloadManager; }

void StopPreloadManagerIfRunning()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

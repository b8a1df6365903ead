/*
 * Runs one task on a fixed set of persistent threads and returns when all have finished it. A run
 * stores the task in each worker and signals its start semaphore; the thread calls it with its own
 * index, clears it and signals done. The semaphores order all access to the task pointer, so two
 * runs must not overlap.
 */
#include "Runtime/GI/GIWorkerThreadGroup.h"
#include <algorithm>
#include <atomic>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

struct GIWorkerThreadGroup::Worker
{
    Thread thread;
    int index = 0;
    const std::function<void(int)>* task = nullptr; // set by the run, cleared by the thread
    Semaphore start{0, Semaphore::kDefaultMaximumCount};
    Semaphore done{0, Semaphore::kDefaultMaximumCount};
    std::atomic<int> finished{0};
};

GIWorkerThreadGroup::GIWorkerThreadGroup(int threadCount) { CreateThreads(std::max(threadCount, 1)); }

GIWorkerThreadGroup::~GIWorkerThreadGroup() { DestroyThreads(); }

void GIWorkerThreadGroup::CreateThreads(int threadCount)
{
    DestroyThreads();
    printf_console("Setting up %d worker threads for Enlighten.\n", threadCount);
    for (int i = 0; i < threadCount; ++i)
    {
        auto worker = std::make_unique<Worker>();
        worker->index = i;
        worker->thread.SetName("EnlightenWorker");
        Worker* started = worker.get();
        // The worker is held by pointer, so the address its thread keeps stays valid when the
        // vector grows.
        m_Workers.push_back(std::move(worker));
        if (!started->thread.Run(&GIWorkerThreadGroup::ThreadBody, started))
        {
            // A group must have threads to run on: the one that did not start leaves the group.
            m_Workers.pop_back();
            break;
        }
    }
}

void GIWorkerThreadGroup::DestroyThreads()
{
    for (const std::unique_ptr<Worker>& worker : m_Workers)
    {
        // Quit is set before the wake-up: in the other order a thread could wake, see no quit,
        // wait again and never exit.
        worker->thread.SignalQuit();
        worker->start.Signal();
        worker->thread.WaitForExit();
    }
    m_Workers.clear();
}

void* GIWorkerThreadGroup::ThreadBody(void* data)
{
    Worker& worker = *static_cast<Worker*>(data);
    worker.thread.SetPriority(kBelowNormalPriority);
    printf_console("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(Thread::GetCurrentThreadID()),
                   int(worker.thread.GetPriority()));
    for (;;)
    {
        worker.start.WaitForSignal();
        if (worker.thread.IsQuitSignaled())
            break;
        if (worker.task != nullptr)
            (*worker.task)(worker.index);
        // Cleared before done is signalled, since afterwards the next run may already have stored
        // its task here.
        worker.task = nullptr;
        worker.finished.fetch_add(1, std::memory_order_relaxed);
        worker.done.Signal();
    }
    return nullptr;
}

void GIWorkerThreadGroup::RunOnAllThreads(const std::function<void(int)>& task)
{
    if (m_Workers.empty())
    {
        // No thread started: the caller runs the one task itself rather than lose it.
        task(0);
        return;
    }
    for (const std::unique_ptr<Worker>& worker : m_Workers)
    {
        worker->task = &task;
        worker->start.Signal();
    }
    // The workers hold only the address of the caller's function, so the run must outlast the last
    // call.
    for (const std::unique_ptr<Worker>& worker : m_Workers)
        worker->done.WaitForSignal();
}

int GIWorkerThreadGroup::GetFinishedTaskCount() const
{
    int count = 0;
    for (const std::unique_ptr<Worker>& worker : m_Workers)
        count += worker->finished.load(std::memory_order_relaxed);
    // Three runs on four threads give 12; a task the caller ran itself is not counted.
    return count;
}

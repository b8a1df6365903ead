#pragma once
// The GI kit's worker threads: a group of persistent threads named "EnlightenWorker", started
// once (the console line "Setting up <n> worker threads for Enlighten.") and kept until the group
// is destroyed, which the kit's update hands its work (GIKit::IThreadGroup). Each thread waits on
// its start semaphore, runs the task it was given at below-normal priority, and releases its done
// semaphore; a run returns once every thread has released its own.
//
// RunOnAllThreads is called from one thread at a time: the kit's worker thread, running the kit's
// update while the main thread waits for it.
#include <functional>
#include <memory>
#include <vector>
#include "External/GIKit/GIKitThreads.h"

class Semaphore;
class Thread;

class GIWorkerThreadGroup : public GIKit::IThreadGroup
{
public:
    // Starts threadCount threads (at least 1).
    explicit GIWorkerThreadGroup(int threadCount);
    ~GIWorkerThreadGroup() override;
    GIWorkerThreadGroup(const GIWorkerThreadGroup&) = delete;
    GIWorkerThreadGroup& operator=(const GIWorkerThreadGroup&) = delete;

    int GetThreadCount() const override { return int(m_Workers.size()); }
    void RunOnAllThreads(const std::function<void(int)>& task) override;
    // How many tasks the threads have finished since they started (each run adds the count).
    int GetFinishedTaskCount() const;

private:
    struct Worker;
    void CreateThreads(int threadCount);
    void DestroyThreads();
    static void* ThreadBody(void* worker);

    std::vector<std::unique_ptr<Worker>> m_Workers;
};

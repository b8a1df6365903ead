#pragma once
// Collects jobs into a chain of groups and hands the chain to the process-wide job queue at
// once: one enqueue and one wake-up for many small jobs. The handle of each collected job is
// valid at once (waiting for it runs the job even before the chain is scheduled).
//
//     JobBatchDispatcher dispatcher;  // schedules every max(workers, 1) jobs
//     for (Skin& skin : skins)
//         dispatcher.ScheduleJob(skin.job, SkinJob, &skin, skin.dependency);
//     dispatcher.Flush();
//
// One dispatcher belongs to one thread at a time.
#include "Runtime/Foundation/Jobs/JobTypes.h"

class JobBatchDispatcher
{
public:
    enum
    {
        kNoLimit = -1,          // schedule only on Flush
        kWorkerThreadCount = -2 // schedule every max(worker count, 1) jobs
    };
    enum
    {
        kNoDefaultDependency = 2 // Init flag bit 1: jobs without a dependency get none at all
    };

    explicit JobBatchDispatcher(int flags = 0, int maximumPending = kWorkerThreadCount);
    // Schedules whatever is still pending.
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // Schedules anything pending, then starts over. Other negative maximums mean no limit; 0
    // counts as 1.
    void Init(int flags, int maximumPending);
    // Waits for the group still held in id, adds one job to the chain and stores its handle in
    // id; schedules the chain when the pending count reaches the maximum. Without a process-wide
    // queue the job runs at once and id stays empty.
    void ScheduleJob(JobGroupID& id, JobFunc* function, void* userData, JobGroupID dependency = JobGroupID());
    // Schedules the pending chain.
    void Flush();

    int GetPendingCount() const { return m_PendingCount; }
    int GetMaximumPending() const { return m_MaximumPending; }

private:
    JobGroup* m_First; // the pending chain, first .. last; null when empty
    JobGroup* m_Last;
    JobGroupID m_DefaultDependency; // for jobs scheduled without a dependency
    int m_MaximumPending;           // a positive count
    int m_PendingCount;
};

/*
 * Jobs gather in a linked chain of one-job groups that enters the queue in one call. ScheduleJob
 * appends behind m_Last and counts. Flush, reached by a full count, Init or the destructor,
 * schedules the chain and empties it.
 */
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include <algorithm>
#include <climits>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"

JobBatchDispatcher::JobBatchDispatcher(int flags, int maximumPending)
    : m_First(nullptr), m_Last(nullptr), m_MaximumPending(1), m_PendingCount(0)
{
    // Init flushes first, so the chain pointers must already be null here.
    Init(flags, maximumPending);
}

JobBatchDispatcher::~JobBatchDispatcher() { Flush(); }

void JobBatchDispatcher::Init(int flags, int maximumPending)
{
    Flush();
    JobQueue* queue = JobQueueInternal::GetJobQueuePointer();
    if ((flags & kNoDefaultDependency) || queue == nullptr)
        m_DefaultDependency = JobGroupID();
    else
        m_DefaultDependency = queue->GetAnyJobGroupID();

    if (maximumPending == kWorkerThreadCount)
        m_MaximumPending = std::max(GetJobQueueThreadCount(), 1);
    else if (maximumPending < 0)
        m_MaximumPending = INT_MAX;
    else
        m_MaximumPending = std::max(maximumPending, 1);
}

void JobBatchDispatcher::ScheduleJob(JobGroupID& id, JobFunc* function, void* userData, JobGroupID dependency)
{
    SyncJobGroup(id);
    JobQueue* queue = JobQueueInternal::GetJobQueuePointer();
    if (queue == nullptr)
    {
        if (function != nullptr)
            function(userData);
        return;
    }

    JobGroup* group =
        queue->CreateJobBatch(function, userData, dependency.IsValid() ? dependency : m_DefaultDependency, m_Last);
    if (m_First == nullptr)
        m_First = group;
    m_Last = group;
    // Read before Flush can start the job: for a finished job GetJobGroupID would return an empty
    // handle, or that of a later use of the group.
    id = queue->GetJobGroupID(group);
    if (++m_PendingCount >= m_MaximumPending)
        Flush();
}

void JobBatchDispatcher::Flush()
{
    if (m_First != nullptr)
    {
        if (JobQueue* queue = JobQueueInternal::GetJobQueuePointer())
            queue->ScheduleGroups(m_First, m_Last);
    }
    // Scheduled groups may finish and be recycled, so the next job must not link behind the old
    // m_Last.
    m_First = nullptr;
    m_Last = nullptr;
    m_PendingCount = 0;
}

/*
 * Puts handle-based scheduling on top of the job queue. Each scheduling call that has work to
 * place first syncs the output handle, then looks up the process-wide queue, and either runs the
 * work inline or stores the handle of the new group. A handle can instead own a heap block listing
 * several groups, told apart by its version. That block is freed once, by whoever waits for it:
 * SyncJobGroup directly, or a job that takes it over from the handle.
 */
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

// A header followed by capacity handles, in one kMemTempJobAlloc block.
struct alignas(alignof(JobGroupID)) JobGroupList
{
    // Number of handle slots allocated behind the header; count never passes it.
    int capacity;
    int count;

    // The alignas on the struct rounds its size up to the alignment of a handle, so the first slot
    // directly behind the header is aligned.
    JobGroupID* Ids() { return reinterpret_cast<JobGroupID*>(this + 1); }
    // With an 8-byte header and 16-byte handles, a capacity of 5 takes 8 + 5 * 16 = 88 bytes.
    static size_t SizeFor(int capacity) { return sizeof(JobGroupList) + sizeof(JobGroupID) * capacity; }
};

namespace
{
// The version that marks a handle holding a list: odd, so no group version can equal it.
const uint32_t kJobGroupListVersion = 1;

JobGroupList* GetHeldList(const JobGroupID& id)
{
    // The version has to be tested before the cast, since the same pointer field holds a real
    // JobGroup when the version is even.
    if (id.group == nullptr || id.version != kJobGroupListVersion)
        return nullptr;
    return reinterpret_cast<JobGroupList*>(id.group);
}

void WaitForListAndFree(JobGroupList* list)
{
    // Waiting in list order costs nothing extra: the total wait ends with the slowest group, and
    // groups that finished earlier return from their wait quickly.
    for (int i = 0; i < list->count; ++i)
        SyncJobGroup(list->Ids()[i]);
    KAVRI_FREE(kMemTempJobAlloc, list);
}

void WaitForJobGroupListJob(void* list) { WaitForListAndFree(static_cast<JobGroupList*>(list)); }

JobGroupID ChooseDependency(const JobQueue& queue, JobGroupID dependency, int flags)
{
    if (dependency.IsValid())
        return dependency;
    if (flags & kJobScheduleNoDependency)
        return JobGroupID();
    return queue.GetAnyJobGroupID();
}

JobQueuePriority ChoosePriority(int flags)
{
    return (flags & kJobScheduleHighPriority) ? kHighJobPriority : kNormalJobPriority;
}
}

void SyncJobGroup(JobGroupID& id)
{
    if (!id.IsValid())
        return;
    if (JobGroupList* list = GetHeldList(id))
    {
        // Cleared before the block is freed, so the handle never points at a freed list.
        id.Clear();
        WaitForListAndFree(list);
        return;
    }
    // With no queue there is nothing left to wait for, because destroying the queue runs all
    // queued work; the handle is only cleared.
    if (JobQueue* queue = JobQueueInternal::GetJobQueuePointer())
        queue->WaitForJobGroup(id);
    id.Clear();
}

void ScheduleJob(JobGroupID& id, JobFunc* function, void* userData, int flags)
{
    ScheduleJobDepends(id, function, userData, JobGroupID(), flags);
}

void ScheduleJobDepends(JobGroupID& id, JobFunc* function, void* userData, JobGroupID dependency, int flags)
{
    // Must come before id is overwritten below, or the earlier group could no longer be waited for
    // through this handle.
    SyncJobGroup(id);
    JobQueue* queue = JobQueueInternal::GetJobQueuePointer();
    if (queue == nullptr)
    {
        if (function != nullptr)
            function(userData);
        return;
    }
    id = queue->ScheduleJob(function, userData, ChooseDependency(*queue, dependency, flags), ChoosePriority(flags));
}

void ScheduleJobGroupNoDependency(JobGroupID& id, const JobFuncAndData* jobs, int count, int flags)
{
    ScheduleJobMultipleDepends(id, jobs, count, JobGroupID(), flags);
}

void ScheduleJobMultipleDepends(JobGroupID& id, const JobFuncAndData* jobs, int count, JobGroupID dependency, int flags)
{
    if (count <= 0 || jobs == nullptr)
        return;
    SyncJobGroup(id);
    JobQueue* queue = JobQueueInternal::GetJobQueuePointer();
    if (queue == nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            if (jobs[i].function != nullptr)
                jobs[i].function(jobs[i].userData);
        }
        return;
    }
    JobGroup* group = queue->CreateGroup(count, ChooseDependency(*queue, dependency, flags));
    // The group was made with exactly count jobs, so each CreateJob finds an unfilled one and its
    // result needs no check.
    for (int i = 0; i < count; ++i)
        queue->CreateJob(group, jobs[i].function, jobs[i].userData);
    id = queue->ScheduleGroup(group, ChoosePriority(flags));
}

void ScheduleJobForEach(JobGroupID& id, JobForEachFunc* function, void* userData, int count,
                        JobCompletionFunc* completion, int flags)
{
    ScheduleJobForEachDepends(id, function, userData, count, completion, JobGroupID(), flags);
}

void ScheduleJobForEachDepends(JobGroupID& id, JobForEachFunc* function, void* userData, int count,
                               JobCompletionFunc* completion, JobGroupID dependency, int flags)
{
    SyncJobGroup(id);
    JobQueue* queue = JobQueueInternal::GetJobQueuePointer();
    if (queue == nullptr)
    {
        for (int i = 0; function != nullptr && i < count; ++i)
            function(userData, static_cast<unsigned>(i));
        if (completion != nullptr)
            completion(userData);
        return;
    }
    id = queue->ScheduleJobsForEach(function, userData, count, completion, ChooseDependency(*queue, dependency, flags),
                                    ChoosePriority(flags));
}

JobGroupList* CreateJobGroupList(JobGroupID& id, int capacity)
{
    SyncJobGroup(id);
    // A negative capacity becomes an empty list, whose appends are all waited for at once.
    if (capacity < 0)
        capacity = 0;
    // The slots stay uninitialised; only those below count may be read.
    JobGroupList* list = static_cast<JobGroupList*>(KAVRI_MALLOC(kMemTempJobAlloc, JobGroupList::SizeFor(capacity)));
    list->capacity = capacity;
    list->count = 0;
    id.group = reinterpret_cast<JobGroup*>(list);
    id.version = kJobGroupListVersion;
    return list;
}

void ScheduleJobForEachIntoList(JobGroupList* list, JobForEachFunc* function, void* userData, int count,
                                JobCompletionFunc* completion, JobGroupID dependency, int flags)
{
    // Starts empty, so the sync inside the call below returns immediately and waits for no other
    // group of the list.
    JobGroupID id;
    ScheduleJobForEachDepends(id, function, userData, count, completion, dependency, flags);
    // An empty handle means there is nothing to wait for, for example because the work already ran
    // inline without a queue, so no slot is used.
    if (!id.IsValid())
        return;
    if (list != nullptr && list->count < list->capacity)
    {
        list->Ids()[list->count++] = id;
        return;
    }
    ErrorString("The job group list is full; the job group was waited for at once.");
    SyncJobGroup(id);
}

void ScheduleWaitForJobGroupList(JobGroupID& id, int flags)
{
    JobGroupList* list = GetHeldList(id);
    if (list == nullptr)
    {
        ErrorString("ScheduleWaitForJobGroupList: the job group handle holds no job group list.");
        return;
    }
    // Hands the list over to the job. Without this clear, ScheduleJobDepends would sync the handle
    // first, which would wait for the groups here and free the list the job is about to receive.
    id.Clear();
    // Needs no dependency, since the job itself waits for the listed groups. Without a queue it
    // runs inside this call, and the list is still freed.
    ScheduleJobDepends(id, WaitForJobGroupListJob, list, JobGroupID(), flags);
}

int GetJobGroupListCount(const JobGroupList* list) { return list != nullptr ? list->count : 0; }

#pragma once
// The small value types of the job queue, for headers that only store or pass job handles.
#include <cstdint>

class JobGroup;

// A job's body: called once with its user data.
typedef void JobFunc(void* userData);
// A for-each job's body: called once per index 0 .. count-1 with the same user data.
typedef void JobForEachFunc(void* userData, unsigned index);
// Called once, on the thread that finishes a for-each group's last job, after every index.
typedef void JobCompletionFunc(void* userData);

// The handle of a scheduled job group. With g the group's current generation, a version of
// g + 2 means scheduled and not started, g + 1 means its jobs are running; any other version
// (and a null group) means finished. Generations only grow, so the handle of a group that has
// since been recycled and scheduled again still reads as finished.
struct JobGroupID // 16 bytes
{
    JobGroup* group = nullptr; // null: nothing to wait for
    uint32_t version = 0;      // even for a group; odd while the handle holds a job group
                               // list instead (JobScheduling.h), which only SyncJobGroup and
                               // ScheduleWaitForJobGroupList look into

    bool IsValid() const { return group != nullptr; }
    void Clear()
    {
        group = nullptr;
        version = 0;
    }
};

// How a group enters the queue.
enum JobQueuePriority
{
    kNormalJobPriority = 0, // the group goes through the group queue, in order
    kHighJobPriority = 1    // the group's jobs go straight onto the stack every thread takes from
};

// Flags of the scheduling free functions.
enum JobScheduleFlags
{
    kJobScheduleNormal = 0,
    kJobScheduleHighPriority = 1, // bit 0
    kJobScheduleNoDependency = 2  // bit 1: without a dependency argument, none at all
};

// One entry of a group of independent jobs.
struct JobFuncAndData
{
    JobFunc* function;
    void* userData;
};

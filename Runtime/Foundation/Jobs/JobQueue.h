#pragma once
// The job queue: worker threads ("KavriWorker") that run short functions scheduled in job
// groups. A group holds one job, a set of independent jobs, or one job per index of a for-each
// range with an optional completion function, and may depend on another group. Groups pass
// through a lock-free queue; the jobs of a group that has been taken go onto a lock-free stack
// from which every thread takes work. A thread that waits for a group does not sleep: it runs
// the group's jobs itself (and those of the groups it depends on), so the queue also works
// without any worker thread. Groups, their queue nodes and jobs are recycled through lock-free
// pools and only go back to the system when the queue is destroyed.
//
// Every member may be called from any thread. A job must not wait for a group that depends on
// the waiting job's own group.
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Threads/AtomicQueue.h"
#include "Runtime/Foundation/Threads/AtomicStack.h"
#include "Runtime/Foundation/Threads/Thread.h"

class Semaphore;
struct JobInfo;
struct JobChunk;

// Construction flags. Bit 1 is recorded (GetFlags) and has no further effect here.
enum JobQueueFlags
{
    kJobQueueFlagsNone = 0,
    kJobQueueFlagsDefault = 3 // what the process-wide queue is created with
};

class JobQueue
{
public:
    enum
    {
        kMaxWorkerThreads = 128,
        kSpinRoundsBeforeSleep = 200,
        kSemaphoreMaximum = 256,
        kMaxJobsPerGroup = 0x3FFFFFFF // the count word keeps two bits for bookkeeping
    };

    // Starts threadCount workers (clamped to 0 .. kMaxWorkerThreads) named threadName (copied;
    // the kernel keeps 15 bytes). The processor is not used on this platform.
    JobQueue(int threadCount, int firstProcessor = -1, int flags = kJobQueueFlagsNone,
             const char* threadName = "KavriWorker");
    // Wakes and joins every worker, runs whatever work is still queued on the calling thread
    // (nothing scheduled is dropped), then frees every group, node and job.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    int GetThreadCount() const { return m_ThreadCount.load(std::memory_order_relaxed); }
    int GetFlags() const { return m_Flags; }
    // The default group's handle: always finished; a dependency on it is no dependency.
    JobGroupID GetAnyJobGroupID() const { return m_DefaultGroupID; }

    // Building groups. A group is made with its jobs (unfilled jobs do nothing) and belongs to
    // the caller until it is scheduled; each group must be scheduled exactly once.
    JobGroup* CreateGroup(int jobCount, JobGroupID dependency);
    // Fills the group's next unfilled job; false when every job is already filled.
    bool CreateJob(JobGroup* group, JobFunc* function, void* userData);
    // A group of count jobs calling function(userData, i) for i in 0 .. count-1, and then
    // completion(userData) once. A count of 0 gives a group without jobs (completion never runs).
    JobGroup* CreateJobsForEach(JobForEachFunc* function, void* userData, int count, JobCompletionFunc* completion,
                                JobGroupID dependency);
    // Groups of a batch are linked into a chain (after previous, when not null) and scheduled
    // together with ScheduleGroups. Their handle (GetJobGroupID) may be waited for at once.
    JobGroup* CreateJobBatch(JobFunc* function, void* userData, JobGroupID dependency, JobGroup* previous);
    JobGroup* CreateForEachJobBatch(JobForEachFunc* function, void* userData, int count, JobCompletionFunc* completion,
                                    JobGroupID dependency, JobGroup* previous);
    void LinkBatchedJob(JobGroup* group, JobGroup* previous);
    // The handle the group has (or will have) when scheduled; null for a group without jobs.
    JobGroupID GetJobGroupID(JobGroup* group) const;

    // Scheduling. A group without jobs yields a null (finished) handle and is recycled.
    JobGroupID ScheduleGroup(JobGroup* group, JobQueuePriority priority);
    // Enqueues a chain of batched groups first .. last at once.
    void ScheduleGroups(JobGroup* first, JobGroup* last);
    JobGroupID ScheduleJob(JobFunc* function, void* userData, JobGroupID dependency, JobQueuePriority priority);
    JobGroupID ScheduleJobsForEach(JobForEachFunc* function, void* userData, int count, JobCompletionFunc* completion,
                                   JobGroupID dependency, JobQueuePriority priority);

    // Returns once the group has finished; runs the group's jobs meanwhile.
    void WaitForJobGroup(JobGroupID id);
    bool HasJobGroupCompleted(JobGroupID id) const;
    // Runs one job from the stack, else takes one group from the queue; true when a job ran.
    bool ExecuteOneJob();
    // Wakes up to count sleeping workers.
    void Wake(int count);
    void SetThreadPriority(ThreadPriority priority);
    // Moves queued groups along when there is no worker to do it: groups whose jobs were
    // already taken are retired, and the jobs of the first group that still has some are moved
    // onto the stack, where waiting threads find them.
    void Cleanup();

private:
    enum QueueResult
    {
        kQueueEmpty,        // nothing was queued
        kQueueRetiredGroup, // a group whose jobs had already been taken left the queue
        kQueueRanJob        // a group's jobs were taken and its first job ran here
    };

    bool Exec(JobInfo* job, uint64_t finishingGeneration, uint32_t amount);
    static void ExecuteJobFunc(const JobInfo* job);
    QueueResult ExecuteJobFromQueue();
    bool ExecuteJobFromHighPriorityStack();
    // Takes the group's whole list if it still starts at first in that generation, pushes all
    // but the first job onto the stack and runs the first; false when another thread took it.
    bool Steal(JobGroup* group, JobInfo* first, uint64_t generation, uint32_t amount, bool* completed);
    // Pops jobs from the stack until one of the group's use named by version comes up; the
    // others go back as one chain.
    JobInfo* Pop(JobGroup* group, uint32_t version);
    void ResolveDependency(JobGroup* group);
    void EnqueueAll(JobGroup* first, JobGroup* last);
    static int CountGroup(const JobGroup* group); // jobs not yet finished
    static void* WorkLoopEntry(void* queue);
    void WorkLoop();
    bool HasQueuedWork() const;

    // Pools.
    JobGroup* AllocateGroup();
    void RecycleGroup(JobGroup* group);
    void ReleaseGroupHold(JobGroup* group);
    JobInfo* AllocateJobs(int count, JobInfo** last);
    JobGroup* CreateGroupWithJobs(int jobCount, JobGroupID dependency);
    void FillForEach(JobGroup* group, JobForEachFunc* function, void* userData, JobCompletionFunc* completion);

    AtomicStack m_HighPriorityStack;    // JobInfo nodes of groups whose jobs have been taken
    AtomicQueue m_GroupQueue;           // nodes whose payload word 0 is the JobGroup
    AtomicStack m_GroupPool;            // idle group nodes (payload word 0: their JobGroup)
    AtomicStack m_JobPool;              // idle JobInfo nodes
    std::atomic<JobGroup*> m_AllGroups; // every group ever made, for destruction
    std::atomic<JobChunk*> m_JobChunks; // every block of jobs ever made, for destruction

    JobGroup* m_DefaultGroup;
    JobGroupID m_DefaultGroupID;

    std::atomic<int> m_ThreadCount; // workers running; 0 once they are joined
    Thread* m_Threads;
    Semaphore* m_Semaphore;                         // idle workers sleep here
    alignas(64) std::atomic<int> m_SleepingWorkers; // workers on (or about to sleep on) the semaphore
    std::atomic<bool> m_Quit;
    int m_Flags;
    char m_ThreadName[16];
};

// The process-wide queue; only between CreateJobQueue and DestroyJobQueue.
JobQueue& GetJobQueue();
// Creates the process-wide queue with threadCount workers; a negative count takes
// min(logical processors - 1, 128). Nothing happens when it already exists.
void CreateJobQueue(int threadCount = -1);
// Destroys the process-wide queue (see ~JobQueue); nothing when there is none.
void DestroyJobQueue();
// Worker threads of the process-wide queue; 0 when there is none.
int GetJobQueueThreadCount();
// Runs one job of the process-wide queue on the calling thread; false when none ran.
bool ExecuteOneJobQueueJob();
// The logical processors this process may run on (at least 1).
int GetLogicalProcessorCount();

namespace JobQueueInternal
{
// The process-wide queue, or null.
JobQueue* GetJobQueuePointer();
}

#include "Runtime/Foundation/Jobs/JobQueue.h"
#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/MemoryBarrier.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

namespace
{
// The count word of a group.
const uint32_t kJobCountMask = 0x3FFFFFFF;         // jobs not yet finished
const uint32_t kCompletionPendingBit = 0x40000000; // the finishing thread has not published completion yet
const uint32_t kHeldBit = 0x80000000;              // the node is held outside the job runners:
                                                   // by the creator until scheduled, then by the queue
// The index word of a job.
const uint32_t kForEachBit = 0x80000000;
const uint32_t kIndexMask = 0x7FFFFFFF;

const int kJobsPerChunk = 63; // with the chunk header, 4 KB per block of jobs

// A for-each group's jobs travel in runs: a thread that takes one entry of the stack runs a
// whole run, so the stack, the job pool and the group's count are touched once per run rather
// than once per job. Runs are short enough that every thread still gets several of them.
const int kMaxJobsPerRun = 16;
const int kRunsPerThread = 8;

inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    sched_yield();
#endif
}

// Waiting threads spin; after this many fruitless rounds they also give up their time slice,
// so that on a machine with more threads than cores the threads they wait for get to run.
const int kSpinRoundsBeforeYield = 256;
}

// One job. Taken from and returned to the queue's job pool; 64 bytes, one cache line, so
// threads running neighbouring jobs do not share lines.
struct alignas(64) JobInfo
{
    AtomicNode node; // first: its link is the next run (in a group's list or the stack) or the
                     // next job (in the pool); payload word 0 is the next job of this job's run
    union            // forEachFunction when index has kForEachBit; null does nothing
    {
        JobFunc* function;
        JobForEachFunc* forEachFunction;
    };
    void* userData;
    JobGroup* group; // the owning group
    uint32_t index;  // kForEachBit | index for for-each jobs, else 0

    static JobInfo* FromNode(AtomicNode* node) { return reinterpret_cast<JobInfo*>(node); }
    JobInfo* Next() const { return FromNode(node.Next()); }
    // The job after this one in its run (null at the run's end). A run starts at an entry of the
    // group's list or the stack; every job of a run belongs to the same group.
    JobInfo* NextInRun() const { return static_cast<JobInfo*>(node.GetData(0)); }
    void SetNextInRun(JobInfo* next) { node.SetData(0, next); }
};
static_assert(sizeof(JobInfo) == 64, "a job fills one cache line");

// A block of jobs as allocated; the blocks are only freed with the queue.
struct alignas(64) JobChunk
{
    JobChunk* next;
    JobInfo* Jobs() { return reinterpret_cast<JobInfo*>(this + 1); }
};

// A group of jobs. Made once, then recycled through the group pool together with a queue node
// (the node's payload word 0 points back at the group); only freed with the queue.
class alignas(64) JobGroup // 128 bytes
{
public:
    // {first unstarted job, generation}, changed only by compare-and-swap. The generation is
    // even while the group is idle or scheduled, odd while its jobs run.
    AtomicPointerCounter head;
    // kHeldBit | kCompletionPendingBit | unfinished jobs. The thread that brings it to 0
    // recycles the group, so recycling never waits for another thread.
    std::atomic<uint32_t> count;
    JobInfo* lastJob;              // last of the list, for pushing the list as one chain
    JobInfo* fillCursor;           // next job CreateJob fills (the creator's only)
    JobCompletionFunc* completion; // null for none
    void* completionData;
    AtomicNode* node;        // the queue node that carries the group
    JobGroupID dependency;   // null when there is none (the default group counts as none)
    JobGroup* nextAllocated; // every group the queue ever made, for destruction

    JobGroup()
        : head{nullptr, 0}, count(0), lastJob(nullptr), fillCursor(nullptr), completion(nullptr),
          completionData(nullptr), node(nullptr), nextAllocated(nullptr)
    {
    }

    uint64_t Generation() const { return AtomicLoadPointerCounter(&head).counter; }
    // Replaces the head whatever it holds now.
    void SetHead(JobInfo* first, uint64_t generation)
    {
        AtomicPointerCounter current = AtomicLoadPointerCounter(&head);
        while (!AtomicCompareExchangePointerCounter(&head, current, AtomicPointerCounter{first, generation}))
            current = AtomicLoadPointerCounter(&head);
    }
};

namespace
{
// A handle's version against the group's current generation.
inline bool IsScheduledVersion(uint32_t version, uint64_t generation)
{
    return version == static_cast<uint32_t>(generation + 2);
}
inline bool IsRunningVersion(uint32_t version, uint64_t generation)
{
    return version == static_cast<uint32_t>(generation + 1);
}
inline bool IsGroupHandle(const JobGroupID& id) { return id.group != nullptr && (id.version & 1) == 0; }

std::atomic<JobQueue*> s_JobQueue{nullptr};
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

JobQueue::JobQueue(int threadCount, int firstProcessor, int flags, const char* threadName)
    : m_AllGroups(nullptr), m_JobChunks(nullptr), m_DefaultGroup(nullptr), m_ThreadCount(0), m_Threads(nullptr),
      m_Semaphore(nullptr), m_SleepingWorkers(0), m_Quit(false), m_Flags(flags)
{
    std::memset(m_ThreadName, 0, sizeof(m_ThreadName));
    std::strncpy(m_ThreadName, threadName != nullptr ? threadName : "", sizeof(m_ThreadName) - 1);

    m_Semaphore = KAVRI_NEW(Semaphore, kMemThread)(0, kSemaphoreMaximum);

    // The default group has no jobs and is never scheduled: waiting for it returns at once.
    m_DefaultGroup = CreateGroupWithJobs(0, JobGroupID());
    m_DefaultGroupID.group = m_DefaultGroup;
    m_DefaultGroupID.version = static_cast<uint32_t>(m_DefaultGroup->Generation());

    const int workers = std::clamp(threadCount, 0, static_cast<int>(kMaxWorkerThreads));
    if (workers > 0)
    {
        m_Threads = static_cast<Thread*>(KAVRI_MALLOC_ALIGNED(kMemThread, sizeof(Thread) * workers, alignof(Thread)));
        for (int i = 0; i < workers; ++i)
            new (&m_Threads[i]) Thread();
    }
    m_ThreadCount = workers;
    for (int i = 0; i < workers; ++i)
    {
        m_Threads[i].SetName(m_ThreadName);
        const int processor = firstProcessor < 0 ? -1 : firstProcessor + i;
        if (!m_Threads[i].Run(WorkLoopEntry, this, 0, processor))
        {
            // The queue works with fewer workers, or none: waiting threads run the jobs.
            for (int j = i; j < workers; ++j)
                m_Threads[j].~Thread();
            m_ThreadCount = i;
            break;
        }
    }
}

JobQueue::~JobQueue()
{
    m_Quit.store(true, std::memory_order_seq_cst);
    const int workers = GetThreadCount();
    for (int i = 0; i < workers; ++i)
        m_Semaphore->Signal(1); // a failure means the count is full: every sleeper wakes anyway
    for (int i = 0; i < workers; ++i)
        m_Threads[i].WaitForExit(true);
    for (int i = 0; i < workers; ++i)
        m_Threads[i].~Thread();
    KAVRI_FREE(kMemThread, m_Threads);
    m_Threads = nullptr;
    m_ThreadCount = 0;

    // Work that nobody waited for still runs, so nothing scheduled is lost (a job may schedule
    // more; the loop runs until both the stack and the queue are empty).
    while (ExecuteOneJob())
    {
    }

    for (JobGroup* group = m_AllGroups.load(std::memory_order_acquire); group != nullptr;)
    {
        JobGroup* next = group->nextAllocated;
        KAVRI_FREE(kMemThread, group->node);
        KAVRI_DELETE(group, kMemThread);
        group = next;
    }
    for (JobChunk* chunk = m_JobChunks.load(std::memory_order_acquire); chunk != nullptr;)
    {
        JobChunk* next = chunk->next;
        KAVRI_FREE(kMemThread, chunk);
        chunk = next;
    }
    KAVRI_DELETE(m_Semaphore, kMemThread);
    // m_GroupQueue frees its dummy node itself; no group refers to that node.
}

// ---------------------------------------------------------------------------------------------
// Pools

JobGroup* JobQueue::AllocateGroup()
{
    if (AtomicNode* node = m_GroupPool.Pop())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        group->node = node;
        return group;
    }

    JobGroup* group = KAVRI_NEW(JobGroup, kMemThread)();
    AtomicNode* node = static_cast<AtomicNode*>(KAVRI_MALLOC(kMemThread, sizeof(AtomicNode)));
    node->Link(nullptr);
    node->SetData(0, group);
    node->SetData(1, nullptr);
    node->SetData(2, nullptr);
    group->node = node;

    JobGroup* top = m_AllGroups.load(std::memory_order_relaxed);
    do
        group->nextAllocated = top;
    while (!m_AllGroups.compare_exchange_weak(top, group, std::memory_order_release, std::memory_order_relaxed));
    return group;
}

void JobQueue::RecycleGroup(JobGroup* group)
{
    AtomicNode* node = group->node;
    node->SetData(0, group);
    m_GroupPool.Push(node);
}

void JobQueue::ReleaseGroupHold(JobGroup* group)
{
    if (group->count.fetch_sub(kHeldBit, std::memory_order_acq_rel) == kHeldBit)
        RecycleGroup(group);
}

JobInfo* JobQueue::AllocateJobs(int count, JobInfo** last)
{
    JobInfo* first = nullptr;
    JobInfo* previous = nullptr;
    for (int i = 0; i < count; ++i)
    {
        AtomicNode* node = m_JobPool.Pop();
        if (node == nullptr)
        {
            // A new block: keep one job, hand the rest to the pool.
            JobChunk* chunk = static_cast<JobChunk*>(
                KAVRI_MALLOC_ALIGNED(kMemThread, sizeof(JobChunk) + sizeof(JobInfo) * kJobsPerChunk, 64));
            JobChunk* top = m_JobChunks.load(std::memory_order_relaxed);
            do
                chunk->next = top;
            while (
                !m_JobChunks.compare_exchange_weak(top, chunk, std::memory_order_release, std::memory_order_relaxed));

            JobInfo* jobs = chunk->Jobs();
            for (int j = 0; j < kJobsPerChunk; ++j)
            {
                new (&jobs[j]) JobInfo();
                jobs[j].node.Link(j + 1 < kJobsPerChunk ? &jobs[j + 1].node : nullptr);
            }
            m_JobPool.PushAll(&jobs[1].node, &jobs[kJobsPerChunk - 1].node);
            node = &jobs[0].node;
        }
        JobInfo* job = JobInfo::FromNode(node);
        job->function = nullptr;
        job->userData = nullptr;
        job->index = 0;
        job->SetNextInRun(nullptr);
        if (previous != nullptr)
            previous->node.Link(node);
        else
            first = job;
        previous = job;
    }
    if (previous != nullptr)
        previous->node.Link(nullptr);
    *last = previous;
    return first;
}

// ---------------------------------------------------------------------------------------------
// Building groups

JobGroup* JobQueue::CreateGroupWithJobs(int jobCount, JobGroupID dependency)
{
    if (jobCount < 0)
        jobCount = 0;
    if (jobCount > static_cast<int>(kMaxJobsPerGroup))
    {
        ErrorString("A job group cannot hold more than 1073741823 jobs; nothing was created.");
        return nullptr;
    }

    JobGroup* group = AllocateGroup();
    JobInfo* last = nullptr;
    JobInfo* first = jobCount > 0 ? AllocateJobs(jobCount, &last) : nullptr;
    for (JobInfo* job = first; job != nullptr; job = job->Next())
        job->group = group;

    group->lastJob = last;
    group->fillCursor = first;
    group->completion = nullptr;
    group->completionData = nullptr;
    if (dependency.group == m_DefaultGroup || !IsGroupHandle(dependency))
        group->dependency = JobGroupID();
    else
        group->dependency = dependency;
    group->count.store(static_cast<uint32_t>(jobCount) | (jobCount > 0 ? kCompletionPendingBit : 0) | kHeldBit,
                       std::memory_order_relaxed);
    // The generation carries on from the group's previous use, so old handles stay finished.
    group->SetHead(first, group->Generation());
    return group;
}

JobGroup* JobQueue::CreateGroup(int jobCount, JobGroupID dependency)
{
    return CreateGroupWithJobs(jobCount, dependency);
}

bool JobQueue::CreateJob(JobGroup* group, JobFunc* function, void* userData)
{
    if (group == nullptr || group->fillCursor == nullptr)
        return false;
    JobInfo* job = group->fillCursor;
    job->function = function;
    job->userData = userData;
    job->index = 0;
    group->fillCursor = job->Next();
    return true;
}

void JobQueue::FillForEach(JobGroup* group, JobForEachFunc* function, void* userData, JobCompletionFunc* completion)
{
    // Runs of runLength jobs: the list then links the runs' first jobs, and each run chains
    // its own jobs. Only a whole group is made into runs, before anyone else sees it.
    const int jobCount = CountGroup(group);
    const int threads = GetThreadCount() + 1;
    const int runLength = group->fillCursor == AtomicLoadPointerCounter(&group->head).pointer
                              ? std::clamp(jobCount / (threads * kRunsPerThread), 1, kMaxJobsPerRun)
                              : 1;
    uint32_t index = 0;
    JobInfo* runFirst = nullptr;
    JobInfo* previous = nullptr;
    int inRun = 0;
    for (JobInfo* job = group->fillCursor; job != nullptr;)
    {
        JobInfo* next = job->Next();
        job->forEachFunction = function;
        job->userData = userData;
        job->index = kForEachBit | (index++ & kIndexMask);
        if (runLength > 1)
        {
            if (inRun == 0)
            {
                if (runFirst != nullptr)
                    runFirst->node.Link(&job->node);
                runFirst = job;
            }
            else
            {
                previous->SetNextInRun(job);
            }
            job->SetNextInRun(nullptr);
            inRun = inRun + 1 == runLength ? 0 : inRun + 1;
            previous = job;
        }
        job = next;
    }
    if (runLength > 1 && runFirst != nullptr)
    {
        runFirst->node.Link(nullptr);
        group->lastJob = runFirst;
    }
    group->fillCursor = nullptr;
    group->completion = completion;
    group->completionData = userData;
}

JobGroup* JobQueue::CreateJobsForEach(JobForEachFunc* function, void* userData, int count,
                                      JobCompletionFunc* completion, JobGroupID dependency)
{
    // A for-each over no items still owes its completion: one job without a body carries it,
    // so it runs after the dependency like any other.
    JobGroup* group = CreateGroupWithJobs(count <= 0 && completion != nullptr ? 1 : count, dependency);
    if (group == nullptr)
        return nullptr;
    FillForEach(group, count > 0 ? function : nullptr, userData, completion);
    return group;
}

void JobQueue::LinkBatchedJob(JobGroup* group, JobGroup* previous)
{
    group->node->Link(nullptr);
    if (previous != nullptr)
        previous->node->Link(group->node);
}

JobGroup* JobQueue::CreateJobBatch(JobFunc* function, void* userData, JobGroupID dependency, JobGroup* previous)
{
    JobGroup* group = CreateGroupWithJobs(1, dependency);
    CreateJob(group, function, userData);
    LinkBatchedJob(group, previous);
    return group;
}

JobGroup* JobQueue::CreateForEachJobBatch(JobForEachFunc* function, void* userData, int count,
                                          JobCompletionFunc* completion, JobGroupID dependency, JobGroup* previous)
{
    JobGroup* group = CreateJobsForEach(function, userData, count, completion, dependency);
    if (group != nullptr)
        LinkBatchedJob(group, previous);
    return group;
}

JobGroupID JobQueue::GetJobGroupID(JobGroup* group) const
{
    JobGroupID id;
    if (group == nullptr || (group->count.load(std::memory_order_acquire) & kJobCountMask) == 0)
        return id;
    // Before scheduling the generation is even; while the jobs run it is one more.
    const uint64_t generation = group->Generation() & ~uint64_t(1);
    id.group = group;
    id.version = static_cast<uint32_t>(generation + 2);
    return id;
}

// ---------------------------------------------------------------------------------------------
// Scheduling

int JobQueue::CountGroup(const JobGroup* group)
{
    return static_cast<int>(group->count.load(std::memory_order_acquire) & kJobCountMask);
}

JobGroupID JobQueue::ScheduleGroup(JobGroup* group, JobQueuePriority priority)
{
    if (group == nullptr)
        return JobGroupID();
    const AtomicPointerCounter head = AtomicLoadPointerCounter(&group->head);
    JobInfo* first = static_cast<JobInfo*>(head.pointer);
    if (first == nullptr)
    {
        ReleaseGroupHold(group);
        return JobGroupID();
    }

    JobGroupID id;
    id.group = group;
    id.version = static_cast<uint32_t>(head.counter + 2);
    const int jobCount = CountGroup(group);

    if (priority == kHighJobPriority)
    {
        // The whole list goes onto the stack as one chain; the group is running from here on.
        if (AtomicCompareExchangePointerCounter(&group->head, head, AtomicPointerCounter{nullptr, head.counter + 1}))
            m_HighPriorityStack.PushAll(&first->node, &group->lastJob->node);
        ReleaseGroupHold(group);
    }
    else
    {
        // The creator's hold passes to the queue; the thread that dequeues the node releases it.
        m_GroupQueue.Enqueue(group->node);
    }
    Wake(jobCount);
    return id;
}

void JobQueue::EnqueueAll(JobGroup* first, JobGroup* last)
{
    int jobCount = 0;
    for (AtomicNode* node = first->node;; node = node->Next())
    {
        const JobGroup* group = static_cast<const JobGroup*>(node->GetData(0));
        jobCount += CountGroup(group);
        if (group == last)
            break;
    }
    m_GroupQueue.EnqueueAll(first->node, last->node);
    Wake(jobCount);
}

void JobQueue::ScheduleGroups(JobGroup* first, JobGroup* last)
{
    if (first == nullptr || last == nullptr)
        return;
    EnqueueAll(first, last);
}

JobGroupID JobQueue::ScheduleJob(JobFunc* function, void* userData, JobGroupID dependency, JobQueuePriority priority)
{
    JobGroup* group = CreateGroupWithJobs(1, dependency);
    CreateJob(group, function, userData);
    return ScheduleGroup(group, priority);
}

JobGroupID JobQueue::ScheduleJobsForEach(JobForEachFunc* function, void* userData, int count,
                                         JobCompletionFunc* completion, JobGroupID dependency,
                                         JobQueuePriority priority)
{
    return ScheduleGroup(CreateJobsForEach(function, userData, count, completion, dependency), priority);
}

void JobQueue::Wake(int count)
{
    const int workers = GetThreadCount();
    if (count <= 0 || workers == 0)
        return;
    // Pairs with the fence of a worker that is about to sleep: either it sees the new work or
    // this sees it counted as sleeping.
    FullMemoryBarrier();
    const int sleeping = m_SleepingWorkers.load(std::memory_order_relaxed);
    const int wake = std::min(count, std::min(sleeping, workers));
    if (wake > 0 && !m_Semaphore->Signal(wake))
    {
        // Nearly full: add what still fits, every sleeper wakes either way.
        for (int i = 0; i < wake && m_Semaphore->Signal(1); ++i)
        {
        }
    }
}

void JobQueue::SetThreadPriority(ThreadPriority priority)
{
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].SetPriority(priority);
}

// ---------------------------------------------------------------------------------------------
// Running jobs

void JobQueue::ExecuteJobFunc(const JobInfo* job)
{
    if (job->index & kForEachBit)
    {
        if (job->forEachFunction != nullptr)
            job->forEachFunction(job->userData, job->index & kIndexMask);
    }
    else if (job->function != nullptr)
    {
        job->function(job->userData);
    }
}

void JobQueue::ResolveDependency(JobGroup* group)
{
    if (group->dependency.group != nullptr)
        WaitForJobGroup(group->dependency);
}

bool JobQueue::Exec(JobInfo* job, uint64_t finishingGeneration, uint32_t amount)
{
    JobGroup* group = job->group;
    ResolveDependency(group);
    // The whole run; its jobs go back to the pool as one chain.
    JobInfo* first = job;
    JobInfo* last = job;
    uint32_t ran = 0;
    while (job != nullptr)
    {
        JobInfo* next = job->NextInRun();
        ExecuteJobFunc(job);
        if (job != first)
            last->node.Link(&job->node);
        last = job;
        ++ran;
        job = next;
    }
    m_JobPool.PushAll(&first->node, &last->node);
    amount += ran - 1;

    const uint32_t remaining = group->count.fetch_sub(amount, std::memory_order_acq_rel) - amount;
    if ((remaining & kJobCountMask) != 0)
        return false;

    // The last job: completion first, then the generation tells waiters the group is done.
    if (group->completion != nullptr)
        group->completion(group->completionData);
    group->SetHead(nullptr, finishingGeneration);
    if (group->count.fetch_sub(kCompletionPendingBit, std::memory_order_acq_rel) == kCompletionPendingBit)
        RecycleGroup(group);
    return true;
}

bool JobQueue::Steal(JobGroup* group, JobInfo* first, uint64_t generation, uint32_t amount, bool* completed)
{
    if (!AtomicCompareExchangePointerCounter(&group->head, AtomicPointerCounter{first, generation},
                                             AtomicPointerCounter{nullptr, generation + 1}))
        return false;
    // The rest go where every thread can help; this thread runs the first.
    if (JobInfo* second = first->Next())
    {
        m_HighPriorityStack.PushAll(&second->node, &group->lastJob->node);
        Wake(CountGroup(group) - 1);
    }
    const bool finished = Exec(first, generation + 2, amount);
    if (completed != nullptr)
        *completed = finished;
    return true;
}

JobInfo* JobQueue::Pop(JobGroup* group, uint32_t version)
{
    AtomicNode* othersFirst = nullptr;
    AtomicNode* othersLast = nullptr;
    int others = 0;
    JobInfo* found = nullptr;
    while (AtomicNode* node = m_HighPriorityStack.Pop())
    {
        JobInfo* job = JobInfo::FromNode(node);
        // While this thread holds the job its group cannot finish, so the generation read here
        // tells whether the job is of the awaited use of the group or of a later one. Running a
        // later one could deadlock: it may depend on the very job this thread is inside of.
        if (job->group == group && IsRunningVersion(version, group->Generation()))
        {
            found = job;
            break;
        }
        if (othersLast != nullptr)
            othersLast->Link(node);
        else
            othersFirst = node;
        othersLast = node;
        ++others;
    }
    if (others > 0)
    {
        m_HighPriorityStack.PushAll(othersFirst, othersLast);
        Wake(others);
    }
    return found;
}

bool JobQueue::ExecuteJobFromHighPriorityStack()
{
    AtomicNode* node = m_HighPriorityStack.Pop();
    if (node == nullptr)
        return false;
    JobInfo* job = JobInfo::FromNode(node);
    // The group runs (odd generation) until this job is done, so the generation is stable.
    Exec(job, job->group->Generation() + 1, 1);
    return true;
}

JobQueue::QueueResult JobQueue::ExecuteJobFromQueue()
{
    AtomicNode* node = m_GroupQueue.Dequeue();
    if (node == nullptr)
        return kQueueEmpty;
    // The queue hands back a different node than the one enqueued; it carries the group now.
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    group->node = node;

    const AtomicPointerCounter head = AtomicLoadPointerCounter(&group->head);
    JobInfo* first = static_cast<JobInfo*>(head.pointer);
    // The queue's hold is given up together with the first job.
    if (first != nullptr && Steal(group, first, head.counter, 1 + kHeldBit, nullptr))
        return kQueueRanJob;
    // Its jobs were taken by a waiting thread meanwhile.
    ReleaseGroupHold(group);
    return kQueueRetiredGroup;
}

bool JobQueue::ExecuteOneJob()
{
    if (ExecuteJobFromHighPriorityStack())
        return true;
    for (;;)
    {
        const QueueResult result = ExecuteJobFromQueue();
        if (result != kQueueRetiredGroup)
            return result == kQueueRanJob || ExecuteJobFromHighPriorityStack();
    }
}

void JobQueue::Cleanup()
{
    while (AtomicNode* node = m_GroupQueue.Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        group->node = node;
        const AtomicPointerCounter head = AtomicLoadPointerCounter(&group->head);
        JobInfo* first = static_cast<JobInfo*>(head.pointer);
        bool moved = false;
        if (first != nullptr &&
            AtomicCompareExchangePointerCounter(&group->head, head, AtomicPointerCounter{nullptr, head.counter + 1}))
        {
            m_HighPriorityStack.PushAll(&first->node, &group->lastJob->node);
            moved = true;
        }
        ReleaseGroupHold(group);
        if (moved)
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// Waiting

void JobQueue::WaitForJobGroup(JobGroupID id)
{
    JobGroup* group = id.group;
    if (!IsGroupHandle(id) || group == m_DefaultGroup)
        return;

    int idleRounds = 0;
    for (;;)
    {
        const AtomicPointerCounter head = AtomicLoadPointerCounter(&group->head);
        if (IsScheduledVersion(id.version, head.counter))
        {
            // Not started: take all its jobs and run the first here.
            JobInfo* first = static_cast<JobInfo*>(head.pointer);
            bool completed = false;
            if (first != nullptr && Steal(group, first, head.counter, 1, &completed) && completed)
                break;
            continue;
        }
        if (!IsRunningVersion(id.version, head.counter))
            break; // finished (or finished and already reused)

        if (JobInfo* job = Pop(group, id.version))
        {
            idleRounds = 0;
            // The group cannot finish before this job does, so its generation is stable.
            if (Exec(job, group->Generation() + 1, 1))
                break;
            continue;
        }
        // Every remaining job runs on another thread.
        if (++idleRounds >= kSpinRoundsBeforeYield)
        {
            idleRounds = 0;
            sched_yield();
        }
        else
        {
            CpuPause();
        }
    }

    if (GetThreadCount() == 0)
        Cleanup();
}

bool JobQueue::HasJobGroupCompleted(JobGroupID id) const
{
    if (!IsGroupHandle(id) || id.group == m_DefaultGroup)
        return true;
    const uint64_t generation = id.group->Generation();
    return !IsScheduledVersion(id.version, generation) && !IsRunningVersion(id.version, generation);
}

// ---------------------------------------------------------------------------------------------
// Workers

bool JobQueue::HasQueuedWork() const { return !m_HighPriorityStack.IsEmpty() || !m_GroupQueue.IsEmpty(); }

void* JobQueue::WorkLoopEntry(void* queue)
{
    static_cast<JobQueue*>(queue)->WorkLoop();
    return nullptr;
}

void JobQueue::WorkLoop()
{
    while (!m_Quit.load(std::memory_order_acquire))
    {
        if (ExecuteJobFromHighPriorityStack())
            continue;
        if (ExecuteJobFromQueue() != kQueueEmpty)
            continue;

        int round = 0;
        for (; round < kSpinRoundsBeforeSleep; ++round)
        {
            if (HasQueuedWork() || m_Quit.load(std::memory_order_relaxed))
                break;
            CpuPause();
        }
        if (round < kSpinRoundsBeforeSleep)
            continue;

        // Counted as sleeping before the last look for work, so that a thread that schedules
        // work now either is seen here or sees this worker and releases the semaphore.
        m_SleepingWorkers.fetch_add(1, std::memory_order_seq_cst);
        FullMemoryBarrier();
        if (!HasQueuedWork() && !m_Quit.load(std::memory_order_seq_cst))
            m_Semaphore->WaitForSignal();
        m_SleepingWorkers.fetch_sub(1, std::memory_order_relaxed);
    }
}

// ---------------------------------------------------------------------------------------------
// The process-wide queue

int GetLogicalProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

JobQueue& GetJobQueue() { return *s_JobQueue.load(std::memory_order_acquire); }

namespace JobQueueInternal
{
JobQueue* GetJobQueuePointer() { return s_JobQueue.load(std::memory_order_acquire); }
}

void CreateJobQueue(int threadCount)
{
    if (s_JobQueue.load(std::memory_order_acquire) != nullptr)
        return;
    if (threadCount < 0)
        threadCount = std::min(GetLogicalProcessorCount() - 1, static_cast<int>(JobQueue::kMaxWorkerThreads));
    s_JobQueue.store(KAVRI_NEW(JobQueue, kMemThread)(threadCount, -1, kJobQueueFlagsDefault, "KavriWorker"),
                     std::memory_order_release);
}

void DestroyJobQueue()
{
    JobQueue* queue = s_JobQueue.load(std::memory_order_acquire);
    if (queue == nullptr)
        return;
    // Stays reachable while the destructor runs leftover work, which may schedule more.
    KAVRI_DELETE(queue, kMemThread);
    s_JobQueue.store(nullptr, std::memory_order_release);
}

int GetJobQueueThreadCount()
{
    JobQueue* queue = s_JobQueue.load(std::memory_order_acquire);
    return queue != nullptr ? queue->GetThreadCount() : 0;
}

bool ExecuteOneJobQueueJob()
{
    JobQueue* queue = s_JobQueue.load(std::memory_order_acquire);
    return queue != nullptr && queue->ExecuteOneJob();
}

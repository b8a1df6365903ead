/*
 * Drives a job queue directly and through the scheduling functions for the process-wide queue,
 * checking that work runs once, in dependency order and before a wait returns. Jobs get a plain
 * pointer to a record owned by the test and count into its atomics; the test thread waits for the
 * group and then checks the counts. Most cases are repeated with different numbers of workers, and
 * without workers the waiting thread runs the jobs itself. The last test has no queue at all.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Tests/Support/LogCapture.h"

namespace
{
void IncrementCounter(void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }

// A job that blocks until the test opens the gate.
struct Gate
{
    std::atomic<bool> open{false};
};
// Keeps the thread that runs it busy until the gate opens. That may be the waiting thread, so
// waiting for this job before opening the gate could block for good.
void WaitAtGate(void* gate)
{
    while (!static_cast<Gate*>(gate)->open.load())
        std::this_thread::yield();
}

// Every index of a for-each, and what the completion saw.
struct ForEachRecord
{
    explicit ForEachRecord(int count) : hits(count) {}
    // Sized once in the constructor: std::atomic can be neither copied nor moved, so the vector
    // could not grow, and the record itself cannot be copied or moved either.
    std::vector<std::atomic<int>> hits;
    std::atomic<int> hitTotal{0};
    std::atomic<int> completions{0};
    // Stays at -1 while no completion has run, so a completion over no indices, which stores 0,
    // can be told apart.
    std::atomic<int> hitsSeenAtCompletion{-1};
};
void RecordIndex(void* data, unsigned index)
{
    ForEachRecord* record = static_cast<ForEachRecord*>(data);
    record->hits[index].fetch_add(1);
    record->hitTotal.fetch_add(1);
}
// Copies the total at the moment it runs. If it ran before the last index of 10, it would store 9
// or less, and the later check against the count would fail.
void RecordCompletion(void* data)
{
    ForEachRecord* record = static_cast<ForEachRecord*>(data);
    record->hitsSeenAtCompletion.store(record->hitTotal.load());
    record->completions.fetch_add(1);
}
// Meant for a group that has been waited for, since the counters may still move before that. With
// no indices the loop checks nothing, but one completion that saw 0 hits is still required.
void ExpectEveryIndexOnceThenOneCompletion(const ForEachRecord& record)
{
    const int count = static_cast<int>(record.hits.size());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(1, record.hits[i].load()) << "index " << i;
    EXPECT_EQ(1, record.completions.load());
    EXPECT_EQ(count, record.hitsSeenAtCompletion.load());
}

// A chain of steps that must run in order: each step checks that the one before it is done.
struct Chain
{
    std::atomic<int> done{0};
    std::atomic<int> outOfOrder{0};
};
struct ChainStep
{
    Chain* chain;
    int step; // runs after step - 1
};
// Compares for equality, so that a step that starts too early and one that runs twice are both
// counted: step 2 starting while done is 1 raises outOfOrder. The result is only recorded here and
// checked by the test thread.
void RunChainStep(void* data)
{
    ChainStep* step = static_cast<ChainStep*>(data);
    std::this_thread::sleep_for(std::chrono::microseconds(300)); // gives later steps a chance to jump ahead
    if (step->chain->done.load() != step->step)
        step->chain->outOfOrder.fetch_add(1);
    step->chain->done.store(step->step + 1);
}
// Runs once per index, perhaps on several threads at once, so it only reads done and leaves it
// unchanged. step is the least number of steps that must be finished.
void CheckChainStepForEach(void* data, unsigned)
{
    ChainStep* step = static_cast<ChainStep*>(data);
    if (step->chain->done.load() < step->step)
        step->chain->outOfOrder.fetch_add(1);
}

std::string CurrentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

using KavriTestSupport::LogCapture;

const JobQueuePriority kPriorities[] = {kNormalJobPriority, kHighJobPriority};
}

// Every behaviour with no worker (waiting threads run everything), one, and several.
class JobQueueWithWorkers : public testing::TestWithParam<int>
{
protected:
    // A member of the fixture, so it is destroyed after the test body has returned and its locals
    // are gone. Jobs still queued then would write to dead objects, so a test has to wait for all
    // it scheduled here.
    JobQueue queue{GetParam()};
};
INSTANTIATE_TEST_SUITE_P(JobQueue, JobQueueWithWorkers, testing::Values(0, 1, 6),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Workers";
                         });

TEST_P(JobQueueWithWorkers, ForEachCallsEveryIndexOnceAndTheCompletionOnceAfterTheLast)
{
    EXPECT_EQ(GetParam(), queue.GetThreadCount());
    for (JobQueuePriority priority : kPriorities)
    {
        for (int count : {1, 10, 500, 3333}) // large groups travel in runs of jobs
        {
            ForEachRecord record(count);
            JobGroupID id = queue.ScheduleJobsForEach(RecordIndex, &record, count, RecordCompletion,
                                                      queue.GetAnyJobGroupID(), priority);
            queue.WaitForJobGroup(id);
            EXPECT_TRUE(queue.HasJobGroupCompleted(id));
            ExpectEveryIndexOnceThenOneCompletion(record);
        }
    }
}

TEST_P(JobQueueWithWorkers, AGroupRunsOnlyAfterTheGroupItDependsOn)
{
    for (JobQueuePriority priority : kPriorities)
    {
        // step 0 <- step 1 <- for-each checking step 2 <- step 2; only the last is waited for.
        Chain chain;
        ChainStep steps[3] = {{&chain, 0}, {&chain, 1}, {&chain, 2}};
        JobGroupID first = queue.ScheduleJob(RunChainStep, &steps[0], JobGroupID(), kNormalJobPriority);
        JobGroupID second = queue.ScheduleJob(RunChainStep, &steps[1], first, priority);
        JobGroupID forEach = queue.ScheduleJobsForEach(CheckChainStepForEach, &steps[2], 8, nullptr, second, priority);
        JobGroupID third = queue.ScheduleJob(RunChainStep, &steps[2], forEach, priority);
        // Waiting for the last group is enough, because it cannot start before the other three are
        // finished; the loop below checks that their handles agree.
        queue.WaitForJobGroup(third);
        EXPECT_EQ(3, chain.done.load());
        EXPECT_EQ(0, chain.outOfOrder.load());
        for (JobGroupID id : {first, second, forEach, third})
            EXPECT_TRUE(queue.HasJobGroupCompleted(id));
    }
}

TEST_P(JobQueueWithWorkers, AHandleStaysFinishedAfterItsGroupIsRecycledAndScheduledAgain)
{
    std::atomic<int> counter{0};
    const JobGroupID old = queue.ScheduleJob(IncrementCounter, &counter, JobGroupID(), kNormalJobPriority);
    queue.WaitForJobGroup(old);
    ASSERT_TRUE(queue.HasJobGroupCompleted(old));

    // The pool hands the finished group out again once its last holder lets go of it; the
    // groups taken meanwhile are held back so that the pool reaches it.
    std::vector<JobGroup*> others;
    JobGroup* group = nullptr;
    // The number of attempts is limited so that a pool that did not return the group fails the
    // ASSERT below instead of looping for ever. The yield gives a worker that still holds the
    // finished group time to let go.
    for (int attempt = 0; attempt < 100000 && group == nullptr; ++attempt)
    {
        JobGroup* candidate = queue.CreateGroup(1, JobGroupID());
        if (candidate == old.group)
            group = candidate;
        else
            others.push_back(candidate);
        std::this_thread::yield();
    }
    ASSERT_NE(nullptr, group);
    Gate gate;
    queue.CreateJob(group, WaitAtGate, &gate);
    const JobGroupID reused = queue.ScheduleGroup(group, kNormalJobPriority);
    ASSERT_TRUE(reused.IsValid());
    EXPECT_NE(old.version, reused.version);

    // The new use is pending (blocked or not started); the old handle still reads finished.
    EXPECT_FALSE(queue.HasJobGroupCompleted(reused));
    EXPECT_TRUE(queue.HasJobGroupCompleted(old));
    // Joining the new use would mean waiting at the closed gate, so this line would not return.
    queue.WaitForJobGroup(old); // returns at once instead of joining the new use
    EXPECT_FALSE(queue.HasJobGroupCompleted(reused));

    gate.open.store(true);
    queue.WaitForJobGroup(reused);
    EXPECT_TRUE(queue.HasJobGroupCompleted(reused));
    EXPECT_TRUE(queue.HasJobGroupCompleted(old));

    // The groups held back still have to be filled, scheduled and waited for. Each runs one
    // increment, and the job of the first group adds the 1 in the total below.
    for (JobGroup* other : others)
    {
        queue.CreateJob(other, IncrementCounter, &counter);
        queue.WaitForJobGroup(queue.ScheduleGroup(other, kHighJobPriority));
    }
    EXPECT_EQ(1 + static_cast<int>(others.size()), counter.load());
}

TEST_P(JobQueueWithWorkers, NullAndDefaultHandlesAreFinishedAndEmptyGroupsGiveNullHandles)
{
    EXPECT_TRUE(queue.HasJobGroupCompleted(JobGroupID()));
    EXPECT_TRUE(queue.HasJobGroupCompleted(queue.GetAnyJobGroupID()));
    queue.WaitForJobGroup(JobGroupID());
    queue.WaitForJobGroup(queue.GetAnyJobGroupID());

    EXPECT_FALSE(queue.ScheduleGroup(queue.CreateGroup(0, JobGroupID()), kNormalJobPriority).IsValid());
    // No index runs, so the null data is not touched. With neither indices nor a completion there
    // is nothing to wait for, hence the null handle.
    EXPECT_FALSE(queue.ScheduleJobsForEach(RecordIndex, nullptr, 0, nullptr, JobGroupID(), kHighJobPriority).IsValid());
    EXPECT_FALSE(queue.ScheduleGroup(nullptr, kNormalJobPriority).IsValid());
}

TEST_P(JobQueueWithWorkers, GroupsOfIndependentJobsRunEveryFilledJobOnce)
{
    for (JobQueuePriority priority : kPriorities)
    {
        std::atomic<int> counters[3] = {};
        JobGroup* group = queue.CreateGroup(4, JobGroupID());
        EXPECT_TRUE(queue.CreateJob(group, IncrementCounter, &counters[0]));
        EXPECT_TRUE(queue.CreateJob(group, IncrementCounter, &counters[1]));
        EXPECT_TRUE(queue.CreateJob(group, IncrementCounter, &counters[2]));
        // The fourth job stays unfilled and does nothing.
        JobGroupID id = queue.ScheduleGroup(group, priority);
        queue.WaitForJobGroup(id);
        for (std::atomic<int>& counter : counters)
            EXPECT_EQ(1, counter.load());
    }
    JobGroup* full = queue.CreateGroup(1, JobGroupID());
    EXPECT_TRUE(queue.CreateJob(full, nullptr, nullptr));
    EXPECT_FALSE(queue.CreateJob(full, nullptr, nullptr));
    queue.WaitForJobGroup(queue.ScheduleGroup(full, kNormalJobPriority));
}

TEST_P(JobQueueWithWorkers, AForEachOverNoItemsStillCompletesOnceAfterItsDependency)
{
    Chain chain;
    ChainStep step{&chain, 0};
    ForEachRecord record(0);
    JobGroupID first = queue.ScheduleJob(RunChainStep, &step, JobGroupID(), kNormalJobPriority);
    // Unlike the empty for-each without completion or dependency, this one gets a valid handle:
    // the completion still has to run, and only after first.
    JobGroupID id = queue.ScheduleJobsForEach(RecordIndex, &record, 0, RecordCompletion, first, kNormalJobPriority);
    EXPECT_TRUE(id.IsValid());
    queue.WaitForJobGroup(id);
    EXPECT_EQ(1, chain.done.load());
    ExpectEveryIndexOnceThenOneCompletion(record);
}

TEST_P(JobQueueWithWorkers, BatchedGroupsCanBeWaitedForBeforeAndAfterTheChainIsScheduled)
{
    std::atomic<int> counters[3] = {};
    ForEachRecord record(20);
    // The third argument is the dependency, the last one the group to link behind. The two are
    // independent: second has both, while forEach and last are linked into the chain without
    // depending on anything.
    JobGroup* first = queue.CreateJobBatch(IncrementCounter, &counters[0], JobGroupID(), nullptr);
    JobGroup* second = queue.CreateJobBatch(IncrementCounter, &counters[1], queue.GetJobGroupID(first), first);
    JobGroup* forEach = queue.CreateForEachJobBatch(RecordIndex, &record, 20, RecordCompletion, JobGroupID(), second);
    JobGroup* last = queue.CreateJobBatch(IncrementCounter, &counters[2], JobGroupID(), forEach);
    const JobGroupID ids[4] = {queue.GetJobGroupID(first), queue.GetJobGroupID(second), queue.GetJobGroupID(forEach),
                               queue.GetJobGroupID(last)};
    for (const JobGroupID& id : ids)
        EXPECT_FALSE(queue.HasJobGroupCompleted(id));

    // Waiting for a group of the unscheduled chain runs it (and what it depends on) here.
    queue.WaitForJobGroup(ids[1]);
    EXPECT_EQ(1, counters[0].load());
    EXPECT_EQ(1, counters[1].load());

    // The chain is scheduled from its first to its last group, although first and second have
    // already run; their counters must still read 1 afterwards.
    queue.ScheduleGroups(first, last);
    for (const JobGroupID& id : ids)
        queue.WaitForJobGroup(id);
    for (std::atomic<int>& counter : counters)
        EXPECT_EQ(1, counter.load());
    ExpectEveryIndexOnceThenOneCompletion(record);

    // The recycled groups and nodes still serve later work.
    std::atomic<int> after{0};
    for (int i = 0; i < 50; ++i)
        queue.WaitForJobGroup(queue.ScheduleJob(IncrementCounter, &after, JobGroupID(), kNormalJobPriority));
    EXPECT_EQ(50, after.load());
}

namespace
{
struct NestedWork
{
    JobQueue* queue;
    ForEachRecord* record;
};
// Waits from inside a job. If the wait only slept, eight such jobs could occupy every thread with
// nobody left to run the inner for-eachs; it works because a waiting thread runs queued jobs
// itself.
void ScheduleAndWaitInside(void* data)
{
    NestedWork* work = static_cast<NestedWork*>(data);
    JobGroupID inner =
        work->queue->ScheduleJobsForEach(RecordIndex, work->record, static_cast<int>(work->record->hits.size()),
                                         RecordCompletion, JobGroupID(), kNormalJobPriority);
    work->queue->WaitForJobGroup(inner);
}
}

TEST_P(JobQueueWithWorkers, JobsMayScheduleAndWaitForOtherGroups)
{
    // Held by pointer, since a ForEachRecord cannot be moved and a growing vector would have to
    // move it.
    std::vector<std::unique_ptr<ForEachRecord>> records;
    std::vector<NestedWork> work;
    for (int i = 0; i < 8; ++i)
        records.push_back(std::make_unique<ForEachRecord>(16));
    // Filled completely before anything is scheduled: the jobs keep pointers to the elements, and
    // a later push_back could move them.
    for (int i = 0; i < 8; ++i)
        work.push_back(NestedWork{&queue, records[i].get()});
    std::vector<JobGroupID> ids;
    for (NestedWork& item : work)
        ids.push_back(queue.ScheduleJob(ScheduleAndWaitInside, &item, JobGroupID(), kNormalJobPriority));
    for (const JobGroupID& id : ids)
        queue.WaitForJobGroup(id);
    for (const auto& record : records)
        ExpectEveryIndexOnceThenOneCompletion(*record);
}

TEST_P(JobQueueWithWorkers, SeveralThreadsScheduleAndWaitAtOnceWithoutLosingWork)
{
    const int kThreads = 4;
    const int kRounds = 150;
    std::atomic<int> counter{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Each thread builds its own line of groups: the for-each of a round depends on the
            // increment of the round before, and the increment depends on the for-each. previous
            // starts empty, which counts as finished.
            JobGroupID previous;
            for (int round = 0; round < kRounds; ++round)
            {
                const JobQueuePriority priority = (round + t) % 3 == 0 ? kHighJobPriority : kNormalJobPriority;
                ForEachRecord record(4);
                JobGroupID forEach =
                    queue.ScheduleJobsForEach(RecordIndex, &record, 4, RecordCompletion, previous, priority);
                previous = queue.ScheduleJob(IncrementCounter, &counter, forEach, kNormalJobPriority);
                // The record ends with the round, so its for-each has to be finished here. The
                // increment touches only counter, which outlives the threads, and may run later.
                queue.WaitForJobGroup(forEach);
                ExpectEveryIndexOnceThenOneCompletion(record);
            }
            // The last increment depends on all the earlier rounds, so this one wait covers the
            // 150 increments of this thread; four threads make 600.
            queue.WaitForJobGroup(previous);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads * kRounds, counter.load());
}

TEST_P(JobQueueWithWorkers, DestructionRunsWorkNobodyWaitedFor)
{
    std::atomic<int> counter{0};
    ForEachRecord record(30);
    {
        // Declared after the counter and the record, inside its own block, so that its destructor
        // runs the remaining jobs while both still exist.
        JobQueue local(GetParam());
        for (int i = 0; i < 100; ++i)
            local.ScheduleJob(IncrementCounter, &counter, JobGroupID(), i % 2 ? kHighJobPriority : kNormalJobPriority);
        JobGroupID first = local.ScheduleJob(IncrementCounter, &counter, JobGroupID(), kNormalJobPriority);
        local.ScheduleJobsForEach(RecordIndex, &record, 30, RecordCompletion, first, kNormalJobPriority);
    }
    EXPECT_EQ(101, counter.load());
    ExpectEveryIndexOnceThenOneCompletion(record);
}

TEST(JobQueue, WithoutWorkersExecuteOneJobRunsQueuedJobsOneAtATime)
{
    JobQueue queue(0);
    EXPECT_FALSE(queue.ExecuteOneJob());
    std::atomic<int> counter{0};
    JobGroupID a = queue.ScheduleJob(IncrementCounter, &counter, JobGroupID(), kNormalJobPriority);
    JobGroupID b = queue.ScheduleJobsForEach([](void* c, unsigned) { IncrementCounter(c); }, &counter, 2, nullptr,
                                             JobGroupID(), kHighJobPriority);
    EXPECT_EQ(0, counter.load());
    // One call for a and one for each of the two indices of b, which makes three; the fourth finds
    // nothing. Scheduling alone ran nothing.
    EXPECT_TRUE(queue.ExecuteOneJob());
    EXPECT_TRUE(queue.ExecuteOneJob());
    EXPECT_TRUE(queue.ExecuteOneJob());
    EXPECT_FALSE(queue.ExecuteOneJob());
    EXPECT_EQ(3, counter.load());
    EXPECT_TRUE(queue.HasJobGroupCompleted(a));
    EXPECT_TRUE(queue.HasJobGroupCompleted(b));
}

TEST(JobQueue, WorkersAreNamedAndPickUpJobsNobodyWaitsFor)
{
    JobQueue queue(2, -1, kJobQueueFlagsDefault, "KavriWorker");
    EXPECT_EQ(kJobQueueFlagsDefault, queue.GetFlags());
    std::string name;
    // The worker writes name and the test thread reads it only after the group has completed, so
    // the two do not overlap.
    JobGroupID id = queue.ScheduleJob([](void* out) { *static_cast<std::string*>(out) = CurrentThreadName(); }, &name,
                                      JobGroupID(), kNormalJobPriority);
    // Only polled: the calling thread must not run the job itself.
    for (int i = 0; i < 10000 && !queue.HasJobGroupCompleted(id); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Up to 10000 sleeps of 1 ms, so a job nobody picks up fails here after about ten seconds.
    ASSERT_TRUE(queue.HasJobGroupCompleted(id));
    queue.WaitForJobGroup(id);
    EXPECT_EQ("KavriWorker", name);
}

TEST(JobQueue, DestroyingTheQueueWakesAndJoinsSleepingWorkers)
{
    for (int workers : {1, 8, JobQueue::kMaxWorkerThreads + 5})
    {
        std::atomic<int> counter{0};
        auto queue = std::make_unique<JobQueue>(workers);
        EXPECT_EQ(std::min(workers, static_cast<int>(JobQueue::kMaxWorkerThreads)), queue->GetThreadCount());
        queue->WaitForJobGroup(queue->ScheduleJobsForEach([](void* c, unsigned) { IncrementCounter(c); }, &counter, 32,
                                                          nullptr, JobGroupID(), kNormalJobPriority));
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // long past the spinning
        // Has to wake and join each worker; one left asleep would make this line hang.
        queue.reset();
        EXPECT_EQ(32, counter.load());
    }
}

// ---------------------------------------------------------------------------------------------
// The scheduling functions on the process-wide queue

class JobScheduling : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { CreateJobQueue(GetParam()); }
    // Needed between tests: CreateJobQueue leaves an existing queue as it is, so the next test
    // would otherwise keep this one's worker count.
    void TearDown() override { DestroyJobQueue(); }
};
INSTANTIATE_TEST_SUITE_P(JobQueue, JobScheduling, testing::Values(0, 3), [](const testing::TestParamInfo<int>& info) {
    return std::to_string(info.param) + "Workers";
});

TEST_P(JobScheduling, TheProcessWideQueueHasTheRequestedWorkers)
{
    EXPECT_EQ(GetParam(), GetJobQueueThreadCount());
    EXPECT_EQ(GetParam(), GetJobQueue().GetThreadCount());
    CreateJobQueue(GetParam() + 1); // already there: nothing changes
    EXPECT_EQ(GetParam(), GetJobQueueThreadCount());
}

TEST_P(JobScheduling, SchedulingWaitsForTheGroupStillHeldAndSyncClearsTheHandle)
{
    for (int flags : {kJobScheduleNormal, kJobScheduleHighPriority, kJobScheduleNoDependency})
    {
        Gate gate;
        std::atomic<int> counter{0};
        JobGroupID id;
        ScheduleJob(id, WaitAtGate, &gate, flags);
        ASSERT_TRUE(id.IsValid());
        // Opened before the handle is reused, because the next ScheduleJob waits for the gated job
        // and would otherwise not return.
        gate.open.store(true);
        // Replacing the handle first finishes the gated job.
        ScheduleJob(id, IncrementCounter, &counter, flags);
        EXPECT_TRUE(id.IsValid());
        SyncJobGroup(id);
        EXPECT_FALSE(id.IsValid());
        EXPECT_EQ(1, counter.load());
        SyncJobGroup(id); // an empty handle is fine
    }
}

TEST_P(JobScheduling, DependentJobsRunInOrder)
{
    Chain chain;
    ChainStep steps[3] = {{&chain, 0}, {&chain, 1}, {&chain, 2}};
    JobGroupID first, forEach, second, third;
    ScheduleJob(first, RunChainStep, &steps[0]);
    // Its index jobs need step 0 finished, so they get steps[1], the same entry that second runs
    // afterwards. second and third continue from the for-each, which gives the order 0, checks, 1,
    // 2.
    ScheduleJobForEachDepends(forEach, CheckChainStepForEach, &steps[1], 5, nullptr, first, kJobScheduleHighPriority);
    ScheduleJobDepends(second, RunChainStep, &steps[1], forEach);
    const JobFuncAndData last[] = {{RunChainStep, &steps[2]}};
    ScheduleJobMultipleDepends(third, last, 1, second, kJobScheduleHighPriority);
    SyncJobGroup(third);
    EXPECT_EQ(3, chain.done.load());
    EXPECT_EQ(0, chain.outOfOrder.load());
    SyncJobGroup(first);
    SyncJobGroup(forEach);
    SyncJobGroup(second);
}

TEST_P(JobScheduling, GroupsOfJobsRunEachJobAndNoJobsLeaveTheHandleAlone)
{
    std::atomic<int> counters[3] = {};
    const JobFuncAndData jobs[3] = {
        {IncrementCounter, &counters[0]}, {IncrementCounter, &counters[1]}, {IncrementCounter, &counters[2]}};
    JobGroupID id;
    ScheduleJobGroupNoDependency(id, jobs, 3);
    // Compared after scheduling no jobs: the call must keep both the group and the version, and
    // the handle still syncs the three jobs.
    const JobGroupID held = id;
    ScheduleJobGroupNoDependency(id, jobs, 0);
    EXPECT_EQ(held.group, id.group);
    EXPECT_EQ(held.version, id.version);
    SyncJobGroup(id);
    for (std::atomic<int>& counter : counters)
        EXPECT_EQ(1, counter.load());
}

TEST_P(JobScheduling, ForEachCallsEveryIndexOnceAndCompletesOnce)
{
    for (int flags : {kJobScheduleNormal, kJobScheduleHighPriority})
    {
        for (int count : {0, 1, 10, 300})
        {
            ForEachRecord record(count);
            JobGroupID id;
            ScheduleJobForEach(id, RecordIndex, &record, count, RecordCompletion, flags);
            SyncJobGroup(id);
            ExpectEveryIndexOnceThenOneCompletion(record);
        }
    }
}

TEST_P(JobScheduling, AJobGroupListEndsInOneJobThatWaitsForEveryListedGroup)
{
    // Built in place by copy elision, which C++17 guarantees; the type has no copy or move
    // constructor to fall back on.
    ForEachRecord records[3] = {ForEachRecord(7), ForEachRecord(1), ForEachRecord(40)};
    Chain chain;
    ChainStep step{&chain, 0};
    JobGroupID before;
    ScheduleJob(before, RunChainStep, &step);

    JobGroupID all;
    JobGroupList* list = CreateJobGroupList(all, 3);
    for (ForEachRecord& record : records)
        ScheduleJobForEachIntoList(list, RecordIndex, &record, static_cast<int>(record.hits.size()), RecordCompletion,
                                   before);
    EXPECT_EQ(3, GetJobGroupListCount(list));
    // Until this call the handle stands for the list being filled; afterwards it stands for one
    // job that depends on the listed groups, so a single sync covers all three.
    ScheduleWaitForJobGroupList(all);
    ASSERT_TRUE(all.IsValid());
    SyncJobGroup(all);
    for (const ForEachRecord& record : records)
        ExpectEveryIndexOnceThenOneCompletion(record);
    EXPECT_EQ(1, chain.done.load());
    SyncJobGroup(before);
}

TEST_P(JobScheduling, AJobGroupListHandleCanBeSyncedAndAFullListLosesNoWork)
{
    ForEachRecord records[2] = {ForEachRecord(5), ForEachRecord(6)};
    JobGroupID all;
    // Room for one group, while two are scheduled. The second is refused by the list, logged and
    // not counted, yet its indices and completion must still run.
    JobGroupList* list = CreateJobGroupList(all, 1);
    LogCapture log;
    for (ForEachRecord& record : records)
        ScheduleJobForEachIntoList(list, RecordIndex, &record, static_cast<int>(record.hits.size()), RecordCompletion,
                                   JobGroupID());
    EXPECT_NE(std::string::npos, log.Text().find("job group list is full"));
    EXPECT_EQ(1, GetJobGroupListCount(list));
    // Synced directly: waits for the listed groups and frees the list.
    SyncJobGroup(all);
    EXPECT_FALSE(all.IsValid());
    for (const ForEachRecord& record : records)
        ExpectEveryIndexOnceThenOneCompletion(record);

    // A handle without a list is refused.
    JobGroupID plain;
    ScheduleWaitForJobGroupList(plain);
    EXPECT_FALSE(plain.IsValid());
    EXPECT_NE(std::string::npos, log.Text().find("holds no job group list"));
}

TEST_P(JobScheduling, ExecuteOneJobQueueJobRunsWorkOnTheCallingThread)
{
    std::atomic<int> counter{0};
    JobGroupID id;
    ScheduleJobForEach(
        id, [](void* c, unsigned) { IncrementCounter(c); }, &counter, 4, nullptr);
    // A call may find the queue empty when workers have taken the jobs, so it repeats until all
    // four have counted.
    while (counter.load() < 4)
        ExecuteOneJobQueueJob();
    // The count can reach 4 before the group is marked as finished, so the sync is still needed.
    SyncJobGroup(id);
    EXPECT_EQ(4, counter.load());
}

TEST(JobSchedulingWithoutQueue, WorkRunsAtOnceOnTheCallingThread)
{
    // Holds because the fixtures above destroy the process-wide queue after each test.
    ASSERT_EQ(nullptr, JobQueueInternal::GetJobQueuePointer());
    EXPECT_EQ(0, GetJobQueueThreadCount());
    EXPECT_FALSE(ExecuteOneJobQueueJob());

    std::atomic<int> counter{0};
    JobGroupID id;
    ScheduleJob(id, IncrementCounter, &counter);
    EXPECT_FALSE(id.IsValid());
    const JobFuncAndData jobs[2] = {{IncrementCounter, &counter}, {IncrementCounter, &counter}};
    ScheduleJobGroupNoDependency(id, jobs, 2);
    EXPECT_EQ(3, counter.load());

    ForEachRecord record(9);
    ScheduleJobForEach(id, RecordIndex, &record, 9, RecordCompletion);
    ExpectEveryIndexOnceThenOneCompletion(record);

    JobGroupList* list = CreateJobGroupList(id, 2);
    ForEachRecord listed(3);
    ScheduleJobForEachIntoList(list, RecordIndex, &listed, 3, RecordCompletion, JobGroupID());
    ScheduleWaitForJobGroupList(id);
    SyncJobGroup(id);
    ExpectEveryIndexOnceThenOneCompletion(listed);
}

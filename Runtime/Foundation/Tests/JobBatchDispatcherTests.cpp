/*
 * Checks how a batch dispatcher collects jobs into a chain and hands the chain to the process-wide
 * job queue when the maximum is reached, on Flush, or in its destructor. Jobs report through
 * atomics, which the tests read after syncing the handles. The parameterized tests run with no
 * workers and with four, the queue being created before and destroyed after each; the last test
 * has no queue, and its job runs inside the scheduling call.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"

namespace
{
void Increment(void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }

struct Ordered
{
    std::atomic<int> firstDone{0};
    // -1 means that Second has not run, which keeps that apart from running too early (0).
    std::atomic<int> secondSawFirst{-1};
};
// The pause leaves time for Second to overtake if the dependency were ignored.
void SlowFirst(void* data)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    static_cast<Ordered*>(data)->firstDone.store(1);
}
void Second(void* data)
{
    Ordered* ordered = static_cast<Ordered*>(data);
    ordered->secondSawFirst.store(ordered->firstDone.load());
}
}

class JobBatchDispatcherWithWorkers : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { CreateJobQueue(GetParam()); }
    void TearDown() override { DestroyJobQueue(); }
};
INSTANTIATE_TEST_SUITE_P(JobBatchDispatcher, JobBatchDispatcherWithWorkers, testing::Values(0, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Workers";
                         });

TEST_P(JobBatchDispatcherWithWorkers, MaximumPendingFollowsTheInitValue)
{
    struct Case
    {
        int requested;
        int expected;
    };
    // Without workers the worker count still gives 1, a request of 0 is raised to 1, and a
    // negative one such as -7 means no limit.
    const Case cases[] = {
        {JobBatchDispatcher::kWorkerThreadCount, GetParam() > 0 ? GetParam() : 1},
        {JobBatchDispatcher::kNoLimit, INT32_MAX},
        {-7, INT32_MAX},
        {0, 1},
        {5, 5},
    };
    for (const Case& c : cases)
    {
        JobBatchDispatcher dispatcher(0, c.requested);
        EXPECT_EQ(c.expected, dispatcher.GetMaximumPending()) << c.requested;
    }
}

TEST_P(JobBatchDispatcherWithWorkers, JobsWaitInTheChainUntilTheMaximumIsReached)
{
    std::atomic<int> counter{0};
    JobBatchDispatcher dispatcher(0, 3);
    JobGroupID ids[3];
    dispatcher.ScheduleJob(ids[0], Increment, &counter);
    dispatcher.ScheduleJob(ids[1], Increment, &counter);
    EXPECT_EQ(2, dispatcher.GetPendingCount());
    // Not handed to the queue yet: no worker can see them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, counter.load());

    dispatcher.ScheduleJob(ids[2], Increment, &counter);
    EXPECT_EQ(0, dispatcher.GetPendingCount());
    for (JobGroupID& id : ids)
        SyncJobGroup(id);
    EXPECT_EQ(3, counter.load());
}

TEST_P(JobBatchDispatcherWithWorkers, APendingJobCanBeWaitedForAndRunsExactlyOnce)
{
    std::atomic<int> counters[3] = {};
    // Declared outside the block so that the handles outlive the dispatcher and can be synced
    // after its destructor has scheduled the chain.
    JobGroupID ids[3];
    {
        JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kNoLimit);
        for (int i = 0; i < 3; ++i)
            dispatcher.ScheduleJob(ids[i], Increment, &counters[i]);
        SyncJobGroup(ids[1]); // runs here, before the chain is scheduled
        EXPECT_EQ(1, counters[1].load());
        EXPECT_EQ(3, dispatcher.GetPendingCount()); // it stays in the chain, finished
        // Scheduling into a handle first waits for its pending job.
        dispatcher.ScheduleJob(ids[0], Increment, &counters[0]);
        EXPECT_GE(counters[0].load(), 1);
    } // the destructor schedules what is pending
    for (JobGroupID& id : ids)
        SyncJobGroup(id);
    // Two for the handle used twice, one for the others: the job run early by the sync is not run
    // again with the chain.
    EXPECT_EQ(2, counters[0].load());
    EXPECT_EQ(1, counters[1].load());
    EXPECT_EQ(1, counters[2].load());
}

TEST_P(JobBatchDispatcherWithWorkers, ADependencyRunsFirstEvenInsideOneChain)
{
    // kNoDefaultDependency must not weaken a dependency that is named in the call.
    for (int flags : {0, static_cast<int>(JobBatchDispatcher::kNoDefaultDependency)})
    {
        Ordered ordered;
        JobGroupID first, second;
        JobBatchDispatcher dispatcher(flags, JobBatchDispatcher::kNoLimit);
        dispatcher.ScheduleJob(first, SlowFirst, &ordered);
        dispatcher.ScheduleJob(second, Second, &ordered, first);
        dispatcher.Flush();
        SyncJobGroup(second);
        EXPECT_EQ(1, ordered.secondSawFirst.load());
        // Both jobs use ordered, which ends with this pass of the loop.
        SyncJobGroup(first);
    }
}

TEST(JobBatchDispatcherWithoutQueue, JobsRunAtOnce)
{
    std::atomic<int> counter{0};
    JobBatchDispatcher dispatcher;
    JobGroupID id;
    dispatcher.ScheduleJob(id, Increment, &counter);
    EXPECT_EQ(1, counter.load());
    EXPECT_FALSE(id.IsValid());
    EXPECT_EQ(0, dispatcher.GetPendingCount());
}

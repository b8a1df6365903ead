#include <gtest/gtest.h>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobRanges.h"

TEST(JobRanges, RangeCountFollowsWorkersItemsAndMinimumAndRangesCoverEveryItemOnce)
{
    struct Case
    {
        int items;
        int minimum;
        int workers;
        int ranges;
        int perRange;
        int last;
    };
    const Case cases[] = {
        {100, 10, 3, 8, 12, 16},          // min(16, 2*3+2, 100/10+1): seven ranges of 12, the last holds the rest
        {100, 10, 0, 1, 100, 100},        // without workers everything is one range
        {100, 10, 1, 4, 25, 25},          // 2*1+2
        {100000, 10, 63, 16, 6250, 6250}, // never more than 16
        {100000, 10, 2000000000, 16, 6250, 6250},
        {30, 10, 7, 4, 7, 9}, // 30/10+1
        {9, 10, 7, 1, 9, 9},  // fewer items than the minimum
        {0, 10, 7, 1, 0, 0},
        {3, 1, 7, 4, 0, 3},   // more ranges than items: the last takes them all
        {50, 0, 7, 16, 3, 5}, // a minimum below 1 counts as 1
        {-5, 4, 3, 1, 0, 0},  // a negative count counts as 0
    };
    for (const Case& c : cases)
    {
        JobRange ranges[kMaxJobRanges];
        const int count = SplitIntoJobRanges(ranges, c.items, c.minimum, c.workers);
        SCOPED_TRACE(testing::Message() << c.items << " items, minimum " << c.minimum << ", " << c.workers
                                        << " workers");
        ASSERT_EQ(c.ranges, count);
        int next = 0;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(next, ranges[i].start);
            EXPECT_EQ(i + 1 < count ? c.perRange : c.last, ranges[i].count);
            EXPECT_EQ(count, ranges[i].rangeCount);
            next += ranges[i].count;
        }
        EXPECT_EQ(c.items < 0 ? 0 : c.items, next);
    }
}

TEST(JobRanges, WithoutArgumentTheWorkersOfTheProcessWideQueueCount)
{
    JobRange ranges[kMaxJobRanges];
    EXPECT_EQ(1, SplitIntoJobRanges(ranges, 1000, 10)); // no queue: no workers
    CreateJobQueue(2);
    EXPECT_EQ(6, SplitIntoJobRanges(ranges, 1000, 10));
    DestroyJobQueue();
}

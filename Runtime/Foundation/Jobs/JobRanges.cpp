/*
 * Divides items among for-each jobs, then joins what the jobs kept. The split's starts and counts
 * are also the input of the compaction, once each job has lowered its count.
 */
#include "Runtime/Foundation/Jobs/JobRanges.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Jobs/JobQueue.h"

int SplitIntoJobRanges(JobRange* ranges, int itemCount, int minimumItemsPerJob, int workerCount)
{
    itemCount = std::max(itemCount, 0);
    minimumItemsPerJob = std::max(minimumItemsPerJob, 1);

    int rangeCount = 1;
    if (workerCount > 0)
    {
        // 2 * workers + 2 without overflow for absurd worker counts.
        const int perWorkers = workerCount >= kMaxJobRanges ? kMaxJobRanges : 2 * workerCount + 2;
        // With 100 items, a minimum of 30 and 4 workers this is min(16, 10, 4) = 4 ranges of 25,
        // so a range can fall below the minimum.
        rangeCount = std::min({static_cast<int>(kMaxJobRanges), perWorkers, itemCount / minimumItemsPerJob + 1});
    }

    const int perRange = itemCount / rangeCount;
    for (int i = 0; i < rangeCount; ++i)
    {
        ranges[i].start = i * perRange;
        ranges[i].count = i + 1 < rangeCount ? perRange : itemCount - i * perRange;
        ranges[i].rangeCount = rangeCount;
    }
    return rangeCount;
}

int SplitIntoJobRanges(JobRange* ranges, int itemCount, int minimumItemsPerJob)
{
    return SplitIntoJobRanges(ranges, itemCount, minimumItemsPerJob, GetJobQueueThreadCount());
}

int CompactJobRangeSurvivors(int32_t* indices, const JobRange* ranges, int rangeCount)
{
    int size = ranges[0].count;
    for (int r = 1; r < rangeCount; ++r)
    {
        const JobRange& range = ranges[r];
        // A start is at or above size because counts only shrink, so data moves down and may
        // overlap, hence memmove. Starts 0, 25 and counts 10, 5 move items 25..29 to 10..14.
        if (range.count > 0 && range.start != size)
            std::memmove(indices + size, indices + range.start, sizeof(int32_t) * size_t(range.count));
        size += range.count;
    }
    return size;
}

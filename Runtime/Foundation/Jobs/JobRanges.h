#pragma once
// Splitting a range of items into a few for-each jobs.
#include <cstdint>

// One job's share of the items.
struct JobRange // 12 bytes
{
    int start;      // first item
    int count;      // items from start on
    int rangeCount; // ranges in the whole split
};

enum
{
    kMaxJobRanges = 16
};

// Fills ranges (room for kMaxJobRanges) and returns how many it made: 1 without worker
// threads, else min(16, 2 * workers + 2, items / minimumItemsPerJob + 1). Range i starts at
// i * (items / ranges) and holds items / ranges items; the last one also holds the rest, so
// every item is in exactly one range. A minimum below 1 counts as 1, negative counts as 0.
int SplitIntoJobRanges(JobRange* ranges, int itemCount, int minimumItemsPerJob, int workerCount);
// The same for the worker threads of the process-wide job queue.
int SplitIntoJobRanges(JobRange* ranges, int itemCount, int minimumItemsPerJob);

// After range jobs that each kept the first `count` of their items in place (at `start` of one
// shared index array, `count` lowered to what they kept): moves the survivors of ranges 1..n-1
// down behind those of range 0, in order, and returns their total.
int CompactJobRangeSurvivors(int32_t* indices, const JobRange* ranges, int rangeCount);

// The job queue's for-each against TBB's parallel_for on fine-grained work: 2^20 items of a
// few nanoseconds each, split into jobs of "grain" items. The queue runs with its process-wide
// worker count (logical processors - 1) plus the waiting main thread, TBB with its default
// arena (all logical processors), so both use the same number of threads. Small grains show the
// cost per job; the serial loop shows from which grain splitting pays at all.
//
// The OneThread variants run the same split on the calling thread alone (a queue without
// workers; TBB limited to one thread). Their difference to the serial loop is the bare cost of
// creating and running the jobs, which does not depend on how busy the machine is.
#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <cmath>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
const int kItems = 1 << 20;
JobQueue* s_QueueWithoutWorkers = nullptr; // made by the first one-thread run, destroyed in main

struct Work
{
    std::vector<float> input;
    std::vector<float> output;
    int grain;

    Work() : input(kItems), output(kItems), grain(1)
    {
        for (int i = 0; i < kItems; ++i)
            input[i] = static_cast<float>(i % 1000) * 0.001f;
    }
};

Work& GetWork()
{
    static Work work;
    return work;
}

// A few nanoseconds per item: a short polynomial the compiler cannot fold away.
inline void ProcessItems(Work& work, int begin, int end)
{
    const float* in = work.input.data();
    float* out = work.output.data();
    for (int i = begin; i < end; ++i)
    {
        float x = in[i];
        float y = 1.0f;
        for (int k = 0; k < 4; ++k)
            y = y * x + std::sqrt(x + static_cast<float>(k));
        out[i] = y;
    }
}

void ProcessJob(void* data, unsigned index)
{
    Work& work = *static_cast<Work*>(data);
    const int begin = static_cast<int>(index) * work.grain;
    ProcessItems(work, begin, std::min(begin + work.grain, kItems));
}

void GrainArguments(benchmark::internal::Benchmark* b)
{
    for (int grain : {32, 64, 128, 256, 512, 1024, 4096, 16384})
        b->Arg(grain);
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_Serial(benchmark::State& state)
{
    Work& work = GetWork();
    for (auto _ : state)
    {
        ProcessItems(work, 0, kItems);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Serial)->Unit(benchmark::kMicrosecond)->UseRealTime();

void RunJobQueueForEach(benchmark::State& state, JobQueue& queue)
{
    Work& work = GetWork();
    work.grain = static_cast<int>(state.range(0));
    const int jobs = (kItems + work.grain - 1) / work.grain;
    for (auto _ : state)
    {
        JobGroupID id =
            queue.ScheduleJobsForEach(ProcessJob, &work, jobs, nullptr, queue.GetAnyJobGroupID(), kNormalJobPriority);
        queue.WaitForJobGroup(id);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["jobs"] = jobs;
    state.counters["threads"] = queue.GetThreadCount() + 1;
}

void BM_TbbParallelFor(benchmark::State& state)
{
    Work& work = GetWork();
    const int grain = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        tbb::parallel_for(
            tbb::blocked_range<int>(0, kItems, grain),
            [&work](const tbb::blocked_range<int>& range) { ProcessItems(work, range.begin(), range.end()); },
            tbb::simple_partitioner());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["jobs"] = (kItems + grain - 1) / grain;
}
BENCHMARK(BM_TbbParallelFor)->Apply(GrainArguments);

void BM_JobQueueForEach(benchmark::State& state) { RunJobQueueForEach(state, GetJobQueue()); }
BENCHMARK(BM_JobQueueForEach)->Apply(GrainArguments);

void BM_TbbParallelFor_OneThread(benchmark::State& state)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    BM_TbbParallelFor(state);
}
BENCHMARK(BM_TbbParallelFor_OneThread)->Apply(GrainArguments);

void BM_JobQueueForEach_OneThread(benchmark::State& state)
{
    if (s_QueueWithoutWorkers == nullptr)
        s_QueueWithoutWorkers = KAVRI_NEW(JobQueue, kMemThread)(0);
    RunJobQueueForEach(state, *s_QueueWithoutWorkers);
}
BENCHMARK(BM_JobQueueForEach_OneThread)->Apply(GrainArguments);
}

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    CreateJobQueue();

    const int result = RunSelectedBenchmarks(argc, argv);

    KAVRI_DELETE(s_QueueWithoutWorkers, kMemThread);
    DestroyJobQueue();
    return result;
}

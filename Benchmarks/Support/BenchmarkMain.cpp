/*
 * Brings up and releases the main thread's engine state, and takes the benchmark library from its
 * options through the run to shutdown.
 */
#include "Benchmarks/Support/BenchmarkMain.h"

#include <benchmark/benchmark.h>
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

BenchmarkMainThread::BenchmarkMainThread()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
}

BenchmarkMainThread::~BenchmarkMainThread()
{
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
}

int RunSelectedBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows from argc and argv, so whatever remains is
    // unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// What every benchmark program's main shares.

// The engine's main thread as a benchmark program needs it: the thread's identity and its memory
// manager state, brought up on construction and given back (with the deferred frees of the last
// frame) on destruction, after the program's own tear-down.
class BenchmarkMainThread
{
public:
    BenchmarkMainThread();
    ~BenchmarkMainThread();
    BenchmarkMainThread(const BenchmarkMainThread&) = delete;
    BenchmarkMainThread& operator=(const BenchmarkMainThread&) = delete;
};

// Reads the benchmark library's options from the command line, runs the benchmarks they select
// and shuts the library down. Answers the program's exit code: 1 when the command line holds an
// argument the library does not know (it says which), else 0.
int RunSelectedBenchmarks(int& argc, char** argv);

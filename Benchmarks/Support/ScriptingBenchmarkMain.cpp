#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"

void RunBenchmarksAndExit(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    _exit(0);
}

/*
 * Runs the chosen benchmarks, then flushes stdout by hand, since _exit skips stdio's own flush and
 * the static destructors.
 */
#include <unistd.h>
#include <cstdio>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"

void RunBenchmarksAndExit(int& argc, char** argv)
{
    const int result = RunSelectedBenchmarks(argc, argv);
    std::fflush(stdout);
    _exit(result);
}

// The engine's side of MonoStartupBenchmark: binds and starts the runtime from the data folder
// given as argument and loads the assemblies through MonoManager, as the player's start-up
// will.
#include <unistd.h>
#include <cstdio>
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const bool loaded = StartScriptingForBenchmark(argv[1]);
    std::fflush(stdout);
    _exit(loaded ? 0 : 1);
}

// Starting the managed runtime with the engine assembly and one script assembly. The runtime
// starts once per process, so each iteration runs a child process and waits for it:
//  - BareEmbedding: MonoBareEmbedding, a program linked against the runtime that only calls
//    mono_jit_init and loads the two assemblies;
//  - EngineStartup: MonoStartupProbe, the engine's path (bind the 208 functions through the
//    shim, configure and start the runtime, reload the assemblies through MonoManager, run the
//    library initializer, rebuild the class tables). Goal: within 1.3x of the bare program.
// Both children end with _exit, so the runtime's shutdown is measured by neither.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>
#include <string>

extern char** environ;

namespace
{
void RunChild(benchmark::State& state, const char* program)
{
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(KAVRI_MONO_TEST_DATA), nullptr};
    for (auto _ : state)
    {
        pid_t child = 0;
        if (posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0)
        {
            state.SkipWithError("the child program could not be started");
            return;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the child program failed");
            return;
        }
    }
}

void BareEmbedding(benchmark::State& state) { RunChild(state, KAVRI_MONO_BARE_EMBEDDING); }
BENCHMARK(BareEmbedding)->Unit(benchmark::kMillisecond)->Iterations(20);

void EngineStartup(benchmark::State& state) { RunChild(state, KAVRI_MONO_STARTUP_PROBE); }
BENCHMARK(EngineStartup)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

BENCHMARK_MAIN();

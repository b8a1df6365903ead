#pragma once
// The scripting host started in a benchmark program as the player starts it: the main thread
// and its memory, the static initializers, the engine classes and the manager context, the file
// system with the data folder as its current folder, the runtime bound from the data folder's
// "Mono" folder, and a MonoManager that has loaded "KavriEngine.dll" and "KavriTestScripts.dll"
// from its "Managed" folder.

struct ScriptingBenchmarkOptions
{
    // Also number the engine messages and register their handlers, which script components
    // need before they are made.
    bool scriptComponents = false;
};

// False, with the reason on standard error, when the runtime or the assemblies do not load.
bool StartScriptingForBenchmark(const char* dataFolder, const ScriptingBenchmarkOptions& options = {});

// Runs the benchmarks named on the command line and ends the process without the runtime's
// shutdown, which none of them measures (its threads end with the process).
[[noreturn]] void RunBenchmarksAndExit(int& argc, char** argv);

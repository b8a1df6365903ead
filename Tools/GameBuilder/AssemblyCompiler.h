#pragma once
// Compiling a game's C# scripts into its script assembly with the system's C# compiler, and
// staging the managed side of a data folder: "Managed" with the engine assembly and the game's,
// "Mono" with the runtime shim.
#include <string>
#include <vector>

struct ScriptingInputs
{
    std::string compiler;       // the C# compiler (mcs); searched on PATH when it has no "/"
    std::string engineAssembly; // KavriEngine.dll (its ".mdb" symbols and ".xml" documentation are copied when present)
    std::string monoShim;       // libkavrimono.so
    std::string runtime;        // the system's managed runtime (mono); searched on PATH likewise
    std::string runOnLoadScanner; // kavri-run-on-load-scanner.exe
    // The game's own folder: source paths under it are stored relative to it in the debug
    // symbols, so stack traces name "./Scripts/Mover.cs" rather than the building machine's path.
    std::string sourceRoot;
};

// Runs the compiler on the sources (absolute paths) with a reference to the engine assembly,
// writing output. The compiler runs without a shell, with the sources as separate arguments.
// On failure error holds the compiler's own output.
bool CompileScriptAssembly(const ScriptingInputs& inputs, const std::vector<std::string>& sources,
                           const std::string& output, std::string& error);

// Creates "Managed" and "Mono" in the data folder: copies the engine assembly and the shim, and
// compiles the sources (none: no script assembly) into Managed/<assemblyName>.
bool StageScripting(const ScriptingInputs& inputs, const std::vector<std::string>& sources,
                    const std::string& assemblyName, const std::string& dataFolder, std::string& error);

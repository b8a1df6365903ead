#pragma once
// The class catalog of real compiled scripts, for tests that check descriptions against it: the
// source is written into the folder as "Game.cs", compiled against the engine assembly into
// "Game.dll", and its classes read back. False with the compiler's or reader's message.
#include <string>
#include <vector>
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/AssemblyCompiler.h"
#include "Tools/GameBuilder/DefaultScriptingInputs.h"
#include "Tools/GameBuilder/RunOnLoadMethods.h"

inline bool CompileScriptCatalog(const TemporaryFolder& folder, const char* source, ScriptClassCatalog& catalog,
                                 std::string& error)
{
    TemporaryFolder::WriteFile(folder / "Game.cs", source);
    std::vector<RunOnLoadMethod> methods;
    return CompileScriptAssembly(DefaultScriptingInputs(), {folder / "Game.cs"}, folder / "Game.dll", error) &&
           FindRunOnLoadMethods(DefaultScriptingInputs(), {KAVRI_GAME_BUILDER_ENGINE_ASSEMBLY, folder / "Game.dll"},
                                methods, error, &catalog);
}

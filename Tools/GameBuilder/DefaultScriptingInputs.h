#pragma once
// The tools the build that made the program provides: its compiler, its managed runtime, its engine
// assembly, runtime shim and run-on-load scanner. Only for kavri-game-builder and its tests,
// which the build compiles with these paths defined.
#include "Tools/GameBuilder/AssemblyCompiler.h"

inline ScriptingInputs DefaultScriptingInputs()
{
    ScriptingInputs inputs;
    inputs.compiler = KAVRI_GAME_BUILDER_MCS;
    inputs.engineAssembly = KAVRI_GAME_BUILDER_ENGINE_ASSEMBLY;
    inputs.monoShim = KAVRI_GAME_BUILDER_MONO_SHIM;
    inputs.runtime = KAVRI_GAME_BUILDER_RUNTIME;
    inputs.runOnLoadScanner = KAVRI_GAME_BUILDER_RUN_ON_LOAD_SCANNER;
    return inputs;
}

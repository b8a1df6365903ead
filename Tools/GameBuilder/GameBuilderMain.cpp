// kavri-game-builder: writes a data folder the player runs from a game's JSON description.
//   kavri-game-builder <game.json> <output data folder>
//       [--mcs <compiler>] [--engine-assembly <KavriEngine.dll>] [--mono-shim <libkavrimono.so>]
//       [--runtime <mono>]
//   kavri-game-builder --keys   (prints the key reference: every object kind and its keys)
// The defaults are the tools of the build that made the program (DefaultScriptingInputs.h).
// Exit codes: 0 written, 1 a fault in the description or while writing (one message on
// standard error naming the file, the object and the field), 2 wrong usage.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/DefaultScriptingInputs.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/GameWarnings.h"
#include "Tools/GameBuilder/KeyReference.h"

namespace
{
int Usage()
{
    fprintf(stderr, "usage: kavri-game-builder <game.json> <output data folder> [--mcs <compiler>]\n"
                    "                          [--engine-assembly <KavriEngine.dll>] [--mono-shim <libkavrimono.so>]\n"
                    "                          [--runtime <mono>]\n"
                    "       kavri-game-builder --keys\n");
    return 2;
}

int Run(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--keys") == 0)
    {
        fputs(KeyReferenceMarkdown().c_str(), stdout);
        return 0;
    }
    ScriptingInputs scripting = DefaultScriptingInputs();
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (strcmp(argv[i], "--mcs") == 0 && hasValue)
            scripting.compiler = argv[++i];
        else if (strcmp(argv[i], "--engine-assembly") == 0 && hasValue)
            scripting.engineAssembly = argv[++i];
        else if (strcmp(argv[i], "--mono-shim") == 0 && hasValue)
            scripting.monoShim = argv[++i];
        else if (strcmp(argv[i], "--runtime") == 0 && hasValue)
            scripting.runtime = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            return Usage();
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2)
        return Usage();

    const std::string& descriptionPath = positional[0];
    GameDescription game;
    std::string error;
    if (!ReadGameDescriptionFile(descriptionPath, game, error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string sourceFolder = std::filesystem::path(descriptionPath).parent_path().string();
    if (!WriteDataFolder(game, sourceFolder.empty() ? "." : sourceFolder, scripting, positional[1], error))
    {
        fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    // Warnings only for a game that was written: a refused one gets its one fault alone.
    for (const std::string& warning : FindGameWarnings(game))
        fprintf(stderr, "%s: warning: %s\n", descriptionPath.c_str(), warning.c_str());
    printf("%s: wrote %zu scene(s) into %s\n", descriptionPath.c_str(), game.scenes.size(), positional[1].c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The serialized-file writer allocates through the engine's memory manager.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    const int result = Run(argc, argv);
    GetMemoryManager().ThreadCleanup();
    return result;
}

#pragma once
// Writing a whole data folder from a checked game description:
//   mainData                the 18 global managers (in the order of the manager context's
//                           slots), the script assets, then scene 0's objects
//   level<N-1>              scene N (N >= 1), its script components pointing into "mainData"
//   sharedassets<N>.assets  scene N's assets (none yet: an empty file)
//   resources.assets        the text assets, when the game has any (see ResourceWriter.h)
//   Managed/, Mono/         see AssemblyCompiler.h
#include <string>
#include "Tools/GameBuilder/AssemblyCompiler.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/RunOnLoadMethods.h"

// The serialized files only (mainData, the levels and the shared-asset files). The folder must
// exist. runOnLoad: the methods the run-on-load manager lists.
bool WriteGameFiles(const GameDescription& game, const std::string& dataFolder, std::string& error,
                    const std::vector<RunOnLoadMethod>& runOnLoad = {});

// The file name of scene N in the data folder ("mainData", "level0", ...).
std::string SceneFileName(size_t sceneIndex);

// The file that marks a folder as the builder's own output.
inline constexpr const char* kDataFolderMarker = ".kavri-game-builder";

// The whole folder. sourceFolder resolves the relative script source paths (the description's
// folder). The folder is written beside its place (".<name>.building.<process>") and moved into
// place only when complete: a fault (a compile error, a script component that does not match
// its class) leaves no partial folder behind. An existing folder is replaced only when it is
// empty or holds the builder's marker file, so that a mistyped path never replaces other files.
bool WriteDataFolder(const GameDescription& game, const std::string& sourceFolder, const ScriptingInputs& scripting,
                     const std::string& dataFolder, std::string& error);

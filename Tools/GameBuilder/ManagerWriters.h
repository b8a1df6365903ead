#pragma once
// The global managers of "mainData" whose fields the game sets, each described field by field
// in its stored layout: the player settings, the time manager, the build settings, the tag
// manager, the scripting manager, the quality settings and the graphics settings. The other
// global managers are stored empty.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/NetworkPrefabAssets.h"

class ObjectDataBuilder;
struct RunOnLoadTables;

// resourcesFile: the external index of the resources' file in "mainData" (0: none), where the
// default cursor's texture is.
void WritePlayerSettings(const GameDescription& game, int32_t resourcesFile, ObjectDataBuilder& out);
void WriteTimeManager(const GameSettings& settings, ObjectDataBuilder& out);
// The network manager's send rate and debug level, and its map of the network prefabs (in the
// file resourcesFile) by their GUIDs.
void WriteNetworkManager(const GameSettings& settings, int32_t resourcesFile, std::vector<NetworkPrefab> prefabs,
                         ObjectDataBuilder& out);
// levels: the scene paths in build order.
void WriteBuildSettings(const GameSettings& settings, const std::vector<std::string>& levels, ObjectDataBuilder& out);
void WriteTagManager(const GameDescription& game, ObjectDataBuilder& out);
// scriptPathIDs: the script assets' path IDs in "mainData"; assemblies: by assembly index
// ("KavriEngine.dll", "", then the game's).
void WriteMonoManager(const std::vector<int64_t>& scriptPathIDs, const std::vector<std::string>& assemblies,
                      ObjectDataBuilder& out);
void WriteRuntimeInitializeOnLoadManager(const RunOnLoadTables& tables, ObjectDataBuilder& out);
void WriteQualitySettings(const QualityDescription& quality, ObjectDataBuilder& out);
// The input manager's axes, their keys stored by name.
void WriteInputManager(const GameDescription& game, ObjectDataBuilder& out);
// The deferred paths' light shaders: the built-in ones of the built-in resource file (its file
// index in "mainData"); no always-included shaders, no preloaded collections.
void WriteGraphicsSettings(int32_t builtinFile, ObjectDataBuilder& out);

// The path a scene is listed under in the build settings.
std::string ScenePathInBuildSettings(const std::string& sceneName);

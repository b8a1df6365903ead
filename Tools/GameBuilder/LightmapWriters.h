#pragma once
// A scene's baked lighting in a game description, and the stored layout of its lightmap
// settings:
//
//   "lightmaps": {"mode": "single", "maps": [{"lightmap": "Art/Baked", "indirect": "Art/BakedDir"}]}
//
// "mode" is "single", "combined" or "separate" (the directional-lightmap mode, default
// "single"); each map names the game's textures by resource path (letter case aside): the
// lightmap and, optionally, its second (indirect) texture. A renderer picks a map with its
// "lightmapIndex" and places it with its "lightmapScaleOffset" (MeshRenderer components). The
// scene's "lightProbes" (and its terrains' tree probes) are the settings' probes: a scene with
// either gets lightmap settings.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/LightmapRecords.h"
#include "Tools/GameBuilder/RealtimeGIRecords.h"

class ObjectDataBuilder;

// place names the scene; texturePaths are the game's textures' resource paths, in order.
void ReadSceneLightmaps(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                        const std::vector<std::string>& texturePaths, SceneLightmapsDescription& lightmaps);

// The stored layout of the lightmap settings. probesPathID: the scene's light probes in the same
// file (0: none); textureFile and texturePathIDs: where the game's textures are stored; gi: the
// scene's realtime GI (null: none) with its renderers' path IDs (RealtimeGIWriters.h);
// mappedTerrains: the scene mapping's entries for terrains with tree probe sets outside realtime
// GI (TreeProbeSets.h).
void WriteLightmapSettings(const SceneLightmapsDescription& lightmaps, int64_t probesPathID, int32_t textureFile,
                           const std::vector<int64_t>& texturePathIDs, ObjectDataBuilder& out,
                           const SceneRealtimeGIDescription* gi = nullptr,
                           const std::vector<int64_t>& giRendererPathIDs = {},
                           const std::vector<GISceneMappingExtraEntry>& mappedTerrains = {});

#pragma once
// Writing a scene's game objects, with their transforms and script components, and the script
// assets those components point to, into a serialized file in their stored layouts.
//
// Per game object, two consecutive path IDs: the game object and its transform; the script
// components follow all of them (then the light components, then the scene's light probes, then the occlusion portals
// and the scene settings), each after the script components its fields refer to (the player reads a file's objects in
// path-ID order and resolves a reference to a script component only once that component has been read), else in scene
// order. Script assets are written once for the whole game into "mainData"; a scene in another file reaches them
// through an external reference to it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"

class SerializedFileWriter;

// The script assets of a game: each script's full class name with its path ID in "mainData"
// and its index among the scripts (which names its type entry in every file).
struct ScriptAssetTable
{
    struct Entry
    {
        int64_t pathID;
        int index;
    };
    std::map<std::string, Entry> scripts;
};

// Collects every script class the scenes use, giving them path IDs from firstPathID on in the
// order they first appear; returns the first path ID after them.
int64_t CollectScriptAssets(const GameDescription& game, int64_t firstPathID, ScriptAssetTable& table);
// Adds the script assets to "mainData"'s writer.
void WriteScriptAssets(const GameDescription& game, const ScriptAssetTable& table, SerializedFileWriter& file);

// Adds the scene's objects from firstPathID on and returns the first path ID after them.
// scriptsFileIndex: the file index under which this file refers to "mainData" (0 when the file
// is "mainData" itself).
// resourcesFileIndex: the file's index of "resources.assets" (0 when the game has no resources),
// where the sprites and meshes that renderers use are.
int64_t WriteSceneObjects(const SceneDescription& scene, const GameDescription& game, const ScriptAssetTable& table,
                          int32_t scriptsFileIndex, int64_t firstPathID, SerializedFileWriter& file,
                          int32_t resourcesFileIndex = 0);

// The path IDs WriteSceneObjects gives to each object's game object (its transform follows) and
// to each of its script components, and the first path ID after them.
struct SceneLayout
{
    std::vector<int64_t> gameObjects;
    std::vector<std::vector<int64_t>> scripts;
    std::vector<int64_t> cameras;                 // 0 for an object without a camera
    std::vector<std::vector<int64_t>> lights;     // after every camera
    std::vector<std::vector<int64_t>> projectors; // after every light, with the sprite and skinned mesh renderers
    int64_t lightProbes = 0;                      // after the lights, when the scene has probes
    std::vector<std::vector<int64_t>> lensFlares; // after the light probes
    std::vector<std::vector<int64_t>> halos;      // after every lens flare
    std::vector<int64_t> flareLayers;             // 0 for an object without one
    std::vector<int64_t> flares;                  // the scene's flare assets, last
    std::vector<int64_t> occlusionPortals;        // after the flares; 0 for an object without one
    int64_t sceneSettings = 0;                    // after the portals, when the scene has occlusion data
    int64_t renderSettings = 0;                   // after the scene settings, when the scene gives them
    std::vector<int64_t> meshFilters;             // after the render settings; 0 for an object without one
    std::vector<int64_t> meshRenderers;           // after the filters; 0 for an object without one
    // After each object's projectors: its sprite renderers, then its skinned mesh renderers.
    std::vector<std::vector<int64_t>> spriteRenderers;
    std::vector<std::vector<int64_t>> skinnedMeshRenderers;
    int64_t end = 0;
};
SceneLayout LayOutScene(const SceneDescription& scene, int64_t firstPathID);

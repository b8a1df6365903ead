#pragma once
// Writing a scene's game objects, with their transforms and script components, and the script
// assets those components point to, into a serialized file in their stored layouts.
//
// Per game object, two consecutive path IDs: the game object and its transform; the script
// components follow all of them (the player reads a file's objects in path-ID order and resolves
// a reference to a script component only once that component has been read), then the cameras,
// the other components kind by kind and the scene's own objects (SceneLayout). Script assets are
// written once for the whole game into "mainData"; a scene in another file reaches them through an
// external reference to it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/SceneLayout.h"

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

// Collects every script class the scenes use, then those whose fields animation clips animate,
// giving them path IDs from firstPathID on in the order they first appear; returns the first
// path ID after them.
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

// The layout WriteSceneObjects gives the scene from firstPathID on (the component table's rows
// in ComponentWriters.h).
SceneLayout LayOutScene(const SceneDescription& scene, int64_t firstPathID);

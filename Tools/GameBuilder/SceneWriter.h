#pragma once
// Writing a scene's game objects, with their transforms and script components, and the script
// assets those components point to, into a serialized file in their stored layouts.
//
// Per game object, consecutive path IDs: the game object, its transform, then its script
// components in the order given. Script assets are written once for the whole game into
// "mainData"; a scene in another file reaches them through an external reference to it.
#include <cstdint>
#include <map>
#include <string>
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
int64_t WriteSceneObjects(const SceneDescription& scene, const GameDescription& game, const ScriptAssetTable& table,
                          int32_t scriptsFileIndex, int64_t firstPathID, SerializedFileWriter& file);

// The path IDs WriteSceneObjects gives to an object's game object (its transform follows).
int64_t GameObjectPathID(const SceneDescription& scene, size_t objectIndex, int64_t firstPathID);

#pragma once
// The game's resources: the description's text assets, stored in "resources.assets" beside
// "mainData", and the resource manager of "mainData", whose container maps each asset's path
// (ASCII letters lower-cased, as the player looks paths up) to it, so that scripts load them with
// Resources.Load.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/NetworkPrefabAssets.h"

class ObjectDataBuilder;
class SerializedFileWriter;

// The file of the text assets in the data folder.
extern const char* const kResourcesFileName;

// The resource manager's fields: the container in path order, each entry pointing into the file
// that "mainData" knows as resourcesFileIndex (the network prefabs by their names among them); no
// dependent assets (a text depends on nothing).
void WriteResourceManager(const GameDescription& game, int32_t resourcesFileIndex,
                          const std::vector<NetworkPrefab>& networkPrefabs, ObjectDataBuilder& out);

// A text asset's fields (the start of a script asset's too): its name, the text and the path of
// its source file.
void WriteTextAssetFields(const std::string& name, const std::string& text, const std::string& pathName,
                          ObjectDataBuilder& out);

// The text assets at path IDs 1, 2, ... in the description's order.
void WriteTextAssets(const GameDescription& game, SerializedFileWriter& file);

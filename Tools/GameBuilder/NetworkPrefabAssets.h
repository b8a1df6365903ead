#pragma once
// A game's network prefabs ("networkPrefabs"): each root object with its children is one prefab,
// stored in "resources.assets" after the tree prefabs (DataFolderWriter), named in the resource manager's container
// by the root's name (Resources.Load) and in the network manager's prefab map by an asset GUID
// made from that name, which every peer built from the same description shares.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

struct NetworkPrefab
{
    std::string name;
    int64_t pathID; // the root game object's, in "resources.assets"
    std::array<uint32_t, 4> guid;
};

// The game's prefabs, in the description's order, their objects laid out from firstPathID on as
// the scene writer lays out a scene (its game objects first, two path IDs each); empty without
// network prefabs.
std::vector<NetworkPrefab> NetworkPrefabs(const GameDescription& game, int64_t firstPathID);
// Fails, at the place's "networkPrefabs", for a prefab whose name is empty, another prefab's or
// the resource path of one of the game's resources (letter case ignored, as Resources.Load).
void CheckNetworkPrefabNames(const GameDescription& game, const DescriptionReading::Place& place);

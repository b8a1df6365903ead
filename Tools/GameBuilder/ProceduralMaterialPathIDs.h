#pragma once
// Where procedural materials lie in the resources file ("resources.assets"), after the tree winds:
// each takes its archive's path ID, its own and one per output, in that order.
#include <cstddef>
#include <cstdint>

struct GameDescription;

// The archive of material `index`; the material and its textures follow it.
int64_t ProceduralMaterialFirstPathID(const GameDescription& game, size_t index);
int64_t ProceduralMaterialAssetPathID(const GameDescription& game, size_t index);
// The first path ID after every procedural material's objects.
int64_t ProceduralAssetsEndPathID(const GameDescription& game);

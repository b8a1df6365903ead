#pragma once
// The Tree component of a tree prefab, with its stored layout:
//
//   {"type": "Tree", "windAsset": "Trees/PineWind"}
//
// It gives the renderers of its object the wind: the tree wind of its wind asset (one of the
// game's "treeWinds", by resource path, letter case aside; TreeWindAssets.h) when it names one,
// else the wind zones' bending. A fault names the description, the scene, the object, the
// component and the field.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"

struct GameDescription;
class ObjectDataBuilder;

// The index of the wind asset among the game's tree winds, or -1 without one.
int ReadTreeComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                      const GameDescription& game);
// The wind asset is a reference into the file resourcesFileIndex names (none without one).
void WriteTreeComponent(const GameDescription& game, int treeWind, int32_t resourcesFileIndex, int64_t gameObjectPathID,
                        ObjectDataBuilder& out);

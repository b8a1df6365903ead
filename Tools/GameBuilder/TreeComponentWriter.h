#pragma once
// The Tree component of a tree prefab, with its stored layout:
//
//   {"type": "Tree"}
//
// It gives the renderers of its object the wind zones' wind. Tree wind assets are not written
// yet: the reference is stored empty.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"

class ObjectDataBuilder;

void ReadTreeComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place);
void WriteTreeComponent(int64_t gameObjectPathID, ObjectDataBuilder& out);

#pragma once
// The network view of a game object in a game description, and its stored layout:
//
//   {"type": "NetworkView", "stateSynchronization": "Unreliable", "observed": "Transform", "viewID": 3}
//
// "stateSynchronization" is "Off", "ReliableDeltaCompressed" (the default) or "Unreliable";
// "observed" is "Transform" (the default) or "None". A scene view ID of 0 (or none) takes the
// next number after the views before it in the scene; the player repairs duplicates.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/NetworkRecords.h"

class ObjectDataBuilder;
struct SceneDescription;

void ReadNetworkViewComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              NetworkViewDescription& view);
// `object` is the game object's index in the scene (for the view IDs given by position).
void WriteNetworkViewComponent(const SceneDescription& scene, size_t object, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);

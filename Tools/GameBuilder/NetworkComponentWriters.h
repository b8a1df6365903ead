#pragma once
// The network view of a game object in a game description, and its stored layout:
//
//   {"type": "NetworkView", "stateSynchronization": "Unreliable", "observed": "Transform", "viewID": 3}
//
// "stateSynchronization" is "Off", "ReliableDeltaCompressed" (the default) or "Unreliable";
// "observed" is "Transform" (the default), "Rigidbody" or "Animation" (the object's own
// component of that kind, which it must have) or "None". A scene view ID of 0 (or none) takes
// the next number after the views before it in the scene; the player repairs duplicates. A view
// of a network prefab has no ID: network instantiation gives its copies allocated ones.
#include <cstddef>
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/NetworkRecords.h"

class ObjectDataBuilder;
struct SceneDescription;
struct SceneLayout;

void ReadNetworkViewComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              NetworkViewDescription& view);
// Fails, naming the view, when a view observes a Rigidbody or an Animation its object lacks.
void CheckNetworkViewsObserved(const SceneDescription& scene);
// `object` is the game object's index in the scene, laid out as `layout` says.
void WriteNetworkViewComponent(const SceneDescription& scene, const SceneLayout& layout, size_t object,
                               int64_t gameObjectPathID, ObjectDataBuilder& out);

#pragma once
// The navigation components of a game object in a game description, and their stored layouts:
//
//   {"type": "NavMeshAgent", "speed": 3.5, "radius": 0.5, "stoppingDistance": 0, ...}
//   {"type": "NavMeshObstacle", "shape": "Box", "center": [0, 1, 0], "size": [1, 2, 1], "carve": false}
//   {"type": "OffMeshLink", "start": "Ledge", "end": "Landing", "area": 2, "biDirectional": true}
//
// A link's "start" and "end" name game objects of the scene, whose transforms are its ends; a name
// that is no object of the scene is a fault naming the link.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/NavMeshRecords.h"

class ObjectDataBuilder;
struct SceneLayout;
struct SceneDescription;

void ReadNavMeshAgentComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                               NavMeshAgentDescription& agent);
void ReadNavMeshObstacleComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                  NavMeshObstacleDescription& obstacle);
void ReadOffMeshLinkComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              OffMeshLinkDescription& link);
// Every link's ends name objects of the scene.
void CheckOffMeshLinkEnds(const SceneDescription& scene);

void WriteNavMeshAgentComponent(const NavMeshAgentDescription& agent, int64_t gameObjectPathID, ObjectDataBuilder& out);
void WriteNavMeshObstacleComponent(const NavMeshObstacleDescription& obstacle, int64_t gameObjectPathID,
                                   ObjectDataBuilder& out);
void WriteOffMeshLinkComponent(const OffMeshLinkDescription& link, const SceneDescription& scene,
                               const SceneLayout& layout, int64_t gameObjectPathID, ObjectDataBuilder& out);

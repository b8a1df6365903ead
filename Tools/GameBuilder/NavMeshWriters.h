#pragma once
// A scene's navigation mesh in a game description: its walkable geometry as boxes, baked with
// Recast when the scene is read (Tools/NavMeshBaker), and the stored layouts of the scene's
// NavMeshSettings and of the NavMeshData it points to.
//
//   "navMesh": {"agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 45,
//               "cellSize": 0.1667, "cellHeight": 0.1, "tileSize": 48,
//               "boxes": [{"min": [0, -0.5, 0], "max": [30, 0, 30]},
//                         {"min": [12, 0, 12], "max": [18, 3, 18], "walkable": false}],
//               "links": [{"start": [5, 0, 5], "end": [25, 0, 5], "bidirectional": true, "area": 2}]}
//
// A box's top is walkable with its area (0 to 31) unless "walkable" is false; its sides never
// are. Links are baked off-mesh links between two points. Boxes need min below max on every axis;
// a bake that fails or finds no walkable polygon is a fault naming the scene.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/NavMeshRecords.h"

class ObjectDataBuilder;

// place names the scene; reads and bakes.
void ReadSceneNavMesh(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                      SceneNavMeshDescription& navMesh);

// The project's navigation areas: the defaults (0 "Walkable", 1 "Not Walkable", 2 "Jump" costing
// 2, the others unnamed, costing 1).
void WriteNavMeshAreas(ObjectDataBuilder& out);
void WriteNavMeshSettings(int64_t navMeshDataPathID, ObjectDataBuilder& out);
void WriteNavMeshData(const std::string& name, const SceneNavMeshDescription& navMesh, ObjectDataBuilder& out);

#pragma once
// A scene's navigation mesh in a game description: its walkable geometry (boxes and the scene's
// own objects), baked with Recast once the scene is read (Tools/NavMeshBaker), and the stored
// layouts of the scene's NavMeshSettings and of the NavMeshData it points to.
//
//   "navMesh": {"agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 45,
//               "cellSize": 0.1667, "cellHeight": 0.1, "tileSize": 48, "heightMesh": false,
//               "boxes": [{"min": [0, -0.5, 0], "max": [30, 0, 30]},
//                         {"min": [12, 0, 12], "max": [18, 3, 18], "walkable": false}],
//               "objects": [{"object": "Hills"}, {"object": "Bridge", "area": 3},
//                           {"object": "Rock", "walkable": false}],
//               "links": [{"start": [5, 0, 5], "end": [25, 0, 5], "bidirectional": true, "area": 2}]}
//
// A box's top is walkable with its area (0 to 31) unless "walkable" is false; its sides never
// are. An object is baked from its terrain, mesh colliders, rendered mesh and box colliders
// (NavMeshSceneGeometry.h), walkable with its area unless "walkable" is false; walkable terrains
// are stored for the agents' heights ("m_Heightmaps"), and with "heightMesh" the walkable meshes'
// triangles too ("m_HeightMeshes"). Links are baked off-mesh links between two points. Boxes need
// min below max on every axis; a bake that fails or finds no walkable polygon is a fault naming
// the scene.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/NavMeshRecords.h"

class ObjectDataBuilder;

struct GameDescription;
struct SceneDescription;

// place names the scene; reads the description (baked once the game's scenes and the terrains'
// trees are read).
void ReadSceneNavMesh(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                      SceneNavMeshDescription& navMesh);
// Bakes the scene's navigation mesh (its objects, the game's terrains and their trees read),
// unless a terrain it bakes takes its heights from a file (then BakeWaitingNavMeshes bakes it once
// the files are read).
void BakeSceneNavMesh(const GameDescription& game, SceneDescription& scene);
// Bakes the navigation meshes left waiting for terrain files; false with the fault.
bool BakeWaitingNavMeshes(const std::string& descriptionPath, GameDescription& game, std::string& error);

// The project's navigation areas: the defaults (0 "Walkable", 1 "Not Walkable", 2 "Jump" costing
// 2, the others unnamed, costing 1).
void WriteNavMeshAreas(ObjectDataBuilder& out);
void WriteNavMeshSettings(int64_t navMeshDataPathID, ObjectDataBuilder& out);
// resourcesFileIndex: the game's resources file among the scene file's externals (the terrains').
void WriteNavMeshData(const GameDescription& game, const std::string& name, const SceneNavMeshDescription& navMesh,
                      int32_t resourcesFileIndex, ObjectDataBuilder& out);

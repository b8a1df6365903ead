#pragma once
// The walkable and blocking triangles a scene's navigation mesh is baked from: its boxes, and the
// scene objects its "objects" name, each baked from what it has:
// - a Terrain (or, without one, a TerrainCollider) of a game terrain: the heightmap's grid as
//   triangles at the object's position (terrains are neither rotated nor scaled), and the trees
//   whose prefab has a box or capsule collider as blocking boxes around their trunks; a walkable
//   terrain is also recorded for the agents' heights;
// - its MeshColliders' meshes, else the mesh of its MeshFilter when it has a MeshRenderer;
// - its BoxColliders.
// Meshes and boxes lie where the object's transform and its parents' put them. A blocking box
// (a box that is not walkable, a box collider of an object that only blocks, a tree's trunk) also
// blocks its whole inside, down to the floor it stands on. With "heightMesh"
// each walkable object's mesh triangles are also kept, with a box tree, for the agents' heights.
#include "Tools/GameBuilder/NavMeshRecords.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

struct GameDescription;
struct SceneDescription;

// Adds the boxes' and the named objects' triangles to input and fills the navigation mesh's
// baked heightmaps and height meshes. A named object that is missing, named twice or has
// nothing to bake is a fault naming it.
void GatherNavMeshGeometry(const GameDescription& game, const SceneDescription& scene, SceneNavMeshDescription& navMesh,
                           NavMeshBakeInput& input);
// True when a terrain the navigation mesh bakes takes its heights from a file not read yet.
bool NavMeshWaitsForTerrainFiles(const GameDescription& game, const SceneDescription& scene);
// The box tree over the height mesh's triangles (TriangleBoxTree.h) and the bounds of them all.
void BuildHeightMeshTree(SceneNavMeshDescription::HeightMesh& mesh);

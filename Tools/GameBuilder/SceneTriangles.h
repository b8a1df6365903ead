#pragma once
// The surfaces of a scene's objects as world-space triangles, for the bakes that need the
// scene's shape: the navigation mesh (what is walked and what blocks) and the realtime GI (what
// stands between two patches).
#include <cstddef>
#include <functional>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Tools/GameBuilder/TriangleBoxTree.h"

struct GameDescription;
struct SceneDescription;
struct TerrainAssetDescription;

using TriangleSink = std::function<void(const Vector3f&, const Vector3f&, const Vector3f&)>;

// The terrain's height in metres at sample (x, z) of its grid (flat without heights), and at
// terrain-normalised (u, v) between its samples (the triangles below, split along the cell's
// diagonal from its low corner).
float TerrainSampleHeight(const TerrainAssetDescription& terrain, int x, int z);
float TerrainHeightAt(const TerrainAssetDescription& terrain, float u, float v);
// The heightmap's cells as two triangles each, wound to face up, with the terrain's corner at
// origin.
void AddTerrainTriangles(const TerrainAssetDescription& terrain, const Vector3f& origin, const TriangleSink& add);
// What blocks light in the scene: the given objects' rendered meshes (a MeshFilter's mesh with a
// MeshRenderer) and terrains, where the objects' transforms put them, with the tree built.
TriangleBoxTree SceneOccluders(const GameDescription& game, const SceneDescription& scene,
                               const std::vector<size_t>& objects);

#pragma once
// What a terrain hands realtime GI (ITerrainManager's GI operations, kept per terrain by the
// terrain manager): a mesh of its heightmap and a material whose meta pass draws its albedo.
//
// The mesh is a grid over the heightmap, sampled every `step` samples (the smallest step that
// leaves at most kTerrainGIMeshMaxCells cells a side, the last row and column on the border):
// positions and normals in the terrain's own space, and both texture coordinate sets
// (x / (width - 1), z / (height - 1)), 0..1 across the terrain, so that realtime GI's meta pass
// places it by its realtime lightmap coordinates and a texture scale-offset picks a chunk of the
// terrain. One submesh of triangles, 16-bit indices.
#include <vector>

class Mesh;
class TerrainData;
namespace Kavri
{
class Material;
}

constexpr int kTerrainGIMeshMaxCells = 64;

// The sample coordinates (along x and along z alike) of the grid of a heightmap of that width.
std::vector<int> TerrainGIMeshSamples(int width);
// The heights of the grid's samples, row by row (z outer, x inner).
std::vector<float> TerrainGIMeshHeights(const TerrainData& data);
// Fills mesh (cleared first) with the grid.
void BuildTerrainGIMesh(const TerrainData& data, Mesh& mesh);
// Brings the material realtime GI draws the terrain's albedo with (of the built-in diffuse shader,
// which has a meta pass; without it a copy of the default diffuse material) up to date: white, its "_MainTex" the
// terrain's base map (built first when out of date).
void UpdateTerrainGIMaterial(TerrainData& data, Kavri::Material& material);

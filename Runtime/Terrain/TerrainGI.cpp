/*
 * Builds a coarse mesh and a material that stand for the terrain in global illumination. The mesh
 * and the separate height list take their grid from TerrainGIMeshSamples, so both pick the same
 * heightmap samples, and the material shows the splat base map across the whole terrain.
 */
#include "Runtime/Terrain/TerrainGI.h"
#include <algorithm>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"

std::vector<int> TerrainGIMeshSamples(int width)
{
    std::vector<int> samples;
    if (width < 2)
        return samples;
    // Rounding the step up keeps the cell count within the maximum. If that were 4, 10 cells would
    // give step 3 and samples 0, 3, 6, 9 and 10; the last cell is narrower, and the far edge is
    // still reached.
    const int cells = width - 1;
    const int step = (cells + kTerrainGIMeshMaxCells - 1) / kTerrainGIMeshMaxCells;
    for (int x = 0; x < cells; x += step)
        samples.push_back(x);
    samples.push_back(cells);
    return samples;
}

// Heights run along x within each z row, the vertex order of BuildTerrainGIMesh, so entry i is the
// height of vertex i.
std::vector<float> TerrainGIMeshHeights(const TerrainData& data)
{
    const Heightmap& heightmap = data.GetHeightmap();
    const std::vector<int> xs = TerrainGIMeshSamples(heightmap.GetWidth());
    const std::vector<int> zs = TerrainGIMeshSamples(heightmap.GetHeight());
    std::vector<float> heights;
    heights.reserve(xs.size() * zs.size());
    for (const int z : zs)
        for (const int x : xs)
            heights.push_back(heightmap.GetHeight(x, z));
    return heights;
}

void BuildTerrainGIMesh(const TerrainData& data, Mesh& mesh)
{
    const Heightmap& heightmap = data.GetHeightmap();
    const std::vector<int> xs = TerrainGIMeshSamples(heightmap.GetWidth());
    const std::vector<int> zs = TerrainGIMeshSamples(heightmap.GetHeight());
    // Clearing comes before the size test, so a heightmap under two samples on a side leaves an
    // empty mesh, not the old one.
    mesh.Clear(false);
    if (xs.size() < 2 || zs.size() < 2)
        return;
    const Vector3f& scale = heightmap.GetScale();
    const float lastX = float(heightmap.GetWidth() - 1), lastZ = float(heightmap.GetHeight() - 1);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    for (const int z : zs)
        for (const int x : xs)
        {
            positions.emplace_back(float(x) * scale.x, heightmap.GetHeight(x, z), float(z) * scale.z);
            normals.push_back(heightmap.GetSampleNormal(x, z));
            // Dividing by the last sample index, not by the vertex count, keeps the coordinates
            // right in the narrower last cells.
            uvs.emplace_back(float(x) / lastX, float(z) / lastZ);
        }
    std::vector<uint16_t> indices;
    const size_t columns = xs.size();
    for (size_t row = 0; row + 1 < zs.size(); ++row)
        for (size_t column = 0; column + 1 < columns; ++column)
        {
            // With 3 columns, row 1 and column 0 give a=3, b=4, c=6, d=7. The vertex count must
            // stay within 65536, or these casts wrap.
            const uint16_t a = uint16_t(row * columns + column), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + columns), d = uint16_t(c + 1);
            // Two triangles a cell (the meta pass draws both sides).
            for (const uint16_t index : {a, c, d, a, d, b})
                indices.push_back(index);
        }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetUv(0, uvs.data(), uvs.size());
    mesh.SetUv(1, uvs.data(), uvs.size());
    mesh.SetIndicesComplex(indices.data(), indices.size(), 0, kPrimitiveTriangles, kMeshIndices16Bit);
}

void UpdateTerrainGIMaterial(TerrainData& data, Kavri::Material& material)
{
    SplatDatabase& splats = data.GetSplatDatabase();
    // Must precede GetBasemap, so that the material gets the texture with pending splat changes in
    // it.
    splats.RecalculateBasemapIfDirty();
    material.SetTexture(Tintral::FastPropertyName("_MainTex"), splats.GetBasemap());
    material.SetColor(Tintral::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
}

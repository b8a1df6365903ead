/*
 * Turns terrains and rendered meshes into world-space triangles and gathers them in a box tree.
 * SceneOccluders places each requested object with SceneObjectToWorld and sends its terrain cells
 * and mesh triangles through one sink into the tree, which is built once, after the last triangle.
 * TerrainHeightAt splits a cell along the same diagonal as AddTerrainTriangles, so an interpolated
 * height lies on the emitted surface.
 */
#include "Tools/GameBuilder/SceneTriangles.h"

#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/MeshAssets.h"
#include "Tools/GameBuilder/SceneObjectPlacement.h"

float TerrainSampleHeight(const TerrainAssetDescription& terrain, int x, int z)
{
    const size_t side = size_t(terrain.resolution);
    // Heights that do not fill the square grid exactly are ignored as a whole, because the row
    // stride below would not fit them.
    if (terrain.heights.size() != side * side)
        return 0.0f;
    return terrain.heights[size_t(z) * side + size_t(x)] * terrain.size[1];
}

float TerrainHeightAt(const TerrainAssetDescription& terrain, float u, float v)
{
    const int last = terrain.resolution - 1;
    const float x = std::clamp(u, 0.0f, 1.0f) * float(last), z = std::clamp(v, 0.0f, 1.0f) * float(last);
    // Stopping at last - 1 keeps the far edge inside the last cell: with resolution 5 and u = 1, x
    // is 4, x0 is 3 and fx is 1.
    const int x0 = std::min(int(x), last - 1), z0 = std::min(int(z), last - 1);
    const float fx = x - float(x0), fz = z - float(z0);
    const float h00 = TerrainSampleHeight(terrain, x0, z0), h11 = TerrainSampleHeight(terrain, x0 + 1, z0 + 1);
    if (fx > fz)
    {
        // With h00 = 0, h10 = 2 and h11 = 3, fx = 0.75 and fz = 0.25 give 0 + 1.5 + 0.25 = 1.75.
        const float h10 = TerrainSampleHeight(terrain, x0 + 1, z0);
        return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
    }
    const float h01 = TerrainSampleHeight(terrain, x0, z0 + 1);
    return h00 + (h01 - h00) * fz + (h11 - h01) * fx;
}

void AddTerrainTriangles(const TerrainAssetDescription& terrain, const Vector3f& origin, const TriangleSink& add)
{
    const int last = terrain.resolution - 1;
    const float stepX = terrain.size[0] / float(last), stepZ = terrain.size[2] / float(last);
    const auto at = [&](int x, int z) {
        return Vector3f(origin.x + float(x) * stepX, origin.y + TerrainSampleHeight(terrain, x, z),
                        origin.z + float(z) * stepZ);
    };
    for (int z = 0; z < last; ++z)
        for (int x = 0; x < last; ++x)
        {
            add(at(x, z), at(x, z + 1), at(x + 1, z + 1));
            add(at(x, z), at(x + 1, z + 1), at(x + 1, z));
        }
}

TriangleBoxTree SceneOccluders(const GameDescription& game, const SceneDescription& scene,
                               const std::vector<size_t>& objects)
{
    TriangleBoxTree tree;
    const TriangleSink add = [&tree](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        tree.AddTriangle(a, b, c);
    };
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> indices;
    for (const size_t i : objects)
    {
        if (i >= scene.objects.size())
            continue;
        const GameObjectDescription& object = scene.objects[i];
        const Matrix4x4f toWorld = SceneObjectToWorld(scene, i);
        // A terrain takes only the position out of the matrix, so the object's rotation and scale
        // do not reach its triangles.
        if (const TerrainComponentDescription* component = FindComponent<TerrainComponentDescription>(object))
            for (const TerrainAssetDescription& terrain : game.terrains)
                if (terrain.path == component->terrainData)
                    AddTerrainTriangles(terrain, toWorld.GetPosition(), add);
        const MeshFilterDescription* filter = FindComponent<MeshFilterDescription>(object);
        if (filter == nullptr || FindComponent<MeshRendererDescription>(object) == nullptr ||
            !MeshTriangles(game, filter->mesh, vertices, indices))
            continue;
        // An incomplete triple at the end is left out, and so is a triangle with an index past the
        // vertices.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            if (indices[t] < vertices.size() && indices[t + 1] < vertices.size() && indices[t + 2] < vertices.size())
                add(toWorld.MultiplyPoint3(vertices[indices[t]]), toWorld.MultiplyPoint3(vertices[indices[t + 1]]),
                    toWorld.MultiplyPoint3(vertices[indices[t + 2]]));
    }
    BuildTriangleBoxTree(tree);
    return tree;
}

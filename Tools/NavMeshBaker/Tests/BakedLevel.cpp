/*
 * Builds a small test level as loose triangles, bakes it, and loads the same tiles into the
 * engine's mesh and into Detour's. The constructor runs these steps in order and stops at the
 * first failure, so `loaded` is true only when both sides are ready to be queried.
 */
#include "Tools/NavMeshBaker/Tests/BakedLevel.h"

namespace NavOracle
{
// Gives every triangle three vertices of its own; corners shared with neighbours are repeated, not
// indexed.
void LevelGeometry::AddTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, uint8_t area)
{
    const int32_t first = int32_t(input.vertices.size() / 3);
    for (const Vector3f* v : {&a, &b, &c})
    {
        input.vertices.push_back(v->x);
        input.vertices.push_back(v->y);
        input.vertices.push_back(v->z);
    }
    input.triangles.insert(input.triangles.end(), {first, first + 1, first + 2});
    input.areas.push_back(area);
}

void LevelGeometry::AddFloor(float x0, float z0, float x1, float z1, float y, uint8_t area)
{
    // Wound to face up: (x0, z0), (x0, z1), (x1, z1) and (x0, z0), (x1, z1), (x1, z0).
    AddTriangle(Vector3f(x0, y, z0), Vector3f(x0, y, z1), Vector3f(x1, y, z1), area);
    AddTriangle(Vector3f(x0, y, z0), Vector3f(x1, y, z1), Vector3f(x1, y, z0), area);
}

// The top is walkable floor with area 0, the four sides only block, and there is no underside.
void LevelGeometry::AddBox(const Vector3f& lo, const Vector3f& hi)
{
    AddFloor(lo.x, lo.z, hi.x, hi.z, hi.y);
    const Vector3f c[8] = {Vector3f(lo.x, lo.y, lo.z), Vector3f(hi.x, lo.y, lo.z), Vector3f(hi.x, lo.y, hi.z),
                           Vector3f(lo.x, lo.y, hi.z), Vector3f(lo.x, hi.y, lo.z), Vector3f(hi.x, hi.y, lo.z),
                           Vector3f(hi.x, hi.y, hi.z), Vector3f(lo.x, hi.y, hi.z)};
    const int sides[4][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& s : sides)
    {
        AddTriangle(c[s[0]], c[s[1]], c[s[2]], kBakeNotWalkable);
        AddTriangle(c[s[0]], c[s[2]], c[s[3]], kBakeNotWalkable);
    }
}

LevelGeometry TestLevel()
{
    LevelGeometry level;
    level.AddFloor(0.0f, 0.0f, 30.0f, 30.0f, 0.0f);
    // Its top is walkable too, but 3 m up, far beyond the 0.4 m climb, so it is a surface the
    // floor does not connect to.
    level.AddBox(Vector3f(12.0f, 0.0f, 12.0f), Vector3f(18.0f, 3.0f, 18.0f)); // pillar
    level.AddBox(Vector3f(4.0f, 0.0f, 20.0f), Vector3f(10.0f, 1.5f, 21.0f));  // low wall
    level.AddBox(Vector3f(22.0f, 0.0f, 3.0f), Vector3f(27.0f, 0.3f, 8.0f));   // step, within the climb
    return level;
}

BakedLevel::BakedLevel()
{
    NavMeshBakeSettings settings;
    if (!BakeNavMesh(TestLevel().input, settings, bake, error))
        return;
    mesh.Init(bake.params);
    // The blobs stay owned by `bake`, which is declared before `mesh` and so is destroyed after
    // it.
    for (std::vector<unsigned char>& tile : bake.tiles)
    {
        if (NavStatusFailed(mesh.AddTile(tile.data(), int32_t(tile.size()), 0, 1, nullptr)))
            return;
    }
    if (NavStatusFailed(query.Init(&mesh, 4096)))
        return;
    detour = std::make_unique<DetourOracle>(bake.params, bake.tiles);
    detourFilter.setIncludeFlags(0xFFFF);
    loaded = detour->Loaded();
}

BakedLevel::~BakedLevel() = default;
} // namespace NavOracle

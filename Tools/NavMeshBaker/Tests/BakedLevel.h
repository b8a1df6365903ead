#pragma once
// A small level baked with Recast for the oracle tests: a 30 x 30 m floor with a pillar in the
// middle, a low wall across part of it and a raised step, spread over several 8 m tiles so that
// paths cross tile borders; loaded into the engine's navigation mesh and into Detour's.
#include <memory>
#include <string>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"
#include "Tools/NavMeshBaker/Tests/DetourOracle.h"

namespace NavOracle
{
// Walkable geometry built from boxes and floors.
class LevelGeometry
{
public:
    void AddFloor(float x0, float z0, float x1, float z1, float y, uint8_t area = 0);
    void AddBox(const Vector3f& min, const Vector3f& max);
    NavMeshBakeInput input;

private:
    void AddTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, uint8_t area);
};

LevelGeometry TestLevel();

struct BakedLevel
{
    BakedLevel();
    ~BakedLevel();

    NavMeshBakeResult bake;
    std::string error;
    NavMesh mesh;
    NavMeshQuery query;
    std::unique_ptr<DetourOracle> detour;
    dtQueryFilter detourFilter;
    QueryFilter filter;
    bool loaded = false;
};
} // namespace NavOracle

#pragma once
// The same baked tiles loaded into Detour's navigation mesh, for the tests that hold the engine's
// queries against an independent implementation: a small converter from the engine's tile blobs
// to Detour's tile layout, and the mapping of references between the two meshes by (tile x,
// tile y, polygon index).
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <list>
#include <memory>
#include <vector>
#include "External/NavigationKit/NavMesh.h"

namespace NavOracle
{
class DetourOracle
{
public:
    DetourOracle(const NavMeshParams& params, const std::vector<std::vector<unsigned char>>& tiles);
    ~DetourOracle();
    DetourOracle(const DetourOracle&) = delete;
    DetourOracle& operator=(const DetourOracle&) = delete;

    dtNavMesh& Mesh() { return *m_Mesh; }
    dtNavMeshQuery& Query() { return *m_Query; }
    bool Loaded() const { return m_Loaded; }

    // The engine's reference of a Detour polygon and the other way round (0 when there is none).
    PolyRef ToEngine(dtPolyRef ref, const NavMesh& engine) const;
    dtPolyRef ToDetour(PolyRef ref, const NavMesh& engine) const;

private:
    std::list<std::vector<unsigned char>> m_Data;
    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    bool m_Loaded = false;
};
} // namespace NavOracle

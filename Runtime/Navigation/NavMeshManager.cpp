/*
 * Builds one live mesh from loaded assets and keeps a record per surface id of which tiles and
 * links came from where. The first load creates mesh, query, height query, crowd and carving in
 * that order; later loads only add tiles, and removing the last surface tears the mesh down again.
 * The crowd and the carving scheduler survive that teardown and are attached to the next mesh.
 * Tiles in the mesh point into the asset's bytes, so a tile list must stay unchanged while its
 * surface is loaded. Carving calls back into the tile methods here to swap baked tiles for carved
 * ones and back.
 */
#include "Runtime/Navigation/NavMeshManager.h"
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "External/NavigationKit/CrowdManager.h"
#include "Runtime/Navigation/HeightQuery.h"
#include "External/NavigationKit/NavMeshAllocator.h"
#include "External/NavigationKit/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshDataUnloading.h"
#include "External/NavigationKit/NavMeshQuery.h"

namespace
{
// The same node count goes to the script query and to the crowd's Init.
constexpr int kScriptQueryNodes = 4096;
// Surfaces up to a little more than the agents' climb above a point still carry it.
constexpr double kHeightRaiseFactor = 1.0499999523162842;

// The static sits inside the function so that it is built on first use, whatever order other
// static initialisers run in.
std::unique_ptr<NavMeshManager>& ManagerInstance()
{
    static std::unique_ptr<NavMeshManager> s_Manager;
    return s_Manager;
}

bool SameBakeSettings(const NavMeshParams& a, const NavMeshParams& b)
{
    // The tolerance is absolute. From 128 upwards neighbouring floats lie more than 1e-5 apart, so
    // large tile sizes have to be exactly equal, while 0.5 against 0.500005 still passes.
    const float kTolerance = 1e-5f;
    return std::fabs(a.tileSize - b.tileSize) <= kTolerance &&
           std::fabs(a.walkableHeight - b.walkableHeight) <= kTolerance &&
           std::fabs(a.walkableRadius - b.walkableRadius) <= kTolerance &&
           std::fabs(a.walkableClimb - b.walkableClimb) <= kTolerance;
}

std::string TileFailureMessage(size_t index, NavMeshStatus status)
{
    // A format mismatch is tested first and gets its own advice, since rebaking cures it. Other
    // failures without a special text fall through to the tile number and the raw status in hex.
    if (NavStatusHasDetail(status, kStatusWrongMagic) || NavStatusHasDetail(status, kStatusWrongVersion))
        return "Loading NavMesh failed - wrong format. Please rebake the NavMesh.";
    if (NavStatusHasDetail(status, kStatusOutOfMemory))
        return "Loading NavMesh failed - out of memory.";
    // The longest text, with a 20-digit index and eight hex digits, takes 72 bytes with its
    // terminator.
    char text[96];
    std::snprintf(text, sizeof(text), "Loading NavMesh tile #%zu failed. Error code: %x", index, status);
    return text;
}
} // namespace

NavMeshManager* GetNavMeshManager() { return ManagerInstance().get(); }

void InitializeNavMeshManager()
{
    if (!ManagerInstance())
        ManagerInstance() = std::make_unique<NavMeshManager>();
}

void CleanupNavMeshManager() { ManagerInstance().reset(); }

void UnloadNavMeshDataEverywhere(const NavMeshData& data)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadAllForData(&data);
}

NavMeshManager::NavMeshManager() = default;

// The mesh goes first because its teardown still uses the carving scheduler and takes the agents
// out of the crowd; only then may those two be deleted.
NavMeshManager::~NavMeshManager()
{
    CleanupNavMesh();
    delete m_Carving;
    delete m_Crowd;
}

// Each step runs only if the one before it succeeded, and the first failure names itself in
// failure. Whatever was built by then is released by the one CleanupNavMesh call at the end, so
// callers see a complete set or none.
bool NavMeshManager::InitializeNavMesh(const NavMeshData& data)
{
    CleanupNavMesh();
    // An asset without tiles ends here without a log entry, before anything is allocated.
    if (data.GetTiles().empty())
        return false;
    m_Params = data.GetParams();
    // Radius sideways and height vertically: an agent of radius 0.5 and height 2 gives half
    // extents (0.5, 2, 0.5).
    m_QueryExtents = Vector3f(m_Params.walkableRadius, m_Params.walkableHeight, m_Params.walkableRadius);
    const char* failure = nullptr;
    m_NavMesh = CreateNavMesh();
    if (!m_NavMesh)
        failure = "Out of memory";
    else if (NavStatusFailed(m_NavMesh->Init(m_Params)))
        failure = "Initialization";
    else if (!(m_Query = CreateNavMeshQuery(m_NavMesh, kScriptQueryNodes)))
        failure = "Query allocation";
    else if (!(m_HeightQuery = new (std::nothrow) HeightQuery()))
        failure = "Height query allocation";
    else
    {
        // A climb of 0.4 gives a limit of about 0.42.
        m_HeightQuery->Init(m_Params.walkableClimb * float(kHeightRaiseFactor), m_Params.cellSize);
        // The crowd is prepared for agents up to ten times the baked radius, so a bake radius of
        // 0.5 allows 5.
        if (!CreateCrowd(m_Params.walkableRadius * 10.0f))
            failure = "Crowd initialization";
        else if (!CreateCarving())
            failure = "Carving initialization";
    }
    if (failure)
    {
        ErrorString((std::string("Creating NavMesh failed: '") + failure + "'").c_str());
        CleanupNavMesh();
        return false;
    }
    return true;
}

int32_t NavMeshManager::LoadData(NavMeshData& data)
{
    // Pending carve results are settled before the set of surfaces changes, even if the load is
    // refused afterwards.
    FinishCarving();
    if (!m_NavMesh)
    {
        if (!InitializeNavMesh(data))
            return 0;
    }
    else if (!SameBakeSettings(m_Params, data.GetParams()))
    {
        ErrorString("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.");
        return 0;
    }
    // LoadTiles stores the record before it returns, so the carving scheduler can already find the
    // new surface's baked tiles when AddSurface is called.
    const int32_t id = LoadTiles(data);
    if (id != 0 && m_Carving != nullptr)
        m_Carving->AddSurface(id);
    // New ground may lie under agents that found none before, so they try again. If a first load
    // fails, the mesh just created for it is removed too; otherwise its bake settings would bind
    // the next asset.
    if (id != 0)
        RetryAgentsOutsideCrowd();
    else if (m_Loaded.empty())
        CleanupNavMesh();
    return id;
}

int32_t NavMeshManager::LoadTiles(NavMeshData& data)
{
    // CleanupNavMesh leaves the counter at 0, and starting at 1 keeps 0 free to mean that nothing
    // was loaded.
    if (m_SurfaceCounter == 0)
        m_SurfaceCounter = 1;
    // The id is used up even when a tile is refused. If other surfaces keep the mesh alive, the
    // next load gets a higher one.
    const int32_t id = m_SurfaceCounter++;
    LoadedNavMeshData record;
    record.data = &data;
    std::vector<NavMeshTileData>& tiles = data.GetTiles();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        std::vector<uint8_t>& blob = tiles[i].m_MeshData;
        if (blob.empty())
            continue;
        PolyRef ref = 0;
        // The mesh takes the size as a signed 32-bit number, so a larger blob is refused here
        // instead of being passed with a wrapped size.
        const NavMeshStatus status = blob.size() > size_t(INT32_MAX)
                                         ? kStatusFailure | kStatusInvalidParam
                                         : m_NavMesh->AddTile(blob.data(), int32_t(blob.size()), 0, uint32_t(id), &ref);
        if (NavStatusFailed(status))
        {
            ErrorString(TileFailureMessage(i, status).c_str());
            // The tiles added before this one point into the asset's bytes: none may stay.
            for (const auto& [x, y] : record.tiles)
                m_NavMesh->RemoveTile(m_NavMesh->TileRefAt(uint32_t(id), x, y), nullptr, nullptr);
            return 0;
        }
        const NavMeshTile* tile = m_NavMesh->TileByRef(ref);
        // tiles and tileIndices grow together. With blobs {empty, A, B} they hold the coordinates
        // of A and B and the indices {1, 2}, so entry 1 leads back to blob 2.
        record.tiles.emplace_back(tile->header->x, tile->header->y);
        record.tileIndices.push_back(i);
    }
    // The height query is given pointers to the asset's own lists, which is why UnloadData removes
    // them before the asset can go.
    m_HeightQuery->SetData(id, &data.GetHeightMeshes(), &data.GetHeightmaps());
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
    {
        OffMeshConnectionParams params;
        params.start = link.m_Start;
        params.end = link.m_End;
        params.radius = link.m_Radius;
        params.costOverride = -1.0f;
        params.direction = link.m_LinkDirection ? kOffMeshBidirectional : 0;
        // The mask keeps the area in range so that the shift below is valid; area 3 gives flags 8.
        params.area = link.m_Area & (kMaxAreas - 1);
        params.flags = 1u << params.area;
        params.linkType = link.m_LinkType;
        // A connection the mesh refuses returns 0 and is left out of the record without failing
        // the load.
        if (const PolyRef ref = m_NavMesh->AddOffMeshConnection(params))
            record.autoLinks.push_back(ref);
    }
    m_Loaded[id] = std::move(record);
    return id;
}

void NavMeshManager::UnloadData(int32_t surfaceId)
{
    const auto found = m_Loaded.find(surfaceId);
    if (found == m_Loaded.end())
        return;
    // Carve results go in before the tiles come out; applied later, they could put tiles back for
    // a surface that no longer exists.
    FinishCarving();
    m_HeightQuery->Remove(surfaceId);
    // Tiles are looked up by surface and coordinates, not by a stored reference, because carving
    // may have replaced the baked tile since it was loaded.
    for (const auto& [x, y] : found->second.tiles)
        m_NavMesh->RemoveTile(m_NavMesh->TileRefAt(uint32_t(surfaceId), x, y), nullptr, nullptr);
    for (PolyRef link : found->second.autoLinks)
        m_NavMesh->RemoveOffMeshConnection(link);
    m_Loaded.erase(found);
    // With the last surface gone the mesh goes too, which lets the next asset bring different bake
    // settings.
    if (m_Loaded.empty())
        CleanupNavMesh();
}

void NavMeshManager::UnloadAllForData(const NavMeshData* data)
{
    // The ids are gathered first because UnloadData erases from m_Loaded, which would invalidate
    // the running iteration.
    std::vector<int32_t> ids;
    for (const auto& [id, record] : m_Loaded)
    {
        if (record.data == data)
            ids.push_back(id);
    }
    for (int32_t id : ids)
        UnloadData(id);
}

std::vector<const NavMeshData*> NavMeshManager::LoadedData() const
{
    std::vector<const NavMeshData*> loaded;
    for (const auto& [id, record] : m_Loaded)
        loaded.push_back(record.data);
    return loaded;
}

void NavMeshManager::CleanupNavMesh()
{
    // Results of running jobs belong to this mesh; surface ids start again at 1 afterwards.
    if (m_Carving != nullptr)
        m_Carving->DropCarveResults();
    // Agents and links let go while the mesh still exists. The query is destroyed before the mesh
    // it was created on.
    DetachAll();
    DestroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    DestroyNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
    delete m_HeightQuery;
    m_HeightQuery = nullptr;
    m_SurfaceCounter = 0;
    m_Loaded.clear();
    // Only the stored values change here; the crowd receives them when CreateCrowd runs for the
    // next mesh.
    m_PathfindingIterationsPerFrame = 100;
    m_AvoidancePredictionTime = 2.0f;
}

bool NavMeshManager::CreateCrowd(float maxAgentRadius)
{
    // The crowd and its avoidance sets are made once, whereas the settings and Init below run for
    // each new mesh.
    if (m_Crowd == nullptr)
    {
        if (!(m_Crowd = new (std::nothrow) CrowdManager()))
            return false;
        // Sets 1 to 4 take set 0's bias and weights with rising sampling: (divisions, rings, depth).
        const uint8_t sampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int set = 1; set <= 4; ++set)
        {
            // Copying set 0 keeps its other values, and only the three sampling numbers differ:
            // set 3 gets 7 divisions, 2 rings and depth 3.
            ObstacleAvoidanceParams params = *m_Crowd->GetObstacleAvoidanceParams(0);
            params.divisions = sampling[set - 1][0];
            params.rings = sampling[set - 1][1];
            params.depth = sampling[set - 1][2];
            m_Crowd->SetObstacleAvoidanceParams(set, params);
        }
    }
    m_Crowd->SetAvoidancePredictionTime(m_AvoidancePredictionTime);
    m_Crowd->SetPathfindingIterationsPerFrame(m_PathfindingIterationsPerFrame);
    return m_Crowd->Init(m_NavMesh, m_HeightQuery, maxAgentRadius, kScriptQueryNodes);
}

bool NavMeshManager::CreateCarving()
{
    if (m_Carving == nullptr)
        m_Carving = new (std::nothrow) NavMeshCarving(*this);
    return m_Carving != nullptr;
}

// Without a mesh there is nothing to put finished tiles into, so the results are dropped.
void NavMeshManager::FinishCarving()
{
    if (m_Carving != nullptr && m_NavMesh != nullptr)
        m_Carving->ApplyCarveResults();
    else if (m_Carving != nullptr)
        m_Carving->DropCarveResults();
}

std::vector<CarvingTileStore::BakedTile> NavMeshManager::CollectBakedTiles() const
{
    std::vector<BakedTile> tiles;
    for (const auto& [id, record] : m_Loaded)
    {
        const std::vector<NavMeshTileData>& data = record.data->GetTiles();
        for (size_t index : record.tileIndices)
        {
            // The header is read straight from the start of the blob. tileIndices lists only blobs
            // that AddTile accepted, so an empty one is never read here.
            const NavMeshTileHeader* header = reinterpret_cast<const NavMeshTileHeader*>(data[index].m_MeshData.data());
            BakedTile info;
            info.boundsMin = Vector3f(header->boundsMin[0], header->boundsMin[1], header->boundsMin[2]);
            info.boundsMax = Vector3f(header->boundsMax[0], header->boundsMax[1], header->boundsMax[2]);
            info.x = header->x;
            info.y = header->y;
            info.surface = id;
            tiles.push_back(info);
        }
    }
    return tiles;
}

// Hands out a pointer into the asset's bytes, not a copy, valid only while the surface stays
// loaded. On false, blob and size keep their old values.
bool NavMeshManager::FindBakedTile(int32_t surface, int32_t x, int32_t y, const unsigned char*& blob, int& size) const
{
    const auto found = m_Loaded.find(surface);
    if (found == m_Loaded.end())
        return false;
    const LoadedNavMeshData& record = found->second;
    for (size_t i = 0; i < record.tiles.size(); ++i)
    {
        if (record.tiles[i] != std::make_pair(x, y))
            continue;
        const std::vector<uint8_t>& bytes = record.data->GetTiles()[record.tileIndices[i]].m_MeshData;
        blob = bytes.data();
        // The cast cannot overflow, as LoadTiles refuses blobs above INT32_MAX bytes.
        size = int(bytes.size());
        return true;
    }
    return false;
}

void NavMeshManager::RemoveTileAt(int32_t surface, int32_t x, int32_t y)
{
    if (m_NavMesh == nullptr)
        return;
    const PolyRef ref = m_NavMesh->TileRefAt(uint32_t(surface), x, y);
    if (ref != 0)
        m_NavMesh->RemoveTile(ref, nullptr, nullptr);
}

void NavMeshManager::RestoreBakedTile(int32_t surface, int32_t x, int32_t y)
{
    const unsigned char* blob = nullptr;
    int size = 0;
    if (m_NavMesh == nullptr || !FindBakedTile(surface, x, y, blob, size))
        return;
    const NavMeshTile* current = m_NavMesh->TileAt(uint32_t(surface), x, y);
    // The mesh tile already uses the baked bytes, so removing and adding it again would change
    // nothing.
    if (current != nullptr && current->blob == blob)
        return;
    RemoveTileAt(surface, x, y);
    // Flags of 0 leave ownership with the asset; kTileOwnsBlob here would have the mesh free bytes
    // that belong to the asset's vector.
    m_NavMesh->AddTile(const_cast<unsigned char*>(blob), size, 0, uint32_t(surface), nullptr);
}

// Takes over blob in every case: the mesh owns it once added, and it is freed here when there is
// no mesh or the tile is refused. The caller must not touch it afterwards.
void NavMeshManager::AddCarvedTile(unsigned char* blob, int size, int32_t surface)
{
    if (m_NavMesh == nullptr ||
        NavStatusFailed(m_NavMesh->AddTile(blob, size, kTileOwnsBlob, uint32_t(surface), nullptr)))
        NavFree(blob);
}

PolyRef NavMeshManager::AddOffMeshLink(const Vector3f& start, const Vector3f& end, int32_t userId, bool biDirectional,
                                       int area)
{
    // The range check also guards the shift below, where a negative or too large area would be
    // undefined.
    if (m_NavMesh == nullptr || area < 0 || area >= int(kMaxAreas))
        return 0;
    OffMeshConnectionParams params;
    params.start = start;
    params.end = end;
    params.radius = m_Params.walkableRadius;
    params.costOverride = -1.0f;
    params.direction = biDirectional ? kOffMeshBidirectional : 0;
    params.area = uint8_t(area);
    params.flags = 1u << area;
    params.linkType = 0;
    // UpdateAgents reads this id back to find the link component whose connection an agent is
    // crossing.
    params.userId = userId;
    return m_NavMesh->AddOffMeshConnection(params);
}

void NavMeshManager::RemoveOffMeshLink(PolyRef ref)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->RemoveOffMeshConnection(ref);
}

void NavMeshManager::SetOffMeshLinkCost(PolyRef ref, float cost)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->SetOffMeshCost(ref, cost);
}

// Flags of 0 mean switched off. The area stays in the connection, so switching on rebuilds the bit
// from it: area 3 goes from 8 to 0 and back to 8. A link already in the wanted state is not
// written.
void NavMeshManager::SetOffMeshLinkActivated(PolyRef ref, bool activated)
{
    if (m_NavMesh == nullptr || m_NavMesh->OffMeshConnectionByRef(ref) == nullptr)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    m_NavMesh->PolyFlagsAndArea(ref, &flags, &area);
    if (flags != 0 && !activated)
        m_NavMesh->SetOffMeshFlags(ref, 0);
    else if (flags == 0 && activated)
        m_NavMesh->SetOffMeshFlags(ref, 1u << (area & (kMaxAreas - 1)));
}

// The output arguments are written only when the connection exists.
bool NavMeshManager::GetOffMeshLinkEndPoints(PolyRef ref, Vector3f& start, Vector3f& end, float& radius) const
{
    const OffMeshConnection* connection = m_NavMesh != nullptr ? m_NavMesh->OffMeshConnectionByRef(ref) : nullptr;
    if (connection == nullptr)
        return false;
    start = connection->ends[0].position;
    end = connection->ends[1].position;
    radius = connection->radius;
    return true;
}

bool NavMeshManager::IsOffMeshLinkOccupied(PolyRef ref) const
{
    return m_Crowd != nullptr && ref != 0 && m_Crowd->IsConnectionOccupied(ref);
}

// The cost is passed straight to the crowd and not stored here.
void NavMeshManager::SetAreaCost(int area, float cost)
{
    if (m_Crowd != nullptr)
        m_Crowd->SetAreaCost(area, cost);
}

void NavMeshManager::SetAvoidancePredictionTime(float time)
{
    // Negative values and NaN become 0, because neither compares greater than 0. The setting lasts
    // until CleanupNavMesh resets it.
    m_AvoidancePredictionTime = time > 0.0f ? time : 0.0f;
    if (m_Crowd != nullptr)
        m_Crowd->SetAvoidancePredictionTime(m_AvoidancePredictionTime);
}

void NavMeshManager::SetPathfindingIterationsPerFrame(int iterations)
{
    m_PathfindingIterationsPerFrame = iterations > 0 ? iterations : 0;
    if (m_Crowd != nullptr)
        m_Crowd->SetPathfindingIterationsPerFrame(m_PathfindingIterationsPerFrame);
}

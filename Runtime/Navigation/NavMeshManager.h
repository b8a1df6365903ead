#pragma once
// The one navigation manager: it turns NavMeshData assets into one live navigation mesh with its
// query (4096 search nodes), one surface id per loaded asset, and removes them again. It lives
// from the settings class's initialisation to its clean-up. Main thread only.
//
// Invariants:
// - The navigation mesh, its query and the height query are all set or all null; the loaded-data records are
//   empty whenever there is no navigation mesh; surface ids are never 0.
// - Tiles are added without ownership: a loaded asset's bytes stay alive while its surface is
//   loaded (the asset unloads itself when it goes).
// - A load either records all of an asset's tiles or none: when a tile is refused, the tiles of
//   that asset added before it are removed again and the load reports 0.
// - Further assets load only with the first one's tile size, agent height, radius and climb
//   (within 1e-5).
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshCarving.h"
#include "External/NavigationKit/PolyRef.h"

class NavMeshData;
class CrowdManager;
class HeightQuery;
class NavMeshAgent;
class NavMeshObstacle;
class NavMeshQuery;
class OffMeshLink;

class NavMeshManager : public CarvingTileStore
{
public:
    NavMeshManager();
    ~NavMeshManager() override;
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Loads the asset's tiles and baked off-mesh links under a new surface id; 0 when nothing
    // was loaded (the reason is logged, except for an asset without tiles).
    int32_t LoadData(NavMeshData& data);
    void UnloadData(int32_t surfaceId);
    void UnloadAllForData(const NavMeshData* data);
    // Tears the navigation mesh down; the next load starts afresh.
    void CleanupNavMesh();

    NavMesh* GetNavMesh() const { return m_NavMesh; }
    NavMeshQuery* GetQuery() const { return m_Query; }
    // Refines agents' and query results' heights from the loaded height meshes and terrains.
    const HeightQuery* GetHeightQuery() const { return m_HeightQuery; }
    const NavMeshParams& GetParams() const override { return m_Params; }
    // The half extents within which a point is matched to the nearest polygon.
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    int LoadedSurfaceCount() const { return int(m_Loaded.size()); }
    // The crowd of the agents; made with the first navigation mesh and kept afterwards.
    CrowdManager* GetCrowd() const { return m_Crowd; }
    // The assets loaded now, in ascending surface id.
    std::vector<const NavMeshData*> LoadedData() const;

    // --- Components: each stores its index in its list (-1 when not registered) ---
    void RegisterAgent(NavMeshAgent& agent, int& index);
    void UnregisterAgent(int& index);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& index);
    void UnregisterObstacle(int& index);
    void RegisterOffMeshLink(OffMeshLink& link, int& index);
    void UnregisterOffMeshLink(int& index);
    const std::vector<NavMeshAgent*>& Agents() const { return m_Agents; }
    // An obstacle with its crowd obstacle (-1 while it has none) and its carving slot (-1).
    struct NavMeshObstacleEntry
    {
        NavMeshObstacle* obstacle = nullptr;
        int carvingHandle = -1;
        int crowdHandle = -1;
    };
    const std::vector<NavMeshObstacleEntry>& Obstacles() const { return m_Obstacles; }
    const std::vector<OffMeshLink*>& OffMeshLinks() const { return m_OffMeshLinks; }

    // --- Off-mesh link services; each does nothing without a navigation mesh ---
    PolyRef AddOffMeshLink(const Vector3f& start, const Vector3f& end, int32_t userId, bool biDirectional, int area);
    void RemoveOffMeshLink(PolyRef ref);
    void SetOffMeshLinkCost(PolyRef ref, float cost);
    void SetOffMeshLinkActivated(PolyRef ref, bool activated);
    bool GetOffMeshLinkEndPoints(PolyRef ref, Vector3f& start, Vector3f& end, float& radius) const;
    bool IsOffMeshLinkOccupied(PolyRef ref) const;

    // --- Crowd settings (back to 2 and 100 whenever the mesh is torn down) ---
    void SetAreaCost(int area, float cost);
    float GetAvoidancePredictionTime() const { return m_AvoidancePredictionTime; }
    void SetAvoidancePredictionTime(float time);
    int GetPathfindingIterationsPerFrame() const { return m_PathfindingIterationsPerFrame; }
    void SetPathfindingIterationsPerFrame(int iterations);

    // --- Carving: the scheduler (made with the first navigation mesh and kept afterwards) and
    // the baked tiles it rebuilds from ---
    NavMeshCarving* GetCarving() const { return m_Carving; }
    std::vector<BakedTile> CollectBakedTiles() const override;
    bool FindBakedTile(int32_t surface, int32_t x, int32_t y, const unsigned char*& blob, int& size) const override;
    void RemoveTileAt(int32_t surface, int32_t x, int32_t y) override;
    void RestoreBakedTile(int32_t surface, int32_t x, int32_t y) override;
    void AddCarvedTile(unsigned char* blob, int size, int32_t surface) override;
    int CarvingVersionOf(const NavMeshObstacle& obstacle) const override;
    void CarveShapeOf(const NavMeshObstacle& obstacle, CarveShape& shape) const override;

    // --- Frame ---
    // Before the scripts' update: links brought up to date, the crowd moved and the agents'
    // transforms written (nothing moves in a frame of delta time 0).
    void UpdateAgents(float deltaTime);
    void UpdateCrowd(float deltaTime);
    // After the scripts' update: the obstacles' moving state; a carving obstacle standing still
    // has a carving slot, any other is one the crowd keeps its agents out of; then the carving
    // jobs for the tiles they changed (applied at once when the world does not play, else at the
    // start of the next `UpdateAgents`).
    void UpdateObstaclesAndCarving(float deltaTime);

private:
    struct LoadedNavMeshData
    {
        const NavMeshData* data = nullptr;
        std::vector<std::pair<int32_t, int32_t>> tiles;
        std::vector<size_t> tileIndices; // each loaded tile's entry in the data's tile list
        std::vector<PolyRef> autoLinks;
    };

    bool InitializeNavMesh(const NavMeshData& data);
    bool CreateCrowd(float maxAgentRadius);
    bool CreateCarving();
    // Carving jobs read the loaded surfaces: they finish and their tiles go in first.
    void FinishCarving();
    void DetachAll();
    void RetryAgentsOutsideCrowd();
    int32_t LoadTiles(NavMeshData& data);

    NavMeshParams m_Params;
    Vector3f m_QueryExtents;
    NavMesh* m_NavMesh = nullptr;
    NavMeshQuery* m_Query = nullptr;
    HeightQuery* m_HeightQuery = nullptr;
    CrowdManager* m_Crowd = nullptr;
    NavMeshCarving* m_Carving = nullptr;
    float m_AvoidancePredictionTime = 2.0f;
    int m_PathfindingIterationsPerFrame = 100;
    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacleEntry> m_Obstacles;
    std::vector<OffMeshLink*> m_OffMeshLinks;
    int32_t m_SurfaceCounter = 0;
    std::map<int32_t, LoadedNavMeshData> m_Loaded;
};

// The agents' transforms are written by agentCount / 10 + 1 jobs (at most 16) of consecutive
// agents, job k taking remaining / (jobs - k) of them, so earlier jobs are never larger. Fills
// starts[0 .. jobs] with each job's first agent and the end; returns the job count.
constexpr int kMaxTransformJobs = 16;
int SplitTransformJobs(int agentCount, int starts[kMaxTransformJobs + 1]);

// The manager exists from the settings class's initialisation to its clean-up; null outside.
NavMeshManager* GetNavMeshManager();
void InitializeNavMeshManager();
void CleanupNavMeshManager();

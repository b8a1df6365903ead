#pragma once
// The carving scheduler: one slot per carving obstacle. Once a frame it notices obstacles added,
// changed, moved or gone and newly loaded surfaces, picks the baked tiles whose shape must change
// and rebuilds each on a job worker from its baked blob and every obstacle over it; the results
// are swapped into the navigation mesh on the main thread (normally in the next frame). A tile no
// obstacle touches any longer gets its baked blob back.
//
// Invariants:
// - A slot is occupied exactly when its obstacle is set; handles on the free stack name free slots.
// - After a gather `m_Results` has one element per job; between scheduling and the wait in
//   `ApplyCarveResults` (or `DropCarveResults`) the main thread touches neither.
// - At most one group of carving jobs is in flight. The jobs read the manager's loaded surfaces
//   and baked blobs, so the manager waits for them before any load, unload or clean-up; results
//   of a torn-down navigation mesh are dropped, never applied to a later surface of the same id.
#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/ObstacleShape.h"

class NavMeshObstacle;

// What carving needs of the navigation manager: the loaded data's parameters, the baked tiles of
// every loaded surface and three tile operations on the live mesh.
class CarvingTileStore
{
public:
    struct BakedTile
    {
        Vector3f boundsMin, boundsMax;
        int32_t x = 0, y = 0;
        int32_t surface = 0;
    };
    virtual ~CarvingTileStore() = default;
    virtual const NavMeshParams& GetParams() const = 0;
    // By surface id, then in the data's tile order.
    virtual std::vector<BakedTile> CollectBakedTiles() const = 0;
    // Read by carving jobs: loaded surfaces change only after the jobs finished.
    virtual bool FindBakedTile(int32_t surface, int32_t x, int32_t y, const unsigned char*& blob, int& size) const = 0;
    virtual void RemoveTileAt(int32_t surface, int32_t x, int32_t y) = 0;
    // Puts the baked blob back unless the mesh holds exactly it there already.
    virtual void RestoreBakedTile(int32_t surface, int32_t x, int32_t y) = 0;
    // Adds a carved blob (from NavAlloc) that the navigation mesh then owns; freed when refused.
    virtual void AddCarvedTile(unsigned char* blob, int size, int32_t surface) = 0;
    // The obstacle's carving version (raised whenever its shape must be carved again) and shape.
    virtual int CarvingVersionOf(const NavMeshObstacle& obstacle) const = 0;
    virtual void CarveShapeOf(const NavMeshObstacle& obstacle, CarveShape& shape) const = 0;
};

struct CarvingSlot
{
    CarveShape shape;
    Vector3f boundsMin, boundsMax;
    NavMeshObstacle* obstacle = nullptr;
    int version = -1;
};

struct CarveTileJob
{
    int surface = 0;
    int tileX = 0, tileY = 0;
    std::vector<CarveShape> shapes;
};

struct CarveTileResult
{
    unsigned char* data = nullptr;
    int dataSize = 0;
    int status = 0;
};

struct CarveDirtyBounds
{
    Vector3f boundsMin, boundsMax;
};

// Shape a before shape b: smaller centre x, then z, then y, then larger extents.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);

class NavMeshCarving
{
public:
    explicit NavMeshCarving(CarvingTileStore& store);
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    void RemoveObstacle(int& handle);
    void AddSurface(int surface);

    void GatherDirtyTiles();
    void ScheduleCarveJobs();
    // Waits for the jobs and swaps their tiles into the navigation mesh.
    void ApplyCarveResults();
    // Waits for the jobs and frees their results without touching the navigation mesh.
    void DropCarveResults();

    const std::vector<CarveTileJob>& Jobs() const { return m_Jobs; }
    const std::vector<CarvingSlot>& Slots() const { return m_Slots; }
    size_t DirtyBoundsCount() const { return m_DirtyBounds.size(); }
    size_t NewSurfaceCount() const { return m_NewSurfaces.size(); }

    // The shared context of the jobs of one group.
    struct JobContext
    {
        NavMeshCarving* carving = nullptr;
        int count = 0;
        CarveTileJob* jobs = nullptr;
        CarveTileResult* results = nullptr;
    };

private:
    static void CarveTileJobFunc(void* context, unsigned index);
    void ClearJobs();

    CarvingTileStore& m_Manager;
    JobGroupID m_JobGroup;
    std::vector<CarvingSlot> m_Slots;
    std::vector<int> m_FreeSlots;
    std::vector<CarveDirtyBounds> m_DirtyBounds;
    std::set<int> m_NewSurfaces;
    std::vector<CarveTileJob> m_Jobs;
    std::vector<CarveTileResult> m_Results;
    JobContext m_Context;
};

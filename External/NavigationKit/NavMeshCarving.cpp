/*
 * Keeps the tiles of the live navigation mesh in step with the obstacles that carve them. Adding
 * and removing obstacles or adding a surface only records slots, old boxes and surface ids.
 * GatherDirtyTiles turns these records into one job per tile to rebuild, ScheduleCarveJobs hands
 * the jobs to workers, and ApplyCarveResults swaps the finished blobs in. The calls belong in that
 * order, because the workers hold raw pointers into the job and result arrays. Each worker writes
 * only the result of its own index, so the results need no lock.
 */
#include "External/NavigationKit/NavMeshCarving.h"
#include <algorithm>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "External/NavigationKit/CarveRegions.h"
#include "External/NavigationKit/CarveTile.h"
#include "External/NavigationKit/NavMeshAllocator.h"

namespace
{
constexpr float kTileGrowth = 1.415f;

bool AnyOverlaps(const std::vector<CarveDirtyBounds>& boxes, const Vector3f& lo, const Vector3f& hi)
{
    for (const CarveDirtyBounds& box : boxes)
    {
        if (CarveBoxesOverlap(box.boundsMin, box.boundsMax, lo, hi))
            return true;
    }
    return false;
}
} // namespace

// A key is read only when the ones before it are equal. Two shapes with equal keys compare false
// both ways, as std::sort requires.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.center.x != b.center.x)
        return a.center.x < b.center.x;
    if (a.center.z != b.center.z)
        return a.center.z < b.center.z;
    if (a.center.y != b.center.y)
        return a.center.y < b.center.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

NavMeshCarving::NavMeshCarving(CarvingTileStore& store) : m_Manager(store) {}

// Workers reach this object through the shared context, so it waits for them and frees their blobs
// before its members go.
NavMeshCarving::~NavMeshCarving() { DropCarveResults(); }

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    // Reusing the slot freed last keeps the array short and leaves the handles of all other
    // obstacles as they are.
    if (!m_FreeSlots.empty())
    {
        handle = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        handle = int(m_Slots.size());
        m_Slots.emplace_back();
    }
    CarvingSlot& slot = m_Slots[size_t(handle)];
    slot.obstacle = &obstacle;
    // -1 marks a slot that was not gathered yet. Its bounds may still be those of the slot's
    // previous obstacle, so they are not read until a gather replaces them.
    slot.version = -1;
    slot.shape = CarveShape();
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    // A handle out of range or naming a free slot is only reset, so a slot cannot land on the free
    // stack twice.
    if (handle < 0 || size_t(handle) >= m_Slots.size() || m_Slots[size_t(handle)].obstacle == nullptr)
    {
        handle = -1;
        return;
    }
    CarvingSlot& slot = m_Slots[size_t(handle)];
    slot.obstacle = nullptr;
    // Only a gathered obstacle can have shaped a tile. Its last box is kept so that the tiles
    // under it are rebuilt without it.
    if (slot.version != -1)
        m_DirtyBounds.push_back(CarveDirtyBounds{slot.boundsMin, slot.boundsMax});
    m_FreeSlots.push_back(handle);
    handle = -1;
}

void NavMeshCarving::AddSurface(int surface) { m_NewSurfaces.insert(surface); }

void NavMeshCarving::GatherDirtyTiles()
{
    // A round not applied yet (no crowd update ran since) goes in first: its jobs still write
    // their results, and the new round's tiles must be carved on top of it.
    if (!m_Jobs.empty())
        ApplyCarveResults();
    const bool anyOccupied =
        std::any_of(m_Slots.begin(), m_Slots.end(), [](const CarvingSlot& slot) { return slot.obstacle != nullptr; });
    if (!anyOccupied && m_DirtyBounds.empty())
        return;
    std::vector<CarveDirtyBounds> moved;
    for (CarvingSlot& slot : m_Slots)
    {
        if (slot.obstacle == nullptr || slot.version == m_Manager.CarvingVersionOf(*slot.obstacle))
            continue;
        // A moved obstacle touches two places: the old box joins m_DirtyBounds, where a tile may
        // need restoring, and the new box joins moved, where there is a shape to carve.
        if (slot.version != -1)
            m_DirtyBounds.push_back(CarveDirtyBounds{slot.boundsMin, slot.boundsMax});
        slot.version = m_Manager.CarvingVersionOf(*slot.obstacle);
        m_Manager.CarveShapeOf(*slot.obstacle, slot.shape);
        slot.boundsMin = slot.shape.boundsMin;
        slot.boundsMax = slot.shape.boundsMax;
        moved.push_back(CarveDirtyBounds{slot.boundsMin, slot.boundsMax});
    }
    if (moved.empty() && m_DirtyBounds.empty() && m_NewSurfaces.empty())
        return;
    // Without loaded tiles the boxes wait: nothing can be carved or restored yet.
    const NavMeshParams& params = m_Manager.GetParams();
    const float grow = params.walkableRadius * kTileGrowth;
    for (const CarvingTileStore::BakedTile& tile : m_Manager.CollectBakedTiles())
    {
        // An obstacle beside or above the tile can still affect it, so the box grows sideways and
        // upward. A walkable radius of 0.5 moves each side out by 0.7075.
        Vector3f lo = tile.boundsMin, hi = tile.boundsMax;
        lo.x -= grow;
        lo.z -= grow;
        hi.x += grow;
        hi.z += grow;
        hi.y += params.walkableHeight;
        const bool newSurface = m_NewSurfaces.count(tile.surface) != 0;
        const bool affected = !newSurface && AnyOverlaps(m_DirtyBounds, lo, hi);
        if (!newSurface && !affected && !AnyOverlaps(moved, lo, hi))
            continue;
        CarveTileJob job;
        job.surface = tile.surface;
        job.tileX = tile.x;
        job.tileY = tile.y;
        // Every gathered obstacle over the tile is collected, not just the changed ones, because
        // the tile is carved anew from its baked blob.
        for (const CarvingSlot& slot : m_Slots)
        {
            if (slot.obstacle != nullptr && slot.version != -1 &&
                CarveBoxesOverlap(slot.boundsMin, slot.boundsMax, lo, hi))
                job.shapes.push_back(slot.shape);
        }
        // A job without shapes is kept only where an old box lay. A new surface's tile with no
        // obstacle over it needs no job.
        if (!job.shapes.empty() || affected)
            m_Jobs.push_back(std::move(job));
    }
    m_Results.assign(m_Jobs.size(), CarveTileResult());
    m_NewSurfaces.clear();
    m_DirtyBounds.clear();
}

void NavMeshCarving::ScheduleCarveJobs()
{
    if (m_Jobs.empty())
        return;
    // All jobs of a group share one context, so an earlier group must have finished before its
    // fields change.
    SyncJobGroup(m_JobGroup);
    m_Context.carving = this;
    m_Context.count = int(m_Jobs.size());
    m_Context.jobs = m_Jobs.data();
    m_Context.results = m_Results.data();
    ScheduleJobForEachDepends(m_JobGroup, &CarveTileJobFunc, &m_Context, m_Context.count, nullptr, JobGroupID(),
                              kJobScheduleHighPriority);
}

void NavMeshCarving::CarveTileJobFunc(void* context, unsigned index)
{
    JobContext& shared = *static_cast<JobContext*>(context);
    CarveTileJob& job = shared.jobs[index];
    CarveTileResult& result = shared.results[index];
    // Preset for the early return below: a tile whose baked blob is not found is taken out of the
    // mesh on apply.
    result = CarveTileResult{nullptr, 0, kCarveTileRemove};
    const unsigned char* blob = nullptr;
    int size = 0;
    if (!shared.carving->m_Manager.FindBakedTile(job.surface, job.tileX, job.tileY, blob, size))
        return;
    // Sorted, the carved tile does not depend on the order the obstacles registered in.
    std::sort(job.shapes.begin(), job.shapes.end(), CompareCarveShapes);
    const NavMeshParams& params = shared.carving->m_Manager.GetParams();
    result.status = CarveTile(&result.data, &result.dataSize, blob, size, int(job.shapes.size()), job.shapes.data(),
                              params.walkableHeight, params.walkableRadius, params.tileSize);
}

void NavMeshCarving::ApplyCarveResults()
{
    SyncJobGroup(m_JobGroup);
    for (size_t i = 0; i < m_Jobs.size() && i < m_Results.size(); ++i)
    {
        const CarveTileJob& job = m_Jobs[i];
        CarveTileResult& result = m_Results[i];
        if (result.status == kCarveTileRestore)
            m_Manager.RestoreBakedTile(job.surface, job.tileX, job.tileY);
        else
        {
            // The old tile leaves before the carved one takes its place. AddCarvedTile takes the
            // blob over; a blob that is not handed on is freed here.
            m_Manager.RemoveTileAt(job.surface, job.tileX, job.tileY);
            if (result.status == kCarveTileReplace && result.data != nullptr && result.dataSize > 0)
                m_Manager.AddCarvedTile(result.data, result.dataSize, job.surface);
            else if (result.data != nullptr)
                NavFree(result.data);
        }
        result.data = nullptr;
    }
    ClearJobs();
}

void NavMeshCarving::DropCarveResults()
{
    SyncJobGroup(m_JobGroup);
    for (CarveTileResult& result : m_Results)
    {
        if (result.data != nullptr)
            NavFree(result.data);
        result.data = nullptr;
    }
    ClearJobs();
}

void NavMeshCarving::ClearJobs()
{
    m_Jobs.clear();
    m_Results.clear();
}

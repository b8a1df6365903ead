// One input is a navigation tile blob as baked data stores it, behind a mode byte: bit 0 writes
// the native magic and version into its header (so that the fuzzer reaches the counts and
// arrays behind them), bit 1 first converts it from the other byte order as the data reader does
// (header, then data), bit 2 adds it twice more, at the grid cells east and north, so that its
// border edges are linked. The navigation mesh must refuse a blob whose counts, indices, ranges
// or tree escapes do not fit with a failure status and never read outside it; what it accepts is
// searched as scripts and agents search it: polygons by box, the nearest polygon, raycasts,
// walls, walking along the surface and a path between its first and last polygons with its
// corners. The first accepted tile is then carved by a box and a capsule over its middle, as the
// carving jobs carve it, and a carved blob must be accepted by the mesh in its place. Then the
// tiles go again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "External/NavigationKit/CarveTile.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "Tests/Fuzz/FuzzTargets.h"
#include "External/NavigationKit/ObstacleShape.h"

namespace
{
enum NavMeshFuzzMode : uint8_t
{
    kNavMeshFuzzRepairHeader = 1,
    kNavMeshFuzzConvertByteOrder = 2,
    kNavMeshFuzzNeighbours = 4,
};

class CountingCollector : public NavMeshPolyCollector
{
public:
    void Process(const NavMeshTile&, const PolyRef* refs, const NavMeshPoly* const*, int count) override
    {
        for (int i = 0; i < count && found.size() < 64; ++i)
            found.push_back(refs[i]);
    }
    std::vector<PolyRef> found;
};

// A blob copied into 4-aligned memory, with the input's header adjustments.
std::vector<uint32_t> AlignedBlob(const uint8_t* data, size_t size, uint8_t mode, int32_t dx, int32_t dy)
{
    std::vector<uint32_t> words((size + 3) / 4, 0);
    std::memcpy(words.data(), data, size);
    auto* blob = reinterpret_cast<unsigned char*>(words.data());
    if (mode & kNavMeshFuzzConvertByteOrder)
    {
        SwapTileHeaderByteOrder(blob, size);
        SwapTileDataByteOrder(blob, size);
    }
    if (size >= sizeof(NavMeshTileHeader))
    {
        NavMeshTileHeader header;
        std::memcpy(&header, blob, sizeof(header));
        if (mode & kNavMeshFuzzRepairHeader)
        {
            header.magic = kNavMeshMagic;
            header.version = kNavMeshVersion;
        }
        header.x = int32_t(uint32_t(header.x) + uint32_t(dx));
        header.y = int32_t(uint32_t(header.y) + uint32_t(dy));
        std::memcpy(blob, &header, sizeof(header));
    }
    return words;
}

void Search(NavMesh& mesh, const NavMeshTile& tile)
{
    NavMeshQuery query;
    if (NavStatusFailed(query.Init(&mesh, 256)))
        return;
    const NavMeshTileHeader& header = *tile.header;
    const Vector3f lo(header.boundsMin[0], header.boundsMin[1], header.boundsMin[2]);
    const Vector3f hi(header.boundsMax[0], header.boundsMax[1], header.boundsMax[2]);
    const Vector3f center = (lo + hi) * 0.5f;
    const Vector3f extents = (hi - lo) * 0.5f + Vector3f(1, 1, 1);
    CountingCollector collector;
    mesh.CollectPolys(center, extents, collector);

    const QueryFilter filter;
    PolyRef nearest = 0;
    Vector3f point;
    query.FindNearestPoly(center, extents, filter, &nearest, &point);
    if (!nearest || collector.found.empty())
        return;
    NavMeshRaycastHit hit;
    PolyRef visited[32];
    int visitedCount = 0;
    query.Raycast(nearest, point, hi, filter, hit, visited, &visitedCount, 32);
    WallHit wall;
    query.FindDistanceToWall(nearest, point, filter, wall);
    float segments[6 * 16];
    PolyRef segmentRefs[16];
    int segmentCount = 0;
    query.GetPolyWallSegments(nearest, filter, segments, segmentRefs, segmentCount, 16);
    Vector3f moved;
    query.MoveAlongSurface(nearest, point, lo, filter, moved, visited, visitedCount, 32);

    const PolyRef first = collector.found.front(), last = collector.found.back();
    Vector3f from, to;
    if (NavStatusFailed(query.ClosestPointOnPoly(first, lo, from)) ||
        NavStatusFailed(query.ClosestPointOnPoly(last, hi, to)))
        return;
    NavMeshStatus status = query.InitSlicedFindPath(first, last, from, to, filter);
    for (int step = 0; step < 8 && NavStatusInProgress(status); ++step)
        status = query.UpdateSlicedFindPath(64, nullptr);
    int count = 0;
    if (NavStatusFailed(query.FinalizeSlicedFindPath(count)))
        return;
    PolyRef path[64];
    if (NavStatusFailed(query.GetSlicedPath(path, count, 64)) || count == 0)
        return;
    Vector3f corners[16];
    uint8_t flags[16];
    PolyRef refs[16];
    int cornerCount = 0;
    query.FindStraightPath(from, to, path, count, corners, flags, refs, cornerCount, 16);
}

CarveShape FuzzCarveShape(int kind, const Vector3f& center, const Vector3f& extents)
{
    CarveShape shape;
    shape.shape = kind;
    shape.center = center;
    shape.extents = extents;
    const float c = 0.8f, s = 0.6f; // turned about y
    shape.axisX = Vector3f(c, 0, -s);
    shape.axisZ = Vector3f(s, 0, c);
    const Vector3f half =
        kind == 1 ? BoxHalfSize(extents, shape.axisX, shape.axisY, shape.axisZ) : CapsuleHalfSize(extents, shape.axisY);
    shape.boundsMin = center - half;
    shape.boundsMax = center + half;
    return shape;
}

void Carve(NavMesh& mesh, PolyRef tileRef)
{
    const NavMeshTile& tile = *mesh.TileByRef(tileRef);
    const NavMeshTileHeader& header = *tile.header;
    const Vector3f lo(header.boundsMin[0], header.boundsMin[1], header.boundsMin[2]);
    const Vector3f hi(header.boundsMax[0], header.boundsMax[1], header.boundsMax[2]);
    const Vector3f center = (lo + hi) * 0.5f, size = hi - lo;
    const CarveShape shapes[2] = {
        FuzzCarveShape(0, center + Vector3f(size.x * 0.2f, 0, 0), Vector3f(0.5f, 1, 0.5f)),
        FuzzCarveShape(1, center, Vector3f(size.x * 0.15f + 0.1f, 1, size.z * 0.1f + 0.1f)),
    };
    unsigned char* carved = nullptr;
    int carvedSize = 0;
    const NavMeshParams& params = mesh.Params();
    const int status = CarveTile(&carved, &carvedSize, tile.blob, tile.blobSize, 2, shapes, params.walkableHeight,
                                 params.walkableRadius, params.tileSize);
    if (status != kCarveTileReplace || carved == nullptr)
        return;
    const uint32_t surface = tile.surfaceId;
    mesh.RemoveTile(tileRef, nullptr, nullptr);
    PolyRef ref = 0;
    if (NavStatusFailed(mesh.AddTile(carved, carvedSize, kTileOwnsBlob, surface, &ref)))
        __builtin_trap(); // the carved blob must follow the tile format
    Search(mesh, *mesh.TileByRef(ref));
    mesh.RemoveTile(ref, nullptr, nullptr);
}
} // namespace

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.5f;
    params.cellSize = 0.2f;
    NavMesh mesh;
    mesh.Init(params);

    std::vector<std::vector<uint32_t>> blobs;
    blobs.push_back(AlignedBlob(data, size, mode, 0, 0));
    if (mode & kNavMeshFuzzNeighbours)
    {
        blobs.push_back(AlignedBlob(data, size, mode, 1, 0));
        blobs.push_back(AlignedBlob(data, size, mode, 0, 1));
    }
    std::vector<PolyRef> added;
    for (std::vector<uint32_t>& blob : blobs)
    {
        PolyRef ref = 0;
        if (!NavStatusFailed(mesh.AddTile(reinterpret_cast<unsigned char*>(blob.data()), int32_t(size), 0, 1, &ref)))
            added.push_back(ref);
    }
    if (!added.empty())
    {
        OffMeshConnectionParams link;
        const NavMeshTile& tile = *mesh.TileByRef(added.front());
        link.start = Vector3f(tile.header->boundsMin[0], tile.header->boundsMin[1], tile.header->boundsMin[2]);
        link.end = Vector3f(tile.header->boundsMax[0], tile.header->boundsMax[1], tile.header->boundsMax[2]);
        link.flags = 1;
        link.direction = kOffMeshBidirectional;
        mesh.AddOffMeshConnection(link);
        Search(mesh, tile);
        Carve(mesh, added.front());
        added.erase(added.begin());
    }
    for (PolyRef ref : added)
        mesh.RemoveTile(ref, nullptr, nullptr);
    return 0;
}

KAVRI_FUZZ_TARGET(NavMeshTileFuzzer, nullptr, TestOneInput);

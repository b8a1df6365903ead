/*
 * Turns triangle geometry into navigation mesh tiles with Recast. BakeNavMesh checks the settings
 * and the input, marks once which triangles are walkable, works out which tiles the geometry
 * covers in x and z, and runs BakeTile on each. BakeTile takes the geometry from voxels through
 * regions and contours to polygons, and WriteBakedTile packs those into a blob. A tile with
 * nothing to walk on succeeds with an empty blob and is left out of the result, while a failed
 * tile discards the whole bake. The checks have to come first, because the later code divides by
 * the cell size and indexes the vertices without testing them.
 */
#include "Tools/NavMeshBaker/NavMeshBaker.h"
#include <Recast.h>
#include <cmath>
#include <memory>
#include "Tools/NavMeshBaker/NavMeshTileWriter.h"

namespace
{
// Recast's objects come from its own allocators and must go back through the matching free
// function, not delete. Holding them in RecastPtr lets BakeTile return early at any stage without
// leaking the earlier ones.
struct RecastDeleter
{
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template<typename T> using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Establishes what the rest of the bake takes for granted. At least one triangle whose indices are
// all in range also means at least one vertex, which is why the bounds loops may start from the
// first vertex unchecked.
bool InputIsUsable(const NavMeshBakeInput& input, std::string& error)
{
    if (input.vertices.size() % 3 != 0 || input.triangles.size() % 3 != 0 || input.triangles.empty())
    {
        error = "navigation bake: the geometry needs whole vertices and at least one triangle";
        return false;
    }
    if (input.areas.size() != input.triangles.size() / 3)
    {
        error = "navigation bake: one area per triangle is needed";
        return false;
    }
    const int64_t vertexCount = int64_t(input.vertices.size() / 3);
    for (int32_t index : input.triangles)
    {
        if (index < 0 || index >= vertexCount)
        {
            error = "navigation bake: triangle index " + std::to_string(index) + " is past the " +
                    std::to_string(vertexCount) + " vertices";
            return false;
        }
    }
    for (float value : input.vertices)
    {
        // An infinite coordinate would make the tile range meaningless, and a NaN would slip past
        // the bounds, since fmin and fmax ignore it, and reach Recast.
        if (!std::isfinite(value))
        {
            error = "navigation bake: a vertex is not finite";
            return false;
        }
    }
    for (const std::array<float, 6>& box : input.blockingBoxes)
    {
        // A box is its minimum x, y, z followed by its maximum, so an axis and the same axis plus
        // 3 form a pair. Equal values pass, so a flat box is allowed.
        for (int axis = 0; axis < 3; ++axis)
            if (!std::isfinite(box[size_t(axis)]) || !std::isfinite(box[size_t(axis) + 3]) ||
                !(box[size_t(axis)] <= box[size_t(axis) + 3]))
            {
                error = "navigation bake: a blocking box is not finite or has its minimum above its maximum";
                return false;
            }
    }
    for (uint8_t area : input.areas)
    {
        if (area >= kMaxAreas && area != kBakeNotWalkable)
        {
            error = "navigation bake: area " + std::to_string(area) + " is not 0 to 31";
            return false;
        }
    }
    return true;
}

bool SettingsAreUsable(const NavMeshBakeSettings& s, std::string& error)
{
    // Every condition states what is allowed, not what is refused, so a NaN setting fails its
    // comparison and is rejected.
    const bool ok = s.cellSize >= 0.01f && s.cellSize <= 10.0f && s.cellHeight >= 0.01f && s.cellHeight <= 10.0f &&
                    s.agentRadius >= 0.0f && s.agentRadius <= 100.0f && s.agentHeight > 0.0f &&
                    s.agentHeight <= 1000.0f && s.agentClimb >= 0.0f && s.agentClimb <= 1000.0f &&
                    s.agentSlope >= 0.0f && s.agentSlope < 90.0f && s.tileSizeCells >= 16 && s.tileSizeCells <= 1024 &&
                    s.minRegionArea >= 0.0f && s.minRegionArea < 1e6f;
    if (!ok)
        error = "navigation bake: the bake settings are out of range";
    return ok;
}

// Recast's walkable area ids are 1 to 63 (0 blocks); ours are area + 1.
constexpr unsigned char RecastArea(uint8_t area) { return static_cast<unsigned char>(area + 1); }

// Returns false only when a Recast step fails. A tile without walkable ground returns true and
// leaves the blob as it was, so the caller has to pass an empty one. The tile's Y index runs along
// world z.
bool BakeTile(rcContext& context, const NavMeshBakeInput& input, const std::vector<unsigned char>& recastAreas,
              const NavMeshBakeSettings& settings, int tileX, int tileY, std::vector<unsigned char>& blob)
{
    const float tileWorld = settings.tileSizeCells * settings.cellSize;
    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.agentSlope;
    // Rounding goes against the agent: height and radius up, climb down, so it is not sent where
    // it does not fit. With cells 0.2 wide and 0.3 high, a height of 2 becomes 7 cells, a radius
    // of 0.5 becomes 3, and a climb of 0.5 becomes 1.
    config.walkableHeight = int(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = int(std::floor(settings.agentClimb / config.ch));
    config.walkableRadius = int(std::ceil(settings.agentRadius / config.cs));
    // Recast wants lengths and areas in cells, so world values are divided by the cell size, or by
    // its square for areas: at 0.5 the edge limit of 12 is 24 cells and the merge area of 20 is 80
    // cells.
    config.maxEdgeLen = int(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = int(settings.minRegionArea / (config.cs * config.cs));
    config.mergeRegionArea = int(20.0f / (config.cs * config.cs));
    config.maxVertsPerPoly = kMaxVertsPerPoly;
    config.tileSize = settings.tileSizeCells;
    // The grid reaches past the tile on each side so that erosion and region building see the
    // neighbouring ground and the edges of adjacent tiles meet. A radius of 3 cells gives a border
    // of 6, and a 64-cell tile a grid of 76.
    config.borderSize = config.walkableRadius + 3;
    config.width = config.tileSize + config.borderSize * 2;
    config.height = config.tileSize + config.borderSize * 2;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;

    // The height range is taken from the whole geometry and not from this tile, so all tiles share
    // one vertical origin and their voxel heights line up.
    float minY = input.vertices[1], maxY = input.vertices[1];
    for (size_t i = 1; i < input.vertices.size(); i += 3)
    {
        minY = std::fmin(minY, input.vertices[i]);
        maxY = std::fmax(maxY, input.vertices[i]);
    }
    // With 64 cells of 0.5 the tile is 32 wide; tile 2 and a border of 6 cells then span 61 to 99,
    // which is the 76 cells of the grid. These bounds and the width must change together.
    config.bmin[0] = tileX * tileWorld - config.borderSize * config.cs;
    config.bmin[1] = minY - 1.0f;
    config.bmin[2] = tileY * tileWorld - config.borderSize * config.cs;
    config.bmax[0] = (tileX + 1) * tileWorld + config.borderSize * config.cs;
    config.bmax[1] = maxY + 1.0f;
    config.bmax[2] = (tileY + 1) * tileWorld + config.borderSize * config.cs;

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax,
                                       config.cs, config.ch))
        return false;
    const int triangleCount = int(input.triangles.size() / 3);
    // Every tile is given all the triangles, and Recast clips them to the grid's bounds, so the
    // cost grows with tiles times triangles.
    if (!rcRasterizeTriangles(&context, input.vertices.data(), int(input.vertices.size() / 3), input.triangles.data(),
                              recastAreas.data(), triangleCount, *solid, config.walkableClimb))
        return false;
    // The first filter makes low obstacles within the climb walkable, and the next two take away
    // ledges and places too low to stand in. Run last, the first could bring back spans they had
    // removed.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact))
        return false;
    // What stands inside a blocking box is no floor, whatever triangles lie there (a closed box of
    // triangles leaves its inside open to stand in); marked before the agent's radius is eroded.
    for (const std::array<float, 6>& box : input.blockingBoxes)
        rcMarkBoxArea(&context, box.data(), box.data() + 3, RC_NULL_AREA, *compact);
    // Order matters: erosion first pulls the walkable area back from walls by the agent's radius,
    // the distance field measures what is left, and the regions are grown from that field.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact) || !rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea, config.mergeRegionArea))
        return false;
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours))
        return false;
    if (contours->nconts == 0)
        return true;
    RecastPtr<rcPolyMesh> polyMesh(rcAllocPolyMesh());
    RecastPtr<rcPolyMeshDetail> detailMesh(rcAllocPolyMeshDetail());
    // The detail mesh samples its heights from the compact field, so that has to stay alive until
    // here.
    if (!polyMesh || !detailMesh || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polyMesh) ||
        !rcBuildPolyMeshDetail(&context, *polyMesh, *compact, config.detailSampleDist, config.detailSampleMaxError,
                               *detailMesh))
        return false;
    if (polyMesh->npolys == 0)
        return true;

    BakedTileGeometry geometry;
    geometry.tileX = tileX;
    geometry.tileY = tileY;
    geometry.cellSize = polyMesh->cs;
    geometry.cellHeight = polyMesh->ch;
    for (int axis = 0; axis < 3; ++axis)
    {
        // These bounds are the polygon mesh's own, which Recast has already shrunk by the border;
        // the ones in config still include it and would misplace the tile.
        geometry.boundsMin[axis] = polyMesh->bmin[axis];
        geometry.boundsMax[axis] = polyMesh->bmax[axis];
    }
    geometry.vertexCount = polyMesh->nverts;
    geometry.vertices = polyMesh->verts;
    geometry.polyCount = polyMesh->npolys;
    geometry.polys = polyMesh->polys;
    geometry.polyAreas = polyMesh->areas;
    geometry.maxVertsPerPoly = polyMesh->nvp;
    geometry.detailMeshes = detailMesh->meshes;
    geometry.detailVertices = detailMesh->verts;
    geometry.detailTriangles = detailMesh->tris;
    // The arrays named in the geometry belong to polyMesh and detailMesh, which free them on
    // return, so the blob has to be written before that.
    blob = WriteBakedTile(geometry);
    return true;
}
} // namespace

// On failure the result is empty and the error says why; tiles from an earlier call are cleared
// even when the input is refused.
bool BakeNavMesh(const NavMeshBakeInput& input, const NavMeshBakeSettings& settings, NavMeshBakeResult& result,
                 std::string& error)
{
    result = NavMeshBakeResult();
    if (!SettingsAreUsable(settings, error) || !InputIsUsable(input, error))
        return false;

    rcContext context(false);
    const int triangleCount = int(input.triangles.size() / 3);
    std::vector<unsigned char> recastAreas(size_t(triangleCount), 0);
    rcMarkWalkableTriangles(&context, settings.agentSlope, input.vertices.data(), int(input.vertices.size() / 3),
                            input.triangles.data(), triangleCount, recastAreas.data());
    for (int i = 0; i < triangleCount; ++i)
    {
        // Recast marks only triangles flat enough for the slope limit. Those take the caller's
        // area plus one, so area 0 becomes 1 and area 31 becomes 32; steep ones and those the
        // caller blocks become 0.
        if (recastAreas[size_t(i)] == RC_WALKABLE_AREA && input.areas[size_t(i)] != kBakeNotWalkable)
            recastAreas[size_t(i)] = RecastArea(input.areas[size_t(i)]);
        else
            recastAreas[size_t(i)] = RC_NULL_AREA;
    }

    float minX = input.vertices[0], maxX = minX, minZ = input.vertices[2], maxZ = minZ;
    for (size_t i = 0; i < input.vertices.size(); i += 3)
    {
        minX = std::fmin(minX, input.vertices[i]);
        maxX = std::fmax(maxX, input.vertices[i]);
        minZ = std::fmin(minZ, input.vertices[i + 2]);
        maxZ = std::fmax(maxZ, input.vertices[i + 2]);
    }
    const float tileWorld = settings.tileSizeCells * settings.cellSize;
    // Rounding down keeps negative coordinates in the right tile: with 32-wide tiles, x = -1 lies
    // in tile -1, not 0. The values stay doubles until the limits are checked, since converting a
    // huge one to int would be undefined.
    const double firstX = std::floor(minX / tileWorld), lastX = std::floor(maxX / tileWorld);
    const double firstY = std::floor(minZ / tileWorld), lastY = std::floor(maxZ / tileWorld);
    // A grid of 256 by 256 tiles is exactly 65536 and still passes. Tile indices beyond a million
    // are refused too, even for small geometry, and with the same message.
    if ((lastX - firstX + 1) * (lastY - firstY + 1) > 65536.0 || std::fabs(firstX) > 1e6 || std::fabs(firstY) > 1e6 ||
        std::fabs(lastX) > 1e6 || std::fabs(lastY) > 1e6)
    {
        error = "navigation bake: the geometry spans more than 65536 tiles";
        return false;
    }

    // The parameters keep the agent's sizes in world units as they were set, not the whole cells
    // that BakeTile rounds them to.
    result.params.tileSize = tileWorld;
    result.params.walkableHeight = settings.agentHeight;
    result.params.walkableRadius = settings.agentRadius;
    result.params.walkableClimb = settings.agentClimb;
    result.params.cellSize = settings.cellSize;
    for (int y = int(firstY); y <= int(lastY); ++y)
    {
        for (int x = int(firstX); x <= int(lastX); ++x)
        {
            std::vector<unsigned char> blob;
            if (!BakeTile(context, input, recastAreas, settings, x, y, blob))
            {
                error = "navigation bake: Recast failed on tile " + std::to_string(x) + ", " + std::to_string(y);
                // Tiles already baked are dropped too, so a caller does not get a mesh with a hole
                // in it.
                result = NavMeshBakeResult();
                return false;
            }
            if (!blob.empty())
                result.tiles.push_back(std::move(blob));
        }
    }
    return true;
}

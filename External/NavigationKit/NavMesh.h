#pragma once
// The walkable surface of the world as a sparse grid of tiles, linked into one graph: every
// polygon keeps a list of links to the polygons it touches, inside its tile and across tile
// borders, and to off-mesh connections. References carry the salt of their tile slot or
// connection record, so references to removed tiles and connections are recognised as stale.
// Changed only on the main thread while no query reads it; it never logs, it reports through
// `NavMeshStatus` and null or zero results.
//
// Invariants:
// - Every live tile is in the bucket `TileHashBucket(x, y)` of its grid position; no two live
//   tiles share a surface id and grid position.
// - A tile is accepted only when its blob's length follows the size rule and every index in it
//   (polygon corners, neighbours, detail ranges and triangles, node leaves and escapes) and every
//   area stays in range; a refused tile leaves the mesh unchanged.
// - Links exist in pairs across tiles only between tiles of the same surface id; a link never
//   outlives either end (removing a tile removes the links pointing into it).
// - The known grid range only grows; the change counter is never 0.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMeshPool.h"
#include "External/NavigationKit/NavMeshStatus.h"
#include "External/NavigationKit/NavMeshTile.h"
#include "External/NavigationKit/OffMeshConnection.h"

struct NavMeshParams
{
    float tileSize = 0.0f;
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;
};

// Receives the polygons that overlap a box, in batches of at most 32 from one tile.
class NavMeshPolyCollector
{
public:
    virtual ~NavMeshPolyCollector() = default;
    virtual void Process(const NavMeshTile& tile, const PolyRef* refs, const NavMeshPoly* const* polys, int count) = 0;
};

constexpr int kTileHashSize = 1024;
constexpr int kPolyCollectBatch = 32;
constexpr int kMaxTilesPerCell = 32;
constexpr int32_t kMaxTileCoordinate = 16777216;

uint32_t TileHashBucket(int32_t x, int32_t y);

class NavMesh
{
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    NavMeshStatus Init(const NavMeshParams& params);
    const NavMeshParams& Params() const { return m_Params; }

    // Adds a tile blob (the mesh points into it; with kTileOwnsBlob it frees the blob, which must
    // come from NavAlloc, when the tile goes). outRef receives the tile's base reference.
    NavMeshStatus AddTile(unsigned char* blob, int32_t size, uint32_t flags, uint32_t surfaceId, PolyRef* outRef);
    // Removes a tile; a blob the tile did not own is handed back through the outputs.
    NavMeshStatus RemoveTile(PolyRef tileRef, unsigned char** outBlob, int32_t* outSize);

    const NavMeshTile* TileAt(uint32_t surfaceId, int32_t x, int32_t y) const;
    int TilesAt(int32_t x, int32_t y, const NavMeshTile** out, int max) const;
    int NeighbourTilesAt(int32_t x, int32_t y, int side, const NavMeshTile** out, int max) const;
    PolyRef TileRefAt(uint32_t surfaceId, int32_t x, int32_t y) const;
    const NavMeshTile* TileByRef(PolyRef ref) const;
    PolyRef RefOfTile(const NavMeshTile* tile) const;
    int32_t TileSlotCapacity() const { return m_Tiles.capacity; }
    const NavMeshTile& TileSlot(int32_t index) const { return m_Tiles.items[index]; }
    int32_t LiveTileCount() const { return m_TileCount; }

    NavMeshStatus TileAndPolyByRef(PolyRef ref, const NavMeshTile** outTile, const NavMeshPoly** outPoly) const;
    void TileAndPolyByRefUnchecked(PolyRef ref, const NavMeshTile** outTile, const NavMeshPoly** outPoly) const;
    bool IsValidRef(PolyRef ref) const;

    const NavMeshLink* FirstLinkOf(PolyRef ref) const;
    const NavMeshLink* NextLink(const NavMeshLink& link) const;
    uint32_t PolyFlags(PolyRef ref) const;
    uint8_t PolyArea(PolyRef ref) const;
    void PolyFlagsAndArea(PolyRef ref, uint32_t* outFlags, uint8_t* outArea) const;
    // The polygon's corners in order and, per edge, up to maxPerEdge ground neighbours.
    int PolyOutline(PolyRef ref, Vector3f* outVerts, PolyRef* outNeighbours, int maxPerEdge) const;

    void WorldToTile(const Vector3f& position, int32_t& outX, int32_t& outY) const;
    NavMeshStatus CollectPolysInTile(const NavMeshTile& tile, const Vector3f& center, const Vector3f& halfExtents,
                                     NavMeshPolyCollector& collector) const;
    NavMeshStatus CollectPolys(const Vector3f& center, const Vector3f& halfExtents,
                               NavMeshPolyCollector& collector) const;

    PolyRef AddOffMeshConnection(const OffMeshConnectionParams& params);
    NavMeshStatus RemoveOffMeshConnection(PolyRef ref);
    NavMeshStatus SetOffMeshCost(PolyRef ref, float cost);
    NavMeshStatus SetOffMeshFlags(PolyRef ref, uint32_t flags);
    NavMeshStatus OffMeshUserId(PolyRef ref, int32_t& outUserId) const;
    NavMeshStatus OffMeshEndPoints(PolyRef fromRef, PolyRef ref, Vector3f& outStart, Vector3f& outEnd) const;
    const OffMeshConnection* OffMeshConnectionByRef(PolyRef ref) const;
    uint32_t ChangeCounter() const { return m_ChangeCounter; }

private:
    NavMeshTile* MutableTileByRef(PolyRef ref);
    OffMeshConnection* MutableOffMeshConnectionByRef(PolyRef ref);
    PolyRef OffMeshRef(int32_t index) const;
    int32_t* LinkListHead(PolyRef owner);
    int32_t TakeLink();
    void LinkInternalEdges(NavMeshTile& tile);
    void LinkBorderEdges(NavMeshTile& tile, const NavMeshTile& target, int side);
    void ReleaseTileLinks(NavMeshTile& tile);
    void RemoveLinkTo(PolyRef from, PolyRef to);
    void AttachOffMeshConnection(int32_t index);
    void AttachOffMeshConnectionsToTile(const NavMeshTile& tile);
    void DetachOffMeshConnectionsFromTile(const NavMeshTile& tile);
    void DropOffMeshLinks(int32_t index);
    void RaiseChangeCounter();

    int32_t m_Buckets[kTileHashSize];
    NavMeshPool<NavMeshTile> m_Tiles;
    int32_t m_TileCount = 0;
    NavMeshPool<NavMeshLink> m_Links;
    NavMeshPool<OffMeshConnection> m_OffMesh;
    int32_t m_OffMeshLiveHead = -1;
    uint32_t m_ChangeCounter = 1;
    int32_t m_MinTileX, m_MinTileY, m_MaxTileX, m_MaxTileY;
    NavMeshParams m_Params;
};

NavMesh* CreateNavMesh();
void DestroyNavMesh(NavMesh* navMesh);

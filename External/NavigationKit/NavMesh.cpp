/*
 * Stores tiles, links and off-mesh connections in pools and resolves references to them. A grid
 * position hashes to a bucket whose chain runs through the tiles' next indices, while a reference
 * names its slot directly and is checked by salt. Polygons and off-mesh connections share one link
 * pool, reached through LinkListHead, with a negative index ending each list. Lookups report
 * failure by null, zero or a status, and an off-mesh reference resolves to no tile or polygon.
 */
#include "External/NavigationKit/NavMesh.h"
#include <climits>
#include <new>

uint32_t TileHashBucket(int32_t x, int32_t y)
{
    // Unsigned arithmetic makes negative coordinates wrap in a defined way, and the mask works
    // because the table size is a power of two. Position (1, 0) lands in bucket 835 and (0, 1) in
    // 65.
    const uint32_t hash = uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u;
    return hash & uint32_t(kTileHashSize - 1);
}

// The inverted minimum and maximum describe an empty grid range.
NavMesh::NavMesh() : m_MinTileX(INT_MAX), m_MinTileY(INT_MAX), m_MaxTileX(INT_MIN), m_MaxTileY(INT_MIN)
{
    for (int32_t& bucket : m_Buckets)
        bucket = -1;
}

NavMesh::~NavMesh()
{
    for (int32_t i = 0; i < m_Tiles.capacity; ++i)
    {
        NavMeshTile& tile = m_Tiles.items[i];
        // Slots without a header hold no tile, so there is nothing to free. The blob is freed only
        // when the mesh owns it, but the link heads always belong to the mesh.
        if (!tile.header)
            continue;
        NavFree(tile.firstLink);
        if (tile.flags & kTileOwnsBlob)
            NavFree(tile.blob);
    }
    m_Tiles.Release();
    m_Links.Release();
    m_OffMesh.Release();
}

NavMesh* CreateNavMesh()
{
    void* memory = NavAlloc(sizeof(NavMesh));
    return memory ? new (memory) NavMesh() : nullptr;
}

void DestroyNavMesh(NavMesh* navMesh)
{
    if (!navMesh)
        return;
    // The object was built by placement new in NavAlloc memory, so it needs an explicit destructor
    // call followed by NavFree; a plain delete would use the wrong allocator.
    navMesh->~NavMesh();
    NavFree(navMesh);
}

NavMeshStatus NavMesh::Init(const NavMeshParams& params)
{
    // LinkBorderEdges reads the cell size from here as its height tolerance, so it has to be set
    // before border edges are linked.
    m_Params = params;
    return kStatusSuccess;
}

const NavMeshTile* NavMesh::TileAt(uint32_t surfaceId, int32_t x, int32_t y) const
{
    for (int32_t i = m_Buckets[TileHashBucket(x, y)]; i != -1; i = m_Tiles.items[i].next)
    {
        const NavMeshTile& tile = m_Tiles.items[i];
        // Different positions can share a bucket, and tiles of several surfaces can share a
        // position, so all three keys are compared.
        if (tile.header->x == x && tile.header->y == y && tile.surfaceId == surfaceId)
            return &tile;
    }
    return nullptr;
}

int NavMesh::TilesAt(int32_t x, int32_t y, const NavMeshTile** out, int max) const
{
    int count = 0;
    for (int32_t i = m_Buckets[TileHashBucket(x, y)]; i != -1 && count < max; i = m_Tiles.items[i].next)
    {
        const NavMeshTile& tile = m_Tiles.items[i];
        if (tile.header->x == x && tile.header->y == y)
            out[count++] = &tile;
    }
    return count;
}

int NavMesh::NeighbourTilesAt(int32_t x, int32_t y, int side, const NavMeshTile** out, int max) const
{
    int dx, dy;
    TileSideOffset(side, dx, dy);
    // The sum is formed unsigned because signed overflow at the ends of the coordinate range would
    // be undefined.
    return TilesAt(int32_t(uint32_t(x) + uint32_t(dx)), int32_t(uint32_t(y) + uint32_t(dy)), out, max);
}

PolyRef NavMesh::TileRefAt(uint32_t surfaceId, int32_t x, int32_t y) const
{
    return RefOfTile(TileAt(surfaceId, x, y));
}

const NavMeshTile* NavMesh::TileByRef(PolyRef ref) const
{
    if (!ref)
        return nullptr;
    const uint32_t index = PolyRefTile(ref);
    if (index >= uint32_t(m_Tiles.capacity))
        return nullptr;
    const NavMeshTile& tile = m_Tiles.items[index];
    // The salt check rejects references to an earlier occupant of the slot; the header check
    // rejects a slot that is empty now.
    if (tile.salt != PolyRefSalt(ref) || !tile.header)
        return nullptr;
    return &tile;
}

NavMeshTile* NavMesh::MutableTileByRef(PolyRef ref) { return const_cast<NavMeshTile*>(TileByRef(ref)); }

PolyRef NavMesh::RefOfTile(const NavMeshTile* tile) const
{
    if (!tile)
        return 0;
    // The slot index comes from pointer subtraction, so the tile must live in m_Tiles. Polygon
    // index 0 makes this a base that a polygon index can be OR-ed into.
    return EncodePolyRef(tile->salt, uint32_t(tile - m_Tiles.items), 0, PolyKind::kGround);
}

NavMeshStatus NavMesh::TileAndPolyByRef(PolyRef ref, const NavMeshTile** outTile, const NavMeshPoly** outPoly) const
{
    if (!ref)
        return kStatusFailure;
    // Success with null outputs: callers must test the polygon before using it. On failure the
    // outputs are not written.
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
    {
        *outTile = nullptr;
        *outPoly = nullptr;
        return kStatusSuccess;
    }
    const NavMeshTile* tile = TileByRef(ref);
    if (!tile || !tile->header || PolyRefPoly(ref) >= uint32_t(tile->header->polyCount))
        return kStatusFailure | kStatusInvalidParam;
    *outTile = tile;
    *outPoly = &tile->polys[PolyRefPoly(ref)];
    return kStatusSuccess;
}

void NavMesh::TileAndPolyByRefUnchecked(PolyRef ref, const NavMeshTile** outTile, const NavMeshPoly** outPoly) const
{
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
    {
        *outTile = nullptr;
        *outPoly = nullptr;
        return;
    }
    // Neither salt nor range is checked, so the reference must already be known to be valid.
    const NavMeshTile& tile = m_Tiles.items[PolyRefTile(ref)];
    *outTile = &tile;
    *outPoly = &tile.polys[PolyRefPoly(ref)];
}

bool NavMesh::IsValidRef(PolyRef ref) const
{
    // Connections need their own lookup, since TileAndPolyByRef succeeds for any reference of this
    // kind, stale or not.
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
        return OffMeshConnectionByRef(ref) != nullptr;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    return !NavStatusFailed(TileAndPolyByRef(ref, &tile, &poly)) && poly;
}

int32_t* NavMesh::LinkListHead(PolyRef owner)
{
    if (PolyRefKind(owner) == PolyKind::kOffMeshConnection)
    {
        OffMeshConnection* connection = MutableOffMeshConnectionByRef(owner);
        return connection ? &connection->firstLink : nullptr;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(TileAndPolyByRef(owner, &tile, &poly)))
        return nullptr;
    return &tile->firstLink[PolyRefPoly(owner)];
}

const NavMeshLink* NavMesh::FirstLinkOf(PolyRef ref) const
{
    // The cast only lets the const lookup share LinkListHead; nothing is written through the
    // pointer.
    const int32_t* head = const_cast<NavMesh*>(this)->LinkListHead(ref);
    return head && *head >= 0 ? &m_Links.items[*head] : nullptr;
}

const NavMeshLink* NavMesh::NextLink(const NavMeshLink& link) const
{
    return link.next >= 0 ? &m_Links.items[link.next] : nullptr;
}

int32_t NavMesh::TakeLink() { return m_Links.Take(INT32_MAX / 2); }

void NavMesh::PolyFlagsAndArea(PolyRef ref, uint32_t* outFlags, uint8_t* outArea) const
{
    // A reference that does not resolve yields zero flags and area instead of an error. Either
    // output may be null.
    uint32_t flags = 0;
    uint8_t area = 0;
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
    {
        if (const OffMeshConnection* connection = OffMeshConnectionByRef(ref))
        {
            flags = connection->flags;
            area = connection->area;
        }
    }
    else
    {
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        if (!NavStatusFailed(TileAndPolyByRef(ref, &tile, &poly)))
        {
            flags = poly->flags;
            area = poly->area;
        }
    }
    if (outFlags)
        *outFlags = flags;
    if (outArea)
        *outArea = area;
}

uint32_t NavMesh::PolyFlags(PolyRef ref) const
{
    uint32_t flags;
    PolyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t NavMesh::PolyArea(PolyRef ref) const
{
    uint8_t area;
    PolyFlagsAndArea(ref, nullptr, &area);
    return area;
}

void NavMesh::RaiseChangeCounter()
{
    ++m_ChangeCounter;
    // After 0xFFFFFFFF the counter wraps to 0 and is moved on to 1.
    if (m_ChangeCounter == 0)
        m_ChangeCounter = 1;
}

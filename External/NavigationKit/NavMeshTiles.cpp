// Adding and removing tiles: the blob checks, the slot and hash upkeep, and the links inside a
// tile and to the tiles around it.
#include <climits>
#include <cstdint>
#include <cstring>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshTileValidation.h"

NavMeshStatus NavMesh::AddTile(unsigned char* blob, int32_t size, uint32_t flags, uint32_t surfaceId, PolyRef* outRef)
{
    if (!blob || size < int32_t(sizeof(NavMeshTileHeader)) || reinterpret_cast<uintptr_t>(blob) % 4 != 0)
        return kStatusFailure | kStatusInvalidParam;
    const auto* header = reinterpret_cast<const NavMeshTileHeader*>(blob);
    if (header->magic != kNavMeshMagic)
        return kStatusFailure | kStatusWrongMagic;
    if (header->version != kNavMeshVersion)
        return kStatusFailure | kStatusWrongVersion;
    if (TileAt(surfaceId, header->x, header->y))
        return kStatusFailure;
    if (TileBlobSize(*header) != size)
        return kStatusFailure;
    const NavMeshTileArrays arrays = LocateTileArrays(blob);
    if (!TileContentsAreValid(*header, arrays))
        return kStatusFailure;

    auto* firstLink =
        static_cast<int32_t*>(NavAlloc(sizeof(int32_t) * size_t(header->polyCount > 0 ? header->polyCount : 1)));
    if (!firstLink)
        return kStatusFailure | kStatusOutOfMemory;
    const int32_t slot = m_Tiles.Take(kMaxTileSlots);
    if (slot < 0)
    {
        NavFree(firstLink);
        return kStatusFailure | kStatusOutOfMemory;
    }
    NavMeshTile& tile = m_Tiles.items[slot];
    const uint32_t bucket = TileHashBucket(header->x, header->y);
    tile.next = m_Buckets[bucket];
    m_Buckets[bucket] = slot;
    tile.header = header;
    tile.verts = arrays.verts;
    tile.polys = arrays.polys;
    tile.detailMeshes = arrays.detailMeshes;
    tile.detailVerts = arrays.detailVerts;
    tile.detailTris = arrays.detailTris;
    tile.bvNodes = arrays.bvNodes;
    tile.surfaceId = surfaceId;
    tile.flags = flags;
    tile.blob = blob;
    tile.blobSize = size;
    tile.firstLink = firstLink;
    for (int32_t i = 0; i < header->polyCount; ++i)
        tile.firstLink[i] = -1;
    LinkInternalEdges(tile);

    const NavMeshTile* neighbours[kMaxTilesPerCell];
    const int layerCount = TilesAt(header->x, header->y, neighbours, kMaxTilesPerCell);
    for (int i = 0; i < layerCount; ++i)
    {
        if (neighbours[i] == &tile)
            continue;
        NavMeshTile& layer = m_Tiles.items[neighbours[i] - m_Tiles.items];
        LinkBorderEdges(tile, layer, -1);
        LinkBorderEdges(layer, tile, -1);
    }
    for (int side = 0; side < kTileSideCount; ++side)
    {
        const int count = NeighbourTilesAt(header->x, header->y, side, neighbours, kMaxTilesPerCell);
        for (int i = 0; i < count; ++i)
        {
            NavMeshTile& neighbour = m_Tiles.items[neighbours[i] - m_Tiles.items];
            LinkBorderEdges(tile, neighbour, side);
            LinkBorderEdges(neighbour, tile, OppositeTileSide(side));
        }
    }
    AttachOffMeshConnectionsToTile(tile);

    if (outRef)
        *outRef = RefOfTile(&tile);
    ++m_TileCount;
    m_MinTileX = header->x < m_MinTileX ? header->x : m_MinTileX;
    m_MinTileY = header->y < m_MinTileY ? header->y : m_MinTileY;
    m_MaxTileX = header->x > m_MaxTileX ? header->x : m_MaxTileX;
    m_MaxTileY = header->y > m_MaxTileY ? header->y : m_MaxTileY;
    return kStatusSuccess;
}

void NavMesh::LinkInternalEdges(NavMeshTile& tile)
{
    const PolyRef base = RefOfTile(&tile);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        for (int edge = poly.vertCount - 1; edge >= 0; --edge)
        {
            const uint16_t neighbour = poly.neighbours[edge];
            if (neighbour == 0 || (neighbour & kBorderEdgeBit))
                continue;
            const int32_t index = TakeLink();
            if (index < 0)
                continue;
            NavMeshLink& link = m_Links.items[index];
            link.target = base | PolyRef(neighbour - 1);
            link.edge = uint8_t(edge);
            link.side = kLinkSideNone;
            link.rangeMin = 0;
            link.rangeMax = 0;
            link.next = tile.firstLink[p];
            tile.firstLink[p] = index;
        }
    }
}

NavMeshStatus NavMesh::RemoveTile(PolyRef tileRef, unsigned char** outBlob, int32_t* outSize)
{
    NavMeshTile* tile = MutableTileByRef(tileRef);
    if (!tile || PolyRefKind(tileRef) != PolyKind::kGround)
        return kStatusFailure | kStatusInvalidParam;
    const int32_t slot = int32_t(tile - m_Tiles.items);

    int32_t* link = &m_Buckets[TileHashBucket(tile->header->x, tile->header->y)];
    while (*link != slot)
        link = &m_Tiles.items[*link].next;
    *link = tile->next;

    ReleaseTileLinks(*tile);
    DetachOffMeshConnectionsFromTile(*tile);

    const bool owned = (tile->flags & kTileOwnsBlob) != 0;
    if (owned)
        NavFree(tile->blob);
    if (outBlob)
        *outBlob = owned ? nullptr : tile->blob;
    if (outSize)
        *outSize = owned ? 0 : tile->blobSize;

    NavFree(tile->firstLink);
    const uint32_t salt = NextSalt(tile->salt);
    *tile = NavMeshTile();
    tile->salt = salt;
    m_Tiles.Give(slot);
    --m_TileCount;
    return kStatusSuccess;
}

void NavMesh::ReleaseTileLinks(NavMeshTile& tile)
{
    const PolyRef base = RefOfTile(&tile);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        int32_t index = tile.firstLink[p];
        while (index >= 0)
        {
            const NavMeshLink link = m_Links.items[index];
            // Links inside the tile go with their own lists; removing the way back from a list
            // being walked (a polygon naming itself as a neighbour) would free a link twice.
            const bool inside = PolyRefKind(link.target) == PolyKind::kGround &&
                                PolyRefTile(link.target) == PolyRefTile(base) &&
                                PolyRefSalt(link.target) == PolyRefSalt(base);
            if (!inside)
                RemoveLinkTo(link.target, base | PolyRef(p));
            m_Links.Give(index);
            index = link.next;
        }
        tile.firstLink[p] = -1;
    }
}

void NavMesh::RemoveLinkTo(PolyRef from, PolyRef to)
{
    int32_t* head = LinkListHead(from);
    if (!head)
        return;
    for (int32_t* at = head; *at >= 0; at = &m_Links.items[*at].next)
    {
        const int32_t index = *at;
        NavMeshLink& link = m_Links.items[index];
        if (link.target != to)
            continue;
        *at = link.next;
        if (PolyRefKind(from) == PolyKind::kOffMeshConnection)
            MutableOffMeshConnectionByRef(from)->ends[link.edge & 1].attached = 0;
        m_Links.Give(index);
        return;
    }
}

#pragma once
// One tile slot of the navigation mesh and one link of its shared link pool. A live slot points
// into its tile blob (it copies nothing); a free slot has a null header and sits on the free list.
//
// Invariants:
// - A slot's salt is never 0 and changes each time the slot is freed.
// - `firstLink` holds one entry per polygon: the index of its first link in the link pool, -1
//   when it has none; links chain through `next` (-1 ends a list).
// - The array pointers of a live slot were checked against the blob's length and contents when
//   the tile was added: every index in the polygons, detail meshes and nodes stays in range.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMeshTileFormat.h"
#include "External/NavigationKit/PolyRef.h"

constexpr uint32_t kTileOwnsBlob = 1u;
constexpr uint8_t kLinkSideNone = 255; // internal and off-mesh links

struct NavMeshTile
{
    uint32_t surfaceId;
    uint32_t salt;
    const NavMeshTileHeader* header;
    int32_t* firstLink;
    NavMeshPoly* polys;
    float* verts;
    NavMeshDetailMesh* detailMeshes;
    float* detailVerts;
    NavMeshDetailTri* detailTris;
    NavMeshBVNode* bvNodes;
    unsigned char* blob;
    int32_t blobSize;
    uint32_t flags;
    int32_t next;
};

struct NavMeshLink
{
    PolyRef target;
    int32_t next;
    uint8_t edge;               // the owner's edge; for a connection's own links the end (0 start, 1 end)
    uint8_t side;               // border side 0 to 7, or kLinkSideNone
    uint8_t rangeMin, rangeMax; // covered part of the owner's edge, 0 to 255
};

inline Vector3f TileVertex(const NavMeshTile& tile, int index)
{
    const float* v = tile.verts + 3 * index;
    return Vector3f(v[0], v[1], v[2]);
}

inline Vector3f PolyVertex(const NavMeshTile& tile, const NavMeshPoly& poly, int corner)
{
    return TileVertex(tile, poly.verts[corner]);
}

// Vertex `index` of a detail triangle of `poly`: one of the polygon's own corners, or a detail
// vertex of its detail mesh.
inline Vector3f DetailTriVertex(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshDetailMesh& detail,
                                int index)
{
    if (index < poly.vertCount)
        return PolyVertex(tile, poly, index);
    const float* v = tile.detailVerts + 3 * (detail.vertBase + uint32_t(index - poly.vertCount));
    return Vector3f(v[0], v[1], v[2]);
}

inline int PolyIndexInTile(const NavMeshTile& tile, const NavMeshPoly& poly) { return int(&poly - tile.polys); }

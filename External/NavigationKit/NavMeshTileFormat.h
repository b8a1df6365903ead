#pragma once
// The tile blob: one self-contained block of bytes per navigation mesh tile, a 72-byte header
// followed, without gaps, by six arrays: vertices, polygons, detail meshes, detail vertices,
// detail triangles and bounding-volume nodes. Baked data stores one blob per tile, the navigation
// mesh points into it without copying, and blobs stored in the other byte order are converted in
// place by the two swaps below.
//
// Invariants:
// - Values are native (little-endian) in memory; a blob is valid only when its length equals
//   `TileBlobSize` of its header exactly.
// - A blob is brought into native order by swapping the header, then the data; into the foreign
//   order by swapping the data, then the header (the data swap reads the native header's counts).
#include <cstddef>
#include <cstdint>

constexpr uint32_t kNavMeshMagic = 0x444E4156u; // 'D' 'N' 'A' 'V', stored as the bytes "VAND"
constexpr int32_t kNavMeshVersion = 16;
constexpr int kMaxVertsPerPoly = 6;

// Edge neighbour values: 0 a wall, 1 to 0x7FFF an internal neighbour (polygon index + 1), bit 15
// a border edge whose low byte is the side towards the neighbouring tile.
constexpr uint16_t kBorderEdgeBit = 0x8000u;
constexpr uint16_t kMaxInternalNeighbour = 0x7FFFu;
constexpr int kTileSideCount = 8;
constexpr int kMaxAreas = 32;

struct NavMeshTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y; // the grid row along world z
    uint32_t reserved;
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    float boundsMin[3];
    float boundsMax[3];
    float bvQuantFactor;
};

struct NavMeshPoly
{
    uint16_t verts[kMaxVertsPerPoly];
    uint16_t neighbours[kMaxVertsPerPoly];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t area;
    uint16_t unused;
};

struct NavMeshDetailMesh
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

// One detail triangle: three vertex indices (below the polygon's vertex count: its own vertex at
// that position; else a detail vertex) and the edge flags, two bits per edge.
struct NavMeshDetailTri
{
    uint16_t verts[3];
    uint16_t edgeFlags;
};

struct NavMeshBVNode
{
    uint16_t boundsMin[3];
    uint16_t boundsMax[3];
    int32_t index; // a polygon index (leaf), or -n: skip n nodes to leave this subtree
};

static_assert(sizeof(NavMeshTileHeader) == 72);
static_assert(sizeof(NavMeshPoly) == 32);
static_assert(sizeof(NavMeshDetailMesh) == 12);
static_assert(sizeof(NavMeshDetailTri) == 8);
static_assert(sizeof(NavMeshBVNode) == 16);

// The six arrays of a blob, pointing into it.
struct NavMeshTileArrays
{
    float* verts;
    NavMeshPoly* polys;
    NavMeshDetailMesh* detailMeshes;
    float* detailVerts;
    NavMeshDetailTri* detailTris;
    NavMeshBVNode* bvNodes;
};

// The length a blob with this header must have, or -1 when a count is negative.
int64_t TileBlobSize(const NavMeshTileHeader& header);
// The arrays of a blob whose header counts were checked against its length.
NavMeshTileArrays LocateTileArrays(unsigned char* blob);

// Swaps the eighteen header words when the header is native or wholly foreign; false (blob
// unchanged) for anything else. Applied twice it restores the header.
bool SwapTileHeaderByteOrder(unsigned char* blob, size_t size);
// Swaps the six arrays of a blob whose header is native; false without change for any other
// header. True only when the blob's length is the one its header gives; the arrays that fit in
// `size` are swapped in either case.
bool SwapTileDataByteOrder(unsigned char* blob, size_t size);

// The grid offset of border side 0 to 7, and the side as seen from the neighbour across it.
void TileSideOffset(int side, int& dx, int& dy);
constexpr int OppositeTileSide(int side) { return (side - 4) & 7; }
// Border edges of sides 0 and 4 run along z at a constant x, those of sides 2 and 6 along x.
constexpr bool BorderSideRunsAlongZ(int side) { return side == 0 || side == 4; }
constexpr bool BorderSideRunsAlongX(int side) { return side == 2 || side == 6; }

#include "External/NavigationKit/NavMeshTileFormat.h"
#include <cstring>

namespace
{
uint32_t ReadWord(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void Swap16(unsigned char* p)
{
    const unsigned char first = p[0];
    p[0] = p[1];
    p[1] = first;
}

void Swap32(unsigned char* p)
{
    unsigned char bytes[4] = {p[3], p[2], p[1], p[0]};
    std::memcpy(p, bytes, 4);
}

constexpr uint32_t ByteSwapped(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Swaps `count` elements of `elementSize` bytes starting at `offset`, each by the 2- and 4-byte
// fields listed in `fields` (offset and width pairs), stopping at the end of the blob.
struct FieldSwap
{
    int offset, width;
};

size_t SwapArray(unsigned char* blob, size_t size, size_t offset, int64_t count, size_t elementSize,
                 const FieldSwap* fields, int fieldCount)
{
    for (int64_t i = 0; i < count && offset + elementSize <= size; ++i, offset += elementSize)
    {
        for (int f = 0; f < fieldCount; ++f)
        {
            unsigned char* p = blob + offset + fields[f].offset;
            if (fields[f].width == 2)
                Swap16(p);
            else
                Swap32(p);
        }
    }
    return offset;
}
} // namespace

int64_t TileBlobSize(const NavMeshTileHeader& header)
{
    const int32_t counts[] = {header.vertCount,       header.polyCount,      header.detailMeshCount,
                              header.detailVertCount, header.detailTriCount, header.bvNodeCount};
    for (int32_t count : counts)
    {
        if (count < 0)
            return -1;
    }
    return int64_t(sizeof(NavMeshTileHeader)) + 12 * int64_t(header.vertCount) +
           int64_t(sizeof(NavMeshPoly)) * header.polyCount +
           int64_t(sizeof(NavMeshDetailMesh)) * header.detailMeshCount + 12 * int64_t(header.detailVertCount) +
           int64_t(sizeof(NavMeshDetailTri)) * header.detailTriCount +
           int64_t(sizeof(NavMeshBVNode)) * header.bvNodeCount;
}

NavMeshTileArrays LocateTileArrays(unsigned char* blob)
{
    const auto* header = reinterpret_cast<const NavMeshTileHeader*>(blob);
    unsigned char* p = blob + sizeof(NavMeshTileHeader);
    NavMeshTileArrays arrays;
    arrays.verts = reinterpret_cast<float*>(p);
    p += 12 * size_t(header->vertCount);
    arrays.polys = reinterpret_cast<NavMeshPoly*>(p);
    p += sizeof(NavMeshPoly) * size_t(header->polyCount);
    arrays.detailMeshes = reinterpret_cast<NavMeshDetailMesh*>(p);
    p += sizeof(NavMeshDetailMesh) * size_t(header->detailMeshCount);
    arrays.detailVerts = reinterpret_cast<float*>(p);
    p += 12 * size_t(header->detailVertCount);
    arrays.detailTris = reinterpret_cast<NavMeshDetailTri*>(p);
    p += sizeof(NavMeshDetailTri) * size_t(header->detailTriCount);
    arrays.bvNodes = header->bvNodeCount > 0 ? reinterpret_cast<NavMeshBVNode*>(p) : nullptr;
    return arrays;
}

bool SwapTileHeaderByteOrder(unsigned char* blob, size_t size)
{
    if (!blob || size < sizeof(NavMeshTileHeader))
        return false;
    const uint32_t magic = ReadWord(blob);
    const uint32_t version = ReadWord(blob + 4);
    const bool native = magic == kNavMeshMagic && version == uint32_t(kNavMeshVersion);
    const bool foreign = magic == ByteSwapped(kNavMeshMagic) && version == ByteSwapped(uint32_t(kNavMeshVersion));
    if (!native && !foreign)
        return false;
    for (size_t word = 0; word < sizeof(NavMeshTileHeader) / 4; ++word)
        Swap32(blob + 4 * word);
    return true;
}

bool SwapTileDataByteOrder(unsigned char* blob, size_t size)
{
    if (!blob || size < sizeof(NavMeshTileHeader))
        return false;
    NavMeshTileHeader header;
    std::memcpy(&header, blob, sizeof(header));
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion)
        return false;

    static const FieldSwap kFloat3[] = {{0, 4}, {4, 4}, {8, 4}};
    static const FieldSwap kPoly[] = {{0, 2},  {2, 2},  {4, 2},  {6, 2},  {8, 2},  {10, 2}, {12, 2},
                                      {14, 2}, {16, 2}, {18, 2}, {20, 2}, {22, 2}, {24, 4}};
    static const FieldSwap kDetailMesh[] = {{0, 4}, {4, 4}, {8, 2}, {10, 2}};
    static const FieldSwap kDetailTri[] = {{0, 2}, {2, 2}, {4, 2}, {6, 2}};
    static const FieldSwap kNode[] = {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}};

    size_t offset = sizeof(NavMeshTileHeader);
    offset = SwapArray(blob, size, offset, header.vertCount, 12, kFloat3, 3);
    offset = SwapArray(blob, size, offset, header.polyCount, sizeof(NavMeshPoly), kPoly, 13);
    offset = SwapArray(blob, size, offset, header.detailMeshCount, sizeof(NavMeshDetailMesh), kDetailMesh, 4);
    offset = SwapArray(blob, size, offset, header.detailVertCount, 12, kFloat3, 3);
    offset = SwapArray(blob, size, offset, header.detailTriCount, sizeof(NavMeshDetailTri), kDetailTri, 4);
    SwapArray(blob, size, offset, header.bvNodeCount, sizeof(NavMeshBVNode), kNode, 7);
    return TileBlobSize(header) == int64_t(size);
}

void TileSideOffset(int side, int& dx, int& dy)
{
    static const int kOffsets[kTileSideCount][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                                    {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    dx = kOffsets[side & 7][0];
    dy = kOffsets[side & 7][1];
}

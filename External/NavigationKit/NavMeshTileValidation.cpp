#include "External/NavigationKit/NavMeshTileValidation.h"
#include <cmath>
#include "External/NavigationKit/NavMeshTileFormat.h"
#include "External/NavigationKit/PolyRef.h"

namespace
{
bool PolygonIsValid(const NavMeshTileHeader& header, const NavMeshPoly& poly)
{
    if (poly.vertCount < 3 || poly.vertCount > kMaxVertsPerPoly || poly.area >= kMaxAreas)
        return false;
    for (int k = 0; k < poly.vertCount; ++k)
    {
        if (poly.verts[k] >= header.vertCount)
            return false;
        const uint16_t neighbour = poly.neighbours[k];
        if (neighbour & kBorderEdgeBit)
        {
            if ((neighbour & 0xFFu) >= kTileSideCount)
                return false;
        }
        else if (neighbour != 0 && neighbour - 1 >= header.polyCount)
            return false;
    }
    return true;
}

bool DetailMeshIsValid(const NavMeshTileHeader& header, const NavMeshTileArrays& arrays, const NavMeshPoly& poly,
                       const NavMeshDetailMesh& detail)
{
    if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(header.detailVertCount) ||
        uint64_t(detail.triBase) + detail.triCount > uint64_t(header.detailTriCount))
        return false;
    const int cornerCount = poly.vertCount + detail.vertCount;
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const NavMeshDetailTri& tri = arrays.detailTris[detail.triBase + t];
        if (tri.verts[0] >= cornerCount || tri.verts[1] >= cornerCount || tri.verts[2] >= cornerCount)
            return false;
    }
    return true;
}

bool NodesAreValid(const NavMeshTileHeader& header, const NavMeshBVNode* nodes)
{
    for (int64_t i = 0; i < header.bvNodeCount; ++i)
    {
        const int64_t index = nodes[i].index;
        if (index >= 0 ? index >= header.polyCount : i - index > header.bvNodeCount)
            return false;
    }
    return true;
}

bool HeaderFloatsAreFinite(const NavMeshTileHeader& header)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!std::isfinite(header.boundsMin[axis]) || !std::isfinite(header.boundsMax[axis]))
            return false;
    }
    return std::isfinite(header.bvQuantFactor) && header.bvQuantFactor >= 0.0f;
}
} // namespace

bool TileContentsAreValid(const NavMeshTileHeader& header, const NavMeshTileArrays& arrays)
{
    if (!HeaderFloatsAreFinite(header) || uint32_t(header.polyCount) > kMaxPolysPerReference ||
        header.detailMeshCount != header.polyCount)
        return false;
    for (int32_t i = 0; i < header.polyCount; ++i)
    {
        if (!PolygonIsValid(header, arrays.polys[i]) ||
            !DetailMeshIsValid(header, arrays, arrays.polys[i], arrays.detailMeshes[i]))
            return false;
    }
    return NodesAreValid(header, arrays.bvNodes);
}

#include "External/NavigationKit/NavTileGeometry.h"
#include <cfloat>
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMeshTile.h"

Vector3f ClosestPointOnPolyBoundary(const Vector3f& p, const NavMeshTile& tile, const NavMeshPoly& poly)
{
    Vector3f verts[kMaxVertsPerPoly];
    float edgeDistSqr[kMaxVertsPerPoly], edgeT[kMaxVertsPerPoly];
    for (int k = 0; k < poly.vertCount; ++k)
        verts[k] = PolyVertex(tile, poly, k);
    if (DistPointPolyEdgesSqr(p, verts, poly.vertCount, edgeDistSqr, edgeT))
        return p;
    int nearest = 0;
    for (int k = 1; k < poly.vertCount; ++k)
    {
        if (edgeDistSqr[k] < edgeDistSqr[nearest])
            nearest = k;
    }
    return Lerp(verts[nearest], verts[(nearest + 1) % poly.vertCount], edgeT[nearest]);
}

bool ClosestPointOnDetail(const Vector3f& p, const NavMeshTile& tile, const NavMeshPoly& poly, Vector3f& out)
{
    const NavMeshDetailMesh& detail = tile.detailMeshes[PolyIndexInTile(tile, poly)];
    float best = FLT_MAX;
    bool found = false;
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const NavMeshDetailTri& tri = tile.detailTris[detail.triBase + t];
        const Vector3f closest = ClosestPointOnTriangle(p, DetailTriVertex(tile, poly, detail, tri.verts[0]),
                                                        DetailTriVertex(tile, poly, detail, tri.verts[1]),
                                                        DetailTriVertex(tile, poly, detail, tri.verts[2]));
        const float distance = SqrMagnitude(closest - p);
        if (!found || distance < best)
        {
            best = distance;
            out = closest;
            found = true;
        }
    }
    return found;
}

#pragma once
// Merging the tessellator's triangles into larger convex polygons, as the polygon output of the
// libtess2 calls promises for a polygon size above 3: two polygons that share an edge become one
// when the result stays convex (collinear corners allowed) and has at most the polygon size's
// vertices. Polygons are counter-clockwise lists of vertex numbers; coordinates are read as
// (x, y) pairs `stride` values apart. Invariant: the area covered and every vertex number are
// kept; only interior edges disappear.
#include <vector>

namespace Tess
{
// Merges in place; each polygon keeps its counter-clockwise order.
void MergeConvexPolygons(std::vector<std::vector<int>>& polygons, const float* coordinates, int stride,
                         int maxVertices);
} // namespace Tess

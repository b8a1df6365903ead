#pragma once
// The convex decomposition of polygon paths: closed contours in one space, read with the odd
// winding rule (a contour inside another is a hole, an area covered twice is empty), split by the
// tessellator into convex pieces of at most 8 vertices that Box2D can take as polygons.
// Invariant: every piece handed out has 3 to 8 vertices, none within 0.005 of the one before it,
// and passes IsValidConvexPolygon.
#include <vector>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Physics2D/ConvexPolygon.h"

namespace Physics2D
{
struct ConvexPiece
{
    Vector2f points[kMaxPolygonVertices];
    int count = 0;
};

struct ConvexDecomposition
{
    std::vector<ConvexPiece> pieces;
    // Some piece of the tessellation was too small or degenerate and was left out.
    bool droppedPieces = false;
};

// Contours with fewer than 3 points add nothing; no contour, or a tessellator failure, gives no
// pieces.
ConvexDecomposition DecomposeIntoConvexPieces(const std::vector<std::vector<Vector2f>>& contours);
} // namespace Physics2D

/*
 * Cuts a shape given by one or more contours into convex pieces of at most kMaxPolygonVertices
 * corners, using the libtess2 tessellator. All usable contours go into one tessellation, whose
 * elements are read back with near-duplicate vertices dropped. Pieces that fail the validity test
 * are left out and flagged, so an empty result without the flag means there was nothing to cut or
 * the tessellation failed.
 */
#include "Runtime/Physics2D/ConvexDecomposition.h"
#include "External/Tess/tesselator.h"

namespace Physics2D
{
namespace
{
// Vertices of one piece closer than this (squared) to the vertex kept before them are dropped.
constexpr float kVertexWeldSquared = 0.000025f;

// The tessellator, freed however the decomposition ends.
class Tessellator
{
public:
    Tessellator() : m_Tess(tessNewTess(nullptr)) {}
    ~Tessellator()
    {
        if (m_Tess != nullptr)
            tessDeleteTess(m_Tess);
    }
    // A copy would hold the same pointer and free the tessellator twice.
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;
    TESStesselator* Get() const { return m_Tess; }

private:
    TESStesselator* m_Tess;
};

// The vertices of element `element` up to the first unused slot, each far enough from the one
// kept before it.
ConvexPiece ReadPiece(const TESSindex* elements, const TESSreal* vertices, int element)
{
    ConvexPiece piece;
    for (int corner = 0; corner < kMaxPolygonVertices; ++corner)
    {
        const TESSindex index = elements[element * kMaxPolygonVertices + corner];
        if (index == TESS_UNDEF)
            break;
        const Vector2f point(vertices[index * 2], vertices[index * 2 + 1]);
        if (piece.count > 0)
        {
            // Measured from the last vertex kept, not the last one read. The limit is 0.005
            // squared, so a step of 0.004 is dropped and one of 0.006 stays.
            const Vector2f step = point - piece.points[piece.count - 1];
            if (step.x * step.x + step.y * step.y <= kVertexWeldSquared)
                continue;
        }
        piece.points[piece.count++] = point;
    }
    return piece;
}
} // namespace

ConvexDecomposition DecomposeIntoConvexPieces(const std::vector<std::vector<Vector2f>>& contours)
{
    ConvexDecomposition result;
    Tessellator tess;
    if (tess.Get() == nullptr)
        return result;
    bool added = false;
    for (const std::vector<Vector2f>& contour : contours)
    {
        // Fewer than three points enclose no area, and an empty contour has no first element to
        // point at below.
        if (contour.size() < 3)
            continue;
        tessAddContour(tess.Get(), 2, &contour[0].x, int(sizeof(Vector2f)), int(contour.size()));
        added = true;
    }
    // Under the odd rule a contour lying inside another cuts a hole, whichever way either one
    // runs.
    if (!added || tessTesselate(tess.Get(), TESS_WINDING_ODD, TESS_POLYGONS, kMaxPolygonVertices, 2, nullptr) == 0)
        return result;
    const int elementCount = tessGetElementCount(tess.Get());
    const TESSindex* elements = tessGetElements(tess.Get());
    const TESSreal* vertices = tessGetVertices(tess.Get());
    for (int element = 0; element < elementCount; ++element)
    {
        const ConvexPiece piece = ReadPiece(elements, vertices, element);
        // Dropping close vertices can leave a sliver with two corners or fewer, so the count is
        // tested before the polygon check.
        if (piece.count < 3 || !IsValidConvexPolygon(piece.points, piece.count))
            result.droppedPieces = true;
        else
            result.pieces.push_back(piece);
    }
    return result;
}
} // namespace Physics2D

/*
 * Turns a block of pixels into closed outlines and, on request, into a triangle mesh. Build has to
 * run first: it traces and reduces the outlines one at a time, then simplifies them in a second
 * pass, because an automatic detail depends on all of them together. The path, triangle and bounds
 * queries only read what Build stored. Bounds are recorded before simplification, so they describe
 * the reduced outline and not the final points.
 */
#include "Runtime/Meshes/Sprites/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "External/Tess/tesselator.h"
#include "Runtime/Meshes/Sprites/OutlineReduction.h"
#include "Runtime/Meshes/Sprites/OutlineSimplification.h"
#include "Runtime/Meshes/Sprites/OutlineTracing.h"
#include "Runtime/Meshes/Sprites/Polygon2D.h"

namespace
{
// Removes the points within 0.0001 of the segment between their neighbours.
std::vector<Vector2f> WithoutCollinearPoints(const std::vector<OutlinePoint>& source)
{
    std::vector<Vector2f> points;
    points.reserve(source.size());
    for (const OutlinePoint& point : source)
        points.emplace_back(point.x, point.y);
    // After an erase the next point slides into slot i and is tested against the same predecessor,
    // so i advances only when a point is kept.
    for (size_t i = 1; i + 1 < points.size();)
    {
        if (DistancePointToSegment2D(points[i], points[i - 1], points[i + 1]) < 0.0001f)
            points.erase(points.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // The path is closed, so its first and last points also have two neighbours, which the loop
    // above does not test.
    if (points.size() >= 3 && DistancePointToSegment2D(points[0], points.back(), points[1]) < 0.0001f)
        points.erase(points.begin());
    if (points.size() >= 3 && DistancePointToSegment2D(points.back(), points[points.size() - 2], points[0]) < 0.0001f)
        points.pop_back();
    return points;
}
} // namespace

void SpriteOutline::Build(const ColorRGBA32* pixels, int width, int height, float detail, int alphaTolerance,
                          bool holeDetection, unsigned extrude, float offsetDistance, int mode)
{
    m_Paths.clear();
    BuildCornerMask(pixels, width, height, alphaTolerance, extrude, m_Reference);
    // Tracing consumes the working mask, while the reference stays intact to tell holes from outer
    // outlines.
    m_Working = m_Reference;
    const bool automatic = detail < 0;
    double total = 0;
    size_t cursor = 0;
    TracedOutline traced;
    while (FindNextOutline(m_Working, m_Reference, cursor, traced))
    {
        // A dropped hole is already cleared from the working mask, so the search goes on past it
        // and the area is covered by the mesh. With automatic detail in a 64 by 64 image, holes
        // under 1024 square pixels are dropped.
        if (traced.kind == OutlinePath::kHole &&
            (!holeDetection || (automatic && traced.area < 0.25f * float(width) * float(height))))
            continue;
        total += traced.kind == OutlinePath::kOuter ? traced.area : -traced.area;
        OutlinePath& path = m_Paths.emplace_back();
        path.imageWidth = width;
        path.imageHeight = height;
        path.kind = traced.kind;
        path.area = traced.area;
        path.points.swap(traced.points);
        ReduceOutline(path, offsetDistance);
        path.minX = path.minY = std::numeric_limits<float>::max();
        path.maxX = path.maxY = std::numeric_limits<float>::lowest();
        for (const OutlinePoint& point : path.points)
        {
            path.minX = std::min(path.minX, point.x);
            path.minY = std::min(path.minY, point.y);
            path.maxX = std::max(path.maxX, point.x);
            path.maxY = std::max(path.maxY, point.y);
        }
        // Clamping keeps the recorded bounds inside the image even where a point lies beyond its
        // edge.
        path.minX = std::clamp(path.minX, 0.0f, float(width));
        path.maxX = std::clamp(path.maxX, 0.0f, float(width));
        path.minY = std::clamp(path.minY, 0.0f, float(height));
        path.maxY = std::clamp(path.maxY, 0.0f, float(height));
        // Keeps the reduced outline, since the simplification below changes path.points.
        path.tracedPoints = path.points;
    }
    if (automatic)
    {
        double weight = 0;
        // An outer outline of n points counts n - 2, the number of triangles that fill it, and a
        // hole counts 2.
        for (const OutlinePath& path : m_Paths)
            weight += path.kind == OutlinePath::kHole ? 2.0 : double(path.points.size()) - 2.0;
        // The larger the net area per unit of weight, the lower the detail. One square of 64 by 64
        // has area 4096 and weight 2, so 2048 / 2457.6 is 0.833 and the detail is about 0.167.
        // Without any weight it is 1.
        detail = weight > 0 ? std::clamp(float(1.0 - (1000.0 / 2457600.0) * total / weight), 0.0f, 1.0f) : 1.0f;
    }
    for (OutlinePath& path : m_Paths)
    {
        SimplifyOutline(path, detail, mode);
        for (OutlinePoint& point : path.points)
        {
            // Rounds to whole pixels with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
            point.x = std::floor(point.x + 0.5f);
            point.y = std::floor(point.y + 0.5f);
        }
    }
}

std::vector<Vector2f> SpriteOutline::GetPath(size_t index) const
{
    return WithoutCollinearPoints(m_Paths[index].points);
}

bool SpriteOutline::Triangulate(std::vector<Vector2f>& vertices, std::vector<uint16_t>& indices) const
{
    vertices.clear();
    indices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return false;
    for (const OutlinePath& path : m_Paths)
    {
        const std::vector<Vector2f> points = WithoutCollinearPoints(path.points);
        if (points.empty())
            continue;
        std::vector<OutlinePoint> contour(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            contour[i].x = points[i].x;
            contour[i].y = points[i].y;
        }
        // The tessellator reads x and y as two adjacent floats, stepping by the size of
        // OutlinePoint. It copies them, so the local contour may go out of scope.
        tessAddContour(tess, 2, &contour[0].x, int(sizeof(OutlinePoint)), int(contour.size()));
    }
    // Holes run against the outer outlines, so the winding inside them sums to zero and they stay
    // open.
    const bool ok = tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr) != 0;
    if (ok)
    {
        const int elementCount = tessGetElementCount(tess);
        const TESSindex* elements = tessGetElements(tess);
        const TESSreal* tessVertices = tessGetVertices(tess);
        for (int e = 0; e < elementCount; ++e)
            for (int corner = 0; corner < 3; ++corner)
            {
                const TESSindex source = elements[e * 3 + corner];
                const Vector2f point(tessVertices[source * 2], tessVertices[source * 2 + 1]);
                size_t found = vertices.size();
                // Corners closer than 0.00001 on both axes share one vertex, so that neighbouring
                // triangles use the same index.
                for (size_t v = 0; v < vertices.size(); ++v)
                    if (std::fabs(vertices[v].x - point.x) < 1e-5f && std::fabs(vertices[v].y - point.y) < 1e-5f)
                    {
                        found = v;
                        break;
                    }
                if (found == vertices.size())
                    vertices.push_back(point);
                indices.push_back(uint16_t(found));
            }
        // Rounding follows the merge, so the indices stay valid; two vertices that round to the
        // same pixel remain separate entries.
        for (Vector2f& vertex : vertices)
            vertex.Set(std::floor(vertex.x + 0.5f), std::floor(vertex.y + 0.5f));
    }
    // The element and vertex pointers belong to the tessellator, so it is deleted only after they
    // have been read, on success and failure alike.
    tessDeleteTess(tess);
    return ok;
}

bool SpriteOutline::GetBounds(Rectf& rect) const
{
    // The rectangle is left untouched here, and GenerateSpriteOutline then fills in its own.
    if (m_Paths.empty())
        return false;
    float minX = m_Paths[0].minX, minY = m_Paths[0].minY, maxX = m_Paths[0].maxX, maxY = m_Paths[0].maxY;
    for (const OutlinePath& path : m_Paths)
    {
        minX = std::min(minX, path.minX);
        minY = std::min(minY, path.minY);
        maxX = std::max(maxX, path.maxX);
        maxY = std::max(maxY, path.maxY);
    }
    rect = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

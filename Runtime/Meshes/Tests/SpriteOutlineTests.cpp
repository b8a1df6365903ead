// The tessellator layer, polygon paths and the sprite outline generator: tessellation by
// winding rule with holes and intersections, triangles merged into convex polygons, the default
// polygon and its path edits, outlines of opaque squares, holes kept or dropped, dilation closing
// gaps, simplification by detail, the extrusion and rectangle limits and the tight mesh.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <vector>
#include "External/Tess/tesselator.h"
#include "Runtime/Meshes/Sprites/Polygon2D.h"
#include "Runtime/Meshes/Sprites/CornerMask.h"
#include "Runtime/Meshes/Sprites/OutlineEdgeGrid.h"
#include "Runtime/Meshes/Sprites/OutlinePath.h"
#include "Runtime/Meshes/Sprites/OutlineSimplification.h"
#include "Runtime/Meshes/Sprites/SpriteOutline.h"
#include "Runtime/Meshes/Sprites/SpriteOutlineGenerator.h"
#include "Runtime/Meshes/Tests/SpriteTestSupport.h"

using SpriteTests::MakePixels;
using SpriteTests::ScopedTexture;
using SpriteTests::SignedArea;

namespace
{
struct TessContour
{
    std::vector<float> xy;
};

double TessTriangleArea(TESStesselator* tess)
{
    const TESSreal* v = tessGetVertices(tess);
    const TESSindex* e = tessGetElements(tess);
    double total = 0;
    for (int i = 0; i < tessGetElementCount(tess); ++i)
    {
        const TESSreal* a = &v[e[i * 3] * 2];
        const TESSreal* b = &v[e[i * 3 + 1] * 2];
        const TESSreal* c = &v[e[i * 3 + 2] * 2];
        total += 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
    return total;
}

const std::vector<float> kOuterSquareCcw = {0, 0, 8, 0, 8, 8, 0, 8};
const std::vector<float> kInnerSquareCw = {2, 2, 2, 6, 6, 6, 6, 2};
const std::vector<float> kInnerSquareCcw = {2, 2, 6, 2, 6, 6, 2, 6};
} // namespace

TEST(SpriteTessellator, WindingRulesDecideWhatAHoleIs)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> contours;
        int rule;
        double area; // counter-clockwise triangles give positive area
    };
    const Case cases[] = {
        {"square alone", {kOuterSquareCcw}, TESS_WINDING_NONZERO, 64},
        {"opposite hole, non-zero", {kOuterSquareCcw, kInnerSquareCw}, TESS_WINDING_NONZERO, 48},
        {"same-direction inner square, non-zero fills it",
         {kOuterSquareCcw, kInnerSquareCcw},
         TESS_WINDING_NONZERO,
         64},
        {"same-direction inner square, odd cuts it", {kOuterSquareCcw, kInnerSquareCcw}, TESS_WINDING_ODD, 48},
        {"same-direction inner square, at least two", {kOuterSquareCcw, kInnerSquareCcw}, TESS_WINDING_ABS_GEQ_TWO, 16},
        {"nothing added", {}, TESS_WINDING_NONZERO, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TESStesselator* tess = tessNewTess(nullptr);
        ASSERT_NE(nullptr, tess);
        for (const std::vector<float>& contour : c.contours)
            tessAddContour(tess, 2, contour.data(), 8, int(contour.size() / 2));
        ASSERT_EQ(1, tessTesselate(tess, c.rule, TESS_POLYGONS, 3, 2, nullptr));
        EXPECT_NEAR(c.area, TessTriangleArea(tess), 1e-4);
        for (int i = 0; i < tessGetElementCount(tess) * 3; ++i)
            EXPECT_LT(tessGetElements(tess)[i], tessGetVertexCount(tess));
        tessDeleteTess(tess);
    }
}

TEST(SpriteTessellator, CrossingsMakeNewVerticesAndLargerPolygonsArePadded)
{
    // A bow tie crosses itself at (4, 4): that vertex is not one of the input's.
    const float bowTie[] = {0, 0, 8, 8, 8, 0, 0, 8};
    TESStesselator* tess = tessNewTess(nullptr);
    tessAddContour(tess, 2, bowTie, 8, 4);
    ASSERT_EQ(1, tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 4, 2, nullptr));
    ASSERT_EQ(2, tessGetElementCount(tess));
    EXPECT_EQ(5, tessGetVertexCount(tess));
    const TESSindex* origins = tessGetVertexIndices(tess);
    EXPECT_EQ(1, std::count(origins, origins + tessGetVertexCount(tess), TESS_UNDEF));
    EXPECT_EQ(TESS_UNDEF, tessGetElements(tess)[3]);
    EXPECT_EQ(TESS_UNDEF, tessGetElements(tess)[7]);
    tessDeleteTess(tess);
}

// With room for more than three corners, triangles sharing an edge merge while the polygon stays
// convex: a square is one quadrilateral, a regular octagon one octagon, an L two or more convex
// pieces, a notched square's pieces never wrap the notch; the area is kept and no polygon is
// larger than asked.
TEST(SpriteTessellator, LargerPolygonsMergeTrianglesWhileConvex)
{
    std::vector<float> octagon;
    for (int i = 0; i < 8; ++i)
    {
        octagon.push_back(float(std::cos(i * 0.7853982)));
        octagon.push_back(float(std::sin(i * 0.7853982)));
    }
    struct Case
    {
        const char* name;
        std::vector<float> contour;
        int polySize;
        int elements; // expected count, or -1 for "more than one"
        double area;
    };
    const Case cases[] = {
        {"square", kOuterSquareCcw, 8, 1, 64},
        {"octagon in eight", octagon, 8, 1, 2.8284271},
        {"octagon in fours", octagon, 4, -1, 2.8284271},
        {"L", {0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3}, 8, -1, 5},
        {"notched square", {0, 0, 4, 0, 4, 4, 2, 2, 0, 4}, 8, -1, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TESStesselator* tess = tessNewTess(nullptr);
        tessAddContour(tess, 2, c.contour.data(), 8, int(c.contour.size() / 2));
        ASSERT_EQ(1, tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, c.polySize, 2, nullptr));
        const int count = tessGetElementCount(tess);
        if (c.elements >= 0)
            EXPECT_EQ(c.elements, count);
        else
            EXPECT_GT(count, 1);
        const TESSreal* v = tessGetVertices(tess);
        double area = 0;
        for (int i = 0; i < count; ++i)
        {
            const TESSindex* polygon = tessGetElements(tess) + i * c.polySize;
            int n = 0;
            while (n < c.polySize && polygon[n] != TESS_UNDEF)
                ++n;
            ASSERT_GE(n, 3);
            for (int k = 0; k < n; ++k)
            {
                const TESSreal* a = &v[polygon[k] * 2];
                const TESSreal* b = &v[polygon[(k + 1) % n] * 2];
                const TESSreal* d = &v[polygon[(k + 2) % n] * 2];
                EXPECT_GE((b[0] - a[0]) * (d[1] - b[1]) - (b[1] - a[1]) * (d[0] - b[0]), -1e-6) << "corner " << k;
                area += 0.5 * (double(a[0]) * b[1] - double(b[0]) * a[1]);
            }
        }
        EXPECT_NEAR(c.area, area, 1e-4);
        tessDeleteTess(tess);
    }
}

TEST(SpriteTessellator, BadRequestsFailWithAStatusAndTheNextRunStartsClean)
{
    TESStesselator* tess = tessNewTess(nullptr);
    tessAddContour(tess, 4, kOuterSquareCcw.data(), 16, 2);
    EXPECT_EQ(0, tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr));
    EXPECT_EQ(TESS_STATUS_INVALID_INPUT, tessGetStatus(tess));
    for (int elementType : {TESS_CONNECTED_POLYGONS, TESS_BOUNDARY_CONTOURS})
    {
        tessAddContour(tess, 2, kOuterSquareCcw.data(), 8, 4);
        EXPECT_EQ(0, tessTesselate(tess, TESS_WINDING_NONZERO, elementType, 3, 2, nullptr));
    }
    tessAddContour(tess, 2, kOuterSquareCcw.data(), 8, 4);
    EXPECT_EQ(0, tessTesselate(tess, 17, TESS_POLYGONS, 3, 2, nullptr));
    tessAddContour(tess, 2, kOuterSquareCcw.data(), 8, 4);
    ASSERT_EQ(1, tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr));
    EXPECT_EQ(TESS_STATUS_OK, tessGetStatus(tess));
    EXPECT_EQ(2, tessGetElementCount(tess));
    tessDeleteTess(tess);
}

TEST(Polygon2DPaths, ANewPolygonIsTheSquareAndPathEditsKeepTheRest)
{
    Polygon2D polygon;
    ASSERT_EQ(1u, polygon.GetPathCount());
    const std::vector<Vector2f> square = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    EXPECT_EQ(square, std::vector<Vector2f>(polygon.GetPath(0).begin(), polygon.GetPath(0).end()));

    polygon.SetPathCount(3);
    ASSERT_EQ(3u, polygon.GetPathCount());
    EXPECT_EQ(4u, polygon.GetPath(0).size());
    EXPECT_TRUE(polygon.GetPath(1).empty());
    EXPECT_EQ(4u, polygon.GetTotalPointCount());

    const Vector2f points[] = {{0, 0}, {2, 0}, {2, 2}};
    polygon.SetPoints(points, 3);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(3u, polygon.GetPath(0).size());
    EXPECT_NE(points, polygon.GetPath(0).data());
}

TEST(Polygon2DPaths, SetPathCreatesTheFirstPathAndRefusesOtherIndicesOutside)
{
    struct Case
    {
        size_t pathCount;
        int index;
        bool succeeds;
    };
    const Case cases[] = {{0, 0, true}, {1, 0, true}, {1, 1, false}, {1, -1, false}, {0, 1, false}, {2, 1, true}};
    Polygon2D::Path triangle;
    triangle.push_back(Vector2f(0, 0));
    triangle.push_back(Vector2f(1, 0));
    triangle.push_back(Vector2f(0, 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "paths " << c.pathCount << ", index " << c.index);
        Polygon2D polygon;
        polygon.SetPathCount(c.pathCount);
        SpriteTests::LogCapture log;
        EXPECT_EQ(c.succeeds, polygon.SetPath(c.index, triangle));
        if (c.succeeds)
        {
            EXPECT_EQ(3u, polygon.GetPath(size_t(c.index)).size());
            EXPECT_EQ("", log.GetText());
        }
        else
        {
            EXPECT_EQ(c.pathCount, polygon.GetPathCount());
            EXPECT_TRUE(log.Contains("Failed setting path. Index is out of bounds."));
        }
    }
}

TEST(Polygon2DPaths, DistanceToASegmentClampsToItsEnds)
{
    struct Case
    {
        Vector2f p, a, b;
        float distance;
    };
    const Case cases[] = {
        {{5, 5}, {0, 0}, {10, 0}, 5},
        {{-3, 4}, {0, 0}, {10, 0}, 5},
        {{13, 4}, {0, 0}, {10, 0}, 5},
        {{4, 5}, {1, 1}, {1, 1}, 5},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.distance, DistancePointToSegment2D(c.p, c.a, c.b));
}

TEST(SpriteOutlineTracing, AnOpaqueSquareIsItsFourCorners)
{
    const std::vector<ColorRGBA32> pixels = MakePixels(64, 64, [](int, int) { return true; });
    SpriteOutline outline;
    outline.Build(pixels.data(), 64, 64, -1, 0, true, 1, 1.0f, 1);
    ASSERT_EQ(1u, outline.GetPathCount());
    std::vector<Vector2f> path = outline.GetPath(0);
    ASSERT_EQ(4u, path.size());
    EXPECT_GT(SignedArea(path), 0) << "outer outlines run counter-clockwise";
    std::vector<std::pair<float, float>> corners;
    for (const Vector2f& p : path)
        corners.emplace_back(p.x, p.y);
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {0, 64}, {64, 0}, {64, 64}};
    EXPECT_EQ(expected, corners);
    Rectf bounds;
    ASSERT_TRUE(outline.GetBounds(bounds));
    EXPECT_EQ(Rectf(0, 0, 64, 64), bounds);

    std::vector<Vector2f> vertices;
    std::vector<uint16_t> indices;
    ASSERT_TRUE(outline.Triangulate(vertices, indices));
    EXPECT_EQ(4u, vertices.size());
    EXPECT_EQ(6u, indices.size());
}

TEST(SpriteOutlineTracing, HolesAreKeptOrDroppedByDetailAndHoleDetection)
{
    // A 64 x 64 square with a transparent 12 x 12 window: the hole's area is below a quarter of
    // the image, so automatic detail drops it.
    const std::vector<ColorRGBA32> pixels =
        MakePixels(64, 64, [](int x, int y) { return !(x >= 26 && x < 38 && y >= 26 && y < 38); });
    struct Case
    {
        float detail;
        bool holeDetection;
        size_t paths;
    };
    const Case cases[] = {{-1, true, 1}, {0.5f, true, 2}, {0.5f, false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "detail " << c.detail << ", holes " << c.holeDetection);
        SpriteOutline outline;
        outline.Build(pixels.data(), 64, 64, c.detail, 0, c.holeDetection, 0, 1.0f, 1);
        ASSERT_EQ(c.paths, outline.GetPathCount());
        if (c.paths == 2)
        {
            EXPECT_EQ(OutlinePath::kHole, outline.GetRawPath(1).kind);
            EXPECT_LT(SignedArea(outline.GetPath(1)), 0) << "holes run clockwise";
            // The hole only shrinks: no opaque pixel falls inside it.
            for (const Vector2f& p : outline.GetPath(1))
            {
                EXPECT_GE(p.x, 26);
                EXPECT_LE(p.x, 38);
                EXPECT_GE(p.y, 26);
                EXPECT_LE(p.y, 38);
            }
        }
    }
}

TEST(SpriteOutlineTracing, DilationClosesNarrowGaps)
{
    // A three-pixel transparent slit inside a square: a hole without dilation; dilating by one
    // pixel leaves a one-pixel slit, whose corners its neighbours set, so no hole.
    const std::vector<ColorRGBA32> pixels =
        MakePixels(64, 64, [](int x, int y) { return !(x >= 32 && x < 35 && y >= 10 && y < 54); });
    for (unsigned extrude : {0u, 1u})
    {
        SpriteOutline outline;
        outline.Build(pixels.data(), 64, 64, 0.5f, 0, true, extrude, 1.0f, 1);
        EXPECT_EQ(extrude == 0 ? 2u : 1u, outline.GetPathCount()) << "extrude " << extrude;
    }
}

TEST(SpriteOutlineTracing, AClearImageStaysClearUnderAnyExtrusion)
{
    // 8 x 8 is smaller than the largest extrusion: no pixel may be reached from an opaque one.
    const std::vector<ColorRGBA32> pixels = MakePixels(8, 8, [](int, int) { return false; });
    for (unsigned extrude : {0u, 1u, 32u})
    {
        CornerMask mask;
        BuildCornerMask(pixels.data(), 8, 8, 0, extrude, mask);
        EXPECT_TRUE(mask.bits.none()) << "extrude " << extrude;
        SpriteOutline outline;
        outline.Build(pixels.data(), 8, 8, -1, 0, true, extrude, 1.0f, 1);
        EXPECT_EQ(0u, outline.GetPathCount());
    }
}

TEST(SpriteOutlineTracing, TheCornerMaskHoldsTheCornersOfEveryPixelWithinTheExtrusion)
{
    // Scattered opaque pixels on a 70 x 5 image, wider than a word of bits, against a plain
    // reference: a corner is set when one of its four pixels lies within the Manhattan distance
    // of an opaque one. Extrusions from none to wider than the image (stepwise and by distances).
    const int width = 70, height = 5;
    std::vector<ColorRGBA32> pixels(size_t(width) * height, ColorRGBA32(0, 0, 0, 0));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {63, 2}, {64, 2}, {69, 4}, {30, 1}, {31, 3}})
        pixels[size_t(y) * width + size_t(x)].a = 200;
    pixels[size_t(2) * width + 10].a = 100; // at the tolerance: clear
    for (unsigned extrude : {0u, 1u, 2u, 7u, 64u, 65u, 100u})
    {
        CornerMask mask;
        BuildCornerMask(pixels.data(), width, height, 100, extrude, mask);
        ASSERT_EQ(width + 1, mask.width);
        ASSERT_EQ(height + 1, mask.height);
        auto pixelIn = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return false;
            for (int oy = 0; oy < height; ++oy)
                for (int ox = 0; ox < width; ++ox)
                    if (pixels[size_t(oy) * width + size_t(ox)].a > 100 &&
                        unsigned(std::abs(ox - x) + std::abs(oy - y)) <= extrude)
                        return true;
            return false;
        };
        int wrong = 0;
        for (int cy = 0; cy <= height; ++cy)
            for (int cx = 0; cx <= width; ++cx)
            {
                const bool expected =
                    pixelIn(cx - 1, cy - 1) || pixelIn(cx, cy - 1) || pixelIn(cx - 1, cy) || pixelIn(cx, cy);
                wrong += expected != mask.Test(cx, cy);
            }
        EXPECT_EQ(0, wrong) << "extrusion " << extrude;
    }
}

TEST(SpriteOutlineTracing, DetailDecidesHowManyVerticesARoundHoleKeeps)
{
    const std::vector<ColorRGBA32> pixels = MakePixels(64, 64, [](int x, int y) {
        const float dx = float(x) + 0.5f - 32, dy = float(y) + 0.5f - 32;
        return dx * dx + dy * dy > 14 * 14;
    });
    struct Case
    {
        float detail;
        size_t minimum, maximum; // relative to the traced count n when maximum is 0
    };
    SpriteOutline full;
    full.Build(pixels.data(), 64, 64, 0.5f, 0, true, 0, 1.0f, 1);
    ASSERT_EQ(2u, full.GetPathCount());
    const size_t traced = full.GetRawPath(1).tracedPoints.size();
    ASSERT_GT(traced, 8u);
    for (float detail : {0.0f, 1.0f})
    {
        SpriteOutline outline;
        outline.Build(pixels.data(), 64, 64, detail, 0, true, 0, 1.0f, 1);
        ASSERT_EQ(2u, outline.GetPathCount());
        const size_t count = outline.GetRawPath(1).points.size();
        if (detail == 0.0f)
            EXPECT_EQ(traced - 1, count) << "one removal when the target is every point";
        else
        {
            EXPECT_GE(count, 4u);
            EXPECT_LE(count, 5u);
        }
    }
}

TEST(SpriteOutlineGenerator, ExtrusionAndRectangleLimits)
{
    ScopedTexture texture(64, 64, [](int x, int y) { return x >= 20 && x < 44 && y >= 20 && y < 44; });
    auto outlineOf = [&](const Rectf& rect, unsigned extrude) {
        Polygon2D polygon;
        SpriteOutlineOutputs outputs;
        outputs.polygon = &polygon;
        GenerateSpriteOutline(&*texture, 1.0f, rect, Vector2f(0, 0), -1, 0, true, extrude, 1, outputs);
        std::vector<std::vector<Vector2f>> paths;
        for (size_t i = 0; i < polygon.GetPathCount(); ++i)
            paths.emplace_back(polygon.GetPath(i).begin(), polygon.GetPath(i).end());
        return paths;
    };
    const Rectf whole(0, 0, 64, 64);
    EXPECT_EQ(outlineOf(whole, 1), outlineOf(whole, 0)) << "extrude 0 is 1";
    EXPECT_EQ(outlineOf(whole, 32), outlineOf(whole, 100)) << "extrude above 32 is 32";
    EXPECT_NE(outlineOf(whole, 1), outlineOf(whole, 32));
    // One pixel past the right edge is clamped; two leave the default square in place.
    EXPECT_EQ(outlineOf(Rectf(0, 0, 64, 64), 1), outlineOf(Rectf(0, 0, 65, 64), 1));
    const std::vector<std::vector<Vector2f>> twoPast = outlineOf(Rectf(0, 0, 66, 64), 1);
    ASSERT_EQ(1u, twoPast.size());
    EXPECT_EQ(Vector2f(-1, -1), twoPast[0][0]);
    // Rectangles beyond int's range or not finite (a script's Sprite.Create) leave the default
    // square too, without an undefined conversion.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Rectf& hostile : {Rectf(3e9f, 0, 8, 8), Rectf(0, 0, 3e9f, 64), Rectf(-3e9f, 0, 8, 8),
                                 Rectf(nan, 0, 8, 8), Rectf(0, 0, std::numeric_limits<float>::infinity(), 8)})
        EXPECT_EQ(twoPast, outlineOf(hostile, 1));
}

TEST(SpriteOutlineGenerator, NoOpaquePixelKeepsTheMeshAndReportsTheWholeRectangle)
{
    ScopedTexture texture(40, 40, [](int, int) { return true; });
    dynamic_array<SpriteVertex> vertices;
    vertices.push_back(SpriteVertex{Vector3f(7, 7, 0), Vector2f(0, 0)});
    dynamic_array<uint16_t> indices;
    indices.push_back(0);
    Polygon2D polygon;
    Rectf bounds;
    SpriteOutlineOutputs outputs;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    outputs.polygon = &polygon;
    outputs.bounds = &bounds;
    GenerateSpriteOutline(&*texture, 100, Rectf(2, 3, 30, 20), Vector2f(0, 0), -1, 255, true, 0, 1, outputs);
    EXPECT_EQ(1u, vertices.size());
    EXPECT_EQ(1u, indices.size());
    EXPECT_EQ(0u, polygon.GetPathCount());
    EXPECT_EQ(Rectf(0, 0, 30, 20), bounds);
}

TEST(SpriteOutlineGenerator, TheTightMeshIsClockwiseInUnitsAroundThePivot)
{
    ScopedTexture texture(64, 64, [](int, int) { return true; });
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    Vector4f uvTransform;
    SpriteOutlineOutputs outputs;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    outputs.uvTransform = &uvTransform;
    GenerateSpriteOutline(&*texture, 32, Rectf(0, 0, 64, 64), Vector2f(0, 0), -1, 0, true, 0, 1, outputs);
    ASSERT_EQ(4u, vertices.size());
    ASSERT_EQ(6u, indices.size());
    for (const SpriteVertex& v : vertices)
    {
        EXPECT_EQ(1.0f, std::fabs(v.pos.x));
        EXPECT_EQ(1.0f, std::fabs(v.pos.y));
    }
    for (size_t t = 0; t < 6; t += 3)
    {
        const Vector3f& a = vertices[indices[t]].pos;
        const Vector3f& b = vertices[indices[t + 1]].pos;
        const Vector3f& c = vertices[indices[t + 2]].pos;
        EXPECT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0);
    }
    EXPECT_EQ(Vector4f(32, 32, 32, 32), uvTransform);
}

// Worked by hand: an 8 x 8 square (anticlockwise) with a dent in its bottom edge, F (4, 1), and
// one in its top edge, D (4, 7); points A F B C D E. Both dents are notches of cost
// cross(q - p, i - p) = 8; the corners cannot be extended (their neighbours' normals point
// apart). Detail 0.2 of 6 points asks for 5, so two removals run: F first (the first of equal
// costs), leaving A B C D E with A and B to recompute (candidates 0 and 1, B renumbered from 2);
// then D (value 8 against the corners' accumulated 8 plus no cost), whose neighbours C (2) and
// E (4, renumbered to 3) are the last step's candidates.
TEST(SpriteOutlineSimplification, RemovalRenumbersTheCandidatesAboveTheRemovedVertex)
{
    OutlinePath path;
    const float xy[6][2] = {{0, 0}, {4, 1}, {8, 0}, {8, 8}, {4, 7}, {0, 8}};
    for (const auto& p : xy)
    {
        OutlinePoint point;
        point.x = p[0];
        point.y = p[1];
        path.tracedPoints.push_back(point);
    }
    path.kind = OutlinePath::kHole; // no clipping to the box afterwards
    SimplifyOutline(path, 0.2f, 1);
    ASSERT_EQ(4u, path.points.size());
    const float expected[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i][0], path.points[i].x) << i;
        EXPECT_EQ(expected[i][1], path.points[i].y) << i;
    }
    std::vector<int32_t> candidates = path.candidates;
    std::sort(candidates.begin(), candidates.end());
    EXPECT_EQ((std::vector<int32_t>{2, 3}), candidates) << "the removed vertex's neighbours, renumbered";
    EXPECT_EQ(8.0f, path.points[2].accumulatedError);
    EXPECT_EQ(8.0f, path.points[3].accumulatedError);
}

// The bucketed edges answer every crossing test as a scan of all the edges does, while edges are
// moved, removed, put back, stretched across the grid, moved out of its box or given coordinates
// that are not numbers (which meet every box), and for segments of each of those kinds.
TEST(SpriteOutlineSimplification, TheEdgeBucketsAnswerAsAScanOfEveryEdge)
{
    uint32_t seed = 12345;
    auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto coordinate = [&](int kind) {
        switch (kind)
        {
            case 0: return nan;
            case 1: return next(-200, 200); // well outside the box
            case 2: return inf;
            default: return next(0, 64);
        }
    };
    const size_t kEdges = 200;
    OutlineEdgeGrid grid;
    grid.Reset(kEdges, 0, 0, 64, 64);
    std::vector<OutlineSegment> edges(kEdges);
    std::vector<bool> live(kEdges, false);
    size_t crossings = 0;
    for (int round = 0; round < 3000; ++round)
    {
        const int32_t id = int32_t(next(0, float(kEdges)));
        if (next(0, 1) < 0.2f)
        {
            grid.Remove(id);
            live[size_t(id)] = false;
        }
        else
        {
            // Mostly short edges in the box; now and then a long, far or broken one.
            const int kind = int(next(0, 40));
            OutlineSegment& e = edges[size_t(id)];
            e.ax = kind < 3 ? coordinate(kind) : next(0, 64);
            e.ay = next(0, 64);
            e.bx = kind == 3 ? next(0, 64) : e.ax + next(-4, 4);
            e.by = kind == 4 ? coordinate(int(next(0, 3))) : e.ay + next(-4, 4);
            grid.Set(id, e.ax, e.ay, e.bx, e.by);
            live[size_t(id)] = true;
        }
        OutlineSegment segments[3];
        const size_t count = next(0, 1) < 0.5f ? 1 : 3;
        for (size_t s = 0; s < count; ++s)
        {
            const int kind = int(next(0, 60));
            segments[s].ax = kind < 3 ? coordinate(kind) : next(-8, 72);
            segments[s].ay = next(-8, 72);
            segments[s].bx = kind == 3 ? next(-8, 72) : segments[s].ax + next(-6, 6);
            segments[s].by = segments[s].ay + next(-6, 6);
        }
        // A segment sharing an end with a live edge: that edge does not count.
        segments[0].ax = edges[size_t(id)].bx;
        segments[0].ay = edges[size_t(id)].by;
        bool expected = false;
        for (size_t e = 0; e < kEdges && !expected; ++e)
            for (size_t s = 0; s < count && live[e]; ++s)
                expected = expected ||
                           OutlineSegmentCrossesEdge(segments[s], edges[e].ax, edges[e].ay, edges[e].bx, edges[e].by);
        ASSERT_EQ(expected, grid.Crosses(segments, count)) << "round " << round;
        crossings += expected ? 1 : 0;
    }
    EXPECT_GT(crossings, 300u) << "the cases should cross often enough to mean something";
    EXPECT_LT(crossings, 2700u);
}

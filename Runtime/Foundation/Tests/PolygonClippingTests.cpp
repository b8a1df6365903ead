// Clipping polygons against a plane: what is kept, in which order, and the crossing points.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Math/PolygonClipping.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

namespace
{
testing::AssertionResult SamePoints(const Vector3f* actual, int actualCount, const std::vector<Vector3f>& expected)
{
    if (actualCount != int(expected.size()))
        return testing::AssertionFailure() << actualCount << " points instead of " << expected.size();
    for (int i = 0; i < actualCount; ++i)
    {
        testing::AssertionResult result = Near(actual[i], expected[i], 1e-6f);
        if (!result)
            return result << " (point " << i << ")";
    }
    return testing::AssertionSuccess();
}

// The square from (0, 0) to (2, 2) in the z = 0 plane, counter-clockwise from the origin.
const std::vector<Vector3f> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
}

TEST(PolygonClipping, ClipsAgainstOnePlane)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> polygon;
        Plane plane; // keeps n·v + d >= 0
        std::vector<Vector3f> kept;
        std::vector<Vector3f> crossings;
    };
    const Case cases[] = {
        // Each edge emits its end vertex, so the output starts at vertex 1.
        {"wholly inside", kSquare, Plane(1, 0, 0, 1), {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {}},
        {"wholly outside", kSquare, Plane(1, 0, 0, -5), {}, {}},
        {"one corner cut off: a pentagon",
         kSquare,
         Plane(-1, -1, 0, 3),
         {{2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}},
         {{2, 1, 0}, {1, 2, 0}}},
        {"cut in half",
         kSquare,
         Plane(-1, 0, 0, 1),
         {{1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}},
         {{1, 0, 0}, {1, 2, 0}}},
        {"an edge on the plane stays", kSquare, Plane(-1, 0, 0, 2), {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {}},
        // The diagonal's end points are inside; the crossings repeat them.
        {"cut along a diagonal",
         kSquare,
         Plane(1, -1, 0, 0),
         {{2, 0, 0}, {2, 2, 0}, {2, 2, 0}, {0, 0, 0}, {0, 0, 0}},
         {{2, 2, 0}, {0, 0, 0}}},
        // Only a vertex on the plane survives: a polygon collapsed to that point.
        {"touching at a vertex",
         {{0, 0, 0}, {-1, 1, 0}, {-1, -1, 0}},
         Plane(1, 0, 0, 0),
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {0, 0, 0}}},
        {"a triangle straddling",
         {{-1, 0, 5}, {1, 0, 5}, {0, 3, 5}},
         Plane(0, -1, 0, 1.5f),
         {{1, 0, 5}, {0.5f, 1.5f, 5}, {-0.5f, 1.5f, 5}, {-1, 0, 5}},
         {{0.5f, 1.5f, 5}, {-0.5f, 1.5f, 5}}},
        {"two vertices are no polygon", {{0, 0, 0}, {1, 0, 0}}, Plane(1, 0, 0, 1), {}, {}},
        {"no vertices", {}, Plane(1, 0, 0, 1), {}, {}},
    };
    for (const Case& c : cases)
    {
        Vector3f out[16];
        Vector3f crossings[kMaxCrossingPointCount];
        int outCount = -1;
        uint8_t crossingCount = 0;
        const bool kept = ClipPolygonAgainstPlane(int(c.polygon.size()), c.polygon.data(), c.plane, outCount, out,
                                                  crossingCount, crossings);
        EXPECT_EQ(kept, !c.kept.empty()) << c.name;
        EXPECT_TRUE(SamePoints(out, outCount, c.kept)) << c.name;
        EXPECT_TRUE(SamePoints(crossings, crossingCount, c.crossings)) << c.name;
    }
}

TEST(PolygonClipping, CrossingPointsAppendToTheList)
{
    Vector3f out[8];
    Vector3f crossings[kMaxCrossingPointCount];
    for (Vector3f& p : crossings)
        p.Set(-9, -9, -9);

    // Appended at the current count.
    uint8_t crossingCount = 3;
    int outCount = 0;
    ClipPolygonAgainstPlane(4, kSquare.data(), Plane(-1, 0, 0, 1), outCount, out, crossingCount, crossings);
    EXPECT_EQ(crossingCount, 5);
    EXPECT_EQ(crossings[2], Vector3f(-9, -9, -9));
    EXPECT_EQ(crossings[3], Vector3f(1, 0, 0));
    EXPECT_EQ(crossings[4], Vector3f(1, 2, 0));

    // A full byte count stops recording instead of wrapping over the first entries.
    crossingCount = 254;
    ClipPolygonAgainstPlane(4, kSquare.data(), Plane(-1, 0, 0, 1), outCount, out, crossingCount, crossings);
    EXPECT_EQ(crossingCount, 255);
    EXPECT_EQ(crossings[254], Vector3f(1, 0, 0));
    EXPECT_EQ(crossings[255], Vector3f(-9, -9, -9));
    EXPECT_EQ(crossings[0], Vector3f(-9, -9, -9));
    EXPECT_EQ(outCount, 4); // the polygon itself is clipped in full
}

TEST(PolygonClipping, LargestPolygonFitsItsDocumentedBuffer)
{
    // A 255-sided convex polygon cut by a plane through its middle keeps about half of it plus
    // the two crossing points, within vertexCount + 1.
    std::vector<Vector3f> polygon;
    for (int i = 0; i < kMaxPolygonVertexCount; ++i)
    {
        const float angle = kTwoPI * float(i) / float(kMaxPolygonVertexCount);
        polygon.push_back(Vector3f(std::cos(angle), std::sin(angle), 0));
    }
    std::vector<Vector3f> out(kMaxPolygonVertexCount + 1);
    Vector3f crossings[kMaxCrossingPointCount];
    int outCount = 0;
    uint8_t crossingCount = 0;
    EXPECT_TRUE(ClipPolygonAgainstPlane(kMaxPolygonVertexCount, polygon.data(), Plane(0, 1, 0, 0.001f), outCount,
                                        out.data(), crossingCount, crossings));
    EXPECT_EQ(crossingCount, 2);
    EXPECT_GT(outCount, kMaxPolygonVertexCount / 2);
    EXPECT_LE(outCount, kMaxPolygonVertexCount + 1);
    for (int i = 0; i < outCount; ++i)
        EXPECT_GE(out[i].y, -0.001f - 1e-6f) << i;

    // Unclipped, it comes back whole.
    EXPECT_TRUE(ClipPolygonAgainstPlane(kMaxPolygonVertexCount, polygon.data(), Plane(0, 0, 1, 1), outCount, out.data(),
                                        crossingCount, crossings));
    EXPECT_EQ(outCount, kMaxPolygonVertexCount);
}

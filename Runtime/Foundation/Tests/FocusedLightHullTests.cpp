// Where rays leave a box, and the focused hull of a frustum inside the scene bounds.
#include <gtest/gtest.h>
#include <algorithm>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/FocusedLightHull.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

namespace
{
// The corners of the box from lo to hi in frustum order (near face at lo.z first).
void BoxFrustum(const Vector3f& lo, const Vector3f& hi, Vector3f corners[8]) { MinMaxAABB(lo, hi).GetCorners(corners); }

bool Within(const Vector3f& p, const Vector3f& lo, const Vector3f& hi, float tolerance = 1e-5f)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (p[axis] < lo[axis] - tolerance || p[axis] > hi[axis] + tolerance)
            return false;
    }
    return true;
}
}

TEST(FocusedLightHull, RayExitPoint)
{
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    struct Case
    {
        const char* name;
        Vector3f origin, direction;
        bool hit;
        Vector3f exit;
    };
    const Case cases[] = {
        {"from inside", {1, 1, 1}, {1, 0, 0}, true, {2, 1, 1}},
        {"from inside, slanted", {1, 1, 1}, {1, 2, 0}, true, {1.5f, 2, 1}},
        {"long direction", {1, 1, 1}, {0, 0, -4}, true, {1, 1, 0}},
        {"from outside through the box: the exit, not the entry", {-1, 1, 1}, {1, 0, 0}, true, {2, 1, 1}},
        {"along a side", {1, 2, 1}, {1, 0, 0}, true, {2, 2, 1}},
        {"from a corner outwards", {2, 2, 2}, {1, 1, 1}, true, {2, 2, 2}},
        {"standing still inside", {1, 1, 1}, {0, 0, 0}, true, {1, 1, 1}},
        {"pointing away", {-1, 1, 1}, {-1, 0, 0}, false, {}},
        {"parallel outside a pair of sides", {1, 3, 1}, {1, 0, 0}, false, {}},
        {"passing beside", {-1, 3, 1}, {1, 0.1f, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        Vector3f exit(-9, -9, -9);
        EXPECT_EQ(CalculateRayExitPoint(c.origin, c.direction, box, exit), c.hit) << c.name;
        EXPECT_TRUE(Near(exit, c.hit ? c.exit : Vector3f(-9, -9, -9), 1e-6f)) << c.name;
    }
}

TEST(FocusedLightHull, FrustumOutsideTheSceneAddsNothing)
{
    Vector3f corners[8];
    BoxFrustum(Vector3f(10, 10, 10), Vector3f(12, 12, 12), corners);
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f(7, 7, 7));
    CalculateFocusedLightHull(corners, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)), points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], Vector3f(7, 7, 7));
}

TEST(FocusedLightHull, FrustumInsideTheSceneIsExtrudedTowardsTheLight)
{
    Vector3f corners[8];
    BoxFrustum(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    dynamic_array<Vector3f> points;
    // Light shining down: the extrusion goes up to the top of the scene, y = 5.
    CalculateFocusedLightHull(corners, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)), points);

    // No cut: every vertex of the six faces, face by face, each followed by its exit point.
    // Each of the six clipping passes starts a face at its second vertex, so a quad comes out
    // turned by two.
    const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    ASSERT_EQ(points.size(), 48u);
    EXPECT_EQ(points.capacity(), 48u); // reserved once
    int index = 0;
    for (const auto& face : faces)
    {
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f& v = corners[face[(k + 2) % 4]];
            EXPECT_EQ(points[index], v) << index;
            EXPECT_TRUE(Near(points[index + 1], Vector3f(v.x, 5, v.z))) << index + 1;
            index += 2;
        }
    }
}

TEST(FocusedLightHull, FrustumCutByTheScene)
{
    // Overlap of [-1, 1]³ and the scene [0, 2]³ is [0, 1]³; the light shines down, so every
    // point is either in the overlap or on the scene's top above it.
    Vector3f corners[8];
    BoxFrustum(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    const MinMaxAABB scene(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f(-100, 0, 0)); // kept in front of the hull points
    CalculateFocusedLightHull(corners, Vector3f(0, -1, 0), scene, points);

    ASSERT_GT(points.size(), 1u);
    EXPECT_EQ(points[0], Vector3f(-100, 0, 0));
    EXPECT_LE(points.size(), points.capacity());
    for (size_t i = 1; i < points.size(); ++i)
    {
        const Vector3f& p = points[i];
        const bool inOverlap = Within(p, Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        const bool onTop = std::fabs(p.y - 2) < 1e-5f && Within(p, Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        EXPECT_TRUE(inOverlap || onTop) << i << ": " << p.x << " " << p.y << " " << p.z;
    }

    // The overlap's corners and their shadows on the top are all there.
    Vector3f overlapCorners[8];
    MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)).GetCorners(overlapCorners);
    for (const Vector3f& corner : overlapCorners)
    {
        auto near = [](const Vector3f& target) {
            return [target](const Vector3f& p) { return SqrMagnitude(p - target) < 1e-10f; };
        };
        EXPECT_TRUE(std::any_of(points.begin(), points.end(), near(corner)))
            << corner.x << " " << corner.y << " " << corner.z;
        const Vector3f shadow(corner.x, 2, corner.z);
        EXPECT_TRUE(std::any_of(points.begin(), points.end(), near(shadow))) << corner.x << " " << corner.z;
    }
}

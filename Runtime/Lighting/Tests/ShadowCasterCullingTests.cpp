// The caster planes of a light over a camera's view volume, and the cascade slice masks.
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"

namespace
{
// A camera at the origin looking down +z: 90 degrees, square, near 1, far 20.
struct CasterTestView
{
    Plane planes[6];
    Matrix4x4f clipToWorld;
    bool orthographic = false;

    explicit CasterTestView(bool ortho = false) : orthographic(ortho)
    {
        Matrix4x4f projection, view, worldToClip;
        if (ortho)
            projection.SetOrtho(-10, 10, -10, 10, 1, 20);
        else
            projection.SetPerspective(90.0f, 1.0f, 1.0f, 20.0f);
        view.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(projection, view, worldToClip);
        Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
        ExtractProjectionPlanes(worldToClip, planes);
    }

    ShadowCasterPlaneSet Build(int lightType, const Vector3f& light, const bool* skip = nullptr) const
    {
        ShadowCasterPlaneSet set;
        CalculateShadowCasterCullPlanes(orthographic, planes, clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, lightType,
                                        light, skip, set);
        return set;
    }
};

bool CasterKept(const ShadowCasterPlaneSet& set, const Vector3f& centre)
{
    return IntersectAABBPlaneBounds(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)), set.planes, set.count);
}
} // namespace

TEST(ShadowCasterPlanes, KeepOnlyCastersWhoseShadowCanReachTheView)
{
    struct Case
    {
        const char* what;
        int lightType;
        Vector3f light;
        Vector3f caster;
        bool kept;
    };
    const Vector3f sunDown = Normalize(Vector3f(0, -1, 0.2f));
    const Case cases[] = {
        {"inside the view", 1, sunDown, Vector3f(0, 0, 10), true},
        {"above the view, towards the sun", 1, sunDown, Vector3f(0, 30, 10), true},
        {"below the view, away from the sun", 1, sunDown, Vector3f(0, -30, 10), false},
        {"far beside the view", 1, sunDown, Vector3f(40, 30, 10), false},
        {"behind the camera, shadow stays behind", 1, sunDown, Vector3f(0, 30, -40), false},
        {"between a point light and the view", 2, Vector3f(0, 30, 10), Vector3f(0, 20, 10), true},
        {"beyond a point light", 2, Vector3f(0, 30, 10), Vector3f(0, 40, 10), false},
        {"beside a point light, shadow falls outside", 2, Vector3f(0, 30, 10), Vector3f(25, 30, 10), false},
        {"inside the view of a spot light", 0, Vector3f(0, 30, 10), Vector3f(2, 2, 10), true},
    };
    const CasterTestView view;
    for (const Case& c : cases)
    {
        const ShadowCasterPlaneSet set = view.Build(c.lightType, c.light);
        EXPECT_LE(set.count, int(kMaxShadowCasterPlanes)) << c.what;
        EXPECT_EQ(CasterKept(set, c.caster), c.kept) << c.what;
    }
}

TEST(ShadowCasterPlanes, NeverMoreThanTenPlanesAndAlwaysKeepTheViewItself)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
    for (bool ortho : {false, true})
    {
        const CasterTestView view(ortho);
        for (int i = 0; i < 400; ++i)
        {
            const Vector3f v(coordinate(random), coordinate(random), coordinate(random));
            const int type = i % 3;
            const ShadowCasterPlaneSet set = view.Build(type, type == 1 ? Normalize(v) : v);
            ASSERT_LE(set.count, int(kMaxShadowCasterPlanes));
            // Whatever the light, a caster in the middle of the view can shadow it.
            EXPECT_TRUE(CasterKept(set, Vector3f(0, 0, 10))) << ortho << " light " << v.x << " " << v.y << " " << v.z;
        }
    }
}

TEST(ShadowCasterPlanes, LightWithinToleranceOfAPlaneUsesItButBuildsNoEdgeWithIt)
{
    const CasterTestView view(true); // orthographic: the left plane is x = -10
    // A point light beside the volume, level with its middle: left plane faces it, the others
    // around do not, so edges are built with the left plane.
    const ShadowCasterPlaneSet outside = view.Build(2, Vector3f(-15, 0, 10));
    // The same light 0.005 outside the left plane: it still faces the light, moved onto it, and
    // no edge uses it any more.
    const ShadowCasterPlaneSet onPlane = view.Build(2, Vector3f(-10.005f, 0, 10));
    bool foundLeft = false;
    for (int i = 0; i < onPlane.count; ++i)
    {
        const Plane& p = onPlane.planes[i];
        if (p.normal == view.planes[kPlaneFrustumLeft].normal)
        {
            foundLeft = true;
            EXPECT_NEAR(p.GetDistanceToPoint(Vector3f(-10.005f, 0, 10)), 0.0f, 1e-4f);
        }
    }
    EXPECT_TRUE(foundLeft);
    EXPECT_LT(onPlane.count, outside.count);
    // Inside by less than the tolerance: facing, unchanged, still no edge.
    const ShadowCasterPlaneSet inside = view.Build(2, Vector3f(-9.995f, 0, 10));
    EXPECT_EQ(inside.count, onPlane.count);
}

TEST(ShadowCasterPlanes, EdgeParallelToADirectionalLightAddsNoPlane)
{
    const CasterTestView view(true);
    Plane plane;
    // The edge between the left and bottom planes runs along z.
    EXPECT_FALSE(BuildSilhouettePlane(kPlaneFrustumBottom, kPlaneFrustumLeft, true, view.planes, view.clipToWorld,
                                      Vector3f(0, 0, 0), 1, 1, kPlaneFrustumFar, 1, Vector3f(0, 0, 1), plane));
    ASSERT_TRUE(BuildSilhouettePlane(kPlaneFrustumBottom, kPlaneFrustumLeft, true, view.planes, view.clipToWorld,
                                     Vector3f(0, 0, 0), 1, 1, kPlaneFrustumFar, 1, Normalize(Vector3f(1, 0.5f, 0)),
                                     plane));
    // The plane holds the edge and faces the inside of both planes.
    EXPECT_NEAR(plane.GetDistanceToPoint(Vector3f(-10, -10, 5)), 0.0f, 1e-3f);
    EXPECT_GT(plane.GetDistanceToPoint(Vector3f(0, 0, 5)), 0.0f);
}

TEST(ShadowCasterPlanes, SkippedPlanesAreLeftOut)
{
    const CasterTestView view;
    const Vector3f sunDown = Normalize(Vector3f(0, -1, 0.2f));
    const bool skipSides[6] = {true, true, true, true, false, false};
    const ShadowCasterPlaneSet set = view.Build(1, sunDown, skipSides);
    for (int i = 0; i < set.count; ++i)
        for (int side = 0; side < 4; ++side)
            EXPECT_FALSE(set.planes[i].normal == view.planes[side].normal &&
                         set.planes[i].distance == view.planes[side].distance);
    // Without the side planes, a caster beside the view but within the depth range is kept.
    EXPECT_TRUE(CasterKept(set, Vector3f(0, -30, 10)) || CasterKept(set, Vector3f(40, 0, 10)));
}

TEST(ShadowCascadeSliceMasks, FourAtATimeMatchesOneAtATime)
{
    // Two cascades by planes (z below 10, z above 10), a third by a light-space circle, a fourth
    // invisible: every box gets the bits of the cascades it reaches.
    ShadowCascadeCullSet cascades[4];
    cascades[0].visible = true;
    cascades[0].planes.planes[0] = Plane(Vector3f(0, 0, -1), 10);
    cascades[0].planes.count = 1;
    cascades[1].visible = true;
    cascades[1].planes.planes[0] = Plane(Vector3f(0, 0, 1), -10);
    cascades[1].planes.count = 1;
    cascades[2].visible = true;
    cascades[2].useSphere = true;
    cascades[2].sphereX = 5;
    cascades[2].sphereY = 0;
    cascades[2].sphereRadius = 2;
    struct Case
    {
        AABB box;
        uint32_t mask;
    };
    const Case cases[] = {
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0b1001},    // near half, far from the circle
        {AABB(Vector3f(5, 0, 20), Vector3f(1, 1, 1)), 0b1110},   // far half, on the circle
        {AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), 0b1011},   // across the split
        {AABB(Vector3f(7.5f, 0, 0), Vector3f(1, 0, 0)), 0b1101}, // reaches the circle by its extent
        {AABB(Vector3f(8.5f, 0, 0), Vector3f(1, 0, 0)), 0b1001}, // half a unit too far
    };
    // Every case in every lane of a group of four, and in the tail.
    std::vector<AABB> boxes;
    std::vector<uint32_t> expected;
    for (int round = 0; round < 4; ++round)
        for (const Case& c : cases)
        {
            boxes.push_back(c.box);
            expected.push_back(c.mask);
        }
    std::vector<uint32_t> masks(boxes.size());
    ComputeCasterSliceMasks(boxes.data(), int(boxes.size()), cascades, 4, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                            masks.data());
    EXPECT_EQ(masks, expected);
    // Two cascades only: the upper bits stay clear.
    ComputeCasterSliceMasks(boxes.data(), 1, cascades, 2, Vector3f(1, 0, 0), Vector3f(0, 1, 0), masks.data());
    EXPECT_EQ(masks[0], 0b01u);
}

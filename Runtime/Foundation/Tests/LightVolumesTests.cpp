// Spot light pyramids and the screen rectangles that light volumes cover.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/LightVolumes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

namespace
{
// A camera at the origin looking down -z, 90 degree field of view, near 1, far 100.
struct Camera
{
    Matrix4x4f worldToClip;
    Plane nearPlane;
    Camera()
    {
        worldToClip.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        ExtractProjectionNearPlane(worldToClip, nearPlane);
    }
};

// The faces of a light volume, ready for CalculateClippedPolygonsScreenRect.
struct Faces
{
    std::vector<Vector3f> vertices;
    std::vector<uint8_t> counts;
    void Add(std::initializer_list<Vector3f> face)
    {
        vertices.insert(vertices.end(), face);
        counts.push_back(uint8_t(face.size()));
    }
};

Faces Cube(const Vector3f& c, float h)
{
    Faces f;
    const Vector3f p[8] = {c + Vector3f(-h, -h, -h), c + Vector3f(h, -h, -h), c + Vector3f(h, h, -h),
                           c + Vector3f(-h, h, -h),  c + Vector3f(-h, -h, h), c + Vector3f(h, -h, h),
                           c + Vector3f(h, h, h),    c + Vector3f(-h, h, h)};
    f.Add({p[0], p[1], p[2], p[3]});
    f.Add({p[7], p[6], p[5], p[4]});
    f.Add({p[0], p[3], p[7], p[4]});
    f.Add({p[1], p[5], p[6], p[2]});
    f.Add({p[4], p[5], p[1], p[0]});
    f.Add({p[6], p[7], p[3], p[2]});
    return f;
}

MinMaxAABB ScreenRect(const Faces& faces, const Camera& camera)
{
    MinMaxAABB bounds;
    CalculateClippedPolygonsScreenRect(faces.vertices.data(), faces.counts.data(), int(faces.counts.size()),
                                       camera.nearPlane, camera.worldToClip, bounds);
    return bounds;
}
}

TEST(LightVolumes, SpotLightPyramid)
{
    Matrix4x4f turned;
    turned.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::yAxis, kPI)); // (x, y, z) -> (-x, y, -z)
    struct Case
    {
        const char* name;
        float range, cotangent;
        Matrix4x4f m;
        Vector3f points[5];
    };
    const Case cases[] = {
        {"at the origin", 10, 2, Matrix4x4f::identity, {{0, 0, 0}, {-5, -5, 10}, {5, -5, 10}, {5, 5, 10}, {-5, 5, 10}}},
        {"moved and turned", 10, 2, turned, {{1, 2, 3}, {6, -3, -7}, {-4, -3, -7}, {-4, 7, -7}, {6, 7, -7}}},
        {"wide", 4, 0.5f, Matrix4x4f::identity, {{0, 0, 0}, {-8, -8, 4}, {8, -8, 4}, {8, 8, 4}, {-8, 8, 4}}},
    };
    for (const Case& c : cases)
    {
        Vector3f points[5];
        GetSpotLightPyramidPoints(c.range, c.cotangent, c.m, points);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(Near(points[i], c.points[i], 1e-5f)) << c.name << ", point " << i;
    }
}

TEST(LightVolumes, ScreenRectOfVolumesInFrontBesideAndBehind)
{
    const Camera camera;

    // A quad 10 in front: x / 10 and y / 10.
    Faces ahead;
    ahead.Add({{-2, -1, -10}, {4, -1, -10}, {4, 3, -10}, {-2, 3, -10}});
    MinMaxAABB rect = ScreenRect(ahead, camera);
    EXPECT_TRUE(Near(rect.m_Min, Vector3f(-0.2f, -0.1f, rect.m_Min.z), 1e-6f));
    EXPECT_TRUE(Near(rect.m_Max, Vector3f(0.4f, 0.3f, rect.m_Max.z), 1e-6f));

    // A quad reaching behind the camera: the part behind the near plane is cut off before the
    // projection (projected, x = 1 / -2 at z = 2 would pull the minimum to -0.5).
    Faces straddling;
    straddling.Add({{1, -1, 2}, {1, -1, -4}, {1, 1, -4}, {1, 1, 2}});
    rect = ScreenRect(straddling, camera);
    EXPECT_TRUE(Near(rect.m_Min, Vector3f(0.25f, -1, -1), 1e-5f));
    EXPECT_NEAR(rect.m_Max.x, 1, 1e-5f);
    EXPECT_NEAR(rect.m_Max.y, 1, 1e-5f);

    // Wholly behind: the rectangle stays empty.
    Faces behind;
    behind.Add({{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}});
    EXPECT_FALSE(ScreenRect(behind, camera).IsValid());

    // A point light around the camera covers the whole view.
    rect = ScreenRect(Cube(Vector3f(0, 0, 0), 50), camera);
    EXPECT_EQ(rect.m_Min.x, -1.0f);
    EXPECT_EQ(rect.m_Min.y, -1.0f);
    EXPECT_EQ(rect.m_Max.x, 1.0f);
    EXPECT_EQ(rect.m_Max.y, 1.0f);

    // x and y are clamped to the screen; depth is not.
    Faces beyondFar;
    beyondFar.Add({{-400, -400, -200}, {400, -400, -200}, {400, 400, -200}});
    rect = ScreenRect(beyondFar, camera);
    EXPECT_EQ(rect.m_Min.x, -1.0f);
    EXPECT_EQ(rect.m_Max.x, 1.0f);
    EXPECT_GT(rect.m_Min.z, 1.0f);
}

TEST(LightVolumes, ScreenRectOfASpotPyramidGrowsTheCallersBox)
{
    const Camera camera;
    // At z = -10 and turned to shine away from the camera: the base, 10 further, spans ±10.
    Matrix4x4f lightToWorld;
    lightToWorld.SetTR(Vector3f(0, 0, -10), AxisAngleToQuaternion(Vector3f::yAxis, kPI));
    Vector3f p[5];
    GetSpotLightPyramidPoints(10, 1, lightToWorld, p);
    Faces pyramid;
    pyramid.Add({p[1], p[2], p[3], p[4]});
    pyramid.Add({p[0], p[2], p[1]});
    pyramid.Add({p[0], p[3], p[2]});
    pyramid.Add({p[0], p[4], p[3]});
    pyramid.Add({p[0], p[1], p[4]});

    MinMaxAABB rect = ScreenRect(pyramid, camera);
    EXPECT_TRUE(Near(rect.m_Min, Vector3f(-0.5f, -0.5f, rect.m_Min.z), 1e-6f));
    EXPECT_TRUE(Near(rect.m_Max, Vector3f(0.5f, 0.5f, rect.m_Max.z), 1e-6f));

    // The caller's box is grown, not reset.
    MinMaxAABB grown(Vector3f(0.7f, 0.7f, 0), Vector3f(0.8f, 0.8f, 0));
    CalculateClippedPolygonsScreenRect(pyramid.vertices.data(), pyramid.counts.data(), 5, camera.nearPlane,
                                       camera.worldToClip, grown);
    EXPECT_TRUE(Near(grown.m_Min, Vector3f(-0.5f, -0.5f, 0), 1e-6f));
    EXPECT_TRUE(Near(grown.m_Max, Vector3f(0.8f, 0.8f, rect.m_Max.z), 1e-6f));
}

TEST(LightVolumes, ScreenRectTakesAnyNumberOfPolygons)
{
    // 100 triangles with 300 vertices in all, more than a light volume has.
    const Camera camera;
    Faces many;
    for (int i = 0; i < 100; ++i)
    {
        const float x = -5.0f + 0.1f * float(i);
        many.Add({{x, 0, -10}, {x + 0.05f, 0, -10}, {x, 1, -10}});
    }
    const MinMaxAABB rect = ScreenRect(many, camera);
    EXPECT_NEAR(rect.m_Min.x, -0.5f, 1e-6f);
    EXPECT_NEAR(rect.m_Max.x, (-5.0f + 9.9f + 0.05f) / 10, 1e-6f);
    EXPECT_NEAR(rect.m_Min.y, 0, 1e-6f);
    EXPECT_NEAR(rect.m_Max.y, 0.1f, 1e-6f);
}

// The 2D queries against a row of unit boxes whose geometry the tests know: hit order, points,
// normals, fractions and distances of rays and lines, one hit per collider, rays starting inside
// colliders, layer masks, depth ranges and triggers; circle and box casts against the gaps they
// sweep through; point, circle and area overlaps ordered by depth; the 3D ray intersection in the
// order the ray travels; and hostile geometry giving nothing instead of tripping Box2D.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/QueryFilter2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

using namespace Physics2DTests;
using Physics2D::QueryFilter2D;

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Unit boxes centred on y = 0 at x = 3 ("A", layer 0, z 0), 6 ("B", layer 8, z 5) and 9 ("C",
// layer 0, z -2), and "D": one collider of two unit squares, x 12..13 and 15..16 (z 1).
class QueryTest : public Physics2DModuleFixture
{
protected:
    void SetUp() override
    {
        Physics2DModuleFixture::SetUp();
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, &*m_Settings);
        m_A = &Box("A", 3, 0, 0);
        m_B = &Box("B", 6, 0, 5);
        m_B->GetGameObject().SetLayer(8);
        m_C = &Box("C", 9, 0, -2);
        Kavri::GameObject& d = Make("D", Vector3f(0, 0, 1));
        m_D = &Add<PolygonCollider2D>(d);
        m_D->SetPathCount(2);
        m_D->SetPath(0, Square(12.5f, 0));
        m_D->SetPath(1, Square(15.5f, 0));
    }
    void TearDown() override
    {
        Physics2DModuleFixture::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
    }

    BoxCollider2D& Box(const char* name, float x, float y, float z)
    {
        return Add<BoxCollider2D>(Make(name, Vector3f(x, y, z)));
    }
    static Polygon2D::Path Square(float x, float y)
    {
        Polygon2D::Path path(kMemPhysics);
        const Vector2f corners[] = {Vector2f(x - 0.5f, y - 0.5f), Vector2f(x + 0.5f, y - 0.5f),
                                    Vector2f(x + 0.5f, y + 0.5f), Vector2f(x - 0.5f, y + 0.5f)};
        path.assign(std::begin(corners), std::end(corners));
        return path;
    }
    static QueryFilter2D Filter(int mask = -1, float minDepth = -kInfinity, float maxDepth = kInfinity)
    {
        QueryFilter2D filter;
        filter.layerMask = mask;
        filter.minDepth = minDepth;
        filter.maxDepth = maxDepth;
        return filter;
    }
    static std::string Names(const std::vector<RaycastHit2D>& hits)
    {
        std::string names;
        for (const RaycastHit2D& hit : hits)
            names += hit.collider->GetGameObject().GetName();
        return names;
    }
    static std::string Names(const std::vector<Collider2D*>& colliders)
    {
        std::string names;
        for (const Collider2D* collider : colliders)
            names += collider->GetGameObject().GetName();
        return names;
    }

    Scoped<Physics2DSettings> m_Settings;
    BoxCollider2D* m_A = nullptr;
    BoxCollider2D* m_B = nullptr;
    BoxCollider2D* m_C = nullptr;
    PolygonCollider2D* m_D = nullptr;
};
} // namespace

// Rays along +x from x = 0 meet the boxes' left faces at x = 2.5, 5.5, 8.5 and D's first square
// at 12: each hit's point, normal, distance and fraction follow from that, D once (its nearer
// square), and the filters and distances decide which are reported.
TEST_F(QueryTest, RaysReportEachColliderOnceInTheOrderTheyAreMet)
{
    struct Case
    {
        const char* name;
        Vector2f origin, direction;
        float distance;
        QueryFilter2D filter;
        const char* hits;
    };
    const Case cases[] = {
        {"all", Vector2f(0, 0), Vector2f(1, 0), 20, Filter(), "ABCD"},
        {"short", Vector2f(0, 0), Vector2f(2, 0), 7, Filter(), "AB"},
        {"without layer 8", Vector2f(0, 0), Vector2f(1, 0), 20, Filter(~(1 << 8)), "ACD"},
        {"depths 1 to 10", Vector2f(0, 0), Vector2f(1, 0), 20, Filter(-1, 1, 10), "BD"},
        {"depths given reversed", Vector2f(0, 0), Vector2f(1, 0), 20, Filter(-1, 10, 1), "BD"},
        {"depth exactly -2", Vector2f(0, 0), Vector2f(1, 0), 20, Filter(-1, -2, -2), "C"},
        {"backwards", Vector2f(20, 0), Vector2f(-1, 0), 20, Filter(), "DCBA"},
        {"above them", Vector2f(0, 1), Vector2f(1, 0), 20, Filter(), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<RaycastHit2D> hits;
        EXPECT_EQ(int(std::string(c.hits).size()),
                  Physics2D::Raycast(c.origin, c.direction, c.distance, c.filter, hits));
        EXPECT_EQ(c.hits, Names(hits));
        // Asked for one hit, the cast stops at the nearest: the first of the full answer.
        std::vector<RaycastHit2D> first;
        Physics2D::Raycast(c.origin, c.direction, c.distance, c.filter, first, 1);
        EXPECT_EQ(std::string(c.hits).substr(0, 1), Names(first));
        if (!hits.empty() && !first.empty())
        {
            EXPECT_EQ(hits[0].point, first[0].point);
            EXPECT_EQ(hits[0].fraction, first[0].fraction);
        }
        const float sign = c.direction.x > 0 ? 1.0f : -1.0f;
        for (const RaycastHit2D& hit : hits)
        {
            // The face met: half a unit before the collider's first square along the ray.
            const float centre = hit.collider == m_D
                                     ? (sign > 0 ? 12.5f : 15.5f)
                                     : hit.collider->GetGameObject().QueryComponent<Transform>()->GetPosition().x;
            const float faceX = centre - sign * 0.5f;
            const float distance = std::fabs(faceX - c.origin.x);
            EXPECT_NEAR(faceX, hit.point.x, 1e-4f);
            EXPECT_NEAR(c.origin.y, hit.point.y, 1e-4f);
            EXPECT_EQ(hit.point, hit.centroid);
            EXPECT_NEAR(-sign, hit.normal.x, 1e-5f);
            EXPECT_NEAR(distance, hit.distance, 1e-4f);
            EXPECT_NEAR(distance / c.distance, hit.fraction, 1e-5f);
        }
    }
}

// An infinite ray is cast over 100000 with its fractions scaled to distances; a line's fraction
// runs over its own length; a ray whose end is not finite is cast over 100000 unscaled.
TEST_F(QueryTest, InfiniteAndHugeRaysAndLines)
{
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(4, Physics2D::Raycast(Vector2f(0, 0), Vector2f(3, 0), kInfinity, Filter(), hits));
    EXPECT_NEAR(2.5f, hits[0].fraction, 1e-3f);
    EXPECT_NEAR(12, hits[3].fraction, 1e-3f);
    EXPECT_NEAR(12, hits[3].distance, 1e-4f);
    ASSERT_EQ(4, Physics2D::Raycast(Vector2f(0, 0), Vector2f(1, 0), 3e38f, Filter(), hits));
    EXPECT_NEAR(2.5f / 100000, hits[0].fraction, 1e-8f);
    ASSERT_EQ(3, Physics2D::Linecast(Vector2f(10, 0), Vector2f(0, 0), Filter(), hits));
    EXPECT_EQ("CBA", Names(hits));
    EXPECT_NEAR(0.05f, hits[0].fraction, 1e-5f);
    EXPECT_NEAR(0.35f, hits[1].fraction, 1e-5f);
    EXPECT_NEAR(0.65f, hits[2].fraction, 1e-5f);
}

// Starting inside A: with the switch on, A comes first at the start (fraction and distance 0, the
// normal back along the ray), then the rest; with it off Box2D's cast from inside reports nothing
// of A. A ray without length reports only what contains its start, with a zero normal.
TEST_F(QueryTest, RaysStartingInsideColliders)
{
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(3, Physics2D::Raycast(Vector2f(3, 0.2f), Vector2f(1, 0), 7, Filter(), hits));
    EXPECT_EQ("ABC", Names(hits));
    EXPECT_EQ(Vector2f(3, 0.2f), hits[0].point);
    EXPECT_EQ(Vector2f(3, 0.2f), hits[0].centroid);
    EXPECT_EQ(Vector2f(-1, 0), hits[0].normal);
    EXPECT_EQ(0, hits[0].fraction);
    EXPECT_EQ(0, hits[0].distance);
    EXPECT_EQ(1, Physics2D::Raycast(Vector2f(3, 0.2f), Vector2f(1, 0), 7, Filter(), hits, 1));
    EXPECT_EQ("A", Names(hits));
    EXPECT_EQ(0, hits[0].fraction);
    EXPECT_EQ(1, Physics2D::Raycast(Vector2f(3, 0), Vector2f(0, 0), 7, Filter(), hits));
    EXPECT_EQ(Vector2f(0, 0), hits[0].normal);
    EXPECT_EQ(1, Physics2D::Linecast(Vector2f(3, 0), Vector2f(3, 0), Filter(), hits));
    EXPECT_EQ(0, Physics2D::Linecast(Vector2f(0, 0), Vector2f(0, 0), Filter(), hits));

    m_Settings->SetRaycastsStartInColliders(false);
    ASSERT_EQ(2, Physics2D::Raycast(Vector2f(3, 0.2f), Vector2f(1, 0), 7, Filter(), hits));
    EXPECT_EQ("BC", Names(hits));
    EXPECT_EQ(0, Physics2D::Raycast(Vector2f(3, 0), Vector2f(0, 0), 7, Filter(), hits));
}

// Triggers are reported by every query only while the settings let queries hit them.
TEST_F(QueryTest, TriggersOnlyWhileQueriesHitThem)
{
    m_B->SetIsTrigger(true);
    for (bool hitTriggers : {true, false})
    {
        SCOPED_TRACE(hitTriggers);
        m_Settings->SetRaycastsHitTriggers(hitTriggers);
        std::vector<RaycastHit2D> hits;
        std::vector<Collider2D*> colliders;
        const char* expected = hitTriggers ? "B" : "";
        Physics2D::Raycast(Vector2f(4.5f, 0), Vector2f(1, 0), 2, Filter(), hits);
        EXPECT_EQ(expected, Names(hits));
        Physics2D::CircleCast(Vector2f(4.5f, 0), 0.2f, Vector2f(1, 0), 2, Filter(), hits);
        EXPECT_EQ(expected, Names(hits));
        Physics2D::OverlapPoint(Vector2f(6, 0), Filter(), colliders);
        EXPECT_EQ(expected, Names(colliders));
        Physics2D::OverlapArea(Vector2f(5, -1), Vector2f(7, 1), Filter(), colliders);
        EXPECT_EQ(expected, Names(colliders));
    }
}

// A circle of radius 0.25 swept along +x from x = 0 touches A's face when its centre reaches
// x = 2.25; a box of 0.5 x 0.5 turned 45 degrees touches with its corner at x = 2.5 - 0.3536.
// A sweep starting over A does not report A; one passing above everything reports nothing.
TEST_F(QueryTest, CastsTouchWhereTheSweptShapeMeetsAFace)
{
    struct Case
    {
        const char* name;
        bool box;
        Vector2f origin;
        float distance;
        const char* hits;
        float firstCentroidX;
    };
    const float halfDiagonal = 0.25f * std::sqrt(2.0f);
    const Case cases[] = {
        {"circle", false, Vector2f(0, 0), 10, "ABC", 2.25f},
        {"turned box", true, Vector2f(0, 0), 10, "ABC", 2.5f - halfDiagonal},
        {"circle starting over A", false, Vector2f(3, 0), 10, "BCD", 5.25f},
        {"circle above", false, Vector2f(0, 1), 10, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<RaycastHit2D> hits;
        if (c.box)
            Physics2D::BoxCast(c.origin, Vector2f(0.5f, 0.5f), 45, Vector2f(1, 0), c.distance, Filter(), hits);
        else
            Physics2D::CircleCast(c.origin, 0.25f, Vector2f(1, 0), c.distance, Filter(), hits);
        EXPECT_EQ(c.hits, Names(hits));
        if (hits.empty())
            continue;
        const RaycastHit2D& first = hits[0];
        // Box2D stops a little short of touching (its linear slop).
        EXPECT_NEAR(c.firstCentroidX, first.centroid.x, 0.01f);
        EXPECT_NEAR((first.centroid.x - c.origin.x) / c.distance, first.fraction, 0.001f);
        EXPECT_NEAR(-1, first.normal.x, 1e-3f);
        EXPECT_NEAR(0, first.normal.y, 1e-3f);
        EXPECT_NEAR(first.collider->GetGameObject().QueryComponent<Transform>()->GetPosition().x - 0.5f, first.point.x,
                    0.01f);
        EXPECT_NEAR(first.point.x - c.origin.x, first.distance, 0.01f);
        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_LT(hits[i - 1].fraction, hits[i].fraction);
    }
    std::vector<RaycastHit2D> hits;
    EXPECT_EQ(0, Physics2D::CircleCast(Vector2f(0, 0), 0.0001f, Vector2f(1, 0), 10, Filter(), hits));
    EXPECT_EQ(0, Physics2D::BoxCast(Vector2f(0, 0), Vector2f(1, 0), 0, Vector2f(1, 0), 10, Filter(), hits));
    ASSERT_EQ(4, Physics2D::CircleCast(Vector2f(0, 0), 0.25f, Vector2f(1, 0), kInfinity, Filter(), hits));
    EXPECT_NEAR(2.25f, hits[0].fraction, 0.01f);
}

// Overlaps find each collider once, ordered by depth; the circle of radius 0 is a point, the
// area's corners may come either way round, and the single answer is the shallowest collider.
TEST_F(QueryTest, OverlapsAreOrderedByDepth)
{
    Box("Under", 6, 0, -7).SetSize(Vector2f(2, 2));
    std::vector<Collider2D*> colliders;
    EXPECT_EQ(2, Physics2D::OverlapPoint(Vector2f(6, 0), Filter(), colliders));
    EXPECT_EQ("UnderB", Names(colliders));
    EXPECT_EQ(1, Physics2D::OverlapPoint(Vector2f(6.8f, 0), Filter(), colliders));
    EXPECT_EQ(2, Physics2D::OverlapCircle(Vector2f(6, 0), 0, Filter(), colliders));
    EXPECT_EQ(3, Physics2D::OverlapCircle(Vector2f(7.5f, 0), 1.05f, Filter(), colliders));
    EXPECT_EQ("UnderCB", Names(colliders));
    EXPECT_EQ(0, Physics2D::OverlapCircle(Vector2f(7.5f, 0), 0.9f, Filter(~(1 << 8), 0, 10), colliders));
    EXPECT_EQ(2, Physics2D::OverlapArea(Vector2f(16, 1), Vector2f(8, -1), Filter(), colliders));
    EXPECT_EQ("CD", Names(colliders));
    EXPECT_EQ(1, Physics2D::OverlapArea(Vector2f(2, 0), Vector2f(4, 0), Filter(), colliders)) << "a flat area";
    EXPECT_EQ(0, Physics2D::OverlapArea(Vector2f(kNaN, 0), Vector2f(4, 1), Filter(), colliders));
}

// The 3D ray from a camera above or below the plane: it meets the colliders' planes in the order
// of its travel, with distance and fraction the distance along it (over a finite distance, the
// fraction of it), at the point where it crosses each collider's plane.
TEST_F(QueryTest, TheThreeDimensionalRayFollowsItsTravel)
{
    Box("Front", 6, 0, -4).SetSize(Vector2f(3, 3));
    struct Case
    {
        const char* name;
        Vector3f origin, direction;
        float distance;
        const char* hits;
    };
    const Case cases[] = {
        {"rising through z", Vector3f(6, 0, -10), Vector3f(0, 0, 1), kInfinity, "FrontB"},
        {"falling through z", Vector3f(6, 0, 10), Vector3f(0, 0, -1), kInfinity, "BFront"},
        {"falling, short", Vector3f(6, 0, 10), Vector3f(0, 0, -2), 8, "B"},
        {"slanted", Vector3f(5, 0, 10), Vector3f(0.1f, 0, -1), kInfinity, "BFront"},
        {"parallel to the plane", Vector3f(0, 0, 0), Vector3f(1, 0, 0), kInfinity, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<RaycastHit2D> hits;
        Physics2D::GetRayIntersection(c.origin, c.direction, c.distance, -1, hits);
        EXPECT_EQ(c.hits, Names(hits));
        const Vector3f d = Normalize(c.direction);
        for (const RaycastHit2D& hit : hits)
        {
            const float z = hit.collider->GetGameObject().QueryComponent<Transform>()->GetPosition().z;
            const float t = (z - c.origin.z) / d.z;
            EXPECT_NEAR(c.origin.x + d.x * t, hit.point.x, 1e-4f);
            EXPECT_NEAR(c.distance == kInfinity ? t : t / c.distance, hit.fraction, 1e-4f);
            EXPECT_EQ(hit.fraction, hit.distance);
        }
    }
    // The camera's pick takes the first collider the ray meets.
    RaycastHit2D hit;
    ASSERT_TRUE(GetPhysics2DManager()->GetRayIntersection(Vector3f(6, 0, 10), Vector3f(0, 0, -1), kInfinity, -1, hit));
    EXPECT_EQ(m_B, hit.collider);
    ASSERT_TRUE(GetPhysics2DManager()->GetRayIntersection(Vector3f(6, 0, -10), Vector3f(0, 0, 1), kInfinity, -1, hit));
    EXPECT_EQ("Front", std::string(hit.collider->GetGameObject().GetName()));
}

// Geometry Box2D cannot take gives no result instead of tripping its assertions.
TEST_F(QueryTest, HostileGeometryGivesNothing)
{
    std::vector<RaycastHit2D> hits;
    std::vector<Collider2D*> colliders;
    const Vector2f bad[] = {Vector2f(kNaN, 0), Vector2f(kInfinity, 0), Vector2f(0, -kInfinity)};
    for (const Vector2f& v : bad)
    {
        EXPECT_EQ(0, Physics2D::Raycast(v, Vector2f(1, 0), 10, Filter(), hits));
        EXPECT_EQ(0, Physics2D::Linecast(Vector2f(0, 0), v, Filter(), hits));
        EXPECT_EQ(0, Physics2D::CircleCast(v, 1, Vector2f(1, 0), 10, Filter(), hits));
        EXPECT_EQ(0, Physics2D::BoxCast(Vector2f(0, 0), Vector2f(1, 1), 0, v, 10, Filter(), hits));
        EXPECT_EQ(0, Physics2D::OverlapPoint(v, Filter(), colliders));
        EXPECT_EQ(0, Physics2D::OverlapCircle(v, 1, Filter(), colliders));
        EXPECT_EQ(0, Physics2D::OverlapArea(v, Vector2f(1, 1), Filter(), colliders));
    }
    EXPECT_EQ(0, Physics2D::CircleCast(Vector2f(0, 0), kInfinity, Vector2f(1, 0), 10, Filter(), hits));
    EXPECT_EQ(0, Physics2D::BoxCast(Vector2f(0, 0), Vector2f(1, 1), kNaN, Vector2f(1, 0), 10, Filter(), hits));
    EXPECT_EQ(0, Physics2D::Raycast(Vector2f(0, 0), Vector2f(kNaN, 0), 10, Filter(), hits));
    EXPECT_EQ(0, Physics2D::GetRayIntersection(Vector3f(kNaN, 0, 0), Vector3f(0, 0, 1), 10, -1, hits));
    EXPECT_EQ(0, Physics2D::OverlapCircle(Vector2f(0, 0), kNaN, Filter(), colliders));
}

// 2D colliders: the body their shapes go on and the geometry baked into them (own body, an
// ancestor's body, a static body of their own), the box, circle and edge shapes with the Transform's scale, the
// material, rebuilding on changes, following bodies that come and go, bounds and point tests, and
// hostile values.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ConvexPolygon.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2DTests;
using KavriTestSupport::LogCapture;

namespace
{
using Collider2DTest = Physics2DModuleFixture;

// The polygon's vertices in world space.
std::vector<b2Vec2> WorldCorners(const b2Fixture& fixture)
{
    const auto& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
    std::vector<b2Vec2> corners;
    for (int i = 0; i < polygon.m_count; ++i)
        corners.push_back(b2Mul(fixture.GetBody()->GetTransform(), polygon.m_vertices[i]));
    return corners;
}

// Whether the two point sets match within the tolerance, in any order.
bool SamePoints(std::vector<b2Vec2> actual, std::vector<b2Vec2> expected, float tolerance = 1e-4f)
{
    if (actual.size() != expected.size())
        return false;
    for (const b2Vec2& e : expected)
    {
        bool found = false;
        for (const b2Vec2& a : actual)
            found = found || (std::fabs(a.x - e.x) <= tolerance && std::fabs(a.y - e.y) <= tolerance);
        if (!found)
            return false;
    }
    return true;
}

Quaternionf TurnedDegrees(float degrees)
{
    const float half = degrees * 0.017453292f / 2;
    return Quaternionf(0, 0, std::sin(half), std::cos(half));
}
} // namespace

TEST(ConvexPolygon, AcceptsOnlyWhatBox2DCanBuild)
{
    const struct Case
    {
        std::vector<Vector2f> points;
        bool valid;
        const char* what;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, "a unit square"},
        {{{0, 0}, {1, 0}, {0, 1}}, true, "a triangle"},
        {{{0, 0}, {1, 0}}, false, "two points"},
        {{{0, 0}, {0.04f, 0}, {0.04f, 1}, {0, 1}}, false, "a box 0.04 wide welds to two points"},
        {{{0, 0}, {1, 0}, {2, 0}}, false, "collinear points enclose nothing"},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, true, "an inner point is not on the hull"},
        {{{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}, {0.5f, 1}}, false, "nine points"},
        {{{0, 0}, {NAN, 0}, {1, 1}}, false, "a NaN point"},
        {{{0, 0}, {INFINITY, 0}, {1, 1}}, false, "an infinite point"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, Physics2D::IsValidConvexPolygon(c.points.data(), static_cast<int>(c.points.size())))
            << c.what;
    EXPECT_FALSE(Physics2D::IsValidConvexPolygon(nullptr, 3));
}

// Where a collider's shape goes and in which space: the body of its own Rigidbody2D (scale and
// offset baked in, rotation and position the body's), of the nearest ancestor with one (the
// collider's pose relative to it baked in), or the ground (the whole pose baked in).
TEST_F(Collider2DTest, ShapesGoOnTheNearestBodyWithTheirPoseBakedIn)
{
    Kavri::GameObject& parent = Make("Parent", Vector3f(0, 0, 0));
    TransformOf(parent).SetRotation(TurnedDegrees(90));
    Rigidbody2D& parentBody = AddBody(parent);
    parentBody.GetBody()->SetGravityScale(0);
    Kavri::GameObject& child = Make("Child", Vector3f(0, 0, 0), &parent);
    TransformOf(child).SetLocalPosition(Vector3f(2, 0, 0));
    BoxCollider2D& childBox = Add<BoxCollider2D>(child);

    Kavri::GameObject& own = Make("Own", Vector3f(5, 5, 0));
    TransformOf(own).SetRotation(TurnedDegrees(30));
    TransformOf(own).SetLocalScale(Vector3f(2, 1, 1));
    Rigidbody2D& ownBody = AddBody(own);
    ownBody.GetBody()->SetGravityScale(0);
    BoxCollider2D& ownBox = Add<BoxCollider2D>(own);
    ownBox.SetOffset(Vector2f(0.5f, 0));

    Kavri::GameObject& ground = Make("Ground", Vector3f(-3, 1, 0));
    BoxCollider2D& groundBox = Add<BoxCollider2D>(ground);

    ASSERT_EQ(childBox.GetShapeCount(), 1);
    EXPECT_EQ(childBox.GetBody(), parentBody.GetBody());
    EXPECT_EQ(childBox.GetAttachedRigidbody(), &parentBody);
    const auto& childShape = static_cast<const b2PolygonShape&>(*childBox.GetFixtures()[0]->GetShape());
    EXPECT_NEAR(childShape.m_centroid.x, 2, 1e-4f) << "body space: the child's local place";
    EXPECT_NEAR(childShape.m_centroid.y, 0, 1e-4f);
    EXPECT_TRUE(SamePoints(WorldCorners(*childBox.GetFixtures()[0]),
                           {{-0.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, 2.5f}, {-0.5f, 2.5f}}))
        << "world space: turned with the parent";

    ASSERT_EQ(ownBox.GetShapeCount(), 1);
    EXPECT_EQ(ownBox.GetBody(), ownBody.GetBody());
    const auto& ownShape = static_cast<const b2PolygonShape&>(*ownBox.GetFixtures()[0]->GetShape());
    EXPECT_TRUE(SamePoints(std::vector<b2Vec2>(ownShape.m_vertices, ownShape.m_vertices + ownShape.m_count),
                           {{0, -0.5f}, {2, -0.5f}, {2, 0.5f}, {0, 0.5f}}))
        << "scale and offset baked in, not the rotation";
    EXPECT_NEAR(ownShape.m_radius, 0.01f, 1e-7f) << "the default skin";

    ASSERT_EQ(groundBox.GetShapeCount(), 1);
    EXPECT_TRUE(GetPhysics2DWorld()->IsShapeBody(groundBox.GetBody())) << "a static body of its own";
    EXPECT_EQ(groundBox.GetAttachedRigidbody(), nullptr);
    EXPECT_TRUE(SamePoints(WorldCorners(*groundBox.GetFixtures()[0]),
                           {{-3.5f, 0.5f}, {-2.5f, 0.5f}, {-2.5f, 1.5f}, {-3.5f, 1.5f}}));
}

// Each shape with the Transform's scale: the box's corners, the circle's radius by the larger
// axis, the edge's points (too close ones dropped).
TEST_F(Collider2DTest, ShapesTakeTheTransformsScale)
{
    Kavri::GameObject& body = Make("Body", Vector3f(0, 0, 0));
    AddBody(body).GetBody()->SetGravityScale(0);
    Kavri::GameObject& scaled = Make("Scaled", Vector3f(0, 0, 0), &body);
    TransformOf(scaled).SetLocalScale(Vector3f(2, 1, 1));
    BoxCollider2D& box = Add<BoxCollider2D>(scaled);
    const auto& polygon = static_cast<const b2PolygonShape&>(*box.GetFixtures().at(0)->GetShape());
    EXPECT_TRUE(SamePoints(std::vector<b2Vec2>(polygon.m_vertices, polygon.m_vertices + polygon.m_count),
                           {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {-1, 0.5f}}));

    Kavri::GameObject& mirrored = Make("Mirrored", Vector3f(0, 0, 0));
    TransformOf(mirrored).SetLocalScale(Vector3f(-3, 2, 1));
    CircleCollider2D& circle = Add<CircleCollider2D>(mirrored);
    EXPECT_FLOAT_EQ(circle.GetFixtures().at(0)->GetShape()->m_radius, 1.5f);

    Kavri::GameObject& path = Make("Path", Vector3f(0, 0, 0));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(path);
    EXPECT_EQ(edge.GetEdgeCount(), 1);
    EXPECT_EQ(edge.GetShapeCount(), 1);
    const Vector2f closePoints[] = {{0, 0}, {0.001f, 0}, {1, 0}};
    edge.SetPoints(closePoints, 3);
    EXPECT_EQ(edge.GetShapeCount(), 1) << "the second point is dropped: one segment";
    EXPECT_EQ(edge.GetErrorState(), Collider2D::kNoError);
    edge.SetPoints(closePoints, 2);
    EXPECT_EQ(edge.GetShapeCount(), 0);
    EXPECT_EQ(edge.GetErrorState(), Collider2D::kNoShapeBuilt);
    const Vector2f bent[] = {{-1, 0}, {0, 0}, {0, 1}};
    edge.SetPoints(bent, 3);
    EXPECT_EQ(edge.GetShapeCount(), 1) << "the path is one shape, however its segments are held";
    EXPECT_EQ(edge.GetFixtures().size(), 2u) << "a two-sided edge per segment";
    EXPECT_EQ(edge.GetEdgeCount(), 2);
}

TEST_F(Collider2DTest, ABoxTooThinToBeAPolygonBuildsNothingAndSaysSo)
{
    Kavri::GameObject& object = Make("Thin", Vector3f(0, 0, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(object);
    box.SetSize(Vector2f(0.04f, 1));
    EXPECT_EQ(box.GetShapeCount(), 0);
    EXPECT_EQ(box.GetErrorState(), Collider2D::kNoShapeBuilt);
    box.SetSize(Vector2f(0.2f, 1));
    EXPECT_EQ(box.GetShapeCount(), 1);
    EXPECT_EQ(box.GetErrorState(), Collider2D::kNoError);
}

// Friction and bounciness: the collider's material, else the settings' default material, else
// 0.4 and 0.
TEST_F(Collider2DTest, FixturesTakeTheCollidersMaterialElseTheDefaultOne)
{
    Scoped<Physics2DSettings> settings;
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, &*settings);
    Scoped<PhysicsMaterial2D> own, fallback;
    own->SetFriction(0.9f);
    own->SetBounciness(0.3f);
    fallback->SetFriction(0.1f);
    fallback->SetBounciness(0.7f);
    const struct Case
    {
        PhysicsMaterial2D* colliders;
        PhysicsMaterial2D* settings;
        float friction, bounciness;
    } cases[] = {
        {&*own, &*fallback, 0.9f, 0.3f},
        {nullptr, &*fallback, 0.1f, 0.7f},
        {nullptr, nullptr, 0.4f, 0},
    };
    Kavri::GameObject& object = Make("Surface", Vector3f(0, 0, 0));
    CircleCollider2D& circle = Add<CircleCollider2D>(object);
    for (const Case& c : cases)
    {
        circle.SetSharedMaterial(PPtr<PhysicsMaterial2D>(c.colliders));
        settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>(c.settings));
        circle.RecreateFixtures(false);
        EXPECT_FLOAT_EQ(circle.GetFixtures().at(0)->GetFriction(), c.friction);
        EXPECT_FLOAT_EQ(circle.GetFixtures().at(0)->GetRestitution(), c.bounciness);
    }
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
}

// A trigger adds nothing to its body's mass; switching it rebuilds the shape as a sensor.
TEST_F(Collider2DTest, TriggersAreSensorsWithoutMass)
{
    Kavri::GameObject& object = Make("Body", Vector3f(0, 0, 0));
    Rigidbody2D& body = AddBody(object);
    body.SetMass(4);
    BoxCollider2D& box = Add<BoxCollider2D>(object);
    box.SetSize(Vector2f(2, 1));
    const float inertia = body.GetBody()->GetInertia();
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 4);
    EXPECT_NEAR(inertia, 4 * (4 + 1) / 12.0f, 1e-3f) << "m (w^2 + h^2) / 12";
    CircleCollider2D& trigger = Add<CircleCollider2D>(object);
    trigger.SetIsTrigger(true);
    EXPECT_TRUE(trigger.GetFixtures().at(0)->IsSensor());
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 4);
    EXPECT_NEAR(body.GetBody()->GetInertia(), inertia, 1e-4f) << "the trigger's area counts for nothing";
}

// The collider follows bodies that come and go: a body added later takes it, a body removed hands
// it to the next one up (or the ground) with the same world geometry, an inactive object drops it.
TEST_F(Collider2DTest, CollidersMoveBetweenBodiesAsTheyComeAndGo)
{
    Kavri::GameObject& root = Make("Root", Vector3f(0, 0, 0));
    Rigidbody2D& rootBody = AddBody(root);
    Kavri::GameObject& object = Make("Object", Vector3f(1, 2, 0), &root);
    BoxCollider2D& box = Add<BoxCollider2D>(object);
    EXPECT_EQ(box.GetBody(), rootBody.GetBody());
    const std::vector<b2Vec2> corners = WorldCorners(*box.GetFixtures().at(0));

    Rigidbody2D& ownBody = AddBody(object);
    EXPECT_EQ(box.GetBody(), ownBody.GetBody()) << "a body added later takes its colliders";
    EXPECT_TRUE(SamePoints(WorldCorners(*box.GetFixtures().at(0)), corners));

    DestroyObjectHighLevel(&ownBody);
    EXPECT_EQ(box.GetBody(), rootBody.GetBody()) << "back to the next body up";
    EXPECT_TRUE(SamePoints(WorldCorners(*box.GetFixtures().at(0)), corners));
    DestroyObjectHighLevel(&rootBody);
    EXPECT_TRUE(GetPhysics2DWorld()->IsShapeBody(box.GetBody())) << "then a static body of its own";
    EXPECT_TRUE(SamePoints(WorldCorners(*box.GetFixtures().at(0)), corners));

    box.SetEnabled(false);
    EXPECT_EQ(box.GetShapeCount(), 0);
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShapeCount(), 1);
    object.Deactivate(kDeactivateNormal);
    EXPECT_EQ(box.GetShapeCount(), 0);
    object.Activate();
    EXPECT_EQ(box.GetShapeCount(), 1);
}

// A static collider moved by the user is rebuilt where it now stands; a move below the tolerance,
// or an offset within 1e-5 of the old one, rebuilds nothing.
TEST_F(Collider2DTest, StaticCollidersFollowTheirTransform)
{
    Kavri::GameObject& object = Make("Wall", Vector3f(0, 0, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(object);
    TransformOf(object).SetPosition(Vector3f(4, 0, 0));
    EXPECT_TRUE(
        SamePoints(WorldCorners(*box.GetFixtures().at(0)), {{3.5f, -0.5f}, {4.5f, -0.5f}, {4.5f, 0.5f}, {3.5f, 0.5f}}));
    box.SetOffset(Vector2f(0.000001f, 0));
    EXPECT_EQ(box.GetOffset().x, 0) << "within the tolerance: kept";
    box.SetOffset(Vector2f(1, 0));
    EXPECT_TRUE(
        SamePoints(WorldCorners(*box.GetFixtures().at(0)), {{4.5f, -0.5f}, {5.5f, -0.5f}, {5.5f, 0.5f}, {4.5f, 0.5f}}));
}

TEST_F(Collider2DTest, BoundsLeaveOutTheSkinAndOverlapPointTestsTheShape)
{
    Kavri::GameObject& object = Make("Box", Vector3f(0, 0, 3));
    BoxCollider2D& box = Add<BoxCollider2D>(object);
    box.SetSize(Vector2f(2, 2));
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(bounds.GetCenter().x, 0, 1e-5f);
    EXPECT_NEAR(bounds.GetCenter().y, 0, 1e-5f);
    EXPECT_FLOAT_EQ(bounds.GetCenter().z, 3);
    EXPECT_NEAR(bounds.GetExtent().x, 1, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().y, 1, 1e-5f);
    EXPECT_FLOAT_EQ(bounds.GetExtent().z, 0);
    EXPECT_TRUE(box.OverlapPoint(Vector2f(0.9f, -0.9f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(1.5f, 0)));
    box.SetEnabled(false);
    EXPECT_FLOAT_EQ(box.GetBounds().GetExtent().x, 0) << "no shapes: at the Transform, no extent";
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0, 0)));
}

// Hostile values give a message and no shape, never a crash: a Transform at NaN or far out, NaN
// offsets, sizes and points, and colliders without a game object.
TEST_F(Collider2DTest, HostileValuesGiveMessagesAndNoShape)
{
    Kavri::GameObject& lost = Make("Lost", Vector3f(0, 0, 0));
    {
        LogCapture log;
        TransformOf(lost).SetPosition(Vector3f(NAN, 0, 0));
        BoxCollider2D& box = Add<BoxCollider2D>(lost);
        EXPECT_EQ(box.GetShapeCount(), 0);
        EXPECT_EQ(box.GetErrorState(), Collider2D::kNoShapeBuilt);
        EXPECT_TRUE(log.Contains("no shape was built"));
    }
    Kavri::GameObject& far = Make("Far", Vector3f(0, 0, 0));
    BoxCollider2D& huge = Add<BoxCollider2D>(far);
    CircleCollider2D& circle = Add<CircleCollider2D>(far);
    EdgeCollider2D& edge = Add<EdgeCollider2D>(far);
    {
        LogCapture log;
        huge.SetSize(Vector2f(1e30f, 1e30f));
        EXPECT_EQ(huge.GetShapeCount(), 0);
        EXPECT_TRUE(log.Contains("no shape was built"));
        huge.SetSize(Vector2f(NAN, 1));
        huge.SetOffset(Vector2f(0, INFINITY));
        circle.SetRadius(NAN);
        EXPECT_FLOAT_EQ(circle.GetRadius(), 0.0001f);
        circle.SetRadius(1e30f);
        EXPECT_FLOAT_EQ(circle.GetRadius(), 1000000);
        const Vector2f bad[] = {{0, 0}, {NAN, 1}};
        edge.SetPoints(bad, 2);
        edge.SetPoints(bad, 1);
        edge.SetPoints(nullptr, -5);
        EXPECT_EQ(edge.GetPointCount(), 2);
        EXPECT_EQ(edge.GetPoints()[0].x, -0.5f) << "the old points are kept";
        EXPECT_TRUE(log.Contains("the size must be finite"));
        EXPECT_TRUE(log.Contains("the offset must be finite"));
        EXPECT_TRUE(log.Contains("Invalid points assigned to 2D edge collider."));
    }
    EXPECT_EQ(huge.GetSize().y, 1e30f) << "a refused size leaves the old one";
    EXPECT_EQ(huge.GetOffset().y, 0);
    Step(3);

    // Without a game object a collider builds nothing and answers neutrally.
    Scoped<BoxCollider2D> detached;
    detached->AwakeFromLoad(kDefaultAwakeFromLoad);
    detached->SetSize(Vector2f(3, 3));
    detached->SetIsTrigger(true);
    EXPECT_EQ(detached->GetShapeCount(), 0);
    EXPECT_EQ(detached->GetAttachedRigidbody(), nullptr);
    EXPECT_FALSE(detached->OverlapPoint(Vector2f(0, 0)));
    EXPECT_FLOAT_EQ(detached->GetBounds().GetExtent().x, 0);
}

// A tiny shape far from its body's origin: Box2D's own mass arithmetic would cancel its inertia
// out and abort; the body gets a positive inertia, and losing or changing the shape is safe too.
TEST_F(Collider2DTest, ATinyShapeFarFromItsBodyGetsAMassWithoutAborting)
{
    Kavri::GameObject& object = Make("Far", Vector3f(0, 0, 0));
    Rigidbody2D& body = AddBody(object);
    CircleCollider2D& circle = Add<CircleCollider2D>(object);
    circle.SetRadius(0.0001f);
    circle.SetOffset(Vector2f(3000, 0));
    Add<BoxCollider2D>(object).SetOffset(Vector2f(-5000, 2));
    EXPECT_GT(body.GetBody()->GetInertia(), 0);
    body.SetFixedAngle(true);
    body.SetFixedAngle(false);
    body.SetIsKinematic(true);
    body.SetIsKinematic(false);
    Step(2);
    circle.SetEnabled(false);
    EXPECT_GT(body.GetBody()->GetInertia(), 0);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 1);
}

// A collider added to an object with a renderer fits the renderer's box in local space (a mesh
// from (-1, 0) to (3, 4): centre (1, 2), extents (2, 2)); without a renderer it keeps its
// defaults.
TEST_F(Collider2DTest, NewCollidersFitTheRenderersBox)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(i & 1 ? 3.0f : -1.0f, i & 2 ? 4.0f : 0.0f, i & 4 ? 2.0f : -2.0f);
    const uint32_t indices[] = {0, 1, 2, 1, 3, 2};
    mesh.SetVertices(corners, 8);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    Kavri::GameObject& rendered = Make("Rendered", Vector3f(5, 0, 0));
    AddComponentsByNames(rendered, "MeshFilter", "MeshRenderer", nullptr);
    rendered.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    BoxCollider2D& box = Add<BoxCollider2D>(rendered);
    CircleCollider2D& circle = Add<CircleCollider2D>(rendered);
    EdgeCollider2D& edge = Add<EdgeCollider2D>(rendered);
    EXPECT_EQ(box.GetSize(), Vector2f(4, 4));
    EXPECT_EQ(box.GetOffset(), Vector2f(1, 2));
    EXPECT_FLOAT_EQ(circle.GetRadius(), 2);
    EXPECT_EQ(circle.GetOffset(), Vector2f(1, 2));
    ASSERT_EQ(edge.GetPointCount(), 2);
    EXPECT_EQ(edge.GetPoints()[0], Vector2f(-1, 2));
    EXPECT_EQ(edge.GetPoints()[1], Vector2f(3, 2));
    EXPECT_EQ(box.GetShapeCount(), 1) << "built with the fitted size";

    Kavri::GameObject& bare = Make("Bare", Vector3f(-5, 0, 0));
    EXPECT_EQ(Add<BoxCollider2D>(bare).GetSize(), Vector2f(1, 1));
    EXPECT_FLOAT_EQ(Add<CircleCollider2D>(bare).GetRadius(), 0.5f);
    EXPECT_EQ(Add<EdgeCollider2D>(bare).GetPoints()[0], Vector2f(-0.5f, 0));
    DestroyObjectHighLevel(&rendered);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &rendered));
    DestroySingleObject(&mesh);
}

// Colliders and bodies that outlive their world (shut-down order, or a world made again) forget
// its fixtures and bodies instead of touching them; the sanitizer watches what follows.
TEST_F(Collider2DTest, CollidersAndBodiesOutliveTheirWorld)
{
    Kavri::GameObject& object = Make("Survivor", Vector3f(0, 0, 0));
    Rigidbody2D& body = AddBody(object);
    BoxCollider2D& box = Add<BoxCollider2D>(object);
    Kavri::GameObject& wall = Make("Wall", Vector3f(0, -2, 0));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(wall);
    Step(5);
    DestroyPhysics2DWorld();
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_EQ(box.GetShapeCount(), 0);
    EXPECT_EQ(edge.GetShapeCount(), 0);
    EXPECT_EQ(box.GetBounds().GetExtent().x, 0);
    CreatePhysics2DWorld();
    Step(2);
    box.SetSize(Vector2f(2, 2));
    edge.RefilterFixtures();
    TransformOf(object).SetPosition(Vector3f(1, 1, 0));
}

// Colliders without a rigid body each have a static body of their own: adding or removing one
// never walks the others' shapes, and the oldest can go first while the rest stay as they were.
// An edge's segments share its body, which goes with the edge.
TEST_F(Collider2DTest, CollidersWithoutARigidBodyEachHaveAStaticBodyOfTheirOwn)
{
    b2World& world = GetPhysics2DWorld()->GetWorld();
    const int before = world.GetBodyCount();
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(&Add<BoxCollider2D>(Make("Static", Vector3f(float(i) * 3, 0, 0))));
    EXPECT_EQ(world.GetBodyCount(), before + 5);
    for (BoxCollider2D* box : boxes)
    {
        EXPECT_TRUE(GetPhysics2DWorld()->IsShapeBody(box->GetBody()));
        EXPECT_EQ(box->GetBody()->GetFixtureList()->GetNext(), nullptr) << "one shape a body";
    }
    const std::vector<b2Vec2> last = WorldCorners(*boxes[4]->GetFixtures()[0]);
    DestroyObjectHighLevel(boxes[0]);
    boxes.erase(boxes.begin());
    EXPECT_EQ(world.GetBodyCount(), before + 4);
    EXPECT_TRUE(SamePoints(WorldCorners(*boxes[3]->GetFixtures()[0]), last));
    // A falling box still lands on one of them.
    Kavri::GameObject& faller = Make("Faller", Vector3f(3, 2, 0));
    AddBody(faller);
    Add<BoxCollider2D>(faller);
    Step(100);
    EXPECT_NEAR(TransformOf(faller).GetPosition().y, 1, 0.05f);

    Kavri::GameObject& path = Make("Path", Vector3f(0, -10, 0));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(path);
    std::vector<Vector2f> points;
    for (int i = 0; i < 1000; ++i)
        points.emplace_back(float(i), float(i % 2));
    edge.SetPoints(points.data(), int(points.size()));
    // One fixture a segment (the edge's shape count answers 1 however it is stored).
    EXPECT_EQ(edge.GetFixtures().size(), 999u);
    const int withEdge = world.GetBodyCount();
    edge.SetPoints(points.data(), 500);
    EXPECT_EQ(edge.GetFixtures().size(), 499u);
    EXPECT_EQ(world.GetBodyCount(), withEdge) << "the old body went with the old segments";
    DestroyObjectHighLevel(&edge);
    EXPECT_EQ(world.GetBodyCount(), withEdge - 1);
}

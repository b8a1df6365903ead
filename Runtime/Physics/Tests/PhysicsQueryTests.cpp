// Scene queries through the physics manager: rays, capsule casts, overlaps and body sweeps.
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitActor.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{
// Two unit boxes on the z axis at 5 (layer 0) and 10 (layer 8), and a trigger box at 2.
struct QueryScene
{
    // A box collider made here is one unit wide and centred on its object, so the front faces
    // stand at z 4.5 for "Near", 9.5 for "Far" and 1.5 for "Zone". The distances expected in the
    // tests below come from these faces, not from the centres.
    explicit QueryScene(PhysicsFixture& physics)
        : near(physics.Make("Near", Vector3f(0, 0, 5), {"BoxCollider"})),
          far(physics.Make("Far", Vector3f(0, 0, 10), {"BoxCollider"})),
          zone(physics.Make("Zone", Vector3f(0, 0, 2), {"BoxCollider"}))
    {
        // The other two boxes stay on layer 0, so the mask 1u << 8 selects this box alone.
        far.SetLayer(8);
        Get<BoxCollider>(zone).SetIsTrigger(true);
    }
    // These refer to objects made by the fixture, so the fixture must be declared before the scene
    // and outlive it.
    GameObject& near;
    GameObject& far;
    GameObject& zone;
};

// Reads hit.collider without a null check, so call it only after a query has reported a hit.
const char* HitName(const RaycastHit& hit) { return hit.collider->GetGameObject().GetName(); }
} // namespace

// Runs each row through both Raycast and RaycastTest, which must agree on whether there is a hit,
// and then compares the closest hit's details.
TEST(PhysicsQueries, RaycastsTable)
{
    PhysicsFixture physics;
    QueryScene scene(physics);
    struct Case
    {
        const char* name;
        Vector3f origin;
        float distance;
        uint32_t mask;
        bool hitTriggers;
        const char* expected; // null: no hit
        // Compared only when a hit is expected; the rows without one leave it 0.
        float hitDistance;
    };
    // Rays point along +z, so the distance is the front face's z minus the origin's z: 4.5 - 0 for
    // "Near", and 9.5 - 5 = 4.5 for "Far" when starting at the centre of "Near". A length of 4.4
    // stops 0.1 before the first face.
    const Case cases[] = {
        {"closest, triggers skipped", Vector3f(0, 0, 0), 100, 0xFFFFFFFFu, false, "Near", 4.5f},
        {"closest, triggers hit", Vector3f(0, 0, 0), 100, 0xFFFFFFFFu, true, "Zone", 1.5f},
        {"too short", Vector3f(0, 0, 0), 4.4f, 0xFFFFFFFFu, false, nullptr, 0},
        {"infinite distance", Vector3f(0, 0, 0), INFINITY, 0xFFFFFFFFu, false, "Near", 4.5f},
        {"from inside a box the box is not hit", Vector3f(0, 0, 5), 100, 0xFFFFFFFFu, false, "Far", 4.5f},
        {"layer 8 only", Vector3f(0, 0, 0), 100, 1u << 8, false, "Far", 9.5f},
        {"mask 0 misses everything", Vector3f(0, 0, 0), 100, 0, true, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // The trigger setting belongs to the manager and lasts between queries, so every row has
        // to set it before casting.
        physics.manager().SetRaycastsHitTriggers(c.hitTriggers);
        RaycastHit hit;
        Ray ray(c.origin, Vector3f(0, 0, 1));
        bool found = physics.manager().Raycast(ray, c.distance, hit, c.mask);
        // A fatal check: after a wrong answer the code below would read a hit that was never
        // filled in.
        ASSERT_EQ(c.expected != nullptr, found) << c.name;
        EXPECT_EQ(found, physics.manager().RaycastTest(ray, c.distance, c.mask)) << c.name;
        if (!found)
            continue;
        EXPECT_STREQ(c.expected, HitName(hit)) << c.name;
        EXPECT_NEAR(c.hitDistance, hit.distance, 1e-3f) << c.name;
        EXPECT_EQ(-1, hit.faceID) << c.name;
        // The ray travels towards +z and meets the front face, whose normal points back at the
        // origin.
        EXPECT_NEAR(-1.0f, hit.normal.z, 1e-3f) << c.name;
    }
    // Set here so that the count below doesn't depend on which table row ran last. The ray then
    // passes through the trigger, "Near" and "Far", giving three hits.
    physics.manager().SetRaycastsHitTriggers(true);
    const std::vector<RaycastHit>& all =
        physics.manager().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100, 0xFFFFFFFFu);
    EXPECT_EQ(3u, all.size());
}

TEST(PhysicsQueries, CapsuleCastsOverlapsAndChecks)
{
    PhysicsFixture physics;
    QueryScene scene(physics);
    physics.manager().SetRaycastsHitTriggers(false);
    PhysicsManager& manager = physics.manager();
    RaycastHit hit;
    // A capsule from (0, 0, -1) to (0, 0, 1) moves along z: its front cap meets "Near" at 4.5.
    ASSERT_TRUE(
        manager.CapsuleCast(Vector3f(0, 0, -1), Vector3f(0, 0, 1), 0.5f, Vector3f(0, 0, 1), 100, hit, 0xFFFFFFFFu));
    EXPECT_STREQ("Near", HitName(hit));
    // The front cap begins at 1 + 0.5 = 1.5 and the face is at 4.5, so the capsule travels 3.0.
    EXPECT_NEAR(3.0f, hit.distance, 0.02f);
    // Moving sideways from inside "Near": the single cast drops it, the "All" form keeps it.
    EXPECT_FALSE(
        manager.CapsuleCast(Vector3f(0, 0, 5), Vector3f(0, 0, 5), 0.2f, Vector3f(0, 1, 0), 3, hit, 0xFFFFFFFFu));
    // Equal end points reduce the capsule to a sphere of radius 0.2, which lies wholly inside
    // "Near" when the cast starts.
    const std::vector<RaycastHit>& inside =
        manager.CapsuleCastAll(Vector3f(0, 0, 5), Vector3f(0, 0, 5), 0.2f, Vector3f(0, 1, 0), 3, 0xFFFFFFFFu);
    ASSERT_EQ(1u, inside.size());
    EXPECT_STREQ("Near", HitName(inside[0]));

    struct Case
    {
        Vector3f centre;
        float radius;
        size_t overlaps;
    };
    // In the first two rows the sphere reaches z 4.4 and 4.6, on either side of the face at 4.5.
    // The first also dips into the trigger, which ends at 2.5, but triggers are off and it counts
    // 0. From 7.5 the facing sides of the two boxes, 5.5 and 9.5, are both 2.0 away, so radius 2.1
    // touches both and 1.9 neither.
    const Case cases[] = {{Vector3f(0, 0, 3.4f), 1.0f, 0},
                          {Vector3f(0, 0, 3.6f), 1.0f, 1},
                          {Vector3f(0, 0, 7.5f), 2.1f, 2},
                          {Vector3f(0, 0, 7.5f), 1.9f, 0}};
    for (const Case& c : cases)
    {
        // The count and the two yes-or-no checks describe the same volume, as a capsule with equal
        // end points is a sphere, so they must agree.
        EXPECT_EQ(c.overlaps, manager.OverlapSphere(c.centre, c.radius, 0xFFFFFFFFu).size()) << c.centre.z;
        EXPECT_EQ(c.overlaps != 0, manager.CheckSphere(c.centre, c.radius, 0xFFFFFFFFu)) << c.centre.z;
        EXPECT_EQ(c.overlaps != 0, manager.CheckCapsule(c.centre, c.centre, c.radius, 0xFFFFFFFFu)) << c.centre.z;
    }
    // A capsule from z 0 to z 2 of radius 0.5 spans z -0.5 to 2.5: it reaches the trigger only
    // when triggers count.
    QueryCapsule capsule = MakeQueryCapsule(PhysicsKit::Vec3(0, 0, 0), PhysicsKit::Vec3(0, 0, 2));
    // The half height is half the distance between the end points, without the radius: (2 - 0) / 2
    // = 1. The pose sits at their midpoint, z 1.
    EXPECT_NEAR(1.0f, capsule.halfHeight, 1e-6f);
    EXPECT_NEAR(1.0f, capsule.pose.p.z, 1e-6f);
    EXPECT_FALSE(manager.CheckCapsule(Vector3f(0, 0, 0), Vector3f(0, 0, 2), 0.5f, 0xFFFFFFFFu));
    physics.manager().SetRaycastsHitTriggers(true);
    EXPECT_TRUE(manager.CheckCapsule(Vector3f(0, 0, 0), Vector3f(0, 0, 2), 0.5f, 0xFFFFFFFFu));
}

TEST(PhysicsQueries, BodySweepsHitWhatTheirLayerCollidesWithButNeverThemselves)
{
    PhysicsFixture physics;
    QueryScene scene(physics);
    physics.manager().SetRaycastsHitTriggers(false);
    GameObject& mover = physics.Make("Mover", Vector3f(0, 0, 0), {"Rigidbody", "SphereCollider"});
    mover.SetLayer(3);
    Get<SphereCollider>(mover).SetRadius(0.5f); // re-created on layer 3
    Rigidbody& body = Get<Rigidbody>(mover);
    RaycastHit hit;
    // The 3 is a layer number, not a mask: the layer collision matrix decides what the sweep can
    // hit.
    ASSERT_TRUE(physics.manager().SweepTest(body.GetActor(), Vector3f(0, 0, 1), 100, 3, hit));
    EXPECT_STREQ("Near", HitName(hit));
    // The sphere's front starts at 0.5 and the face is at 4.5, a travel of 4.0.
    EXPECT_NEAR(4.0f, hit.distance, 0.02f);
    // "Near" is on layer 0 and "Far" on layer 8, so turning off this one pair lets the sweep pass
    // through "Near" and go on to "Far".
    physics.manager().IgnoreLayerCollision(3, 0, true);
    ASSERT_TRUE(physics.manager().SweepTest(body.GetActor(), Vector3f(0, 0, 1), 100, 3, hit));
    EXPECT_STREQ("Far", HitName(hit));
    // One hit is left: "Near" is ignored by layer, the trigger is skipped, and the mover doesn't
    // report its own collider although the sweep starts inside it.
    EXPECT_EQ(1u, physics.manager().SweepTestAll(body.GetActor(), Vector3f(0, 0, 1), 100, 3).size());
}

TEST(PhysicsRaycastInterface, BatchedRaysTable)
{
    PhysicsFixture physics;
    QueryScene scene(physics);
    GameObject& body = physics.Make("Body", Vector3f(3, 0, 5), {"Rigidbody", "BoxCollider"});
    // A kinematic body still counts as a body, not as static geometry, which the staticOnly row
    // relies on.
    Get<Rigidbody>(body).SetIsKinematic(true);
    IRaycast* raycast = GetRaycastInterface();
    ASSERT_NE(nullptr, raycast);
    struct Case
    {
        const char* name;
        Vector3f start, end;
        bool staticOnly;
        const char* expected; // null: no result
    };
    // Near z 5 neighbouring floats are about 4.8e-7 apart, so the "too short" ray ends one float
    // step from its start: its length is tiny but not zero.
    const Case cases[] = {
        {"nothing in the batch's box", Vector3f(0, 5, 0), Vector3f(0, 6, 0), false, nullptr},
        {"the nearer of two, the trigger not hiding it", Vector3f(0, 0, 0), Vector3f(0, 0, 20), false, "Near"},
        {"a ray too short", Vector3f(0, 0, 5), Vector3f(0, 0, 5.0000005f), false, nullptr},
        {"a body", Vector3f(3, 0, 0), Vector3f(3, 0, 10), false, "Body"},
        {"static only leaves the body out", Vector3f(3, 0, 0), Vector3f(3, 0, 10), true, nullptr},
    };
    for (const Case& c : cases)
    {
        BatchedRaycast rays[1] = {{7, c.start, c.end}};
        BatchedRaycastResult results[1];
        size_t count = raycast->BatchIntersect(rays, 1, results, 0xFFFFFFFFu, c.staticOnly);
        ASSERT_EQ(c.expected != nullptr ? 1u : 0u, count) << c.name;
        if (count == 0)
            continue;
        // The index is the ray's place in the batch, 0 here, and not the 7 stored in the ray.
        EXPECT_EQ(0, results[0].index) << c.name;
        // A result carries an instance ID, not a pointer. It names a component, from which the
        // game object is reached.
        Object* hit = Object::IDToPointer(results[0].bodyInstanceID);
        ASSERT_NE(nullptr, hit) << c.name;
        EXPECT_STREQ(c.expected, static_cast<Kavri::Component*>(hit)->GetGameObject().GetName()) << c.name;
    }
    RaycastHit hit;
    ASSERT_TRUE(raycast->Raycast(Ray(Vector3f(3, 0, 0), Vector3f(0, 0, 1)), 100, -1, hit));
    EXPECT_EQ(&body, raycast->GetHitGameObject(hit));
    // Starts with one element to show that RaycastAll keeps it: 1 + 3 hits (trigger, "Near",
    // "Far") = 4. "Body" stands at x 3, off this ray.
    std::vector<RaycastHit> all(1);
    raycast->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100, -1, all);
    EXPECT_EQ(4u, all.size()) << "appended to what the caller had";
}

TEST(PhysicsRaycastInterface, BatchedRaysStartingNearABoxFaceHitItAsSingleRaysDo)
{
    // A floor whose top face is y 0; the box's collision margin reaches 0.04 above it, where a
    // ray of a falling particle may start.
    PhysicsFixture physics;
    GameObject& floor = physics.Make("Floor", Vector3f(0, -0.5f, 0), {"BoxCollider"});
    // The unit box centred at y -0.5 keeps its height, so its top stays at y 0, while x and z
    // widen to -5..5 and cover every ray below.
    floor.QueryComponent<Transform>()->SetLocalScale(Vector3f(10, 1, 10));
    IRaycast* raycast = GetRaycastInterface();
    ASSERT_NE(nullptr, raycast);
    const struct
    {
        const char* name;
        Vector3f start, end;
    } cases[] = {
        {"from well above", Vector3f(0.3f, 0.5f, 0.2f), Vector3f(0.3f, -0.5f, 0.2f)},
        {"from within the margin", Vector3f(0, 0.007228f, 0), Vector3f(0, -0.083024f, 0)},
        {"from just above the face", Vector3f(2, 0.0001f, -1), Vector3f(2, -0.01f, -1)},
    };
    for (const auto& c : cases)
    {
        BatchedRaycast rays[1] = {{0, c.start, c.end}};
        BatchedRaycastResult results[1];
        ASSERT_EQ(1u, raycast->BatchIntersect(rays, 1, results, 0xFFFFFFFFu, false)) << c.name;
        // Point and normal must be those of the real face at y 0, even for a ray that starts
        // inside the margin.
        EXPECT_NEAR(0.0f, results[0].point.y, 1e-4f) << c.name;
        EXPECT_NEAR(1.0f, results[0].normal.y, 1e-4f) << c.name;
        // The single cast takes a unit direction and a length, so the segment is split into both.
        // No row has equal ends, so the division is by a length above zero.
        const Vector3f d = c.end - c.start;
        EXPECT_TRUE(raycast->Raycast(c.start, d / Magnitude(d), Magnitude(d), 0xFFFFFFFFu)) << c.name;
    }
}

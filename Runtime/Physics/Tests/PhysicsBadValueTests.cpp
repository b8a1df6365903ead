/*
 * Feeds physics components values that the simulation cannot use, and takes colliders and objects
 * away from a live scene, then checks that what remains is sound. Bad values come in through
 * setters, transforms or serialized bytes, and the tests read back the component, its kit shape or
 * the log. A LogCapture starts after the setup whose messages should not count, so its place in a
 * test matters. Several tests also step the scene and look at where a body ends up, because a bad
 * value that slipped through may show itself only in later steps.
 */
#include <cmath>
#include <limits>
#include <string>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

TEST(PhysicsBadValues, NonFiniteScriptValuesAreRefused)
{
    PhysicsFixture physics;
    physics.Make("Ground", Vector3f(0, 0, 0), {"BoxCollider"});
    GameObject& box = physics.Make("Box", Vector3f(0, 3, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(box);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LogCapture log;
    body.SetVelocity(Vector3f(nan, 0, 0));
    body.SetAngularVelocity(Vector3f(0, inf, 0));
    body.SetPosition(Vector3f(0, nan, 0));
    body.AddForce(Vector3f(inf, 0, 0), kForceModeForce);
    // This quaternion is finite but has length 2, so it is refused for its length. The NaN
    // rotation in the next call must give the same message, which makes two; the four calls before
    // them make the four "is not valid" messages.
    body.SetRotation(Quaternionf(0, 0, 0, 2));
    body.MoveRotation(Quaternionf(nan, 0, 0, 1));
    EXPECT_EQ(4, log.Count("is not valid"));
    EXPECT_EQ(2, log.Count("Rotation quaternions must be unit length."));
    // Nothing has been stepped yet, so the velocity and position must be exactly those the box was
    // made with.
    EXPECT_EQ(Vector3f(0, 0, 0), body.GetVelocity());
    EXPECT_EQ(Vector3f(0, 3, 0), body.GetPosition());
    physics.Step(100);
    // The ground is a unit box at the origin with its top at 0.5, and the falling box has a half
    // height of 0.5, so it comes to rest with its centre at 1.
    EXPECT_NEAR(1.0f, PositionOf(box).y, 0.02f) << "the scene simulates on soundly";
}

TEST(PhysicsBadValues, LoadedBadMassesAndSizes)
{
    PhysicsFixture physics;
    GameObject& box = physics.Make("Box", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(box);
    body.SetMass(-5);
    EXPECT_EQ(1e-7f, body.GetMass()) << "a negative mass is brought into range";
    // NaN compares false with any bound, so it needs handling apart from a negative mass.
    // CheckConsistency is called by hand here to repair the stored value.
    body.SetMass(std::nanf(""));
    body.CheckConsistency();
    EXPECT_EQ(1e-7f, body.GetStoredMass()) << "a stored NaN becomes the smallest mass";
    EXPECT_FALSE(std::isnan(body.GetMass()));

    LogCapture log;
    BoxCollider& collider = Get<BoxCollider>(box);
    collider.SetSize(Vector3f(1e12f, 1, 1));
    EXPECT_TRUE(log.Contains("invalid geometry")) << log.Text();
    // Half of the default size of 1 is 0.5, so the shape still has the geometry from before the
    // refused call.
    EXPECT_NEAR(0.5f, collider.GetShape()->getGeometry().halfExtents.x, 1e-6f) << "the kit keeps the old size";
    GameObject& huge = physics.Make("Huge", Vector3f(0, 0, 0), {"Rigidbody", "SphereCollider"});
    Get<SphereCollider>(huge).SetRadius(std::nanf(""));
    // A NaN radius stays NaN whatever it is multiplied by, so the huge scale cannot hide it. The
    // position after three steps shows whether it reached the body's motion.
    Get<Transform>(huge).SetLocalScale(Vector3f(1e9f, 1e9f, 1e9f));
    physics.Step(3);
    EXPECT_FALSE(std::isnan(PositionOf(huge).y));
}

TEST(PhysicsBadValues, DestroyedObjectsLeaveTheSceneSound)
{
    PhysicsFixture physics;
    physics.Make("Ground", Vector3f(0, 0, 0), {"BoxCollider"});
    // This object is created directly and not through the fixture's Make, because the test
    // destroys it itself.
    GameObject& gone = CreateGameObject("Gone", "Rigidbody", "BoxCollider", nullptr);
    Get<Transform>(gone).SetPosition(Vector3f(0, 2, 0));
    GameObject& kept = physics.Make("Kept", Vector3f(0, 4, 0), {"Rigidbody", "BoxCollider"});
    // A few steps bring both bodies into the running simulation before one of them is destroyed.
    physics.Step(5);
    DestroyObjectHighLevel(&gone);
    physics.Step(150);
    // Had the destroyed box stayed in the scene, it would rest at 1 and hold the kept one at 2. A
    // height of 1 means that the kept box reached the ground.
    EXPECT_NEAR(1.0f, PositionOf(kept).y, 0.02f) << "the kept box falls through where the gone one was";
    // The ground is the one static actor and the kept box the one dynamic actor; a third would be
    // left over from the destroyed object.
    EXPECT_EQ(2u,
              GetPhysicsScene()->getNbActors(PhysicsKit::kActorTypeRigidStatic | PhysicsKit::kActorTypeRigidDynamic));
}

TEST(PhysicsBadValues, DisabledAndDeactivatedCollidersReleaseTheirShapes)
{
    PhysicsFixture physics;
    GameObject& box = physics.Make("Box", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    BoxCollider& collider = Get<BoxCollider>(box);
    ASSERT_NE(nullptr, collider.GetShape());
    collider.SetEnabled(false);
    EXPECT_EQ(nullptr, collider.GetShape());
    LogCapture log;
    // The collider is disabled and has no shape, so the new offset is dropped and the getter still
    // gives 0.01.
    collider.SetContactOffset(0.5f);
    EXPECT_EQ(0.01f, collider.GetContactOffset()) << "no shape: nothing stored";
    collider.SetEnabled(true);
    // The collider is enabled first so that it has a shape again when the negative offset is
    // tried.
    collider.SetContactOffset(-1);
    EXPECT_TRUE(log.Contains("Contact offset must be greater than zero"));
    // Deactivating the object must release the collider's shape and take the body out of the
    // scene, and activating it must bring both back.
    box.Deactivate(kDeactivateNormal);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_FALSE(Get<Rigidbody>(box).IsInScene());
    box.Activate();
    EXPECT_NE(nullptr, collider.GetShape());
    EXPECT_TRUE(Get<Rigidbody>(box).IsInScene());
}

// A collider whose bounds reach far out (a transform at 1e13, a body pushed by a force near the
// float limit), then queries and steps: the kit refuses or clamps it with a message, and its
// broadphase tree stays sound through the steps, the queries and the clean-up.
TEST(PhysicsBadValues, FarAndFastCollidersAreStoppedBeforeTheBroadphase)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the fixture and
        // the body come in as arguments. The static cases leave the body alone and make a collider
        // of their own.
        void (*act)(PhysicsFixture& physics, Kavri::GameObject& body);
    };
    const Case cases[] = {
        {"static collider at 1e13",
         [](PhysicsFixture& physics, Kavri::GameObject&) {
             physics.Make("Far", Vector3f(1e13f, 0, 0), {"BoxCollider"});
         }},
        {"static collider moved to 1e13",
         [](PhysicsFixture& physics, Kavri::GameObject&) {
             Kavri::GameObject& far = physics.Make("Far", Vector3f(5, 0, 0), {"SphereCollider"});
             // This collider is first made close by and then moved, so the far position arrives as
             // an update of a shape already in the scene.
             Get<Transform>(far).SetPosition(Vector3f(0, 0, -1e13f));
         }},
        {"body placed at 1e13",
         [](PhysicsFixture&, Kavri::GameObject& body) { Get<Rigidbody>(body).SetPosition(Vector3f(0, 1e13f, 0)); }},
        {"body pushed by AddForce(3e38)",
         [](PhysicsFixture&, Kavri::GameObject& body) {
             // 3e38 is just under the largest float, about 3.4e38. It is still finite, so a test
             // for NaN and infinity alone would let it through.
             Get<Rigidbody>(body).AddForce(Vector3f(3e38f, 0, 0), kForceModeForce);
         }},
        {"body given a velocity of 1e30",
         [](PhysicsFixture&, Kavri::GameObject& body) { Get<Rigidbody>(body).SetVelocity(Vector3f(0, 0, 1e30f)); }},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        physics.Make("Ground", Vector3f(0, 0, 0), {"BoxCollider"});
        // Eight more bodies, 2 apart along x, give the broadphase other bounds to keep in order
        // beside the extreme one.
        for (int i = 0; i < 8; ++i)
            physics.Make("Box", Vector3f(float(i) * 2, 3, 0), {"Rigidbody", "BoxCollider"});
        Kavri::GameObject& body = physics.Make("Body", Vector3f(0, 6, 0), {"Rigidbody", "SphereCollider"});
        LogCapture log;
        c.act(physics, body);
        for (int i = 0; i < 10; ++i)
        {
            RaycastHit hit;
            // The ray comes before the step, so the first query meets the scene just as the case
            // left it. It runs down the line on which the ground, the first box and the body were
            // placed; its result is not needed, since the queries are there to walk the tree.
            physics.manager().Raycast(Ray(Vector3f(0, 20, 0), Vector3f(0, -1, 0)), 100, hit, 0xFFFFFFFFu);
            physics.Step(1);
        }
        EXPECT_FALSE(log.Text().empty()) << c.name << ": the far or fast value gives a message";
        Vector3f p = PositionOf(body);
        // A NaN coordinate fails these comparisons too, so the test demands a real number as well
        // as one within the limit.
        EXPECT_TRUE(std::fabs(p.x) <= PhysicsKit::kMaxCoordinate && std::fabs(p.y) <= PhysicsKit::kMaxCoordinate &&
                    std::fabs(p.z) <= PhysicsKit::kMaxCoordinate)
            << c.name;
    }
}

// Sizes the kit cannot take as stored are not taken without a word: a negative size or scale
// counts by its absolute value, a 0 gives the smallest shape, and each says so naming the collider.
TEST(PhysicsBadValues, NegativeAndZeroSizesSayWhatTheKitMakesOfThem)
{
    struct Case
    {
        const char* name;
        const char* component;
        Vector3f scale;
        // Runs after the component is added, while the scale is set before it. Cases that test the
        // scale therefore pass an empty function.
        void (*size)(Kavri::GameObject& gameObject);
        const char* message; // null: nothing said
    };
    const Case cases[] = {
        {"a good box", "BoxCollider", Vector3f(1, 1, 1), [](Kavri::GameObject&) {}, nullptr},
        {"a negative box size", "BoxCollider", Vector3f(1, 1, 1),
         [](Kavri::GameObject& o) { Get<BoxCollider>(o).SetSize(Vector3f(-2, 1, 1)); },
         "BoxCollider on 'Shape': a negative size or scale counts by its absolute value"},
        {"a flat box scale", "BoxCollider", Vector3f(1, 0, 1), [](Kavri::GameObject&) {},
         "BoxCollider on 'Shape': a size or scale of 0 makes the shape its smallest size"},
        {"a negative sphere radius", "SphereCollider", Vector3f(1, 1, 1),
         [](Kavri::GameObject& o) { Get<SphereCollider>(o).SetRadius(-1); },
         "SphereCollider on 'Shape': a negative size or scale counts by its absolute value"},
        {"a zero capsule height", "CapsuleCollider", Vector3f(1, 1, 1),
         [](Kavri::GameObject& o) { Get<CapsuleCollider>(o).SetHeight(0); },
         "CapsuleCollider on 'Shape': a size or scale of 0 makes the shape its smallest size"},
        {"a negative capsule scale", "CapsuleCollider", Vector3f(-1, 1, 1), [](Kavri::GameObject&) {},
         "CapsuleCollider on 'Shape': a negative size or scale counts by its absolute value"},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        Kavri::GameObject& shape = physics.Make("Shape", Vector3f(0, 0, 0), {});
        Get<Transform>(shape).SetLocalScale(c.scale);
        // The capture has to start before the collider is added, because a bad scale is already
        // there when the first shape is made.
        LogCapture log;
        AddComponentsByNames(shape, c.component, nullptr);
        c.size(shape);
        // Disabling releases the shape and enabling builds it again, so the final size and scale
        // go through shape creation together.
        Get<Collider>(shape).SetEnabled(false);
        Get<Collider>(shape).SetEnabled(true);
        // The message has to be present but is not counted, since the shape is built more than
        // once in a case. A null message means that no text naming this object may appear.
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.Text();
        else
            EXPECT_FALSE(log.Contains("on 'Shape'")) << c.name << ": " << log.Text();
    }
}

// A character controller field holding a marker is written, the marker replaced by a damaged
// value, and the bytes read back and checked as the loader checks them.
TEST(PhysicsBadValues, LoadedCharacterControllerValuesThatNoStepCanUseTakeTheirDefaults)
{
    PhysicsFixture physics;
    // 1234.5 has an exact float representation and differs from the defaults expected below, so
    // its bytes can be found in the stream and a value left unreplaced would show.
    constexpr float kMarker = 1234.5f;
    using C = CharacterController;
    const struct Case
    {
        const char* field;
        void (*mark)(C&, float);
        float (*read)(const C&);
        // The first is the damaged value put into the bytes, the second the default expected after
        // the check. The height of 3.4e38 is finite, so that case needs a limit on size and not
        // just a test for NaN and infinity.
        float stored, loaded;
    } cases[] = {
        {"radius", [](C& c, float v) { c.SetRadius(v); }, [](const C& c) { return c.GetRadius(); }, NAN, 0.3f},
        {"height", [](C& c, float v) { c.SetHeight(v); }, [](const C& c) { return c.GetHeight(); }, 3.4e38f, 2.0f},
        {"slopeLimit", [](C& c, float v) { c.SetSlopeLimit(v); }, [](const C& c) { return c.GetSlopeLimit(); },
         INFINITY, 45.0f},
        {"center.y", [](C& c, float v) { c.SetCenter(Vector3f(0, v, 0)); }, [](const C& c) { return c.GetCenter().y; },
         -INFINITY, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        C* source = static_cast<C*>(Object::Produce(ClassID(CharacterController)));
        // Two objects are used so that the damaged value reaches the copy through reading alone;
        // the setters see nothing but the marker.
        C* copy = static_cast<C*>(Object::Produce(ClassID(CharacterController)));
        c.mark(*source, kMarker);
        dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source);
        // If the marker were not found, the copy would read back an undamaged stream and the
        // checks below would mean nothing, so the test stops here.
        ASSERT_TRUE(TransferTest::ReplaceStoredFloat(bytes, kMarker, c.stored));
        TransferTest::ReadValue<false>(bytes, *copy);
        LogCapture log;
        copy->CheckConsistency();
        // One damaged field must give one message, so the fields that were left alone may not be
        // reported.
        EXPECT_EQ(1, log.Count("CharacterController '")) << log.Text();
        EXPECT_TRUE(log.Contains(std::string("the stored ") + c.field + " (")) << log.Text();
        EXPECT_EQ(c.loaded, c.read(*copy));
        DestroySingleObject(source);
        DestroySingleObject(copy);
    }
}

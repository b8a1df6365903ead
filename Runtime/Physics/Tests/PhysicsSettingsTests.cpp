/*
 * Checks that values set on the physics manager, the physic materials and the colliders keep their
 * ranges and reach the kit's own material, shape and scene objects. Most tests build a fixture,
 * change something through the engine side and then read the result from the kit side as well. The
 * default kit material is a single object rewritten in place, so a pointer taken once shows later
 * changes after setup runs again. The last tests replace the kit scene through the scene-unloaded
 * callback, and pass the settings through a binary stream from one manager into another.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitPhysics.h"
#include "External/PhysicsKit/KitScene.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

TEST(PhysicsManagerSettings, FreshManagerHasTheDefaults)
{
    PhysicsFixture physics;
    PhysicsManager& manager = physics.manager();
    EXPECT_EQ(Vector3f(0, -9.81f, 0), manager.GetGravity());
    EXPECT_EQ(2.0f, manager.GetBounceThreshold());
    EXPECT_EQ(0.005f, manager.GetSleepThreshold());
    EXPECT_EQ(0.01f, manager.GetDefaultContactOffset());
    EXPECT_EQ(6, manager.GetSolverIterationCount());
    EXPECT_TRUE(manager.GetRaycastsHitTriggers());
    EXPECT_FALSE(manager.GetEnableAdaptiveForce());
    // The matrix has one word per layer, and a set bit means the two layers collide, so a fresh
    // manager lets every pair collide.
    ASSERT_EQ(32u, manager.GetLayerCollisionMatrix().size());
    for (uint32_t word : manager.GetLayerCollisionMatrix())
        EXPECT_EQ(0xFFFFFFFFu, word);
}

TEST(PhysicsManagerSettings, SettersKeepTheirRanges)
{
    PhysicsFixture physics;
    PhysicsManager& manager = physics.manager();
    // Pairs of value given and value kept: the count is clamped to 1..100.
    const int counts[][2] = {{0, 1}, {-5, 1}, {1000, 100}, {12, 12}};
    for (const auto& c : counts)
    {
        manager.SetSolverIterationCount(c[0]);
        EXPECT_EQ(c[1], manager.GetSolverIterationCount()) << c[0];
    }
    LogCapture log;
    // Unlike the iteration count, a bad offset is refused rather than clamped: one message is
    // logged and the earlier 0.01 stays.
    manager.SetDefaultContactOffset(0);
    EXPECT_EQ(1, log.Count("The default contact offset must be greater than zero"));
    EXPECT_EQ(0.01f, manager.GetDefaultContactOffset());
}

TEST(PhysicsManagerSettings, GravityWakesBodiesOnlyWhenItChanges)
{
    PhysicsFixture physics;
    GameObject& box = physics.Make("Box", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(box);
    body.Sleep();
    // This is the gravity the manager already has, so the call must not disturb a sleeping body.
    physics.manager().SetGravity(Vector3f(0, -9.81f, 0));
    EXPECT_TRUE(body.IsSleeping());
    physics.manager().SetGravity(Vector3f(0, 9.81f, 0));
    EXPECT_FALSE(body.IsSleeping());
    // Ten steps of 0.02 s make 0.2 s, in which the body rises about 0.5 x 9.81 x 0.04 = 0.2, well
    // over the 0.1 asked for.
    physics.Step(10);
    EXPECT_GT(PositionOf(box).y, 0.1f) << "the body falls up";
}

TEST(PhysicsManagerSettings, DefaultMaterialIsSixTenthsOrTheConfiguredOne)
{
    PhysicsFixture physics;
    // Held through the whole test without being fetched again, which works because setup changes
    // this object instead of making another.
    PhysicsKit::Material* first = GetDefaultKitMaterial();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0.6f, first->getStaticFriction());
    EXPECT_EQ(0.6f, first->getDynamicFriction());
    EXPECT_EQ(0.0f, first->getRestitution());

    auto* ice = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    ice->Reset();
    ice->AwakeFromLoad(kDefaultAwakeFromLoad);
    ice->SetDynamicFriction(0.05f);
    physics.manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>(ice));
    // This call brings the referenced material's values into the kit material that first points
    // to.
    physics.manager().SetupDefaultMaterial();
    EXPECT_EQ(0.05f, first->getDynamicFriction());
    // No setup call follows: once a material is the default, its setters write through to the kit.
    ice->SetBounciness(0.5f);
    EXPECT_EQ(0.5f, first->getRestitution()) << "the default material's changes reach the kit at once";
    // An empty reference brings back the built-in 0.6. It is also cleared before ice is destroyed,
    // so the manager isn't left referring to a dead material.
    physics.manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>());
    physics.manager().SetupDefaultMaterial();
    EXPECT_EQ(0.6f, first->getDynamicFriction());
    DestroySingleObject(ice);
}

TEST(PhysicMaterialValues, CombineNumberingAndRanges)
{
    // Values 1 and 2 trade places, 0 and 3 stay, and anything outside 0..3 becomes 0. As the swap
    // is its own inverse, the same mapping works in both directions.
    const int table[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {7, 0}, {-1, 0}};
    for (const auto& row : table)
        EXPECT_EQ(row[1], PhysicMaterialCombineToKit(row[0])) << row[0];
    PhysicsFixture physics;
    auto* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    material->Reset();
    // The name appears in the log messages checked below.
    material->SetName("Rubber");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    material->SetFrictionCombine(2);
    // The stored number uses the kit's order, so setting 2 stores 1, and the getter maps it back
    // to 2.
    EXPECT_EQ(1, material->GetStoredFrictionCombine());
    EXPECT_EQ(2, material->GetFrictionCombine());
    EXPECT_EQ(PhysicsKit::CombineMode::kMin, material->GetKitMaterial()->getFrictionCombineMode());
    LogCapture log;
    // Out-of-range values are logged as given and then clamped: -1 becomes 0 and 3 becomes 1.
    material->SetStaticFriction(-1);
    material->SetBounciness(3);
    EXPECT_TRUE(log.Contains("Physics material Rubber cannot have staticFriction = -1.000000"));
    EXPECT_TRUE(log.Contains("Physics material Rubber cannot have bounciness = 3.000000"));
    EXPECT_EQ(0.0f, material->GetStaticFriction());
    EXPECT_EQ(1.0f, material->GetKitMaterial()->getRestitution());
    material->SetDynamicFriction2(0.3f);
    EXPECT_EQ(0.6f, material->GetKitMaterial()->getDynamicFriction()) << "the second friction is stored only";
    DestroySingleObject(material);
}

TEST(PrimitiveColliderSizes, ScaledGeometryTables)
{
    // Each half extent is size x |scale| / 2, so the negative scale still gives 4 x 1 / 2 = 2, and
    // the last axis gives 6 x 0.5 / 2 = 1.5.
    Vector3f half = BoxColliderHalfExtents(Vector3f(2, 4, 6), Vector3f(1, -1, 0.5f));
    EXPECT_EQ(Vector3f(1, 2, 1.5f), half);
    // A box of zero width keeps a tiny positive extent, the float epsilon, instead of becoming 0.
    EXPECT_EQ(1.1920929e-7f, BoxColliderHalfExtents(Vector3f(0, 1, 1), Vector3f(1, 1, 1)).x);
    // The largest scale axis sets the radius: 0.5 x 3 = 1.5.
    EXPECT_EQ(1.5f, SphereColliderRadius(0.5f, Vector3f(1, 3, 2)));
    struct Case
    {
        float radius, height;
        int direction;
        Vector3f scale;
        float expectedRadius, expectedLength;
    };
    // The expected length is the straight part between the caps: scaled height less twice the
    // scaled radius. In the last row the axis is z: the radius is 0.5 x max(2, 3) = 1.5 and the
    // length 4 x 1 - 3 = 1. In the first row the caps use up the whole height, so a small positive
    // length stands in for 0.
    const Case cases[] = {
        {0.5f, 1, 1, Vector3f(1, 1, 1), 0.5f, 0.00001f},
        {0.5f, 3, 1, Vector3f(1, 1, 1), 0.5f, 2.0f},
        {0.5f, 4, 2, Vector3f(2, 3, 1), 1.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        Vector2f extents = CapsuleColliderExtents(c.radius, c.height, c.direction, c.scale);
        EXPECT_FLOAT_EQ(c.expectedRadius, extents.x) << c.height;
        EXPECT_FLOAT_EQ(c.expectedLength, extents.y) << c.height;
    }
}

TEST(PrimitiveColliders, ShapesFollowSizesAndCentres)
{
    PhysicsFixture physics;
    GameObject& root = physics.Make("Root", Vector3f(0, 0, 0), {"Rigidbody"});
    Get<Rigidbody>(root).SetUseGravity(false);
    GameObject& arm = physics.Make("Arm", Vector3f(0, 0, 0), {"BoxCollider"}, &root);
    // The shape exists by now, so the change of scale has to reach it: the half extent goes from
    // 0.5 to 1.
    Get<Transform>(arm).SetLocalScale(Vector3f(2, 1, 1));
    BoxCollider& box = Get<BoxCollider>(arm);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(&Get<Rigidbody>(root), box.GetRigidbody()) << "a child collider joins its parent's body";
    EXPECT_NEAR(1.0f, box.GetShape()->getGeometry().halfExtents.x, 1e-6f);
    box.SetCenter(Vector3f(1, 0, 0));
    EXPECT_NEAR(2.0f, box.GetShape()->getLocalPose().p.x, 1e-5f) << "the centre is scaled into the body's space";
    // The box is the body's sole collider, so the centre of mass moves with the box's centre.
    EXPECT_NEAR(2.0f, Get<Rigidbody>(root).GetCenterOfMass().x, 1e-4f);

    GameObject& pole = physics.Make("Pole", Vector3f(5, 0, 0), {"CapsuleCollider"});
    CapsuleCollider& capsule = Get<CapsuleCollider>(pole);
    capsule.SetHeight(3);
    EXPECT_EQ(nullptr, capsule.GetRigidbody()) << "without a body the collider is static";
    // Height 3 less two caps of 0.5 leaves 2, half of which is 1. The bounds add one cap back: 1 +
    // 0.5 = 1.5 along y.
    EXPECT_NEAR(1.0f, capsule.GetShape()->getGeometry().halfHeight, 1e-6f);
    AABB bounds = capsule.GetBounds();
    EXPECT_NEAR(1.5f, bounds.m_Extent.y, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.m_Extent.x, 1e-5f);
}

// A scene load that leaves the kit scene without actors gets a fresh scene that the manager and
// the physic materials set up again; a scene that still holds an actor is kept. The kit scene's
// bounce threshold, changed behind the manager's back, tells the two apart.
TEST(PhysicsSceneAfterLoad, AnEmptySceneIsMadeAfreshAndAFilledOneKept)
{
    PhysicsFixture physics;
    // Made before the scene is replaced, to show that an existing material still has a kit
    // material afterwards.
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    material->Reset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    {
        Kavri::GameObject& kept = physics.Make("Kept", Vector3f(0, 0, 0), {"BoxCollider"});
        // Any value other than the manager's 2 would do as a marker: it survives only if the scene
        // itself does.
        GetPhysicsScene()->setBounceThresholdVelocity(7);
        GlobalCallbacks::Get().afterSceneUnloaded.Invoke();
        EXPECT_FLOAT_EQ(7.0f, GetPhysicsScene()->getBounceThresholdVelocity()) << "a static actor keeps the scene";
        // Removing the collider takes the static actor out of the scene, so the next callback
        // finds it empty.
        DestroyObjectHighLevel(&Get<BoxCollider>(kept));
    }
    GlobalCallbacks::Get().afterSceneUnloaded.Invoke();
    EXPECT_FLOAT_EQ(2.0f, GetPhysicsScene()->getBounceThresholdVelocity()) << "the manager set up the new scene";
    EXPECT_NE(nullptr, material->GetKitMaterial());
    // The new scene simulates bodies made after it.
    Kavri::GameObject& falling = physics.Make("Falling", Vector3f(0, 5, 0), {"Rigidbody", "SphereCollider"});
    physics.Step(10);
    EXPECT_LT(PositionOf(falling).y, 5.0f);
    DestroySingleObject(material);
}

// Settings written with fewer than 32 matrix words (the matrix is the stream's last field, its
// word count before the words) come back with all 32: the missing words mirror the stored ones.
TEST(PhysicsManagerSettings, AShortStoredLayerMatrixIsCompletedToThirtyTwoWords)
{
    PhysicsFixture physics;
    // Ignoring a pair clears a bit in both layers' words: here bit 5 of word 0 and bit 0 of word
    // 5. The pair (1, 1) has a single bit, in word 1.
    physics.manager().IgnoreLayerCollision(0, 5, true);
    physics.manager().IgnoreLayerCollision(1, 1, true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        ArrayCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> transfer;
        transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
        physics.manager().Transfer(transfer);
        // The writer has to finish before the size of bytes is used to find the matrix.
        transfer.GetCachedWriter().FinishWriting();
    }
    const int32_t storedWords = 3;
    // Counted from the end: one count and 32 words, 33 x 4 = 132 bytes. This holds only while the
    // matrix is the last field written.
    const size_t countAt = bytes.size() - 33 * sizeof(uint32_t);
    std::memcpy(&bytes[countAt], &storedWords, sizeof(storedWords));
    // Keeps the count and three words, 16 bytes, so word 5 is cut off and layer 5 must be rebuilt
    // from words 0 to 2.
    bytes.resize_uninitialized(countAt + (1 + storedWords) * sizeof(uint32_t));

    // A separate manager, so what it reports comes from the stream and not from the fixture's
    // settings.
    PhysicsManager* loaded = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager)));
    {
        ArrayCacheReader cacher(bytes);
        StreamedBinaryRead<false> transfer;
        CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
        reader.BeginReading(&cacher, 0, bytes.size());
        loaded->Transfer(transfer);
        reader.EndReading();
    }
    ASSERT_EQ(32u, loaded->GetLayerCollisionMatrix().size());
    EXPECT_TRUE(loaded->GetIgnoreLayerCollision(5, 0)) << "the mirror of a stored word";
    EXPECT_TRUE(loaded->GetIgnoreLayerCollision(1, 1)) << "a stored word";
    // Bit 5 of stored word 1 is set, so its mirror is set too: the rebuilt word 5 lost just the
    // bit for layer 0.
    EXPECT_FALSE(loaded->GetIgnoreLayerCollision(5, 1));
    EXPECT_FALSE(loaded->GetIgnoreLayerCollision(31, 20)) << "past the stored layers every pair collides";
    EXPECT_EQ(0xFFFFFFFFu, loaded->LayerMaskOfLayer(31));
    DestroySingleObject(loaded);
}

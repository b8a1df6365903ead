// Physic materials on colliders as the simulation feels them: frictions and bouncinesses of the
// two touching colliders combined by the larger of their combine modes (script numbering: 0
// average, 1 multiply, 2 minimum, 3 maximum), a collider without a material on the default one,
// and a material changed while its colliders touch.
#include <algorithm>
#include <gtest/gtest.h>
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{
enum ScriptCombine
{
    kAverage = 0,
    kMultiply = 1,
    kMinimum = 2,
    kMaximum = 3,
};

// Materials made for a test and destroyed with the holder.
class Materials
{
public:
    ~Materials()
    {
        for (PhysicMaterial* material : m_Made)
            DestroySingleObject(material);
    }
    PhysicMaterial* Make(float friction, float bounciness, int frictionCombine, int bounceCombine)
    {
        return Make(friction, friction, bounciness, frictionCombine, bounceCombine);
    }
    PhysicMaterial* Make(float staticFriction, float dynamicFriction, float bounciness, int frictionCombine,
                         int bounceCombine)
    {
        auto* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
        material->Reset();
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        material->SetDynamicFriction(dynamicFriction);
        material->SetStaticFriction(staticFriction);
        material->SetBounciness(bounciness);
        material->SetFrictionCombine(frictionCombine);
        material->SetBounceCombine(bounceCombine);
        m_Made.push_back(material);
        return material;
    }

private:
    std::vector<PhysicMaterial*> m_Made;
};

// How far a unit box pushed at 3 m/s along a wide static floor slides in 1.5 seconds.
float SlideDistance(PhysicsFixture& physics, PhysicMaterial* boxMaterial, PhysicMaterial* floorMaterial)
{
    GameObject& floor = physics.Make("Floor", Vector3f(0, -0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(floor).SetSize(Vector3f(40, 1, 40));
    Get<BoxCollider>(floor).SetMaterial(floorMaterial);
    GameObject& box = physics.Make("Box", Vector3f(0, 0.5f, 0), {"Rigidbody", "BoxCollider"});
    Get<BoxCollider>(box).SetMaterial(boxMaterial);
    physics.Step(10); // settled on the floor
    const float start = PositionOf(box).x;
    Get<Rigidbody>(box).SetVelocity(Vector3f(3, 0, 0));
    physics.Step(75);
    return PositionOf(box).x - start;
}

// How far a unit box set down on a static slope of the angle, at rest or sliding down it at the
// speed, moves in two seconds.
float SlopeSlide(PhysicsFixture& physics, PhysicMaterial* material, float degrees, float downhillSpeed)
{
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), degrees * kPi / 180);
    GameObject& slope = physics.Make("Slope", Vector3f(0, 0, 0), {"BoxCollider"});
    Get<Transform>(slope).SetRotation(tilt);
    Get<BoxCollider>(slope).SetSize(Vector3f(40, 1, 4));
    Get<BoxCollider>(slope).SetMaterial(material);
    GameObject& box = physics.Make("Box", RotateVectorByQuat(tilt, Vector3f(0, 1.0f, 0)), {"Rigidbody", "BoxCollider"});
    Get<Transform>(box).SetRotation(tilt);
    Get<BoxCollider>(box).SetMaterial(material);
    const Vector3f start = PositionOf(box);
    Get<Rigidbody>(box).SetVelocity(RotateVectorByQuat(tilt, Vector3f(-downhillSpeed, 0, 0)));
    physics.Step(100);
    return Magnitude(PositionOf(box) - start);
}

// The fastest upward speed of a ball dropped from 2 m onto a static floor, over 1.5 seconds.
float ReboundSpeed(PhysicsFixture& physics, PhysicMaterial* ballMaterial, PhysicMaterial* floorMaterial)
{
    GameObject& floor = physics.Make("Floor", Vector3f(100, -0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(floor).SetSize(Vector3f(10, 1, 10));
    Get<BoxCollider>(floor).SetMaterial(floorMaterial);
    GameObject& ball = physics.Make("Ball", Vector3f(100, 2.5f, 0), {"Rigidbody", "SphereCollider"});
    Get<SphereCollider>(ball).SetMaterial(ballMaterial);
    float fastest = 0;
    for (int i = 0; i < 75; ++i)
    {
        physics.Step();
        fastest = std::max(fastest, Get<Rigidbody>(ball).GetVelocity().y);
    }
    return fastest;
}
} // namespace

TEST(PhysicMaterialContacts, FrictionCombinesByTheLargerModeOfTheTwoColliders)
{
    struct Case
    {
        const char* name;
        float boxFriction;
        int boxCombine;
        float floorFriction;
        int floorCombine;
        bool slides; // else it stops within about a metre
    };
    const Case cases[] = {
        {"average of 0 and 1 (0.5)", 0, kAverage, 1, kAverage, false},
        {"minimum of 0 and 1", 0, kMinimum, 1, kAverage, true},
        {"the floor's minimum wins over the box's average", 0, kAverage, 1, kMinimum, true},
        {"multiply 0 by 1", 0, kMultiply, 1, kAverage, true},
        {"maximum of 0 and 1", 0, kMaximum, 1, kMinimum, false},
        {"multiply wins over minimum: 1 x 1", 1, kMultiply, 1, kMinimum, false},
        {"both frictionless", 0, kAverage, 0, kAverage, true},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        Materials materials;
        const float distance = SlideDistance(physics, materials.Make(c.boxFriction, 0, c.boxCombine, kAverage),
                                             materials.Make(c.floorFriction, 0, c.floorCombine, kAverage));
        if (c.slides)
            EXPECT_GT(distance, 3.5f) << c.name;
        else
            EXPECT_LT(distance, 1.5f) << c.name;
    }
}

TEST(PhysicMaterialContacts, BouncinessCombinesByTheLargerModeOfTheTwoColliders)
{
    struct Case
    {
        const char* name;
        float ballBounciness;
        int ballCombine;
        float floorBounciness;
        int floorCombine;
        bool bounces;
    };
    const Case cases[] = {
        {"average of 1 and 0", 1, kAverage, 0, kAverage, true}, {"minimum of 1 and 0", 1, kMinimum, 0, kAverage, false},
        {"multiply 1 by 0", 1, kAverage, 0, kMultiply, false},  {"maximum of 0 and 1", 0, kMaximum, 1, kAverage, true},
        {"neither bounces", 0, kMaximum, 0, kMaximum, false},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        Materials materials;
        const float rebound = ReboundSpeed(physics, materials.Make(0.6f, c.ballBounciness, kAverage, c.ballCombine),
                                           materials.Make(0.6f, c.floorBounciness, kAverage, c.floorCombine));
        if (c.bounces)
            EXPECT_GT(rebound, 2.0f) << c.name;
        else
            EXPECT_LT(rebound, 0.5f) << c.name;
    }
}

TEST(PhysicMaterialContacts, DefaultMaterialAndLiveChangesReachTheTouchingShapes)
{
    {
        // No material on either collider: the default 0.6 friction stops the box.
        PhysicsFixture physics;
        EXPECT_LT(SlideDistance(physics, nullptr, nullptr), 1.5f);
    }
    {
        // The floor's material loses its friction while the box rests on it.
        PhysicsFixture physics;
        Materials materials;
        PhysicMaterial* floorMaterial = materials.Make(1, 0, kAverage, kAverage);
        PhysicMaterial* boxMaterial = materials.Make(0, 0, kAverage, kAverage);
        GameObject& floor = physics.Make("Floor", Vector3f(0, -0.5f, 0), {"BoxCollider"});
        Get<BoxCollider>(floor).SetSize(Vector3f(40, 1, 40));
        Get<BoxCollider>(floor).SetMaterial(floorMaterial);
        GameObject& box = physics.Make("Box", Vector3f(0, 0.5f, 0), {"Rigidbody", "BoxCollider"});
        Get<BoxCollider>(box).SetMaterial(boxMaterial);
        physics.Step(10);
        floorMaterial->SetFrictionCombine(kMinimum);
        const float start = PositionOf(box).x;
        Get<Rigidbody>(box).SetVelocity(Vector3f(3, 0, 0));
        physics.Step(75);
        EXPECT_GT(PositionOf(box).x - start, 3.5f);
    }
}

// A box at rest on a slope is held by the static friction and, once it slides, slowed by the
// dynamic one: a 30 degree slope needs a friction above tan 30 (0.58) to hold it.
TEST(PhysicMaterialContacts, StaticFrictionHoldsABodyOnASlopeThatDynamicFrictionWouldLetSlide)
{
    struct Case
    {
        const char* name;
        float staticFriction, dynamicFriction, degrees, downhillSpeed;
        bool holds;
    };
    const Case cases[] = {
        {"static 0.9 over dynamic 0.2 holds on 30 degrees", 0.9f, 0.2f, 30, 0, true},
        {"static and dynamic 0.2 slide on 30 degrees", 0.2f, 0.2f, 30, 0, false},
        {"static 0.9 does not hold on 50 degrees", 0.9f, 0.2f, 50, 0, false},
        {"static and dynamic 0.9 hold on 30 degrees", 0.9f, 0.9f, 30, 0, true},
        {"sliding at 2 m/s, dynamic 0.2 does not stop it", 0.9f, 0.2f, 30, 2, false},
        {"sliding at 2 m/s, dynamic 0.9 stops it", 0.9f, 0.9f, 30, 2, false},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        Materials materials;
        const float moved =
            SlopeSlide(physics, materials.Make(c.staticFriction, c.dynamicFriction, 0, kAverage, kAverage), c.degrees,
                       c.downhillSpeed);
        if (c.downhillSpeed > 0)
            EXPECT_EQ(c.dynamicFriction<0.5f, moved> 4.0f) << c.name << ": " << moved;
        else if (c.holds)
            EXPECT_LT(moved, 0.05f) << c.name << ": " << moved;
        else
            EXPECT_GT(moved, 0.5f) << c.name << ": " << moved;
    }
}

/*
 * Runs small scenes through the kit and compares the outcome with values worked out by hand. Most
 * tests use the shared fixture: they place boxes, step by 0.02 seconds and then read poses,
 * velocities and the recorded errors. Two plain tests call the material and geometry functions
 * directly, without a scene. Tests that provoke errors also check the number of reports, so an
 * additional report fails them as well.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitMassProperties.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace PhysicsKit;
using PhysicsKitTesting::DoneTask;
using PhysicsKitTesting::PhysicsKitTest;

// The ground box's top is at 0.5 and the falling box has a half side of 0.5, so it must rest with
// its centre at 1.0. The 4 unit fall takes about 0.9 of the 3 simulated seconds, which leaves
// about two for settling and falling asleep.
TEST_F(PhysicsKitTest, DroppedBoxComesToRestOnStaticBoxAndSleeps)
{
    AddGround(Vec3(0, 0, 0), Vec3(0.5f, 0.5f, 0.5f));
    RigidDynamic* box = AddBox(Vec3(0, 5, 0));
    Step(0.02f, 150);
    Transform pose = box->getGlobalPose();
    EXPECT_NEAR(1.0f, pose.p.y, 0.02f);
    EXPECT_NEAR(0.0f, pose.p.x, 0.02f);
    EXPECT_TRUE(box->isSleeping());
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(PhysicsKitTest, StepRunsAsTasksAndTheCompletionTaskLast)
{
    RigidDynamic* box = AddBox(Vec3(0, 5, 0));
    DoneTask completion;
    completion.setContinuation(scene->getTaskManager(), nullptr);
    ASSERT_TRUE(scene->simulate(0.02f, &completion));
    // Drops the test's own reference once simulate has been given the task. The task still must
    // not run before the step's tasks have, which the checks on either side of RunAll show.
    completion.removeReference();
    EXPECT_FALSE(scene->fetchResults(false)) << "nothing ran yet";
    EXPECT_FALSE(completion.done);
    dispatcher.RunAll();
    EXPECT_TRUE(completion.done);
    EXPECT_TRUE(scene->fetchResults(false));
    EXPECT_LT(box->getGlobalPose().p.y, 5.0f);
    // Must come after fetchResults has closed the first step, so that the zero duration is the one
    // thing wrong with this call.
    EXPECT_FALSE(scene->simulate(0.0f)) << "a step of zero seconds is refused";
    ASSERT_EQ(1u, errors.reports.size());
    EXPECT_EQ(kErrorInvalidParameter, errors.reports[0].first);
}

TEST_F(PhysicsKitTest, KinematicActorReachesItsTargetAndPushesDynamicOnes)
{
    RigidDynamic* mover = AddBox(Vec3(0, 0, 0));
    mover->setRigidBodyFlag(kRigidBodyKinematic, true);
    mover->setKinematicTarget(Transform(Vec3(0.1f, 0, 0)));
    Step();
    EXPECT_NEAR(0.1f, mover->getGlobalPose().p.x, 1e-5f);
    // The target lies 0.1 away and the step lasts 0.02 seconds, and 0.1 / 0.02 = 5.
    EXPECT_NEAR(5.0f, mover->getLinearVelocity().x, 1e-3f) << "the velocity of the move over the step";
    Transform unused;
    EXPECT_FALSE(mover->getKinematicTarget(unused)) << "a target lasts one step";
    Step();
    EXPECT_NEAR(0.1f, mover->getGlobalPose().p.x, 1e-5f) << "without a target it stays";
    mover->addForce(Vec3(1, 0, 0));
    ASSERT_EQ(1u, errors.reports.size());
    EXPECT_EQ(kErrorInvalidOperation, errors.reports[0].first) << "forces are refused on kinematic actors";
}

// With the values 0.2 and 0.8 each rule gives a different result: average 0.5, minimum 0.2,
// product 0.16, maximum 0.8. The mixed pairs thereby pin the ranking average, minimum, multiply,
// maximum from low to high, and the last case has the higher mode first to show that argument
// order does not matter.
TEST(PhysicsKitMaterials, CombineModesTakeTheLargerMode)
{
    struct Case
    {
        CombineMode a, b;
        float expected;
    };
    const Case cases[] = {
        {CombineMode::kAverage, CombineMode::kAverage, 0.5f}, {CombineMode::kAverage, CombineMode::kMin, 0.2f},
        {CombineMode::kMin, CombineMode::kMultiply, 0.16f},   {CombineMode::kMultiply, CombineMode::kMax, 0.8f},
        {CombineMode::kMax, CombineMode::kAverage, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, CombineMaterialValues(0.2f, c.a, 0.8f, c.b)) << int(c.a) << " " << int(c.b);
}

// The ground's top is at height 0, so the box starts out in contact, and five steps let it settle
// before it is pushed. Each slide lasts 25 steps, or 0.5 seconds. In the first the expected speed
// is 2 - 0.3 * 9.81 * 0.5, about 0.53.
TEST_F(PhysicsKitTest, FrictionDecidesWhetherASlidingBoxStops)
{
    AddGround(Vec3(0, -0.5f, 0), Vec3(50, 0.5f, 50));
    Material* ice = physics->createMaterial(0, 0, 0);
    RigidDynamic* box = AddBox(Vec3(0, 0.5f, 0));
    Shape* shape;
    box->getShapes(&shape, 1);
    shape->setMaterial(*ice);
    // The shape goes on using the material after this release; it is fetched back through
    // getMaterial further down.
    ice->release();
    Step(0.02f, 5);
    box->setLinearVelocity(Vec3(2, 0, 0));
    Step(0.02f, 25);
    // Average of 0 and 0.6 is 0.3: the box slows by 0.3 g; with minimum it would not slow.
    EXPECT_NEAR(2.0f - 0.3f * 9.81f * 0.5f, box->getLinearVelocity().x, 0.15f);
    // The ground's material still asks for the average, but minimum ranks higher and wins: min(0,
    // 0.6) = 0, so the box keeps its speed.
    shape->getMaterial()->setFrictionCombineMode(CombineMode::kMin);
    box->setLinearVelocity(Vec3(2, 0, 0));
    Step(0.02f, 25);
    EXPECT_NEAR(2.0f, box->getLinearVelocity().x, 0.05f);
}

// Nine calls are made with a bad value and each must add exactly one report, which is why the
// count is 9. A new bad call here has to raise that number.
TEST_F(PhysicsKitTest, BadValuesAreReportedAndChangeNothing)
{
    AddGround(Vec3(0, 0, 0), Vec3(0.5f, 0.5f, 0.5f));
    RigidDynamic* box = AddBox(Vec3(0, 2, 0));
    const float nan = std::nanf("");
    box->setGlobalPose(Transform(Vec3(nan, 0, 0)));
    box->setLinearVelocity(Vec3(0, nan, 0));
    box->setMass(-1);
    box->setMassSpaceInertiaTensor(Vec3(1, nan, 1));
    // The position is fine; it is the quaternion of length 2, not a unit rotation, that has to be
    // refused.
    box->setGlobalPose(Transform(Vec3(0, 2, 0), Quat(0, 0, 0, 2)));
    EXPECT_EQ(nullptr, box->createShape(Geometry::Box(Vec3(1e9f, 1, 1)), *material, kShapeSimulation));
    EXPECT_EQ(nullptr, box->createShape(Geometry::Sphere(0), *material, kShapeSimulation));
    EXPECT_EQ(nullptr, physics->createMaterial(-1, 0, 0));
    material->setRestitution(2);
    EXPECT_EQ(9u, errors.reports.size());
    for (const auto& report : errors.reports)
        EXPECT_EQ(kErrorInvalidParameter, report.first) << report.second;
    // These are the values from before the bad calls: one shape and mass 1 from AddBox,
    // restitution 0 from the fixture's material.
    EXPECT_EQ(1u, box->getNbShapes());
    EXPECT_EQ(1.0f, box->getMass());
    EXPECT_EQ(0.0f, material->getRestitution());
    Step(0.02f, 100);
    EXPECT_NEAR(1.0f, box->getGlobalPose().p.y, 0.02f) << "the scene still simulates soundly";
}

// Two equal spheres at x = -1 and x = 3 share mass 2, so each weighs 1 and the common centre is at
// x = 1, a distance of 2 from both.
TEST_F(PhysicsKitTest, MassPropertiesFollowTheSimulationShapes)
{
    RigidDynamic* body = physics->createRigidDynamic(Transform());
    Shape* first = body->createShape(Geometry::Sphere(0.5f), *material, kShapeSimulation);
    Shape* second = body->createShape(Geometry::Sphere(0.5f), *material, kShapeSimulation);
    first->setLocalPose(Transform(Vec3(-1, 0, 0)));
    second->setLocalPose(Transform(Vec3(3, 0, 0)));
    ASSERT_TRUE(SetMassAndUpdateInertia(*body, 2));
    EXPECT_NEAR(1.0f, body->getCMassLocalPose().p.x, 1e-5f) << "halfway between two equal spheres";
    Vec3 inertia = body->getMassSpaceInertiaTensor();
    float sorted[3] = {inertia.x, inertia.y, inertia.z};
    // Sorted so that the test does not depend on which axis of the mass frame lies along the line
    // of spheres. The smallest value is 2 * 0.1 = 0.2, the largest 2 * (0.1 + 4) = 8.2.
    std::sort(sorted, sorted + 3);
    // Each sphere of mass 1: 2/5 m r^2 = 0.1 about its centre, plus m d^2 = 4 across the line.
    EXPECT_NEAR(0.2f, sorted[0], 1e-4f);
    EXPECT_NEAR(8.2f, sorted[2], 1e-3f);
    EXPECT_NEAR(0.0f, body->getGlobalPose().p.x, 1e-5f) << "the actor stays where it is";
    // Once the second sphere is a trigger, only the first counts, and the centre of mass moves to
    // that sphere's x = -1.
    second->setFlags(kShapeTrigger | kShapeSceneQuery);
    ASSERT_TRUE(SetMassAndUpdateInertia(*body, 2));
    EXPECT_NEAR(-1.0f, body->getCMassLocalPose().p.x, 1e-5f) << "triggers carry no mass";
    // This body was never added to the scene, so TearDown would not find it and the allocation
    // check would fail.
    body->release();
}

// Inertia is per unit of mass. The box has half sides 0.5, 1 and 1.5, so full sides 1, 2 and 3,
// and about x the result is (2 * 2 + 3 * 3) / 12. The sphere gives 2/5 of its squared radius. A
// capsule with almost no straight part must have nearly the volume of a sphere, 4/3 pi for radius
// 1.
TEST(PhysicsKitGeometry, UnitInertiaOfPrimitives)
{
    Vec3 box = GeometryUnitInertia(Geometry::Box(Vec3(0.5f, 1, 1.5f)));
    EXPECT_NEAR((4 + 9) / 12.0f, box.x, 1e-5f);
    EXPECT_NEAR((1 + 9) / 12.0f, box.y, 1e-5f);
    EXPECT_NEAR((1 + 4) / 12.0f, box.z, 1e-5f);
    EXPECT_NEAR(0.4f, GeometryUnitInertia(Geometry::Sphere(1)).x, 1e-6f);
    EXPECT_NEAR(4.0f / 3.0f * 3.14159265f, GeometryVolume(Geometry::Capsule(1, 0.00001f)), 1e-3f);
    Vec3 capsule = GeometryUnitInertia(Geometry::Capsule(0.5f, 1));
    EXPECT_LT(capsule.x, capsule.y) << "a capsule turns most easily about its own axis";
    EXPECT_EQ(capsule.y, capsule.z);
}

// Shape changes drop their pairs' contact algorithms at the next step, all at once: the changed
// shapes collide as what they are now, and an actor released before that step is forgotten.
TEST_F(PhysicsKitTest, ShapesChangedBetweenStepsCollideAsTheirNewShapes)
{
    AddGround(Vec3(0, 0, 0), Vec3(5, 0.5f, 5));
    RigidDynamic* ball = AddBox(Vec3(-2, 1, 0));
    RigidDynamic* leaving = AddBox(Vec3(2, 1, 0));
    Step(0.02f, 50); // both rest on the ground, their pairs hold box-box algorithms
    ASSERT_NEAR(1.0f, ball->getGlobalPose().p.y, 0.02f);

    // The box becomes a sphere of radius 1; the other box changes its shape and then leaves.
    Shape* box = nullptr;
    ball->getShapes(&box, 1);
    ball->detachShape(*box);
    ball->createShape(Geometry::Sphere(1.0f), *material, kShapeSimulation | kShapeSceneQuery);
    // The mass properties do not follow the change of shape by themselves here; they are worked
    // out anew for the sphere.
    SetMassAndUpdateInertia(*ball, 1);
    leaving->createShape(Geometry::Box(Vec3(0.25f, 0.25f, 0.25f)), *material, kShapeSimulation);
    // Released with its shape change still pending and no step in between, so the next step must
    // not touch this actor.
    leaving->release();

    Step(0.02f, 150);
    // The ground's top is at 0.5 and the radius is 1, which gives 1.5. The sphere starts with its
    // centre near 1, sunk about 0.5 into the ground, and has to be pushed out without drifting
    // sideways.
    EXPECT_NEAR(1.5f, ball->getGlobalPose().p.y, 0.03f) << "the sphere rests on the ground at its radius";
    EXPECT_NEAR(-2.0f, ball->getGlobalPose().p.x, 0.05f);
    EXPECT_TRUE(errors.reports.empty());
}

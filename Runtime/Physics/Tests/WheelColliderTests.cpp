// Wheel colliders on a car: settling on sprung masses, driving, braking and steering, what a
// wheel reports, the wheels' geometry and setters, the vehicle's slots and the registry of
// vehicles with its suspension-ray filter; the tyre model on its own.
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitShape.h"
#include "External/PhysicsKit/KitVehicle.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/WheelCollider.h"

namespace PhysicsTests
{
namespace
{
// Fixture shared by the wheel tests that need a scene. Its ground is a 400 x 1 x 400 box centred
// at y = -0.5, so the surface lies at y = 0 and heights in the tests read directly as heights
// above the ground.
class WheelColliderTest : public ::testing::Test
{
protected:
    WheelColliderTest()
    {
        ground = &physics.Make("Ground", Vector3f(0, -0.5f, 0), {"BoxCollider"});
        Get<BoxCollider>(*ground).SetSize(Vector3f(400, 1, 400));
    }

    // A 1000 kg car (a 2 x 0.5 x 4 box) on four wheels of radius 0.4, front wheels 0 and 1.
    Kavri::GameObject& Car(const Vector3f& position, WheelCollider* wheels[4])
    {
        // The wheel positions are offsets from the car's own position, level with its origin and
        // symmetrical about it. That symmetry is what lets a test expect 250 kg per wheel from a
        // body of 1000 kg.
        Kavri::GameObject& car = physics.Make("Car", position, {"Rigidbody", "BoxCollider"});
        Get<BoxCollider>(car).SetSize(Vector3f(2, 0.5f, 4));
        Get<Rigidbody>(car).SetMass(1000);
        const Vector3f corners[4] = {{-0.9f, 0, 1.5f}, {0.9f, 0, 1.5f}, {-0.9f, 0, -1.5f}, {0.9f, 0, -1.5f}};
        for (int i = 0; i < 4; ++i)
        {
            Kavri::GameObject& wheel = physics.Make("Wheel", position + corners[i], {}, &car);
            // Added after the wheel object is parented to the car, so a Rigidbody is already above
            // it when the collider looks for one; a WheelCollider without a Rigidbody gets no slot
            // in a vehicle.
            AddComponentsByNames(wheel, "WheelCollider", nullptr);
            wheels[i] = &Get<WheelCollider>(wheel);
            wheels[i]->SetRadius(0.4f);
        }
        return car;
    }

    // Total mass the four springs carry. It should equal the body's mass however the centre of
    // mass divides it between the wheels.
    float SprungMassSum(WheelCollider* const wheels[4]) const
    {
        float sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += wheels[i]->GetSprungMass();
        return sum;
    }

    // Declared before the ground pointer and used by the constructor, which makes the ground
    // through it. The pointer refers to an object made by this fixture.
    PhysicsFixture physics;
    Kavri::GameObject* ground;
};

// Checks the suspension twice: first at rest under gravity, then through the sprung masses alone
// after the body's mass and centre of mass change.
TEST_F(WheelColliderTest, CarSettlesOnSprungMassesThatSumToItsMass)
{
    WheelCollider* wheels[4];
    Kavri::GameObject& car = Car(Vector3f(0, 0.7f, 0), wheels);
    EXPECT_NEAR(1000, SprungMassSum(wheels), 0.05f);
    for (WheelCollider* wheel : wheels)
        EXPECT_NEAR(250, wheel->GetSprungMass(), 0.05f) << "a centred body shares its mass evenly";
    // Kept awake until it is fully at rest (sleeping would freeze it on its last bounce).
    Get<Rigidbody>(car).SetSleepThreshold(0);
    // A step is 0.02 s (the driving test counts 100 steps as two seconds), so this gives the car
    // four seconds to stop bouncing from its start 0.15 above the rest height.
    physics.Step(200);
    // At rest each spring carries its sprung mass at the rest position: the wheel centre 0.15 below
    // the wheel's transform and 0.4 above the ground, so the body stands at 0.55.
    EXPECT_NEAR(0.55f, PositionOf(car).y, 0.02f);
    // Jounce is measured from the rest position, so a spring that carries exactly its sprung mass
    // reads 0 here, not half of its travel.
    EXPECT_NEAR(0, wheels[0]->GetQueryResult()->suspJounce, 0.002f);
    EXPECT_LT(Magnitude(Get<Rigidbody>(car).GetVelocity()), 0.05f);
    // With the body at rest the wheel forces together must balance its weight: 1000 kg * 9.81 =
    // 9810 N, checked to within 1 %.
    float load = 0;
    for (WheelCollider* wheel : wheels)
    {
        WheelGroundHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        load += hit.force;
    }
    EXPECT_NEAR(1000 * 9.81f, load, 1000 * 9.81f * 0.01f);

    // A heavier body spreads its new mass over the same wheels.
    Get<Rigidbody>(car).SetMass(2000);
    // No step is taken between the setter and this check, so the new mass has to show in the
    // sprung masses at once.
    EXPECT_NEAR(2000, SprungMassSum(wheels), 0.1f);
    // A centre of mass moved forwards loads the front wheels more.
    Get<Rigidbody>(car).SetCenterOfMass(Vector3f(0, 0, 0.75f));
    EXPECT_NEAR(2000, SprungMassSum(wheels), 0.1f);
    // The axles stand at z = 1.5 and -1.5. With the centre of mass at 0.75 a static balance puts
    // (0.75 + 1.5) / 3 = 75 % on the front: 750 kg on a front wheel against 250 kg on a rear one,
    // well beyond the margin of 100.
    EXPECT_GT(wheels[0]->GetSprungMass(), wheels[2]->GetSprungMass() + 100);
}

// One car goes through three phases in a row, and each starts from the state the last one left:
// drive straight ahead, brake to a stop, then drive again with the front wheels turned.
TEST_F(WheelColliderTest, CarAcceleratesBrakesAndSteers)
{
    WheelCollider* wheels[4];
    Kavri::GameObject& car = Car(Vector3f(0, 0.6f, 0), wheels);
    Rigidbody& body = Get<Rigidbody>(car);
    // One second to settle on the springs first, so that the motor torque meets loaded tyres and
    // startZ is taken from a standing car.
    physics.Step(50);
    float startZ = PositionOf(car).z;

    // Rear-wheel drive.
    wheels[2]->SetMotorTorque(400);
    wheels[3]->SetMotorTorque(400);
    physics.Step(100);
    float speed = body.GetVelocity().z;
    // Without losses 800 Nm on a radius of 0.4 push with 2000 N, which is 2 m/s² for 1000 kg: 4
    // m/s and 4 m after two seconds. The bounds of 2 m/s and 1.5 m leave room for tyre slip and
    // the wheels' own inertia.
    EXPECT_GT(speed, 2.0f) << "two seconds of 800 Nm";
    EXPECT_GT(PositionOf(car).z, startZ + 1.5f);
    EXPECT_NEAR(0, PositionOf(car).x, 0.05f) << "straight ahead";
    EXPECT_GT(wheels[2]->GetRpm(), 0);
    // Turns the speed over the ground into revolutions per minute: 4 m/s over a radius of 0.4 is
    // 10 rad/s, divided by 2 pi and times 60 about 95 rpm. The tolerance of 10 allows for some
    // slip.
    EXPECT_NEAR(wheels[0]->GetRpm(), speed / 0.4f / 6.2831855f * 60, 10) << "an undriven wheel rolls";
    WheelGroundHit hit;
    ASSERT_TRUE(wheels[2]->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0) << "a driven wheel turns faster than it rolls";
    // The contact's directions are in world space. The car still faces +z here, so forward is +z
    // and sideways is +x, to the car's right.
    ExpectNear(Vector3f(0, 0, 1), hit.forwardDir, "forward", 0.01f);
    ExpectNear(Vector3f(1, 0, 0), hit.sidewaysDir, "sideways", 0.01f);

    // Brakes on every wheel stop the car.
    for (WheelCollider* wheel : wheels)
    {
        // The motor torque is cleared together with setting the brake; otherwise the rear wheels
        // would go on driving against it.
        wheel->SetMotorTorque(0);
        wheel->SetBrakeTorque(3000);
    }
    physics.Step(150);
    EXPECT_LT(std::fabs(body.GetVelocity().z), 0.1f);
    EXPECT_NEAR(0, wheels[0]->GetRpm(), 1);

    // Front wheels steered right while driving: the car turns right (clockwise seen from above).
    for (WheelCollider* wheel : wheels)
        wheel->SetBrakeTorque(0);
    // The brakes had to be released above before this torque can move the car again. It starts
    // from a standstill, so the sideways movement measured below comes from the steering.
    wheels[2]->SetMotorTorque(300);
    wheels[3]->SetMotorTorque(300);
    wheels[0]->SetSteerAngle(20);
    wheels[1]->SetSteerAngle(20);
    float beforeX = PositionOf(car).x;
    physics.Step(150);
    EXPECT_GT(PositionOf(car).x, beforeX + 0.5f);
    Vector3f forward = Get<Transform>(car).GetRotation() * Vector3f(0, 0, 1);
    // The x part of the body's forward vector is the sine of its turn, so 0.2 asks for a heading
    // of at least about 11.5 degrees. This tells a real turn from a car that merely slides
    // sideways.
    EXPECT_GT(forward.x, 0.2f) << "the body turned towards +x";
}

// Compares three wheels by the same questions: one on the ground, one in the air that still has a
// place in a vehicle, and one without a Rigidbody that has none. Ground contact and a slot in a
// vehicle are separate states.
TEST_F(WheelColliderTest, WheelsReportTheirStateAsTheyStand)
{
    WheelCollider* grounded[4];
    Car(Vector3f(0, 0.6f, 0), grounded);
    WheelCollider* falling[4];
    Car(Vector3f(20, 30, 0), falling);
    Kavri::GameObject& loose = physics.Make("Loose", Vector3f(-20, 1, 0), {});
    // The capture has to exist before the component is added, because the warning is logged while
    // the collider is being added.
    LogCapture log;
    AddComponentsByNames(loose, "WheelCollider", nullptr);
    EXPECT_NE(std::string::npos, log.Text().find("WheelCollider requires an attached Rigidbody to function."));
    // 0.6 seconds: enough for the first car to touch the ground, while the second drops less than
    // 2 from its height of 30 and is still in the air.
    physics.Step(30);

    struct Case
    {
        const char* what;
        WheelCollider* wheel;
        bool grounded;
        bool slot;
    };
    const Case cases[] = {
        {"a wheel on the ground", grounded[0], true, true},
        {"a wheel of a falling car", falling[0], false, true},
        {"a wheel without a Rigidbody", &Get<WheelCollider>(loose), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.grounded, c.wheel->IsGrounded()) << c.what;
        WheelGroundHit hit;
        // A marker that a real contact would not give, since a grounded wheel is expected to
        // report a force above 0. It shows whether a failed GetGroundHit wrote to the record.
        hit.force = -7;
        EXPECT_EQ(c.grounded, c.wheel->GetGroundHit(hit)) << c.what;
        if (c.grounded)
        {
            EXPECT_EQ(&Get<BoxCollider>(*ground), hit.collider) << c.what;
            EXPECT_NEAR(0, hit.point.y, 0.02f) << c.what;
            ExpectNear(Vector3f(0, 1, 0), hit.normal, c.what);
            EXPECT_GT(hit.force, 0) << c.what;
        }
        else
            EXPECT_EQ(-7, hit.force) << c.what << ": the record stays untouched";
        // Sprung mass comes with the place in the vehicle, not with ground contact, so the falling
        // wheel has some and the loose one has none.
        EXPECT_EQ(c.slot, c.wheel->GetSprungMass() > 0) << c.what;
        c.wheel->SetMotorTorque(100);
        c.wheel->SetSteerAngle(30);
        // Torque and steering live in the vehicle, not in the collider. Without a slot the setter
        // has nowhere to store the value, and the getter answers 0.
        EXPECT_EQ(c.slot ? 100.0f : 0.0f, c.wheel->GetMotorTorque()) << c.what << ": lost without a wheel";
        EXPECT_NEAR(c.slot ? 30.0f : 0.0f, c.wheel->GetSteerAngle(), 1e-4f) << c.what;
    }

    // Starting values that stand for "not written". The first call must leave them alone, the
    // second must replace the position.
    Vector3f position(5, 5, 5);
    Quaternionf rotation(0, 0, 0, 1);
    Get<WheelCollider>(loose).GetWorldPose(position, rotation);
    ExpectNear(Vector3f(5, 5, 5), position, "a wheel without a Rigidbody writes nothing");
    grounded[1]->GetWorldPose(position, rotation);
    // The wheel's x and z are its corner offsets from a car at the origin, and its centre stands
    // one radius, 0.4, above the ground.
    ExpectNear(Vector3f(0.9f, 0.4f, 1.5f), position, "the front right wheel on the ground", 0.03f);

    // Drops the earlier Rigidbody warning, so the search below looks at messages from the substep
    // calls.
    log.Clear();
    // Each of these two calls has a 0 in it, in the first or the second argument. They must be
    // refused with a message and leave the vehicle's 5 substeps in place.
    grounded[0]->ConfigureVehicleSubsteps(0, 5, 1);
    grounded[0]->ConfigureVehicleSubsteps(5, 0, 1);
    EXPECT_NE(std::string::npos, log.Text().find("Invalid configuration of vehicle substeps."));
    EXPECT_EQ(5, grounded[0]->GetRigidbody()->GetVehicle()->simData().getSubStepsBelow()) << "kept";
    grounded[0]->ConfigureVehicleSubsteps(10, 8, 2);
    // Set through wheel 0 and read through wheel 3: the substeps belong to the vehicle that both
    // wheels share.
    EXPECT_EQ(8u, grounded[3]->GetRigidbody()->GetVehicle()->simData().getSubStepsBelow()) << "the whole vehicle";
}

// Reads the kit's own wheel data after each change to a transform or property. No simulation step
// is run, so the changes must reach the kit directly from the setters and transforms.
TEST_F(WheelColliderTest, GeometryFollowsTheTransformsAndSettersKeepTheirFloors)
{
    // A wheel under a scaled intermediate child of the body: local positions only.
    Kavri::GameObject& car = physics.Make("Car", Vector3f(0, 5, 0), {"Rigidbody"});
    Get<Rigidbody>(car).SetIsKinematic(true);
    Kavri::GameObject& axle = physics.Make("Axle", Vector3f(0, 4, 1), {}, &car);
    Get<Transform>(axle).SetLocalScale(Vector3f(3, 3, 3));
    Kavri::GameObject& wheelObject = physics.Make("Wheel", Vector3f(0, 4, 1), {}, &axle);
    // Position and scale are set in local space after parenting, so the wheel sits exactly 1
    // beside the axle and takes its world scale of 3 from the axle alone.
    Get<Transform>(wheelObject).SetLocalPosition(Vector3f(1, 0, 0));
    Get<Transform>(wheelObject).SetLocalScale(Vector3f(1, 1, 1));
    AddComponentsByNames(wheelObject, "WheelCollider", nullptr);
    WheelCollider& wheel = Get<WheelCollider>(wheelObject);
    ASSERT_EQ(&Get<Rigidbody>(car), wheel.GetRigidbody());
    // This reference is used to the end of the test. That holds because no wheel is added or
    // removed, so the vehicle is not replaced by another.
    const PhysicsKit::VehicleWheelsSimData& sim = Get<Rigidbody>(car).GetVehicle()->simData();
    // Lengths scale with the wheel's world scale (3): travel 0.9, rest at half of it.
    ExpectNear(Vector3f(1, -1 - 0.45f, 1), FromKit(sim.getWheelCentreOffset(0)), "centre under the axle");
    // The unscaled travel is 0.3 with the rest position in the middle: 0.3 * 3 = 0.9, half of it
    // upwards and half downwards. The unscaled radius of 0.5 becomes 1.5 in the same way.
    EXPECT_NEAR(0.45f, sim.getSuspensionData(0).maxCompression, 1e-5f);
    EXPECT_NEAR(0.45f, sim.getSuspensionData(0).maxDroop, 1e-5f);
    EXPECT_NEAR(1.5f, sim.getWheelData(0).radius, 1e-5f);

    Get<Transform>(axle).SetLocalScale(Vector3f(1, 1, 1));
    wheel.SetCenter(Vector3f(0, 0.5f, 0));
    // Three parts add up along y: the axle's local -1, the collider's centre of 0.5, and half of
    // the travel, 0.3 / 2, down to the rest position.
    ExpectNear(Vector3f(1, -1 + 0.5f - 0.15f, 1), FromKit(sim.getWheelCentreOffset(0)), "unscaled, centre raised");
    EXPECT_NEAR(0.5f, sim.getWheelData(0).radius, 1e-5f);
    // Setting y alone to 0 is enough to shrink the lengths. The floor applies to the resulting
    // length and not to the scale: a floored scale would give a radius of 0.5e-5, while 1e-5 is
    // expected. The travel is floored likewise, and half of it is droop.
    Get<Transform>(wheelObject).SetLocalScale(Vector3f(1, 0, 1));
    EXPECT_NEAR(1e-5f, sim.getWheelData(0).radius, 1e-9f) << "a scale of 0 gives 1e-5";
    EXPECT_NEAR(0.5e-5f, sim.getSuspensionData(0).maxDroop, 1e-9f);
    // Back to scale 1, because the moment of inertia checked further down needs the radius of 0.5.
    Get<Transform>(wheelObject).SetLocalScale(Vector3f(1, 1, 1));

    // One row per setter call: the value handed in and the value the getter must return. Pointers
    // to members let the same loop run different properties.
    struct Floor
    {
        const char* what;
        void (WheelCollider::*set)(float);
        float (WheelCollider::*get)() const;
        float given, stored;
    };
    // The last row gives a rate above the floor, which must pass unchanged. It also has to stay
    // last, as the check after the loop expects the kit to hold the 2 it sets.
    const Floor floors[] = {
        {"mass", &WheelCollider::SetMass, &WheelCollider::GetMass, 0, 1e-5f},
        {"damping rate", &WheelCollider::SetWheelDampingRate, &WheelCollider::GetWheelDampingRate, 0.0001f, 0.001f},
        {"damping rate", &WheelCollider::SetWheelDampingRate, &WheelCollider::GetWheelDampingRate, 2, 2},
    };
    for (const Floor& f : floors)
    {
        (wheel.*f.set)(f.given);
        EXPECT_EQ(f.stored, (wheel.*f.get)()) << f.what;
    }
    EXPECT_EQ(2, sim.getWheelData(0).dampingRate) << "the kit has the new rate";
    // The moment of inertia of a solid disc, m * r² / 2, from the floored mass of 1e-5 and the
    // radius of 0.5: 1.25e-6.
    EXPECT_NEAR(0.5f * 1e-5f * 0.25f, sim.getWheelData(0).moi, 1e-12f);

    // The target splits the 0.3 of travel into compression and droop. At the middle both halves
    // are equal and a swap would go unseen; at 0 the whole travel must be compression and none of
    // it droop.
    JointSpring spring = wheel.GetSuspensionSpring();
    spring.targetPosition = 0;
    wheel.SetSuspensionSpring(spring);
    EXPECT_NEAR(0.3f, sim.getSuspensionData(0).maxCompression, 1e-6f) << "target 0: fully extended at rest";
    EXPECT_NEAR(0, sim.getSuspensionData(0).maxDroop, 1e-6f);
}

// Follows one body's vehicle from 20 wheels down to none and up again. Equal vehicle pointers show
// that a slot was reused in place, and spin values written by hand show that wheel state survives.
TEST_F(WheelColliderTest, VehicleSlotsAreReusedGrownAndFreed)
{
    Kavri::GameObject& car = physics.Make("Car", Vector3f(0, 50, 0), {"Rigidbody"});
    Rigidbody& body = Get<Rigidbody>(car);
    std::vector<Kavri::GameObject*> wheelObjects;
    for (int i = 0; i < 20; ++i)
    {
        wheelObjects.push_back(&physics.Make("Wheel", Vector3f(float(i), 50, 0), {}, &car));
        AddComponentsByNames(*wheelObjects.back(), "WheelCollider", nullptr);
    }
    PhysicsKit::VehicleNoDrive* vehicle = body.GetVehicle();
    ASSERT_NE(nullptr, vehicle);
    EXPECT_EQ(20u, vehicle->getNbWheels());
    // A value planted in a wheel that is not touched below. It must still be there after slot 7
    // has changed hands.
    vehicle->dynData().setWheelRotationSpeed(3, 12);

    LogCapture log;
    Kavri::GameObject& extra = physics.Make("Extra", Vector3f(0, 50, 0), {}, &car);
    AddComponentsByNames(extra, "WheelCollider", nullptr);
    EXPECT_NE(std::string::npos,
              log.Text().find("Could not create wheel collider.  Maximum number of wheels per actor is 20."));
    // The collider exists but has no slot, which an index of -1 marks. The full vehicle must be
    // neither rebuilt nor replaced.
    EXPECT_EQ(-1, Get<WheelCollider>(extra).GetWheelIndex());
    EXPECT_EQ(vehicle, body.GetVehicle()) << "the 21st wheel changes nothing";

    // A freed slot goes to the next wheel without rebuilding the vehicle.
    Get<WheelCollider>(*wheelObjects[7]).SetEnabled(false);
    // The extra wheel got no slot when it was added, and a slot becoming free does not give it one
    // by itself; switching it off and on makes it ask again.
    Get<WheelCollider>(extra).SetEnabled(false);
    Get<WheelCollider>(extra).SetEnabled(true);
    EXPECT_EQ(7, Get<WheelCollider>(extra).GetWheelIndex());
    EXPECT_EQ(vehicle, body.GetVehicle());
    EXPECT_EQ(12, vehicle->dynData().getWheelRotationSpeed(3));

    // Removing every wheel frees and unregisters the vehicle.
    for (Kavri::GameObject* wheel : wheelObjects)
        Get<WheelCollider>(*wheel).SetEnabled(false);
    // The extra wheel holds slot 7 by now, so it too must go before the vehicle is empty.
    Get<WheelCollider>(extra).SetEnabled(false);
    EXPECT_EQ(nullptr, body.GetVehicle());
    EXPECT_EQ(-1, body.GetVehicleIndex());
    EXPECT_EQ(0, GetVehicleCount());

    // Growing keeps the old wheels' spin.
    Get<WheelCollider>(*wheelObjects[0]).SetEnabled(true);
    // Planted before the second wheel arrives. The vehicle has room for one wheel, so adding
    // another builds a larger one, and these values have to be carried over.
    body.GetVehicle()->dynData().setWheelRotationSpeed(0, 4);
    body.GetVehicle()->dynData().setWheelRotationAngle(0, 1.5f);
    Get<WheelCollider>(*wheelObjects[1]).SetEnabled(true);
    EXPECT_EQ(2u, body.GetVehicle()->getNbWheels());
    EXPECT_EQ(4, body.GetVehicle()->dynData().getWheelRotationSpeed(0));
    EXPECT_EQ(1.5f, body.GetVehicle()->dynData().getWheelRotationAngle(0));
    // Still one vehicle: the larger one was registered and the smaller one dropped from the
    // registry.
    EXPECT_EQ(1, GetVehicleCount());

    // Destroying the body gives the wheels up; with its transform gone they find none.
    log.Clear();
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(0, GetVehicleCount());
    EXPECT_EQ(-1, Get<WheelCollider>(*wheelObjects[0]).GetWheelIndex());
}

// A body with the given number of wheels, high above the ground.
Rigidbody& BodyWithWheels(PhysicsFixture& physics, int wheels, float x)
{
    Kavri::GameObject& car = physics.Make("Car", Vector3f(x, 100, 0), {"Rigidbody", "BoxCollider"});
    // Wheels are added one at a time, so the vehicle grows at each of them and is registered
    // again. Helpers that ask for 20 wheels therefore exercise the registry's adding and removing
    // many times.
    for (int i = 0; i < wheels; ++i)
    {
        Kavri::GameObject& wheel = physics.Make("Wheel", Vector3f(x + float(i) * 0.1f, 100, 0), {}, &car);
        AddComponentsByNames(wheel, "WheelCollider", nullptr);
    }
    return Get<Rigidbody>(car);
}

// The vehicle number in the upper half of word2 of the body's first shape: the registry index plus
// one. The body needs at least one shape, which BodyWithWheels provides with its BoxCollider.
uint32_t VehicleNumberOfShapes(Rigidbody& body)
{
    PhysicsKit::Shape* shape = nullptr;
    body.GetActor()->getShapes(&shape, 1);
    return shape->getQueryFilterData().word2 >> 16;
}

// Exercises the registry's bookkeeping: the rounded wheel total, the swap on removal, the numbers
// written at the next step and the growth of the query memory.
TEST_F(WheelColliderTest, RegistryCountsWheelsAndMovesTheLastVehicleIntoAFreedIndex)
{
    Rigidbody& four = BodyWithWheels(physics, 4, 0);
    // A vehicle counts with its wheels rounded up to a multiple of four, so 4, 2 and 3 wheels give
    // totals of 4, 8 and 12, not 4, 6 and 9.
    EXPECT_EQ(4u, GetTotalWheelCount());
    Rigidbody& two = BodyWithWheels(physics, 2, 10);
    EXPECT_EQ(8u, GetTotalWheelCount());
    Rigidbody& three = BodyWithWheels(physics, 3, 20);
    EXPECT_EQ(12u, GetTotalWheelCount());
    // Growing a vehicle registers the bigger one and drops the old: the counts are rounded each
    // time, so the sum is taken over the final vehicles.
    EXPECT_EQ(3, GetVehicleCount());
    // The numbers are written by the registry's update and not when a vehicle is added, so a step
    // has to run before they can be read.
    physics.Step();
    EXPECT_EQ(1u, VehicleNumberOfShapes(four));
    EXPECT_EQ(3u, VehicleNumberOfShapes(three));

    // Removes index 0 of three. The last vehicle, index 2, takes its place, while the one at index
    // 1 keeps its index.
    DestroyObjectHighLevel(&four);
    EXPECT_EQ(2, GetVehicleCount());
    EXPECT_EQ(0, three.GetVehicleIndex()) << "the last vehicle moved into index 0";
    EXPECT_EQ(three.GetVehicle(), GetVehicleAt(0));
    EXPECT_EQ(1, two.GetVehicleIndex());
    physics.Step();
    EXPECT_EQ(1u, VehicleNumberOfShapes(three)) << "renumbered at the next update";
    // The rays must carry the same number as the shapes, or the car's own body would no longer be
    // recognised and would stop its suspension rays.
    EXPECT_EQ(1u, three.GetVehicle()->simData().getSceneQueryFilterData(2).word2 >> 16);

    // 140 wheels in all make the next update replace the 128-wheel block by one for 172.
    EXPECT_EQ(128u, GetWheelQueryCapacity());
    for (int i = 0; i < 7; ++i)
        BodyWithWheels(physics, 20, 30 + float(i) * 10);
    // The two small vehicles still count 4 each, so the total would be 148. Both go before the
    // next step, which leaves 7 * 20 = 140 when the capacity is checked, and 140 + 32 = 172.
    DestroyObjectHighLevel(&two);
    DestroyObjectHighLevel(&three);
    EXPECT_EQ(140u, GetTotalWheelCount());
    physics.Step();
    EXPECT_EQ(172u, GetWheelQueryCapacity());
}

// Tests the ray filter twice: first in a running scene with a car whose box encloses its wheels,
// then by calling the filter directly with one row per reason to skip or hit a shape.
TEST_F(WheelColliderTest, SuspensionRaysSkipTheirOwnCarTriggersAndIgnoredLayers)
{
    // Wheels inside their own body: the rays start inside it and must pass through.
    WheelCollider* wheels[4];
    Kavri::GameObject& car = Car(Vector3f(0, 0.6f, 0), wheels);
    // The box now reaches from 0.1 below the body's origin to 1.9 above it. The wheels' transforms
    // lie inside it, while its underside still clears the ground by 0.45 at rest.
    Get<BoxCollider>(car).SetSize(Vector3f(2, 2, 4));
    Get<BoxCollider>(car).SetCenter(Vector3f(0, 0.9f, 0));
    physics.Step(60);
    EXPECT_NEAR(0.55f, PositionOf(car).y, 0.03f) << "standing on its wheels, not on its own body";
    WheelGroundHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(&Get<BoxCollider>(*ground), hit.collider);

    Kavri::GameObject& trigger = physics.Make("Trigger", Vector3f(30, 0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(trigger).SetIsTrigger(true);
    Kavri::GameObject& other = physics.Make("Other", Vector3f(40, 0.5f, 0), {"BoxCollider"});
    other.SetLayer(9);
    physics.manager().IgnoreLayerCollision(0, 9, true);
    Rigidbody& body = Get<Rigidbody>(car);
    PhysicsKit::Shape* ownShape = nullptr;
    body.GetActor()->getShapes(&ownShape, 1);
    // Taken after the steps above, so the ray already carries its vehicle's number in the upper
    // half of word2.
    PhysicsKit::FilterData ray = body.GetVehicle()->simData().getSceneQueryFilterData(0);
    PhysicsKit::FilterData otherCar = ray;
    // The car's own number is its index plus one, so index plus two is sure to differ from it. The
    // rest of the data is copied from the ray, which leaves the number as the reason for a hit.
    otherCar.word2 = uint32_t(body.GetVehicleIndex() + 2) << 16;
    PhysicsKit::FilterData switchedOff = Get<BoxCollider>(*ground).GetShape()->getQueryFilterData();
    // Sets the bit that the filter treats as collision detection switched off, on a copy of the
    // ground's data, so the ground itself stays solid.
    switchedOff.word2 |= 0x10;
    struct Case
    {
        const char* what;
        PhysicsKit::FilterData shapeData;
        const PhysicsKit::Shape* shape;
        PhysicsKit::QueryHitType expected;
    };
    const PhysicsKit::Shape* groundShape = Get<BoxCollider>(*ground).GetShape();
    const Case cases[] = {
        {"its own car", ownShape->getQueryFilterData(), ownShape, PhysicsKit::QueryHitType::kNone},
        {"another car", otherCar, ownShape, PhysicsKit::QueryHitType::kBlock},
        {"the ground", groundShape->getQueryFilterData(), groundShape, PhysicsKit::QueryHitType::kBlock},
        {"a trigger", Get<BoxCollider>(trigger).GetShape()->getQueryFilterData(), Get<BoxCollider>(trigger).GetShape(),
         PhysicsKit::QueryHitType::kNone},
        {"an ignored layer", Get<BoxCollider>(other).GetShape()->getQueryFilterData(),
         Get<BoxCollider>(other).GetShape(), PhysicsKit::QueryHitType::kNone},
        {"detection switched off", switchedOff, groundShape, PhysicsKit::QueryHitType::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VehiclePreFilter(ray, c.shapeData, *c.shape)) << c.what;
    // Puts the layer pair back, so the setting does not outlive the checks that need it.
    physics.manager().IgnoreLayerCollision(0, 9, false);
}

// Builds a curve from its two points, the extremum (xe, ye) and the asymptote (xa, ya). The
// stiffness multiplies the resulting force.
WheelFrictionCurve TestCurve(float xe, float ye, float xa, float ya, float stiffness = 1)
{
    WheelFrictionCurve curve;
    curve.extremumSlip = xe;
    curve.extremumValue = ye;
    curve.asymptoteSlip = xa;
    curve.asymptoteValue = ya;
    curve.stiffness = stiffness;
    return curve;
}

// Calls the tyre model without a scene, at a radius of 0.5. The expected forces are written as
// stiffness * curve value * load, so a row shows which part of the curve it tests.
TEST(WheelTireForceTest, CurvesSignsAndTheFrictionCircle)
{
    WheelFrictionCurves curves;
    curves.forward = TestCurve(0.4f, 1, 0.8f, 0.5f, 2);
    curves.sideways = TestCurve(0.2f, 1, 0.5f, 0.75f);
    struct Case
    {
        const char* what;
        float longSlip, latSlip, load;
        float longForce, latForce;
    };
    // With both directions at their extremum, the combined demand is the square root of 2 times
    // what the tyre can give. Both forces shrink by this factor: 2000 N to about 1414 and 1000 N
    // to about 707.
    const float circle = 1 / std::sqrt(2.0f);
    // Up to the extremum the curve follows t + t² - t³, with t the share of the way: 0.2 of 0.4
    // gives t = 0.5 and 0.625, so 1250 N. Midway between extremum and asymptote it is the mean of
    // 1 and 0.5, so 1500 N; beyond the asymptote it stays flat. Sideways force opposes the slip.
    const Case cases[] = {
        {"at the forward extremum", 0.4f, 0, 1000, 2 * 1 * 1000, 0},
        {"past the forward asymptote", 3, 0, 1000, 2 * 0.5f * 1000, 0},
        {"braking", -3, 0, 1000, -2 * 0.5f * 1000, 0},
        {"half way to the extremum", 0.2f, 0, 1000, 2 * (0.5f + 0.25f - 0.125f) * 1000, 0},
        {"between extremum and asymptote", 0.6f, 0, 1000, 2 * (1 - 0.5f * 0.5f) * 1000, 0},
        {"sliding right", 0, 1, 1000, 0, -0.75f * 1000},
        {"sliding left", 0, -1, 1000, 0, 0.75f * 1000},
        {"both at their extremum", 0.4f, 0.2f, 1000, 2 * circle * 1000, -circle * 1000},
        {"no load", 0.4f, 0.2f, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starting at -1 makes an output that is not written fail the comparison, also in the row
        // without load, where zeros are expected.
        float torque = -1, longForce = -1, latForce = -1, aligning = -1;
        WheelTireForce(&curves, c.longSlip, c.latSlip, 0.5f, c.load, torque, longForce, latForce, aligning);
        EXPECT_NEAR(c.longForce, longForce, 0.5f) << c.what;
        EXPECT_NEAR(c.latForce, latForce, 0.5f) << c.what;
        // The reaction on the wheel is the forward force times the radius with the opposite sign:
        // 2000 N at 0.5 brakes the wheel's spin with 1000 Nm.
        EXPECT_NEAR(-c.longForce * 0.5f, torque, 0.5f) << c.what;
        EXPECT_EQ(0, aligning) << c.what;
    }
    // A curve whose extremum value is 0 gives no force and no NaN to the other direction.
    curves.forward = TestCurve(0.4f, 0, 0.8f, 0);
    float torque, longForce, latForce, aligning;
    WheelTireForce(&curves, 0.4f, 1, 0.5f, 1000, torque, longForce, latForce, aligning);
    EXPECT_EQ(0, longForce);
    EXPECT_NEAR(-750, latForce, 0.5f);
}
} // namespace
} // namespace PhysicsTests

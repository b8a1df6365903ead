// Wheel vehicles: 100 cars of 4 wheels resting on a ground box, one vehicle update (a batch of
// 400 suspension rays, then suspension, tyre and wheel-spin arithmetic with the engine's tyre
// model) through the kit and the engine's ray filter, against the same rays cast into a plain
// Bullet collision world and the same arithmetic written as one plain loop. Only the vehicle
// update is timed (no rigid-body step), so the bodies stand still between iterations apart from
// the impulses themselves.
#include <cmath>
#include <cstdlib>
#include <vector>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitMassProperties.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"
#include "External/PhysicsKit/KitVehicle.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/WheelTireForce.h"

namespace
{
// Both benchmarks build their cars, wheels and suspension from this one set of constants, so a
// change here alters the two sides alike and their times stay comparable.
constexpr int kCars = 100;
constexpr int kWheels = 4;
constexpr float kStep = 0.02f;
constexpr float kMass = 1000;
constexpr float kRadius = 0.4f;
// The travel is split evenly around the wheel's rest position: 0.15 of compression above it and
// 0.15 of droop below it.
constexpr float kTravel = 0.3f;
constexpr float kSpring = 35000, kDamper = 4500;
// Each pair holds a wheel's x and z in the car's frame. The y is not stored; both benchmarks
// derive it as minus half the travel.
const float kCorners[kWheels][2] = {{-0.9f, 1.5f}, {0.9f, 1.5f}, {-0.9f, -1.5f}, {0.9f, -1.5f}};

// Lays the cars out in rows of ten; the integer division picks the row, so car 23 stands at x 18,
// z 16. The height 0.55 puts each wheel centre at 0.55 - 0.15 = 0.40, exactly one radius above the
// ground's top at 0, so the springs start neither compressed nor extended.
btVector3 CarPosition(int car) { return btVector3(float(car % 10) * 6.0f, 0.55f, float(car / 10) * 8.0f); }

// One set of curves serves every wheel in both benchmarks, which pass its address to
// WheelTireForce as the shader data.
WheelFrictionCurves Curves()
{
    WheelFrictionCurves curves;
    curves.forward.extremumSlip = 0.4f;
    curves.forward.extremumValue = 1;
    curves.forward.asymptoteSlip = 0.8f;
    curves.forward.asymptoteValue = 0.5f;
    curves.sideways.extremumSlip = 0.2f;
    curves.sideways.extremumValue = 1;
    curves.sideways.asymptoteSlip = 0.5f;
    curves.sideways.asymptoteValue = 0.75f;
    return curves;
}

// The plain program: one body per car in a collision world, its wheels' state in arrays.
struct PlainWheel
{
    // Spin in radians per second. It carries over from one iteration to the next, as the bodies'
    // velocities do.
    float omega = 0;
    // Has to equal the torque given to setDriveTorque in KitVehicleUpdate, or the two sides drive
    // their wheels differently.
    float drive = 200;
};

// Handles each car in two passes: first one ray per wheel gives the suspension impulse and the
// tyre load, then five sub-steps turn those loads into tyre impulses and new wheel spins. Impulses
// change only velocities, and nothing integrates them into positions, so every iteration casts the
// same rays.
void PlainVehicleUpdate(benchmark::State& state)
{
    // The world keeps pointers to the configuration, dispatcher and broadphase. Declaring it after
    // them means it is destroyed before them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Bullet boxes take half extents: a half height of 0.5 around a centre at -0.5 puts the
    // ground's surface at y = 0.
    btBoxShape groundShape(btVector3(200, 0.5f, 200));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&ground);
    btBoxShape carShape(btVector3(1, 0.25f, 2));
    btVector3 inertia;
    carShape.calculateLocalInertia(kMass, inertia);
    std::vector<btRigidBody*> cars;
    for (int car = 0; car < kCars; ++car)
    {
        // Without a motion state the body takes its pose from m_startWorldTransform, which is
        // therefore set before construction.
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &carShape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), CarPosition(car));
        cars.push_back(new btRigidBody(info));
        world.addCollisionObject(cars.back());
    }
    // No body moves after this point, so the broadphase boxes stay valid for the whole timed loop.
    world.updateAabbs();
    // A flat array indexed by car * kWheels + w: wheel 2 of car 3 is element 14.
    std::vector<PlainWheel> wheels(kCars * kWheels);
    WheelFrictionCurves curves = Curves();
    // Each wheel carries 1000 / 4 = 250 of the mass, and a tyre sub-step lasts 0.02 / 5 = 0.004 s.
    const float sprung = kMass / kWheels, g = 9.81f, h = kStep / 5;
    // A ray that skips its own car.
    struct SkipOwn : btCollisionWorld::ClosestRayResultCallback
    {
        SkipOwn(const btVector3& from, const btVector3& to, const btCollisionObject* own)
            : ClosestRayResultCallback(from, to), m_Own(own)
        {
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            // addCollisionObject stores the object itself as the proxy's client pointer, so
            // comparing addresses is enough. The test matters because each ray starts inside its
            // own car's box; the base class still applies its group and mask check.
            return proxy->m_clientObject != m_Own && ClosestRayResultCallback::needsCollision(proxy);
        }
        const btCollisionObject* m_Own;
    };
    for (auto _ : state)
    {
        for (int car = 0; car < kCars; ++car)
        {
            btRigidBody& body = *cars[car];
            // A reference is enough for the whole car, since applyImpulse alters velocities and
            // leaves this transform alone.
            const btTransform& frame = body.getCenterOfMassTransform();
            btVector3 up = frame.getBasis() * btVector3(0, 1, 0);
            // A zero load also marks a wheel to be skipped, either because its ray missed or
            // because its force was clamped to zero. The contact points start uninitialised and
            // are read only where the load is not zero.
            float loads[kWheels] = {};
            btVector3 points[kWheels], normals[kWheels];
            for (int w = 0; w < kWheels; ++w)
            {
                btVector3 centre = frame * btVector3(kCorners[w][0], -kTravel * 0.5f, kCorners[w][1]);
                // The ray starts at the wheel centre's highest position and runs for travel plus
                // radius, 0.7, which reaches the tyre's bottom at full droop. For a car at 0.55 it
                // goes from y = 0.55 down to -0.15.
                btVector3 top = centre + up * (kTravel * 0.5f);
                float length = kTravel + kRadius;
                SkipOwn ray(top, top - up * length, &body);
                world.rayTest(top, top - up * length, ray);
                if (!ray.hasHit())
                    continue;
                float distance = ray.m_closestHitFraction * length;
                // Positive when compressed. At the start the hit distance is 0.55, so the jounce
                // is 0.15 + 0.4 - 0.55 = 0. The upper end needs the clamp; the lower end cannot
                // pass -0.15 because the distance is at most 0.7.
                float jounce = std::fmin(kTravel * 0.5f + kRadius - distance, kTravel * 0.5f);
                btVector3 relative = centre - frame.getOrigin();
                // The sign makes a sinking body give a positive speed, so the damper adds force in
                // compression and takes it away in rebound.
                float speed = -body.getVelocityInLocalPoint(relative).dot(up);
                // The static share 250 * 9.81 = 2452.5 is the whole force at zero jounce and
                // speed. The floor at zero keeps a spring from pulling the car towards the ground.
                float force = std::fmax(sprung * g + kSpring * jounce + kDamper * speed, 0.0f);
                // The suspension acts once for the full step, while the tyre impulses below use
                // the sub-step h. The velocity changes at once, so the car's next wheel already
                // sees it.
                body.applyImpulse(ray.m_hitNormalWorld * (force * kStep), relative);
                // Only the load handed to the tyre model is capped, at three times the static
                // share (7357.5); the impulse above uses the uncapped force.
                loads[w] = std::fmin(force, 3 * sprung * g);
                points[w] = ray.m_hitPointWorld;
                normals[w] = ray.m_hitNormalWorld;
            }
            // The sub-step loop is the outer one, so all four wheels advance together and each
            // reads the body velocity left by the others.
            for (int step = 0; step < 5; ++step)
                for (int w = 0; w < kWheels; ++w)
                {
                    if (loads[w] == 0)
                        continue;
                    PlainWheel& wheel = wheels[car * kWheels + w];
                    btVector3 forward = frame.getBasis() * btVector3(0, 0, 1);
                    btVector3 side = frame.getBasis() * btVector3(1, 0, 0);
                    btVector3 relative = points[w] - frame.getOrigin();
                    btVector3 velocity = body.getVelocityInLocalPoint(relative);
                    float longSpeed = velocity.dot(forward), latSpeed = velocity.dot(side);
                    float wheelSpeed = wheel.omega * kRadius;
                    // The floor of 4 keeps the slip finite near standstill: with the car still and
                    // the wheel's surface moving at 2, the slip is 2 / 4 = 0.5.
                    float denominator = std::fmax(std::fmax(std::fabs(longSpeed), std::fabs(wheelSpeed)), 4.0f);
                    float longSlip = (wheelSpeed - longSpeed) / denominator;
                    float latSlip = std::atan2(latSpeed, std::fmax(std::fabs(longSpeed), 1.0f));
                    float torque, longForce, latForce, aligning;
                    WheelTireForce(&curves, longSlip, latSlip, kRadius, loads[w], torque, longForce, latForce,
                                   aligning);
                    body.applyImpulse((forward * longForce + side * latForce) * h, relative);
                    // The wheel's inertia comes to 0.5 * 20 * 0.16 = 1.6; rolling is the spin at
                    // which the tyre would not slip lengthwise.
                    float inertiaWheel = 0.5f * 20 * kRadius * kRadius, rolling = longSpeed / kRadius;
                    // Rewrites the tyre torque as a coefficient k times the difference between
                    // spin and rolling spin, so that the next step can treat it implicitly. The
                    // threshold avoids dividing by almost zero, and a negative coefficient becomes
                    // 0.
                    float k = std::fabs(wheel.omega - rolling) > 1e-6f
                                  ? std::fmax(0.0f, -torque / (wheel.omega - rolling))
                                  : 0.0f;
                    // An implicit step: the tyre and the 0.25 damping act on the new spin, so a
                    // very large k draws the spin to the rolling value instead of overshooting it.
                    // From rest with k = 0 it gives (0 + 0.0025 * 200) / (1 + 0.0025 * 0.25),
                    // about 0.4997.
                    wheel.omega = (wheel.omega + h / inertiaWheel * (wheel.drive + k * rolling)) /
                                  (1 + h / inertiaWheel * (k + 0.25f));
                }
        }
        benchmark::DoNotOptimize(cars.back()->getLinearVelocity());
    }
    // The world holds raw pointers, so each car leaves it before being deleted.
    for (btRigidBody* car : cars)
    {
        world.removeCollisionObject(car);
        delete car;
    }
    world.removeCollisionObject(&ground);
}

struct MallocAllocator : PhysicsKit::AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up:
        // 20 becomes 32 and 32 stays 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
};

struct IgnoredErrors : PhysicsKit::ErrorCallback
{
    void reportError(PhysicsKit::ErrorCode, const char*, const char*, int) override {}
};

// Runs each task on the submitting thread before submitTask returns, so the dispatcher adds no
// threads of its own to the comparison.
struct InlineDispatcher : PhysicsKit::CpuDispatcher
{
    void submitTask(PhysicsKit::BaseTask& task) override
    {
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
};

// Sets up the same cars as PlainVehicleUpdate, but hands the work to two kit calls: one fills the
// batch's rays, the other computes the vehicles from them.
void KitVehicleUpdate(benchmark::State& state)
{
    using namespace PhysicsKit;
    // The allocator, error sink and dispatcher are used by address from here on; as locals they
    // last until after the releases at the end.
    MallocAllocator allocator;
    IgnoredErrors errors;
    InlineDispatcher dispatcher;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    Physics* physics = CreatePhysics(kKitVersion, *foundation, TolerancesScale());
    Material* material = physics->createMaterial(0.6f, 0.6f, 0);
    SceneDesc desc;
    desc.gravity = Vec3(0, -9.81f, 0);
    desc.cpuDispatcher = &dispatcher;
    Scene* scene = physics->createScene(desc);
    RigidStatic* ground = physics->createRigidStatic(Transform(Vec3(0, -0.5f, 0)));
    ground->createShape(Geometry::Box(Vec3(200, 0.5f, 200)), *material, kShapeSimulation | kShapeSceneQuery);
    scene->addActor(*ground);
    WheelFrictionCurves curves = Curves();
    std::vector<RigidDynamic*> cars;
    std::vector<VehicleNoDrive*> vehicles;
    // Sized in full up front and never resized, because resultLists keeps raw pointers into the
    // inner vectors.
    std::vector<std::vector<WheelQueryResult>> results(kCars, std::vector<WheelQueryResult>(kWheels));
    std::vector<VehicleWheelQueryResult> resultLists;
    for (int car = 0; car < kCars; ++car)
    {
        btVector3 p = CarPosition(car);
        RigidDynamic* body = physics->createRigidDynamic(Transform(Vec3(p.x(), p.y(), p.z())));
        Shape* shape =
            body->createShape(Geometry::Box(Vec3(1, 0.25f, 2)), *material, kShapeSimulation | kShapeSceneQuery);
        FilterData own;
        // Numbers the car in the upper 16 bits; the + 1 gives car 0 the value 65536 instead of 0.
        // The chassis shape and the wheels' rays carry the same word, so the filter shader can
        // match them.
        own.word2 = uint32_t(car + 1) << 16;
        shape->setQueryFilterData(own);
        SetMassAndUpdateInertia(*body, kMass);
        scene->addActor(*body);
        VehicleNoDrive* vehicle = VehicleNoDrive::allocate(kWheels);
        VehicleWheelsSimData& sim = vehicle->simData();
        for (int w = 0; w < kWheels; ++w)
        {
            VehicleSuspensionData suspension;
            suspension.springStrength = kSpring;
            suspension.springDamperRate = kDamper;
            suspension.maxCompression = kTravel * 0.5f;
            suspension.maxDroop = kTravel * 0.5f;
            suspension.sprungMass = kMass / kWheels;
            sim.setSuspensionData(uint32_t(w), suspension);
            VehicleWheelData wheel;
            wheel.radius = kRadius;
            wheel.moi = 0.5f * wheel.mass * kRadius * kRadius;
            sim.setWheelData(uint32_t(w), wheel);
            Vec3 centre(kCorners[w][0], -kTravel * 0.5f, kCorners[w][1]);
            sim.setWheelCentreOffset(uint32_t(w), centre);
            // This point lies at -0.15 - 0.4 = -0.55 in the car's frame, which is ground level for
            // a body at 0.55.
            sim.setSuspForceAppPointOffset(uint32_t(w), Vec3(centre.x, centre.y - kRadius, centre.z));
            sim.setTireForceAppPointOffset(uint32_t(w), Vec3(centre.x, centre.y - kRadius, centre.z));
            sim.setSceneQueryFilterData(uint32_t(w), own);
        }
        sim.setSubStepCount(5, 5, 1);
        vehicle->setup(*physics, *body, sim);
        for (int w = 0; w < kWheels; ++w)
        {
            vehicle->dynData().setTireForceShaderData(uint32_t(w), &curves);
            vehicle->setDriveTorque(uint32_t(w), 200);
        }
        vehicle->dynData().setTireForceShaderFunction(&WheelTireForce);
        cars.push_back(body);
        vehicles.push_back(vehicle);
        VehicleWheelQueryResult list;
        list.wheelQueryResults = results[car].data();
        list.nbWheelQueryResults = kWheels;
        resultLists.push_back(list);
    }
    std::vector<RaycastQueryResult> rayResults(kCars * kWheels);
    BatchQueryDesc batchDesc;
    batchDesc.preFilterShader = &VehiclePreFilter;
    // One slot per wheel, 400 in all. The buffer is declared before the batch and not resized, so
    // its address holds while the batch exists.
    batchDesc.raycastResultBuffer = rayResults.data();
    batchDesc.maxRaycasts = uint32_t(rayResults.size());
    BatchQuery* batch = BatchQuery::create(*scene, batchDesc);
    VehicleDrivableSurfaceToTireFrictionPairs* friction = VehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    for (auto _ : state)
    {
        // The rays come first because the update works from their hits.
        VehicleSuspensionRaycasts(*batch, kCars, vehicles.data());
        VehicleUpdates(kStep, desc.gravity, *friction, kCars, vehicles.data(), resultLists.data());
        benchmark::DoNotOptimize(cars.back()->getLinearVelocity());
    }
    // Releases users before what they use: the batch and vehicles before the bodies, the bodies
    // before the scene, and the foundation last.
    friction->release();
    batch->release();
    for (VehicleNoDrive* vehicle : vehicles)
        vehicle->free();
    for (RigidDynamic* car : cars)
        car->release();
    ground->release();
    scene->release();
    material->release();
    physics->release();
    foundation->release();
}
} // namespace

BENCHMARK(PlainVehicleUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(KitVehicleUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

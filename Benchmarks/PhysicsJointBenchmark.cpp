// Joints of the physics kit against a plain Bullet program: 1,000 chains of 10 links, each link a
// small box hinged about Z to the one before it (the first to the world), let go horizontally and
// stepped 500 times by 0.02 s. The plain program builds the same constraints (six-degree
// constraints with the rotation about X free, the solver settings the kit gives its joints).
#include <cstdlib>
#include <vector>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include "External/PhysicsKit/KitMassProperties.h"
#include "External/PhysicsKit/KitPhysics.h"

namespace
{
constexpr int kChains = 1000;
constexpr int kLinks = 10;
constexpr int kSteps = 500;
// 500 steps of 0.02 s make 10 s of simulated swinging in each program.
constexpr float kStep = 0.02f;
constexpr float kLinkLength = 0.5f;
// Turns the joint frame's X axis onto world Z.
const btQuaternion kXToZ(0, -0.70710677f, 0, 0.70710677f);

// Lays the chains out in rows of 32, 7 apart along X and 2 apart along Z: chain 33 starts at (7,
// 0, 2). A chain is 10 * 0.5 = 5 long, so neighbours in a row start 2 apart.
btVector3 ChainOrigin(int chain) { return btVector3(float(chain % 32) * 7.0f, 0, float(chain / 32) * 2.0f); }

// Link k's centre lies half a link beyond its pivot along +X.
btVector3 LinkCentre(int chain, int link)
{
    // Link 3 of a chain has its centre 3.5 * 0.5 = 1.75 from the chain's origin.
    return ChainOrigin(chain) + btVector3((float(link) + 0.5f) * kLinkLength, 0, 0);
}

void ConfigureHinge(btGeneric6DofSpring2Constraint& c)
{
    // Axes 0 to 2 are the linear ones and 3 to 5 the angular ones. Equal limits lock an axis, and
    // the stop settings then govern how its error is corrected: 80% of it a step, with no
    // softness.
    for (int axis = 0; axis < 6; ++axis)
    {
        c.setLimit(axis, 0, 0);
        c.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        c.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
    }
    // A lower limit above the upper one frees the axis. This has to follow the loop, which locks
    // all six.
    c.setLimit(3, 1, -1);
    // Overrides the world's count for this constraint alone: the joints get 20 solver iterations
    // while contacts keep the 4 set on the world.
    c.setOverrideNumSolverIterations(20);
}

void PlainBulletChains(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The world is built and torn down inside the timed loop, so both count in the figure. It
        // holds pointers to the objects declared before it and must be destroyed first, which this
        // order of declaration ensures.
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 4;
        // Bullet takes half extents: the box is 0.5 x 0.1 x 0.1.
        btBoxShape box(btVector3(kLinkLength * 0.5f, 0.05f, 0.05f));
        btVector3 inertia;
        box.calculateLocalInertia(1, inertia);
        // Mass zero makes the body static. It stays at the identity pose, so a frame given
        // relative to it is a world frame.
        btRigidBody fixed(0, nullptr, nullptr);
        std::vector<btRigidBody*> bodies;
        std::vector<btTypedConstraint*> constraints;
        // The pivot seen from the two links it joins. Link 0 is centred at 0.25 and link 1 at
        // 0.75, so both frames put the pivot at 0.5 and the joints start without error.
        btTransform halfBack(kXToZ, btVector3(-kLinkLength * 0.5f, 0, 0));
        btTransform halfFront(kXToZ, btVector3(kLinkLength * 0.5f, 0, 0));
        for (int chain = 0; chain < kChains; ++chain)
            for (int link = 0; link < kLinks; ++link)
            {
                btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
                info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), LinkCentre(chain, link));
                bodies.push_back(new btRigidBody(info));
                world.addRigidBody(bodies.back());
                // The new link is already in the list, so the one before it is second from the
                // end.
                btRigidBody& previous = link == 0 ? fixed : *bodies[bodies.size() - 2];
                btTransform previousFrame = link == 0 ? btTransform(kXToZ, ChainOrigin(chain)) : halfFront;
                auto* c = new btGeneric6DofSpring2Constraint(*bodies.back(), previous, halfBack, previousFrame, RO_XYZ);
                ConfigureHinge(*c);
                // True turns off collision between the two joined bodies, whose end faces touch at
                // the pivot.
                world.addConstraint(c, true);
                constraints.push_back(c);
            }
        // With zero substeps Bullet takes exactly one step of the time passed in.
        for (int i = 0; i < kSteps; ++i)
            world.stepSimulation(kStep, 0, kStep);
        benchmark::DoNotOptimize(bodies.back()->getCenterOfMassPosition());
        // Constraints go before the bodies they refer to; the world owns neither, so each is
        // removed and then deleted.
        for (btTypedConstraint* c : constraints)
        {
            world.removeConstraint(c);
            delete c;
        }
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
    }
}

struct MallocAllocator : PhysicsKit::AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
};

struct IgnoredErrors : PhysicsKit::ErrorCallback
{
    void reportError(PhysicsKit::ErrorCode, const char*, const char*, int) override {}
};

// Runs each task at once on the thread that submits it.
struct InlineDispatcher : PhysicsKit::CpuDispatcher
{
    void submitTask(PhysicsKit::BaseTask& task) override
    {
        // The task is not touched after its release.
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
};

void KitChains(benchmark::State& state)
{
    using namespace PhysicsKit;
    // These three are declared before the kit's objects, so they outlive the releases at the end.
    MallocAllocator allocator;
    IgnoredErrors errors;
    InlineDispatcher dispatcher;
    // Foundation, physics and material are made once, outside the timing; scenes, bodies and
    // joints are made anew in each pass.
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    Physics* physics = CreatePhysics(kKitVersion, *foundation, TolerancesScale());
    Material* material = physics->createMaterial(0.6f, 0.6f, 0);
    const Quat xToZ(0, -0.70710677f, 0, 0.70710677f);
    for (auto _ : state)
    {
        SceneDesc desc;
        desc.gravity = Vec3(0, -9.81f, 0);
        desc.cpuDispatcher = &dispatcher;
        Scene* scene = physics->createScene(desc);
        std::vector<RigidDynamic*> bodies;
        std::vector<Joint*> joints;
        for (int chain = 0; chain < kChains; ++chain)
            for (int link = 0; link < kLinks; ++link)
            {
                btVector3 c = LinkCentre(chain, link);
                RigidDynamic* body = physics->createRigidDynamic(Transform(Vec3(c.x(), c.y(), c.z())));
                body->createShape(Geometry::Box(Vec3(kLinkLength * 0.5f, 0.05f, 0.05f)), *material,
                                  kShapeSimulation | kShapeSceneQuery);
                SetMassAndUpdateInertia(*body, 1);
                scene->addActor(*body);
                // Here the new body joins the list only after its joint is made, so the last entry
                // is still the previous link.
                RigidActor* previous = link == 0 ? nullptr : bodies.back();
                btVector3 o = ChainOrigin(chain);
                // The first link has no other actor, so its frame is the chain's origin in world
                // space; later ones are local to the previous link.
                Transform previousFrame = link == 0 ? Transform(Vec3(o.x(), o.y(), o.z()), xToZ)
                                                    : Transform(Vec3(kLinkLength * 0.5f, 0, 0), xToZ);
                joints.push_back(physics->createJoint(JointType::kRevolute, body,
                                                      Transform(Vec3(-kLinkLength * 0.5f, 0, 0), xToZ), previous,
                                                      previousFrame));
                bodies.push_back(body);
            }
        for (int i = 0; i < kSteps; ++i)
        {
            scene->simulate(kStep);
            scene->fetchResults(true);
        }
        benchmark::DoNotOptimize(bodies.back()->getGlobalPose());
        // Joints are released before the bodies they connect, and the scene last.
        for (Joint* joint : joints)
            joint->release();
        for (RigidDynamic* body : bodies)
            body->release();
        scene->release();
    }
    material->release();
    physics->release();
    foundation->release();
}
} // namespace

// One iteration is already 10,000 links over 500 steps, so the count is fixed.
BENCHMARK(PlainBulletChains)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(KitChains)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

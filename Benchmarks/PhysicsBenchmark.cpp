// 3D physics against its anchors:
// - 1,000 unit boxes settling onto a plane for 500 steps of 0.02 s through the physics manager
//   (game objects with rigid bodies and box colliders, the kit, the write-back) against the same
//   scene stepped by a plain Bullet program;
// - the write-back of 10,000 awake bodies into their transforms against a plain loop writing the
//   same poses as matrices.
#include <vector>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
constexpr int kSettleBoxes = 1000;
constexpr int kSettleSteps = 500;
constexpr float kStep = 0.02f;

// A 10 x 10 grid of columns of ten boxes, 1.2 apart, starting 0.6 above the plane at y 0.
Vector3f SettleBoxPosition(int i)
{
    int column = i % 100, level = i / 100;
    return Vector3f(float(column % 10) * 1.2f, 0.6f + float(level) * 1.2f, float(column / 10) * 1.2f);
}

// sleepThreshold: 0 keeps Bullet's own sleeping; otherwise the linear and angular speeds below which a
// body may sleep, with 0.4 s of them (what the kit's energy threshold of 0.005 amounts to).
void PlainBulletSettleWith(benchmark::State& state, float sleepThreshold)
{
    for (auto _ : state)
    {
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 6;
        btBoxShape ground(btVector3(50, 0.5f, 50));
        btRigidBody groundBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &ground));
        groundBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, -0.5f, 5)));
        world.addRigidBody(&groundBody);
        btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        box.calculateLocalInertia(1, inertia);
        std::vector<btRigidBody*> bodies;
        for (int i = 0; i < kSettleBoxes; ++i)
        {
            Vector3f p = SettleBoxPosition(i);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
            if (sleepThreshold > 0)
            {
                info.m_linearSleepingThreshold = sleepThreshold;
                info.m_angularSleepingThreshold = sleepThreshold;
            }
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            bodies.push_back(new btRigidBody(info));
            world.addRigidBody(bodies.back());
        }
        const btScalar deactivationTime = gDeactivationTime;
        if (sleepThreshold > 0)
            gDeactivationTime = 0.4f;
        for (int step = 0; step < kSettleSteps; ++step)
            world.stepSimulation(kStep, 0, kStep);
        gDeactivationTime = deactivationTime;
        benchmark::DoNotOptimize(bodies[kSettleBoxes - 1]->getWorldTransform().getOrigin().y());
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
        world.removeRigidBody(&groundBody);
    }
}
void PlainBulletSettle(benchmark::State& state) { PlainBulletSettleWith(state, 0); }
BENCHMARK(PlainBulletSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

void PlainBulletSettleKitSleep(benchmark::State& state) { PlainBulletSettleWith(state, 0.1f); }
BENCHMARK(PlainBulletSettleKitSleep)->Unit(benchmark::kMillisecond)->Iterations(1);

void ManagerSettle(benchmark::State& state)
{
    for (auto _ : state)
    {
        PhysicsTests::PhysicsFixture physics;
        physics.Make("Ground", Vector3f(5, -0.5f, 5), {"BoxCollider"})
            .QueryComponent<BoxCollider>()
            ->SetSize(Vector3f(100, 1, 100));
        Kavri::GameObject* last = nullptr;
        for (int i = 0; i < kSettleBoxes; ++i)
            last = &physics.Make("Box", SettleBoxPosition(i), {"Rigidbody", "BoxCollider"});
        physics.Step(kSettleSteps, kStep);
        benchmark::DoNotOptimize(last->QueryComponent<Transform>()->GetPosition().y);
    }
}
BENCHMARK(ManagerSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kWriteBackBodies = 10000;

void ManagerWriteBack(benchmark::State& state)
{
    PhysicsTests::PhysicsFixture physics;
    for (int i = 0; i < kWriteBackBodies; ++i)
        physics.Make("Body", Vector3f(float(i % 100) * 3, 100, float(i / 100) * 3), {"Rigidbody", "BoxCollider"})
            .QueryComponent<Rigidbody>()
            ->SetUseGravity(false);
    for (auto _ : state)
        physics.manager().WriteBackPoses();
    state.SetItemsProcessed(state.iterations() * kWriteBackBodies);
}
BENCHMARK(ManagerWriteBack)->Unit(benchmark::kMicrosecond);

void PlainMatrixWriteBack(benchmark::State& state)
{
    std::vector<Vector3f> positions(kWriteBackBodies);
    std::vector<Quaternionf> rotations(kWriteBackBodies, Quaternionf(0, 0, 0, 1));
    for (int i = 0; i < kWriteBackBodies; ++i)
        positions[i] = Vector3f(float(i % 100) * 3, 100, float(i / 100) * 3);
    std::vector<Matrix4x4f> matrices(kWriteBackBodies);
    for (auto _ : state)
    {
        for (int i = 0; i < kWriteBackBodies; ++i)
            matrices[i].SetTR(positions[i], rotations[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWriteBackBodies);
}
BENCHMARK(PlainMatrixWriteBack)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

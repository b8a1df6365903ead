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
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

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

void PlainBulletSettle(benchmark::State& state)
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
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            bodies.push_back(new btRigidBody(info));
            world.addRigidBody(bodies.back());
        }
        for (int step = 0; step < kSettleSteps; ++step)
            world.stepSimulation(kStep, 0, kStep);
        benchmark::DoNotOptimize(bodies[kSettleBoxes - 1]->getWorldTransform().getOrigin().y());
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
        world.removeRigidBody(&groundBody);
    }
}
BENCHMARK(PlainBulletSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

void EnsurePhysicsClasses()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterPhysicsClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// The manager in its slot and the scene's game objects, destroyed at the end.
struct PhysicsScene
{
    PhysicsScene()
    {
        EnsurePhysicsClasses();
        manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager)));
        manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~PhysicsScene()
    {
        for (Kavri::GameObject* object : objects)
            DestroyObjectHighLevel(object);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(manager);
    }
    Kavri::GameObject& Add(const Vector3f& position, bool dynamic)
    {
        Kavri::GameObject& object = dynamic ? CreateGameObject("Box", "Transform", "Rigidbody", "BoxCollider", nullptr)
                                            : CreateGameObject("Ground", "Transform", "BoxCollider", nullptr);
        object.QueryComponent<Transform>()->SetPosition(position);
        objects.push_back(&object);
        return object;
    }
    PhysicsManager* manager;
    std::vector<Kavri::GameObject*> objects;
};

void ManagerSettle(benchmark::State& state)
{
    for (auto _ : state)
    {
        PhysicsScene scene;
        scene.Add(Vector3f(5, -0.5f, 5), false).QueryComponent<BoxCollider>()->SetSize(Vector3f(100, 1, 100));
        for (int i = 0; i < kSettleBoxes; ++i)
            scene.Add(SettleBoxPosition(i), true);
        for (int step = 0; step < kSettleSteps; ++step)
            scene.manager->SimulateStep(kStep);
        benchmark::DoNotOptimize(scene.objects.back()->QueryComponent<Transform>()->GetPosition().y);
    }
}
BENCHMARK(ManagerSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kWriteBackBodies = 10000;

void ManagerWriteBack(benchmark::State& state)
{
    PhysicsScene scene;
    for (int i = 0; i < kWriteBackBodies; ++i)
    {
        Kavri::GameObject& object = scene.Add(Vector3f(float(i % 100) * 3, 100, float(i / 100) * 3), true);
        object.QueryComponent<Rigidbody>()->SetUseGravity(false);
    }
    for (auto _ : state)
        scene.manager->WriteBackPoses();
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

// 3D physics queries and collision messages against their anchors:
// - 100,000 raycasts against 10,000 static unit boxes (a 100 x 100 grid) through the native path
//   of Physics.Raycast (direction check and normalising, the physics manager's Raycast with its
//   query filter, the hit record) against the same rays cast by a plain Bullet collision world
//   (ClosestRayResultCallback). Goal: within 1.3x.
// - The collision messages of 1,000 touching pairs in a step (records from the kit's reports,
//   "OnCollisionStay" sent to both game objects of each pair) against a plain loop calling the
//   same native message handler with the same records: the engine's own share of the dispatch.
//   The same dispatch into scripts, against a plain loop invoking the same managed method, is
//   PhysicsContactBenchmark (goal 1.5x).
//
// Measured (RelWithDebInfo, CPU time, median of 3, one pinned core of a shared 8-core machine
// under a load of 17 to 25): PhysicsRaycasts 118 and 109 ms, PlainBulletRaycasts 114 and 121 ms:
// 0.9x to 1.04x (goal 1.3x). The kit answers rays against boxes by the slab test alone, where the
// plain world runs the library's convex cast; before that the path measured 182 to 199 ms against
// 116 to 141 ms (1.41x to 1.57x) on the same machine. The native
// message dispatch takes 78 us per step; its plain loop (1 us) is folded by the compiler into a
// counter and is no real anchor.
#include <cmath>
#include <vector>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
constexpr int kGridSide = 100;
constexpr int kRayCount = 100000;
constexpr int kTouchingPairs = 1000;

Vector3f GridBox(int i) { return Vector3f(float(i % kGridSide) * 2.0f, 0, float(i / kGridSide) * 2.0f); }

// Rays from above the grid, slanted, each reaching the boxes' layer at a scattered place.
struct BenchmarkRay
{
    Vector3f origin, direction;
};

std::vector<BenchmarkRay> MakeRays()
{
    std::vector<BenchmarkRay> rays;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kRayCount; ++i)
    {
        Vector3f origin(next() * 200.0f, 10.0f, next() * 200.0f);
        Vector3f direction(next() - 0.5f, -2.0f, next() - 0.5f);
        rays.push_back({origin, direction}); // not unit: the path normalises as the binding does
    }
    return rays;
}

void PlainBulletRaycasts(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<btCollisionObject> objects(kGridSide * kGridSide);
    for (int i = 0; i < kGridSide * kGridSide; ++i)
    {
        Vector3f p = GridBox(i);
        objects[size_t(i)].setCollisionShape(&box);
        objects[size_t(i)].setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(&objects[size_t(i)]);
    }
    world.updateAabbs();
    broadphase.optimize();
    const std::vector<BenchmarkRay> rays = MakeRays();
    for (auto _ : state)
    {
        int hits = 0;
        for (const BenchmarkRay& ray : rays)
        {
            btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            btVector3 direction = btVector3(ray.direction.x, ray.direction.y, ray.direction.z).normalized();
            btVector3 to = from + direction * 100.0f;
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRayCount);
    for (btCollisionObject& object : objects)
        world.removeCollisionObject(&object);
}
BENCHMARK(PlainBulletRaycasts)->Unit(benchmark::kMillisecond);

void PhysicsRaycasts(benchmark::State& state)
{
    PhysicsTests::PhysicsFixture physics;
    for (int i = 0; i < kGridSide * kGridSide; ++i)
        physics.Make("Box", GridBox(i), {"BoxCollider"});
    const std::vector<BenchmarkRay> rays = MakeRays();
    PhysicsManager& manager = physics.manager();
    for (auto _ : state)
    {
        int hits = 0;
        for (const BenchmarkRay& ray : rays)
        {
            const Vector3f& d = ray.direction;
            const float length = float(std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
            if (!(length > 0.00001f))
                continue;
            RaycastHit hit;
            hits += manager.Raycast(Ray(ray.origin, d / length), 100.0f, hit, 0xFFFFFFFBu) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(PhysicsRaycasts)->Unit(benchmark::kMillisecond);

// --- Collision messages ----------------------------------------------------------------------

int s_StayMessages = 0;

void CountStay(Object*, int, MessageData& data)
{
    const Collision& record = *data.GetRecord<Collision>();
    s_StayMessages += record.OtherCollider() != nullptr ? 1 : 0;
}

// 1,000 boxes resting on their own static boxes, and the kit's report of their pairs.
struct TouchingScene
{
    explicit TouchingScene(PhysicsTests::PhysicsFixture& physics)
    {
        for (int i = 0; i < kTouchingPairs; ++i)
        {
            Kavri::GameObject& ground = physics.Make("Ground", GridBox(i), {"BoxCollider"});
            Kavri::GameObject& box = physics.Make("Box", GridBox(i) + Vector3f(0, 1, 0), {"Rigidbody", "BoxCollider"});
            PhysicsKit::ContactPair pair;
            pair.shapes[0] = PhysicsTests::Get<BoxCollider>(box).GetShape();
            pair.shapes[1] = PhysicsTests::Get<BoxCollider>(ground).GetShape();
            pair.events = PhysicsKit::kPairNotifyTouchPersists;
            pairs.push_back(pair);
        }
    }
    void Report() const
    {
        for (const PhysicsKit::ContactPair& pair : pairs)
        {
            PhysicsKit::ContactPairHeader header;
            header.actors[0] = pair.shapes[0]->getActor();
            header.actors[1] = pair.shapes[1]->getActor();
            GetPhysicsEventRecorder().onContact(header, &pair, 1);
        }
    }
    std::vector<PhysicsKit::ContactPair> pairs;
};

void PhysicsContactMessages(benchmark::State& state)
{
    PhysicsTests::PhysicsFixture physics;
    TouchingScene scene(physics);
    for (auto _ : state)
    {
        scene.Report();
        physics.manager().ProcessContacts();
    }
    benchmark::DoNotOptimize(s_StayMessages);
    state.SetItemsProcessed(state.iterations() * kTouchingPairs);
}
BENCHMARK(PhysicsContactMessages)->Unit(benchmark::kMicrosecond);

void PlainContactCalls(benchmark::State& state)
{
    PhysicsTests::PhysicsFixture physics;
    TouchingScene scene(physics);
    std::vector<Collision> records(scene.pairs.size());
    std::vector<Object*> receivers[2];
    for (size_t i = 0; i < scene.pairs.size(); ++i)
        for (int side = 0; side < 2; ++side)
        {
            auto* collider = static_cast<Collider*>(scene.pairs[i].shapes[side]->userData);
            records[i].colliders[side] = collider;
            receivers[side].push_back(collider->GetGameObject().QueryComponent<Transform>());
        }
    for (auto _ : state)
    {
        for (size_t i = 0; i < records.size(); ++i)
        {
            MessageData data;
            data.SetRecord(&records[i], kCollisionMessageParameter);
            for (uint8_t side = 0; side < 2; ++side)
            {
                records[i].receiverSide = side;
                CountStay(receivers[side][i], kStayContact.messageID, data);
            }
        }
    }
    benchmark::DoNotOptimize(s_StayMessages);
    state.SetItemsProcessed(state.iterations() * kTouchingPairs);
}
BENCHMARK(PlainContactCalls)->Unit(benchmark::kMicrosecond);

// The receivers: every transform answers "OnCollisionStay" (as a script would).
void ListenForStays()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), kStayContact, &CountStay,
                                              kStayContact.parameterClassID);
}
} // namespace

int main(int argc, char** argv)
{
    PhysicsTests::EnsurePhysicsClassesRegistered(&ListenForStays);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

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
// - The query world: 1,000 boxes moving every step (1/60 s) with 0 or 100 rays a step, in a plain
//   Bullet dynamics world with the rays cast in it (one world), against the same world plus a
//   second collision world of one object per body moved after each step, the rays cast there (two
//   worlds), with and without a pair cache in that second world's broadphase; and the same bodies
//   and rays through the kit. Then 2,000 static colliders stacked at one point put in the kit's
//   scene and taken out again.
//
// Measured (Release, CPU time, median of 5 interleaved runs of the kit before and after its query
// world lost its pair cache, on the shared 8-core machine under a load of 26 to 31): one world
// 1,257 and 1,179 us a step; two worlds 1,958 and 2,009 us with a pair cache, 1,844 and 1,724 us
// without: keeping the second world at the bodies' poses costs about 550 us a step for 1,000
// moving bodies, some 45% on top of the one-world step (100 rays add 150 to 250 us in either
// layout). The kit's step went from 2,576 to 2,040 us (2,697 to 2,037 us with the rays); the
// stacked colliders from 10.2 s to 0.24 s (120 MB to 32 MB of peak memory, the process's own 30
// MB included): each two of them had an overlap pair in the query world.
#include <cmath>
#include <memory>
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

// The grid steps once before its rays: the kit rebuilds its broadphase tree top-down only in the
// step after colliders came or went (never at a query), so a scene that has not stepped has not
// rebuilt, and its tree is the one built box by box.
void PhysicsRaycasts(benchmark::State& state)
{
    PhysicsTests::PhysicsFixture physics;
    for (int i = 0; i < kGridSide * kGridSide; ++i)
        physics.Make("Box", GridBox(i), {"BoxCollider"});
    physics.Step();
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

// --- The query world -------------------------------------------------------------------------

constexpr int kLatticeSide = 10;
constexpr int kMovingBodies = kLatticeSide * kLatticeSide * kLatticeSide;
constexpr float kLatticeSpacing = 6.0f;
constexpr float kStepTime = 1.0f / 60.0f;
constexpr int kRaysPerStep = 100;

// Body i's velocity at step k: 5 m/s along a sine of its own phase, so it swings 2.5 m about its
// place in the lattice and its bounds move every step.
btVector3 SwingVelocity(int body, int step)
{
    const float phase = 2.0f * float(step) * kStepTime + float(body) * 0.37f;
    return btVector3(std::sin(phase), std::cos(phase * 0.7f), std::sin(phase * 1.3f)) * 5.0f;
}

btVector3 LatticePlace(int body)
{
    return btVector3(float(body % kLatticeSide), float(body / kLatticeSide % kLatticeSide),
                     float(body / (kLatticeSide * kLatticeSide))) *
           kLatticeSpacing;
}

// Rays from above the lattice straight down, at scattered places over it.
std::vector<btVector3> LatticeRayOrigins()
{
    std::vector<btVector3> origins;
    uint32_t seed = 777;
    for (int i = 0; i < kRaysPerStep; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float x = float(seed >> 8) / float(1u << 24);
        seed = seed * 1664525u + 1013904223u;
        const float z = float(seed >> 8) / float(1u << 24);
        origins.emplace_back(x * kLatticeSide * kLatticeSpacing, 80.0f, z * kLatticeSide * kLatticeSpacing);
    }
    return origins;
}

// The query world's layouts measured (the plain programs' first argument).
enum QueryLayout
{
    kOneWorld,         // the rays are cast in the simulation world
    kTwoWorlds,        // a second collision world of one object per body, its broadphase with a pair cache
    kTwoWorldsNoPairs, // the same without a pair cache: bodies moved there are never paired
};

// 1,000 moving boxes stepped in a plain Bullet world, and the rays (second argument: 0 or 100 a
// step) cast in the world the layout (first argument) gives them.
void PlainMovingBodies(benchmark::State& state)
{
    const auto layout = QueryLayout(state.range(0));
    const int rays = int(state.range(1));
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, 0));
    btCollisionDispatcher queryDispatcher(&configuration);
    btNullPairCache noPairs;
    btDbvtBroadphase queryBroadphase(layout == kTwoWorldsNoPairs ? &noPairs : nullptr);
    queryBroadphase.m_deferedcollide = layout == kTwoWorldsNoPairs;
    btCollisionWorld queryWorld(&queryDispatcher, &queryBroadphase, &configuration);
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    box.calculateLocalInertia(1, inertia);
    const int count = kMovingBodies;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btCollisionObject> queryObjects(kMovingBodies);
    for (int i = 0; i < count; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), LatticePlace(i));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        if (layout == kOneWorld)
            continue;
        queryObjects[size_t(i)].setCollisionShape(&box);
        queryObjects[size_t(i)].setWorldTransform(info.m_startWorldTransform);
        queryWorld.addCollisionObject(&queryObjects[size_t(i)]);
    }
    btCollisionWorld& rayWorld = layout == kOneWorld ? static_cast<btCollisionWorld&>(world) : queryWorld;
    const std::vector<btVector3> origins = LatticeRayOrigins();
    int step = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            bodies[size_t(i)]->setLinearVelocity(SwingVelocity(i, step));
        world.stepSimulation(kStepTime, 0, kStepTime);
        ++step;
        if (layout != kOneWorld)
            for (int i = 0; i < count; ++i)
            {
                queryObjects[size_t(i)].setWorldTransform(bodies[size_t(i)]->getWorldTransform());
                queryWorld.updateSingleAabb(&queryObjects[size_t(i)]);
            }
        int hits = 0;
        for (int r = 0; r < rays; ++r)
        {
            const btVector3 to = origins[size_t(r)] - btVector3(0, 100, 0);
            btCollisionWorld::ClosestRayResultCallback callback(origins[size_t(r)], to);
            rayWorld.rayTest(origins[size_t(r)], to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pairs"] = double(queryBroadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    for (int i = 0; i < count; ++i)
    {
        world.removeRigidBody(bodies[size_t(i)].get());
        if (layout != kOneWorld)
            queryWorld.removeCollisionObject(&queryObjects[size_t(i)]);
    }
}
BENCHMARK(PlainMovingBodies)
    ->ArgsProduct({{kOneWorld, kTwoWorlds, kTwoWorldsNoPairs}, {0, kRaysPerStep}})
    ->Unit(benchmark::kMicrosecond);

PhysicsKit::Vec3 KitVec(const btVector3& v) { return PhysicsKit::Vec3(v.x(), v.y(), v.z()); }

// The same bodies and rays through the kit: its step (one world, the bodies' bounds brought up to
// date after it) and its rays.
void KitMovingBodies(benchmark::State& state)
{
    const int rays = int(state.range(0));
    PhysicsTests::PhysicsFixture physics;
    const int count = kMovingBodies;
    std::vector<PhysicsKit::RigidDynamic*> actors;
    for (int i = 0; i < count; ++i)
    {
        const btVector3 place = LatticePlace(i);
        Kavri::GameObject& body =
            physics.Make("Box", Vector3f(place.x(), place.y(), place.z()), {"Rigidbody", "BoxCollider"});
        actors.push_back(PhysicsTests::Get<Rigidbody>(body).GetActor());
    }
    PhysicsKit::Scene& scene = *GetPhysicsScene();
    scene.setGravity(PhysicsKit::Vec3(0, 0, 0));
    const std::vector<btVector3> origins = LatticeRayOrigins();
    const PhysicsKit::QueryFilterData everything;
    int step = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            actors[size_t(i)]->setLinearVelocity(KitVec(SwingVelocity(i, step)));
        scene.simulate(kStepTime);
        scene.fetchResults(true);
        ++step;
        int hits = 0;
        for (int r = 0; r < rays; ++r)
        {
            PhysicsKit::HitCallback hit(nullptr, 0);
            hits += scene.raycast(KitVec(origins[size_t(r)]), PhysicsKit::Vec3(0, -1, 0), 100.0f, hit,
                                  PhysicsKit::kHitDistance, everything, nullptr)
                        ? 1
                        : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(KitMovingBodies)->Arg(0)->Arg(kRaysPerStep)->Unit(benchmark::kMicrosecond);

// Colliders stacked at one point (a spawner's pile, a level's markers): 2,000 static boxes put in
// a scene and taken out again. Every pair of them overlaps; the simulation never pairs two static
// bodies, and triggers never pair at all, so what a pile costs is the broadphase's.
void KitStackedColliders(benchmark::State& state)
{
    PhysicsTests::PhysicsFixture physics;
    PhysicsKit::Scene& scene = *GetPhysicsScene();
    std::vector<PhysicsKit::RigidActor*> actors;
    for (int i = 0; i < 2000; ++i)
    {
        Kavri::GameObject& marker = physics.Make("Marker", Vector3f(0, 0, 0), {"BoxCollider"});
        actors.push_back(PhysicsTests::Get<BoxCollider>(marker).GetShape()->getActor());
    }
    for (auto _ : state)
    {
        for (PhysicsKit::RigidActor* actor : actors)
            scene.removeActor(*actor);
        for (PhysicsKit::RigidActor* actor : actors)
            scene.addActor(*actor);
    }
}
BENCHMARK(KitStackedColliders)->Unit(benchmark::kMillisecond);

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

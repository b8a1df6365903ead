// 2D physics against its anchors: 1,000 unit boxes settling onto the ground for 500 steps of
// 0.02 s through the 2D physics manager (game objects with 2D rigid bodies and box colliders, the
// module's fixed step, the write-back and the contact messages) against the same scene stepped by
// a plain Box2D program with the same iteration counts and materials; and 10,000 rays cast among
// 1,000 box colliders through the query the scripts' single-hit raycast runs (filter, start-inside
// test, one hit per collider, order) against plain Box2D ray casts keeping the nearest hit; and
// 10,000 static colliders added and removed, against 1,000 (the cost of each stays the same).
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/QueryFilter2D.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr int kSettleBoxes = 1000;
constexpr int kSettleSteps = 500;
constexpr float kStep = 0.02f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.4f;

// 100 columns of ten boxes, 1.2 apart, the lowest 0.6 above the ground's top at y 0.
b2Vec2 SettleBoxPosition(int i)
{
    const int column = i % 100, level = i / 100;
    return b2Vec2(float(column) * 1.2f, 0.6f + float(level) * 1.2f);
}
// The ground: 130 wide and 1 high under every column.
const b2Vec2 kGroundCenter(59.4f, -0.5f);
const b2Vec2 kGroundHalfSize(65, 0.5f);

void PlainBox2DSettle(benchmark::State& state)
{
    for (auto _ : state)
    {
        b2World world(b2Vec2(0, -9.81f));
        b2BodyDef groundDefinition;
        groundDefinition.position = kGroundCenter;
        b2PolygonShape groundShape;
        groundShape.SetAsBox(kGroundHalfSize.x, kGroundHalfSize.y);
        b2FixtureDef groundFixture;
        groundFixture.shape = &groundShape;
        groundFixture.friction = kFriction;
        world.CreateBody(&groundDefinition)->CreateFixture(&groundFixture);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef boxFixture;
        boxFixture.shape = &box;
        boxFixture.density = 1;
        boxFixture.friction = kFriction;
        b2Body* last = nullptr;
        for (int i = 0; i < kSettleBoxes; ++i)
        {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position = SettleBoxPosition(i);
            definition.angularDamping = 0.05f;
            last = world.CreateBody(&definition);
            last->CreateFixture(&boxFixture);
        }
        for (int step = 0; step < kSettleSteps; ++step)
            world.Step(kStep, kVelocityIterations, kPositionIterations);
        benchmark::DoNotOptimize(last->GetPosition().y);
    }
}
BENCHMARK(PlainBox2DSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

void RegisterClassesOnce()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterPhysics2DClasses();
    // New colliders look for a renderer to fit: the renderers, meshes and textures are real.
    RegisterRenderersCoreClasses();
    RegisterMeshesCoreClasses();
    RegisterTextureClasses();
    RegisterPlayerManagerClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

Kavri::GameObject& MakeObject(const b2Vec2& position, std::vector<Kavri::GameObject*>& objects)
{
    Kavri::GameObject& gameObject = CreateGameObject("Box", "Transform", nullptr);
    gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(position.x, position.y, 0));
    objects.push_back(&gameObject);
    return gameObject;
}

// A time manager with the benchmarks' fixed step, so that the fixed update hook steps the world.
class FixedStepTime
{
public:
    FixedStepTime() : m_Time(static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager))))
    {
        m_Time->Reset();
        m_Time->SetFixedDeltaTime(kStep);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    ~FixedStepTime()
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
    }
    FixedStepTime(const FixedStepTime&) = delete;
    FixedStepTime& operator=(const FixedStepTime&) = delete;

private:
    TimeManager* m_Time;
};

void ManagerSettle(benchmark::State& state)
{
    RegisterClassesOnce();
    const FixedStepTime time;
    SetupModule(PlayerModule::Physics2D);
    for (auto _ : state)
    {
        DestroyPhysics2DWorld();
        CreatePhysics2DWorld();
        std::vector<Kavri::GameObject*> objects;
        Kavri::GameObject& ground = MakeObject(kGroundCenter, objects);
        AddComponentsByNames(ground, "BoxCollider2D", nullptr);
        ground.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(2 * kGroundHalfSize.x, 2 * kGroundHalfSize.y));
        for (int i = 0; i < kSettleBoxes; ++i)
            AddComponentsByNames(MakeObject(SettleBoxPosition(i), objects), "Rigidbody2D", "BoxCollider2D", nullptr);
        for (int step = 0; step < kSettleSteps; ++step)
            Physics2DFixedUpdateHook();
        benchmark::DoNotOptimize(objects.back()->QueryComponent<Transform>()->GetPosition().y);
        state.PauseTiming();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        state.ResumeTiming();
    }
    CleanupModule(PlayerModule::Physics2D);
}
BENCHMARK(ManagerSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kRayColliders = 1000;
constexpr int kRays = 10000;
constexpr float kRayLength = 40;

// Pseudo-random numbers in [0, 1), the same in both programs.
struct RayRandom
{
    uint32_t state = 12345;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

// The colliders: unit boxes scattered over a 200 x 200 square.
std::vector<b2Vec2> RayColliderPositions()
{
    RayRandom random;
    std::vector<b2Vec2> positions(kRayColliders);
    for (b2Vec2& position : positions)
        position.Set(random.Next() * 200, random.Next() * 200);
    return positions;
}

// The rays: origins in the square, directions all round, 40 long.
struct TestRay
{
    b2Vec2 origin, direction;
};
std::vector<TestRay> TestRays()
{
    RayRandom random;
    random.state = 777;
    std::vector<TestRay> rays(kRays);
    for (TestRay& ray : rays)
    {
        ray.origin.Set(random.Next() * 200, random.Next() * 200);
        const float angle = random.Next() * 6.2831855f;
        ray.direction.Set(std::cos(angle), std::sin(angle));
    }
    return rays;
}

class NearestHit final : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hit = fixture;
        hitPoint = point;
        hitNormal = normal;
        return fraction;
    }
    b2Fixture* hit = nullptr;
    b2Vec2 hitPoint, hitNormal;
};

void PlainBox2DRaycasts(benchmark::State& state)
{
    b2World world(b2Vec2(0, -9.81f));
    b2BodyDef groundDefinition;
    b2Body* ground = world.CreateBody(&groundDefinition);
    for (const b2Vec2& position : RayColliderPositions())
    {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f, position, 0);
        ground->CreateFixture(&box, 0);
    }
    const std::vector<TestRay> rays = TestRays();
    for (auto _ : state)
    {
        int hits = 0;
        for (const TestRay& ray : rays)
        {
            NearestHit callback;
            world.RayCast(&callback, ray.origin, ray.origin + kRayLength * ray.direction);
            hits += callback.hit != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(PlainBox2DRaycasts)->Unit(benchmark::kMillisecond);

void BindingsPathRaycasts(benchmark::State& state)
{
    RegisterClassesOnce();
    SetupModule(PlayerModule::Physics2D);
    DestroyPhysics2DWorld();
    CreatePhysics2DWorld();
    std::vector<Kavri::GameObject*> objects;
    for (const b2Vec2& position : RayColliderPositions())
        AddComponentsByNames(MakeObject(position, objects), "BoxCollider2D", nullptr);
    const std::vector<TestRay> rays = TestRays();
    const Physics2D::QueryFilter2D filter;
    for (auto _ : state)
    {
        int hits = 0;
        for (const TestRay& ray : rays)
        {
            // As the single-hit binding does: a fresh result array, the first hit taken.
            std::vector<RaycastHit2D> found;
            Physics2D::Raycast(Vector2f(ray.origin.x, ray.origin.y), Vector2f(ray.direction.x, ray.direction.y),
                               kRayLength, filter, found, 1);
            hits += !found.empty();
        }
        benchmark::DoNotOptimize(hits);
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectHighLevel(*it);
    CleanupModule(PlayerModule::Physics2D);
}
BENCHMARK(BindingsPathRaycasts)->Unit(benchmark::kMillisecond);

// Static colliders added one by one and removed in the order they came, as a script building a
// level and a level unloading do: 1,000 and 10,000 unit boxes on a 100-wide grid, one step
// between. Each collider costs the same however many there are, so ten times the colliders take
// about ten times as long.
void StaticCollidersAddedAndRemoved(benchmark::State& state)
{
    RegisterClassesOnce();
    const FixedStepTime time;
    SetupModule(PlayerModule::Physics2D);
    DestroyPhysics2DWorld();
    CreatePhysics2DWorld();
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        std::vector<Kavri::GameObject*> objects;
        objects.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            AddComponentsByNames(MakeObject(b2Vec2(float(i % 100) * 2, float(i / 100) * 2), objects), "BoxCollider2D",
                                 nullptr);
        Physics2DFixedUpdateHook();
        for (Kavri::GameObject* object : objects)
            DestroyObjectHighLevel(object);
    }
    state.SetItemsProcessed(state.iterations() * count);
    CleanupModule(PlayerModule::Physics2D);
}
BENCHMARK(StaticCollidersAddedAndRemoved)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

BENCHMARK_MAIN();

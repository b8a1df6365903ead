#include "External/PhysicsKit/KitScene.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitJoint.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitSceneShapes.h"
#include "External/PhysicsKit/KitShape.h"

namespace PhysicsKit
{
namespace
{
// Asks the scene's filter shader whether two actors may touch at all: when every pair of their
// simulation shapes is suppressed the library never looks at the pair.
class FilteringDispatcher : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        if (!btCollisionDispatcher::needsCollision(body0, body1))
            return false;
        auto* a = static_cast<const RigidActor*>(body0->getUserPointer());
        auto* b = static_cast<const RigidActor*>(body1->getUserPointer());
        if (a == nullptr || b == nullptr || a->getScene() == nullptr)
            return true;
        return ActorsMayTouch(*a->getScene(), *a, *b);
    }

private:
    static bool ActorsMayTouch(const Scene& scene, const RigidActor& a, const RigidActor& b)
    {
        Shape* shapesA[16];
        Shape* shapesB[16];
        uint32_t countA = a.getShapes(shapesA, 16), countB = b.getShapes(shapesB, 16);
        if (a.getNbShapes() > 16 || b.getNbShapes() > 16)
            return true; // many shapes: the per-shape test of the compound decides
        for (uint32_t i = 0; i < countA; ++i)
            for (uint32_t j = 0; j < countB; ++j)
            {
                if ((shapesA[i]->getFlags() & kShapeSimulation) == 0 ||
                    (shapesB[j]->getFlags() & kShapeSimulation) == 0)
                    continue;
                uint32_t pairFlags = 0;
                if (scene.RunFilterShader(*shapesA[i], *shapesB[j], pairFlags) == kFilterDefault)
                    return true;
            }
        return false;
    }
};
} // namespace

// The simulation library's world and the parts it is made of; queries and trigger tests run in
// the same world.
struct SceneWorld
{
    // Pools of 256 contact manifolds and pair algorithms instead of the library's 4,096: a scene
    // that needs more takes them from the heap, and making a scene (every load of the physics
    // settings) no longer fills megabytes of pool it may never use.
    static btDefaultCollisionConstructionInfo PoolSizes()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    FilteringDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

Scene::Scene(Physics& physics, const SceneDesc& desc)
    : m_Physics(&physics), m_World(KitNew<SceneWorld>("SceneWorld")), m_Gravity(desc.gravity),
      m_BounceThreshold(desc.bounceThresholdVelocity), m_Flags(desc.flags),
      m_Step(
          desc.cpuDispatcher, "Scene Step", [](void* scene) { static_cast<Scene*>(scene)->RunStep(); }, this),
      m_FilterShader(desc.filterShader), m_EventCallback(desc.simulationEventCallback), m_Reports(CreateSceneReports())
{
    m_World->world.setGravity(ToLibrary(m_Gravity));
    m_World->world.getSolverInfo().m_numIterations = 4;
}

Scene::~Scene()
{
    DestroySceneReports(m_Reports);
    KitDelete(m_World);
}

btDiscreteDynamicsWorld* Scene::getLibraryWorld() const { return &m_World->world; }

void Scene::BroadphaseChanged() { m_BroadphaseChanged = true; }

namespace
{
constexpr int kBottomUpGroupLeaves = 4;
}

void Scene::ProxyInserted()
{
    BroadphaseChanged();
    // The library inserts each proxy into its tree where it fits best at that moment, so a scene
    // loading a row of bodies builds a chain as deep as the row and every insert and bounds update
    // walks it (loading N bodies costs N^2). Between steps the tree is rebuilt once the inserts
    // since the last rebuild reach the square root of 16 times its size: the walks stay shallow
    // and the rebuilds, each N log N, come often enough to cost about as much as the inserts.
    // (Removals make no tree deeper.)
    ++m_InsertsSinceRebuild;
    const uint64_t leaves = static_cast<uint64_t>(m_World->broadphase.m_sets[0].m_leaves) +
                            static_cast<uint64_t>(m_World->broadphase.m_sets[1].m_leaves);
    if (m_InsertsSinceRebuild >= kMinimumInsertsBeforeRebuild &&
        uint64_t(m_InsertsSinceRebuild) * m_InsertsSinceRebuild >= 16 * leaves)
    {
        // Top-down all the way to small groups: the library's default finishes groups of up to 128
        // leaves bottom-up, which costs more than the deep walks it saves.
        for (btDbvt& tree : m_World->broadphase.m_sets)
            tree.optimizeTopDown(kBottomUpGroupLeaves);
        m_InsertsSinceRebuild = 0;
    }
}

uint32_t Scene::RunFilterShader(const Shape& a, const Shape& b, uint32_t& pairFlags) const
{
    pairFlags = kPairSolveContact | kPairDetectDiscreteContact;
    if (m_FilterShader == nullptr)
        return kFilterDefault;
    uint32_t attributesA = (a.getFlags() & kShapeTrigger) != 0 ? uint32_t(kFilterObjectTrigger) : 0u;
    uint32_t attributesB = (b.getFlags() & kShapeTrigger) != 0 ? uint32_t(kFilterObjectTrigger) : 0u;
    pairFlags = 0;
    return m_FilterShader(attributesA, a.getSimulationFilterData(), attributesB, b.getSimulationFilterData(), pairFlags,
                          nullptr, 0);
}

void Scene::resetFiltering(RigidActor& actor)
{
    if (m_Step.IsRunning())
        return KIT_REPORT(kErrorInvalidOperation, "Scene::resetFiltering: not allowed while the scene simulates");
    if (actor.getScene() != this)
        return KIT_REPORT(kErrorInvalidParameter, "Scene::resetFiltering: the actor is not in this scene");
    ShapesChangedBeforeStep(actor);
    actor.WakeUpInternal();
}

void Scene::ShapesChangedBeforeStep(RigidActor& actor)
{
    if (actor.m_StaleIndex != RigidActor::kNotStale)
        return;
    actor.m_StaleIndex = static_cast<uint32_t>(m_StaleActors.size());
    m_StaleActors.push_back(&actor);
}

namespace
{
// Drops the contact algorithm of every pair that has an actor with changed shapes on either side.
struct DropStalePairAlgorithms : btOverlapCallback
{
    explicit DropStalePairAlgorithms(btDispatcher& dispatcher) : m_Dispatcher(dispatcher) {}
    static bool IsStale(const btBroadphaseProxy* proxy)
    {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != nullptr && object->getUserIndex() == kWorldActorBody &&
               static_cast<const RigidActor*>(object->getUserPointer())->m_StaleIndex != RigidActor::kNotStale;
    }
    bool processOverlap(btBroadphasePair& pair) override
    {
        if (pair.m_algorithm != nullptr && (IsStale(pair.m_pProxy0) || IsStale(pair.m_pProxy1)))
        {
            pair.m_algorithm->~btCollisionAlgorithm();
            m_Dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return false; // keep the pair
    }
    btDispatcher& m_Dispatcher;
};
} // namespace

void Scene::DropStaleAlgorithms()
{
    if (m_StaleActors.empty())
        return;
    DropStalePairAlgorithms drop(m_World->dispatcher);
    m_World->broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &m_World->dispatcher);
    for (RigidActor* actor : m_StaleActors)
        actor->m_StaleIndex = RigidActor::kNotStale;
    m_StaleActors.clear();
}

void Scene::release()
{
    if (m_Step.IsRunning())
        return KIT_REPORT(kErrorInvalidOperation, "Scene::release: not allowed while the scene simulates");
    while (!m_Actors.empty())
        removeActor(*m_Actors.back(), false);
    KitDelete(this);
}

void Scene::addActor(RigidActor& actor)
{
    if (m_Step.IsRunning())
        return KIT_REPORT(kErrorInvalidOperation, "Scene::addActor: not allowed while the scene simulates");
    if (actor.getScene() != nullptr)
        return KIT_REPORT(kErrorInvalidOperation, "Scene::addActor: the actor is in a scene already");
    btRigidBody* body = actor.getLibraryBody();
    body->setUserIndex(kWorldActorBody);
    m_World->world.addRigidBody(body);
    ProxyInserted();
    actor.SetScene(this);
    actor.SetSceneIndex(static_cast<uint32_t>(m_Actors.size()));
    actor.SyncQueryObjects();
    m_Actors.push_back(&actor);
    if ((actor.getActorFlags() & kActorDisableGravity) != 0)
        body->setGravity(btVector3(0, 0, 0));
    actor.ShapesChanged();
    actor.WakeUpInternal();
    for (Joint* joint : actor.GetJoints())
        joint->Attach();
}

void Scene::AddJoint(Joint& joint) { m_Joints.push_back(&joint); }

void Scene::RemoveJoint(Joint& joint)
{
    auto found = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    if (found != m_Joints.end())
    {
        *found = m_Joints.back();
        m_Joints.pop_back();
    }
    m_BrokenJoints.erase(std::remove(m_BrokenJoints.begin(), m_BrokenJoints.end(), &joint), m_BrokenJoints.end());
}

namespace
{
// Wakes the dynamic actors whose bounds touch the given bounds (found through the broad phase).
struct WakeTouchingActors : btBroadphaseAabbCallback
{
    explicit WakeTouchingActors(const RigidActor& leaving) : m_Leaving(leaving) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* actor = object != nullptr && object->getUserIndex() == kWorldActorBody
                          ? static_cast<RigidActor*>(object->getUserPointer())
                          : nullptr;
        if (actor != nullptr && actor != &m_Leaving && actor->getType() == ActorType::kRigidDynamic)
            actor->WakeUpInternal();
        return true;
    }
    const RigidActor& m_Leaving;
};
} // namespace

void Scene::removeActor(RigidActor& actor, bool wakeOnLostTouch)
{
    if (m_Step.IsRunning())
        return KIT_REPORT(kErrorInvalidOperation, "Scene::removeActor: not allowed while the scene simulates");
    uint32_t index = actor.GetSceneIndex();
    if (actor.getScene() != this || index >= m_Actors.size() || m_Actors[index] != &actor)
        return KIT_REPORT(kErrorInvalidParameter, "Scene::removeActor: the actor is not in this scene");
    if (wakeOnLostTouch)
    {
        btVector3 low, high;
        actor.getLibraryBody()->getAabb(low, high);
        WakeTouchingActors wake(actor);
        m_World->broadphase.aabbTest(low, high, wake);
    }
    for (Joint* joint : actor.GetJoints())
        joint->Detach();
    // Leaving the world drops the actor's pairs with their algorithms.
    if (actor.m_StaleIndex != RigidActor::kNotStale)
    {
        RigidActor* last = m_StaleActors.back();
        m_StaleActors[actor.m_StaleIndex] = last;
        last->m_StaleIndex = actor.m_StaleIndex;
        m_StaleActors.pop_back();
        actor.m_StaleIndex = RigidActor::kNotStale;
    }
    m_World->world.removeRigidBody(actor.getLibraryBody());
    BroadphaseChanged();
    actor.RemoveQueryObjects();
    m_Actors[index] = m_Actors.back();
    m_Actors[index]->SetSceneIndex(index);
    m_Actors.pop_back();
    actor.SetScene(nullptr);
}

static bool MatchesTypeFlags(const RigidActor& actor, uint32_t typeFlags)
{
    uint32_t flag = actor.getType() == ActorType::kRigidDynamic ? kActorTypeRigidDynamic : kActorTypeRigidStatic;
    return (typeFlags & flag) != 0;
}

uint32_t Scene::getNbActors(uint32_t typeFlags) const
{
    return static_cast<uint32_t>(std::count_if(m_Actors.begin(), m_Actors.end(),
                                               [typeFlags](RigidActor* a) { return MatchesTypeFlags(*a, typeFlags); }));
}

uint32_t Scene::getActors(uint32_t typeFlags, RigidActor** buffer, uint32_t bufferSize, uint32_t start) const
{
    uint32_t index = 0, written = 0;
    for (RigidActor* actor : m_Actors)
    {
        if (!MatchesTypeFlags(*actor, typeFlags))
            continue;
        if (index++ >= start && written < bufferSize)
            buffer[written++] = actor;
    }
    return written;
}

void Scene::setGravity(const Vec3& gravity)
{
    if (!IsFinite(gravity))
        return KIT_REPORT(kErrorInvalidParameter, "Scene::setGravity: gravity is not finite");
    m_Gravity = gravity;
    m_World->world.setGravity(ToLibrary(gravity));
    // The library gives the new gravity only to awake bodies; sleeping ones need it too.
    for (RigidActor* actor : m_Actors)
        if ((actor->getActorFlags() & kActorDisableGravity) == 0)
            actor->getLibraryBody()->setGravity(ToLibrary(gravity));
}

void Scene::setBounceThresholdVelocity(float velocity)
{
    if (!std::isfinite(velocity) || velocity < 0)
        return KIT_REPORT(kErrorInvalidParameter, "Scene::setBounceThresholdVelocity: invalid value %f", velocity);
    m_BounceThreshold = velocity;
}

bool Scene::simulate(float dt, LightCpuTask* completion) { return m_Step.Start("Scene::simulate", dt, completion); }

bool Scene::fetchResults(bool block)
{
    const bool wasRunning = m_Step.IsRunning();
    if (!m_Step.Finish(block))
        return false;
    if (wasRunning)
        DeliverReports();
    return true;
}

void Scene::RunStep()
{
    float dt = m_Step.GetDt();
    // The solver runs as many iterations as the most demanding awake actor asks for.
    uint32_t iterations = 1;
    for (RigidActor* actor : m_Actors)
    {
        if (actor->getType() != ActorType::kRigidDynamic)
            continue;
        auto* dynamic = static_cast<RigidDynamic*>(actor);
        dynamic->BeforeStep(dt);
        if (!dynamic->isSleeping())
        {
            uint32_t position, velocity;
            dynamic->getSolverIterationCounts(position, velocity);
            iterations = std::max(iterations, position);
        }
    }
    for (Joint* joint : m_Joints)
        joint->BeforeStep();
    m_World->world.getSolverInfo().m_numIterations = static_cast<int>(iterations);
    DropStaleAlgorithms();
    m_World->world.stepSimulation(dt, 0, dt);
    for (Joint* joint : m_Joints)
        if ((joint->getConstraintFlags() & kConstraintBroken) == 0 && joint->AfterStep())
            m_BrokenJoints.push_back(joint);
    for (RigidActor* actor : m_Actors)
        if (actor->getType() == ActorType::kRigidDynamic)
        {
            static_cast<RigidDynamic*>(actor)->AfterStep(dt);
            actor->SyncQueryObjects();
        }
    if (m_BroadphaseChanged)
    {
        m_BroadphaseChanged = false;
        m_InsertsSinceRebuild = 0;
        m_World->broadphase.optimize();
    }
    GatherReports();
}

} // namespace PhysicsKit

#pragma once
// A scene: the actors simulated together under one gravity. simulate starts a step as a task on
// the scene's dispatcher and returns; the step's tasks run wherever the host runs them; the
// host's completion task runs after them; fetchResults ends the step. Between simulate and
// fetchResults nothing of the scene may be changed.
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitFilter.h"
#include "External/PhysicsKit/KitSceneStep.h"
#include "External/PhysicsKit/KitTypes.h"

class btDiscreteDynamicsWorld;

namespace PhysicsKit
{
class RigidActor;
class Joint;
class HitCallback;
class QueryFilterCallback;
struct QueryFilterData;
struct QueryHit;
class Physics;
class Shape;
struct SceneWorld;
struct SceneReports;

enum SceneFlag : uint32_t
{
    kSceneEnableCCD = 4,
    kSceneAdaptiveForce = 16,
};

// Which actors getActors lists.
enum ActorTypeFlag : uint32_t
{
    kActorTypeRigidStatic = 1,
    kActorTypeRigidDynamic = 2,
};

struct SceneDesc
{
    TolerancesScale scale;
    Vec3 gravity;
    CpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = 0;
    float bounceThresholdVelocity = 2;
    // Decides which shape pairs touch and what they report; without one every pair touches and
    // reports nothing.
    FilterShader filterShader = nullptr;
    SimulationEventCallback* simulationEventCallback = nullptr;
};

class Scene
{
public:
    // An actor belongs to at most one scene; adding it to another is refused (reported).
    void addActor(RigidActor& actor);
    void removeActor(RigidActor& actor, bool wakeOnLostTouch = true);
    uint32_t getNbActors(uint32_t typeFlags) const;
    uint32_t getActors(uint32_t typeFlags, RigidActor** buffer, uint32_t bufferSize, uint32_t start = 0) const;

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const { return m_Gravity; }
    // Contacts closing slower than this do not bounce.
    void setBounceThresholdVelocity(float velocity);
    float getBounceThresholdVelocity() const { return m_BounceThreshold; }
    uint32_t getFlags() const { return m_Flags; }
    TaskManager& getTaskManager() { return m_Step.GetTaskManager(); }
    // The time step of the step running or run last (0 before the first).
    float getStepTime() const { return m_Step.GetDt(); }

    // Starts a step of dt seconds (dt > 0 and finite, else refused and reported with false).
    // completion, when given, runs after the step's tasks.
    bool simulate(float dt, LightCpuTask* completion = nullptr);
    // Ends the step: true once it has; with block the call waits for it.
    bool fetchResults(bool block);
    bool isSimulating() const { return m_Step.IsRunning(); }

    // Receives the step's contact and trigger reports while fetchResults runs.
    void setSimulationEventCallback(SimulationEventCallback* callback) { m_EventCallback = callback; }
    SimulationEventCallback* getSimulationEventCallback() const { return m_EventCallback; }
    // Asks the filter shader again about every pair of the actor's shapes, dropping their
    // contacts; a pair the shader now suppresses stops touching in the next step.
    void resetFiltering(RigidActor& actor);

    // Queries (KitQuery.h): false when they found no blocking hit; touches go to the callback.
    // Directions are of unit length; refused (reported) otherwise or for distances below 0.
    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback& hits, uint32_t hitFlags,
                 const QueryFilterData& filterData, QueryFilterCallback* filter) const;
    // Moves a box, sphere, capsule or convex mesh geometry from pose along the direction.
    bool sweep(const Geometry& geometry, const Transform& pose, const Vec3& unitDirection, float distance,
               HitCallback& hits, uint32_t hitFlags, const QueryFilterData& filterData,
               QueryFilterCallback* filter) const;
    // The shapes that overlap the geometry at pose (as touches, or one block with kQueryAnyHit).
    bool overlap(const Geometry& geometry, const Transform& pose, HitCallback& hits, const QueryFilterData& filterData,
                 QueryFilterCallback* filter) const;
    // Moves every shape of the actor along the direction; the actor's own shapes are never hit.
    bool sweepActor(const RigidActor& actor, const Vec3& unitDirection, float distance, HitCallback& hits,
                    uint32_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filter) const;
    // One ray against one shape of this scene, whatever its flags.
    bool raycastShape(const Shape& shape, const Vec3& origin, const Vec3& unitDirection, float distance,
                      QueryHit& hit) const;

    void release();

    // Internal to the kit.
    void RunStep();
    // The one world of the scene: the simulation, the queries and the trigger tests
    // (KitSceneShapes.h).
    btDiscreteDynamicsWorld* getLibraryWorld() const;
    // An object came into the world or left it: the next step rebuilds the broadphase tree.
    void BroadphaseChanged();
    // An object came into the world: BroadphaseChanged, and between steps the tree is rebuilt
    // when the inserts since the last rebuild would make its walks deep.
    void ProxyInserted();
    // The actor's shapes changed: its pairs' contact algorithms are dropped before the next step.
    // One pass over the pair cache serves every change since the last step, so loading N bodies
    // (each changing its shapes and mass several times) costs one pass, not one per change.
    void ShapesChangedBeforeStep(RigidActor& actor);
    // The shader's answer for two shapes (kFilterDefault without a shader); fills the pair flags.
    uint32_t RunFilterShader(const Shape& a, const Shape& b, uint32_t& pairFlags) const;
    // Forgets the shape's touching pairs (it is going away or leaving the scene).
    void ForgetShape(const Shape& shape);
    // The joints acting in this scene (Joint::Attach and Joint::Detach keep the list).
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    uint32_t getNbJoints() const { return static_cast<uint32_t>(m_Joints.size()); }

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class Physics;
    Scene(Physics& physics, const SceneDesc& desc);
    ~Scene();

    Physics* m_Physics;
    SceneWorld* m_World;
    KitArray<RigidActor*> m_Actors;
    KitArray<Joint*> m_Joints;
    KitArray<Joint*> m_BrokenJoints; // broken in the last step, reported at the fetch
    Vec3 m_Gravity;
    float m_BounceThreshold;
    uint32_t m_Flags;
    // The step in flight; its task, the first of each simulate, runs RunStep.
    SceneStep m_Step;
    FilterShader m_FilterShader;
    SimulationEventCallback* m_EventCallback;
    SceneReports* m_Reports;
    // Objects came into the world or left it since the last step: the step ends by rebuilding the
    // broadphase tree top-down (the library inserts proxies one by one, a row of colliders making
    // a deep tree that slows every query). Only changes set it and only steps act on it, never
    // queries, so the tree (and with it the order of the simulation's pairs) does not depend on
    // what was asked.
    bool m_BroadphaseChanged = false;
    // Objects that came into the world since the tree was last rebuilt (ProxyInserted).
    static constexpr uint32_t kMinimumInsertsBeforeRebuild = 64;
    uint32_t m_InsertsSinceRebuild = 0;
    // Actors whose shapes changed since the last step (each knows its place: m_StaleIndex).
    KitArray<RigidActor*> m_StaleActors;
    void DropStaleAlgorithms();
    void GatherReports();
    void DeliverReports();
};
} // namespace PhysicsKit

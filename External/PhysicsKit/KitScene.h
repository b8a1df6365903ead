#pragma once
// A scene: the actors simulated together under one gravity. simulate starts a step as a task on
// the scene's dispatcher and returns; the step's tasks run wherever the host runs them; the
// host's completion task runs after them; fetchResults ends the step. Between simulate and
// fetchResults nothing of the scene may be changed.
#include <atomic>
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitTasks.h"
#include "External/PhysicsKit/KitTypes.h"

class btDiscreteDynamicsWorld;

namespace PhysicsKit
{
class RigidActor;
class Physics;
struct SceneWorld;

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
    TaskManager& getTaskManager() { return m_TaskManager; }

    // Starts a step of dt seconds (dt > 0 and finite, else refused and reported with false).
    // completion, when given, runs after the step's tasks.
    bool simulate(float dt, LightCpuTask* completion = nullptr);
    // Ends the step: true once it has; with block the call waits for it.
    bool fetchResults(bool block);
    bool isSimulating() const { return m_Simulating; }

    void release();

    // Internal to the kit.
    void RunStep();
    btDiscreteDynamicsWorld* getLibraryWorld() const;

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class Physics;
    Scene(Physics& physics, const SceneDesc& desc);
    ~Scene();

    // The step of the scene, the first task of each simulate.
    class StepTask : public LightCpuTask
    {
    public:
        explicit StepTask(Scene& scene) : m_Scene(scene) {}
        void run() override;
        void release() override;
        const char* getName() const override { return "Scene Step"; }

    private:
        Scene& m_Scene;
    };

    Physics* m_Physics;
    SceneWorld* m_World;
    KitArray<RigidActor*> m_Actors;
    Vec3 m_Gravity;
    float m_BounceThreshold;
    uint32_t m_Flags;
    TaskManager m_TaskManager;
    StepTask m_StepTask;
    float m_StepDt = 0;
    bool m_Simulating = false;
    std::atomic<bool> m_StepDone{false};
};
} // namespace PhysicsKit

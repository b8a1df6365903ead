#pragma once
// Rigid actors: a static actor never moves by simulation; a dynamic actor has mass properties,
// velocities, damping, forces, a kinematic mode with targets, and sleeps when its
// mass-normalised kinetic energy stays below its sleep threshold for kWakeCounterReset seconds.
//
// A dynamic actor's pose is that of the actor, not of its centre of mass: the centre-of-mass
// local pose places the mass frame (centre and principal axes) relative to the actor.
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitTypes.h"

class btRigidBody;
class btCompoundShape;

namespace PhysicsKit
{
class Material;
class Scene;
class Shape;
class Physics;
class Joint;

// Seconds of low energy before an actor falls asleep; also what waking gives it.
constexpr float kWakeCounterReset = 0.4f;

class RigidActor
{
public:
    virtual ActorType getType() const = 0;
    Transform getGlobalPose() const;
    // Refuses (reports) a non-finite pose or a rotation that is not of unit length.
    void setGlobalPose(const Transform& pose, bool autowake = true);
    // A new shape of the flags; null (reported) for an invalid geometry.
    Shape* createShape(const Geometry& geometry, Material& material, uint32_t flags);
    // Detaches and frees the shape; the actor's touching neighbours wake.
    void detachShape(Shape& shape);
    uint32_t getNbShapes() const { return static_cast<uint32_t>(m_Shapes.size()); }
    uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t start = 0) const;
    void setActorFlag(ActorFlag flag, bool value);
    uint32_t getActorFlags() const { return m_ActorFlags; }
    Scene* getScene() const { return m_Scene; }
    // The world bounds of a shape of this actor, grown by inflation times its contact offset.
    void getWorldBounds(const Shape& shape, Vec3& minimum, Vec3& maximum, float inflation = 1.0f) const;
    // Removes the actor from its scene and frees it with its shapes.
    void release();

    void* userData = nullptr;

    // Internal to the kit.
    btRigidBody* getLibraryBody() const { return m_Body; }
    // Rebuilds the body's collision shape from the simulation shapes and moves its bounds. The
    // contact algorithms its pairs hold were made for the old shape: the scene drops them before
    // its next step (Scene::ShapesChangedBeforeStep), all changed actors in one pass.
    void ShapesChanged();
    // The actor's place in its scene's list of actors with changed shapes; kNotStale outside it.
    static constexpr uint32_t kNotStale = ~0u;
    uint32_t m_StaleIndex = kNotStale;
    // Brings the body's bounds in the scene's world up to date and places the shapes' objects
    // (KitSceneShapes.h) at the actor's pose, making the missing ones.
    void SyncQueryObjects();
    void RemoveQueryObjects();
    void SetScene(Scene* scene) { m_Scene = scene; }
    // The actor's place in its scene's list.
    uint32_t GetSceneIndex() const { return m_SceneIndex; }
    void SetSceneIndex(uint32_t index) { m_SceneIndex = index; }
    virtual void WakeUpInternal() {}
    // The joints that name this actor (they follow it in and out of scenes).
    void AddJoint(Joint& joint) { m_Joints.push_back(&joint); }
    void RemoveJoint(Joint& joint);
    const KitArray<Joint*>& GetJoints() const { return m_Joints; }

protected:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class Physics;
    RigidActor(const Transform& pose, bool dynamic);
    virtual ~RigidActor();
    // The pose of the mass frame relative to the actor (identity for static actors).
    virtual Transform getMassFrame() const { return Transform(); }

    btRigidBody* m_Body = nullptr;
    btCompoundShape* m_Compound = nullptr;
    KitArray<Shape*> m_Shapes;
    KitArray<Joint*> m_Joints;
    Scene* m_Scene = nullptr;
    uint32_t m_SceneIndex = 0;
    uint32_t m_ActorFlags = 0;
};

class RigidStatic : public RigidActor
{
public:
    ActorType getType() const override { return ActorType::kRigidStatic; }

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class Physics;
    explicit RigidStatic(const Transform& pose) : RigidActor(pose, false) {}
};

class RigidDynamic : public RigidActor
{
public:
    ActorType getType() const override { return ActorType::kRigidDynamic; }

    // Mass properties. A mass that is negative or not finite is refused (reported); 0 means an
    // infinite mass. A tensor component that is negative or not finite is refused likewise.
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    void setMassSpaceInertiaTensor(const Vec3& tensor);
    Vec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setCMassLocalPose(const Transform& pose);
    Transform getCMassLocalPose() const { return m_MassFrame; }

    // Velocities (the setters refuse non-finite values; they wake the actor when asked).
    Vec3 getLinearVelocity() const;
    Vec3 getAngularVelocity() const;
    void setLinearVelocity(const Vec3& velocity, bool autowake = true);
    void setAngularVelocity(const Vec3& velocity, bool autowake = true);
    void setLinearDamping(float damping);
    void setAngularDamping(float damping);
    float getLinearDamping() const { return m_LinearDamping; }
    float getAngularDamping() const { return m_AngularDamping; }
    void setMaxAngularVelocity(float velocity);
    float getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void setMaxDepenetrationVelocity(float velocity);
    float getMaxDepenetrationVelocity() const { return m_MaxDepenetrationVelocity; }

    // Forces at the centre of mass, in world space; refused for kinematic actors and actors
    // outside a scene.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::kForce, bool autowake = true);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::kForce, bool autowake = true);
    void clearForces();

    // Kinematic actors reach their target pose by the end of the next step.
    void setKinematicTarget(const Transform& target);
    bool getKinematicTarget(Transform& target) const;
    void setRigidBodyFlag(RigidBodyFlag flag, bool value);
    uint32_t getRigidBodyFlags() const { return m_BodyFlags; }

    // Sleeping.
    bool isSleeping() const;
    void wakeUp();
    void putToSleep();
    void setSleepThreshold(float threshold) { m_SleepThreshold = threshold; }
    float getSleepThreshold() const { return m_SleepThreshold; }
    float getWakeCounter() const { return m_WakeCounter; }

    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1);
    void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const;

    // The linear velocity when the last step began (before forces, damping and the solver).
    Vec3 getLinearVelocityBeforeStep() const { return m_LinearVelocityBeforeStep; }

    // Internal to the kit: the step's work before and after the simulation library advances.
    void BeforeStep(float dt);
    void AfterStep(float dt);
    void WakeUpInternal() override { wakeUp(); }

protected:
    Transform getMassFrame() const override { return m_MassFrame; }

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class Physics;
    explicit RigidDynamic(const Transform& pose);
    void ApplyMassToBody();
    // The speed and reach limits (KitDynamicReach.cpp): before a step the velocity the step will
    // give (the present one plus what the pending forces add over dt) is clamped to
    // kMaxLinearSpeed; after it a body that went beyond kMaxCoordinate is put back on the limit
    // and stopped. Each reports what it changed.
    void LimitLinearSpeed(float dt);
    void StopAtReach();

    float m_Mass = 1;
    Vec3 m_Inertia = Vec3(1, 1, 1);
    Transform m_MassFrame;
    float m_LinearDamping = 0;
    float m_AngularDamping = 0.05f;
    float m_MaxAngularVelocity = 7;
    float m_MaxDepenetrationVelocity = 1.0e10f;
    float m_SleepThreshold = 0.005f;
    Vec3 m_LinearVelocityBeforeStep = Vec3(0, 0, 0);
    float m_WakeCounter = kWakeCounterReset;
    uint32_t m_BodyFlags = 0;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    bool m_HasTarget = false;
    Transform m_Target;
};
} // namespace PhysicsKit

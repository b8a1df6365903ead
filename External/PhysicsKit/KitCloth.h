#pragma once
// Cloth: a position-based particle solver of the kit's own. A fabric is cooked once from a
// triangle mesh (its distance constraints sorted into vertical, horizontal, bending and shearing
// phases, and tethers from every free particle to its nearest fixed one); a cloth is the fabric's
// particles in the frame of the cloth's pose, simulated in a cloth scene. Particles of inverse
// weight 0 move only when the host sets them or through their motion constraints.
//
// Everything a cloth holds (particles, constraints, collision spheres) is in the frame of its
// pose; gravity and the external acceleration are given in world space.
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitSceneStep.h"
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class Cloth;
class ClothScene;

enum ClothFabricPhaseType : uint32_t
{
    kClothPhaseInvalid = 0,
    kClothPhaseVertical = 1,
    kClothPhaseHorizontal = 2,
    kClothPhaseBending = 3,
    kClothPhaseShearing = 4,
    kClothPhaseCount = 5
};

enum ClothFlag : uint32_t
{
    kClothSweptContact = 4,
};

enum ClothDataFlag : uint32_t
{
    kClothDataReadable = 1,
    kClothDataWritable = 2,
};

struct ClothParticle
{
    Vec3 pos;
    float invWeight = 0;
    ClothParticle() = default;
    ClothParticle(const Vec3& p, float w) : pos(p), invWeight(w) {}
};

// A sphere: a motion constraint keeps its particle inside, a separation constraint outside, a
// collision sphere keeps every particle outside.
struct ClothSphere
{
    Vec3 pos;
    float radius = 0;
    ClothSphere() = default;
    ClothSphere(const Vec3& p, float r) : pos(p), radius(r) {}
};

// Stiffness is the part of a constraint's error corrected in one solver iteration (0 to 1);
// lengths between rest x compressionLimit and rest x stretchLimit are not corrected.
struct ClothStretchConfig
{
    float stiffness = 1;
    float compressionLimit = 1;
    float stretchLimit = 1;
};

// A tether pulls its particle back towards its anchor once it is farther than its length x
// stretchLimit; stiffness 0 switches tethers off.
struct ClothTetherConfig
{
    float stiffness = 1;
    float stretchLimit = 1;
};

// The cooking input: points with their inverse masses (0: fixed) and 16-bit triangles.
struct ClothMeshDesc
{
    const void* points = nullptr;
    uint32_t pointStride = 16;
    uint32_t pointCount = 0;
    const void* invMasses = nullptr;
    uint32_t invMassStride = 16;
    const uint16_t* triangles = nullptr;
    uint32_t triangleStride = 6;
    uint32_t triangleCount = 0;
};

class ClothFabric
{
public:
    struct Constraint
    {
        uint16_t a, b;
        float restLength;
    };
    struct Tether
    {
        uint16_t anchor;
        float length;
    };

    uint32_t getNbParticles() const { return m_ParticleCount; }
    const KitArray<Constraint>& GetPhase(ClothFabricPhaseType type) const { return m_Phases[type]; }
    // One per particle (anchor 0xFFFF: none), empty when the mesh has no fixed particle.
    const KitArray<Tether>& GetTethers() const { return m_Tethers; }
    void release();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend ClothFabric* ClothFabricCreate(const ClothMeshDesc&, const Vec3&, bool);
    ClothFabric() = default;
    uint32_t m_ParticleCount = 0;
    KitArray<Constraint> m_Phases[kClothPhaseCount];
    KitArray<Tether> m_Tethers;
};

// Cooks a fabric; edges are vertical when they lie closer than 45 degrees to the gravity
// direction, horizontal otherwise (square cells' diagonals included); the two far corners of every pair of triangles
// sharing an edge make a bending constraint. Geodesic tethers measure along the mesh's edges, others straight. Null
// (reported) for an empty mesh, more than 65536 points or an index out of range.
ClothFabric* ClothFabricCreate(const ClothMeshDesc& desc, const Vec3& gravityDirection, bool geodesicTethers);

// The particle data between lockParticleData and unlock.
struct ClothParticleData
{
    ClothParticle* particles = nullptr;
    ClothParticle* previousParticles = nullptr;
    void unlock();
    Cloth* owner = nullptr;
};

class Cloth
{
public:
    ClothFabric* getFabric() const { return m_Fabric; }
    uint32_t getNbParticles() const { return static_cast<uint32_t>(m_Current.size()); }
    ClothScene* getScene() const { return m_Scene; }

    // Poses: setGlobalPose moves the frame at once (the particles go with it, no inertia);
    // setTargetPose is where the frame arrives at the end of the next step, its motion felt by
    // the particles as inertia (scaled by the inertia scales).
    void setGlobalPose(const Transform& pose);
    Transform getGlobalPose() const { return m_Pose; }
    void setTargetPose(const Transform& pose);
    // Forgets the pending frame motion, so the next step starts from the current pose.
    void clearInterpolation();

    // Null when the data is locked already; readable data is read in place.
    ClothParticleData* lockParticleData(uint32_t flags);
    // Current and (optionally) previous particles, getNbParticles() of each.
    void setParticles(const ClothParticle* current, const ClothParticle* previous);

    // One per particle, or null to remove them.
    void setMotionConstraints(const ClothSphere* constraints);
    bool getMotionConstraints(ClothSphere* buffer) const;
    uint32_t getNbMotionConstraints() const { return static_cast<uint32_t>(m_Motion.size()); }
    void setSeparationConstraints(const ClothSphere* constraints);
    bool getSeparationConstraints(ClothSphere* buffer) const;
    uint32_t getNbSeparationConstraints() const { return static_cast<uint32_t>(m_Separation.size()); }

    // Collision spheres replace the previous ones; capsules join two sphere indices (tapered
    // between the two radii); a capsule naming a sphere beyond the list is skipped.
    void setCollisionSpheres(const ClothSphere* spheres, uint32_t count);
    uint32_t getNbCollisionSpheres() const { return static_cast<uint32_t>(m_Spheres.size()); }
    const ClothSphere* getCollisionSpheres() const { return m_Spheres.data(); }
    void addCollisionCapsule(uint32_t first, uint32_t second);
    void clearCollisionCapsules() { m_Capsules.clear(); }
    uint32_t getNbCollisionCapsules() const { return static_cast<uint32_t>(m_Capsules.size() / 2); }

    // Virtual particles: each set of four indices names three particles and a weight triple;
    // the weighted point collides as a particle would and moves its three particles.
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights);
    uint32_t getNbVirtualParticles() const { return static_cast<uint32_t>(m_VirtualIndices.size() / 4); }

    void setStretchConfig(ClothFabricPhaseType type, const ClothStretchConfig& config);
    ClothStretchConfig getStretchConfig(ClothFabricPhaseType type) const;
    void setTetherConfig(const ClothTetherConfig& config) { m_Tether = config; }
    ClothTetherConfig getTetherConfig() const { return m_Tether; }

    // The part of the velocity lost per second, per axis (0 to 1).
    void setDampingCoefficient(const Vec3& damping) { m_Damping = damping; }
    Vec3 getDampingCoefficient() const { return m_Damping; }
    // The part of a colliding particle's sliding motion taken away (0 to 1).
    void setFrictionCoefficient(float friction) { m_Friction = friction; }
    float getFrictionCoefficient() const { return m_Friction; }
    // Stored only: colliders are never moved by the cloth.
    void setCollisionMassScale(float scale) { m_CollisionMassScale = scale; }
    float getCollisionMassScale() const { return m_CollisionMassScale; }
    void setLinearInertiaScale(const Vec3& scale) { m_LinearInertia = scale; }
    Vec3 getLinearInertiaScale() const { return m_LinearInertia; }
    void setAngularInertiaScale(const Vec3& scale) { m_AngularInertia = scale; }
    Vec3 getAngularInertiaScale() const { return m_AngularInertia; }
    void setClothFlag(ClothFlag flag, bool value);
    uint32_t getClothFlags() const { return m_Flags; }
    // Solver iterations per second (at least one iteration per step); refused when not positive.
    void setSolverFrequency(float frequency);
    float getSolverFrequency() const { return m_SolverFrequency; }
    void setSleepLinearVelocity(float velocity) { m_SleepVelocity = velocity; }
    float getSleepLinearVelocity() const { return m_SleepVelocity; }
    void setActorFlag(ActorFlag flag, bool value);
    uint32_t getActorFlags() const { return m_ActorFlags; }
    // World-space acceleration added to gravity for every free particle.
    void setExternalAcceleration(const Vec3& acceleration) { m_ExternalAcceleration = acceleration; }
    Vec3 getExternalAcceleration() const { return m_ExternalAcceleration; }

    bool isSleeping() const { return m_Sleeping; }
    void putToSleep() { m_Sleeping = true; }
    void wakeUp();

    // The particles' bounds in world space, scaled about their centre by inflation.
    void getWorldBounds(Vec3& minimum, Vec3& maximum, float inflation = 1.01f) const;

    void* userData = nullptr;
    // Takes the cloth out of its scene and frees it (the fabric stays).
    void release();

    // Internal to the kit: one step of dt seconds under the world gravity.
    void Step(float dt, const Vec3& gravity);
    void SetScene(ClothScene* scene) { m_Scene = scene; }
    void Unlock() { m_Locked = false; }

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend Cloth* CreateCloth(const Transform&, ClothFabric&, const ClothParticle*, uint32_t);
    Cloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles);

    void Iterate(float h, const Vec3& acceleration, float velocityScale[3]);
    void SolveDistances(const KitArray<ClothFabric::Constraint>& phase, const ClothStretchConfig& config);
    void SolveTethers();
    void SolveSpheres();
    void Collide(float h);
    bool PushOut(Vec3& point, Vec3& pushed) const;

    ClothFabric* m_Fabric;
    ClothScene* m_Scene = nullptr;
    Transform m_Pose;
    Transform m_TargetPose;
    KitArray<ClothParticle> m_Current;
    KitArray<ClothParticle> m_Previous;
    KitArray<ClothSphere> m_Motion;
    KitArray<ClothSphere> m_Separation;
    KitArray<ClothSphere> m_Spheres;
    KitArray<uint32_t> m_Capsules; // pairs of sphere indices
    KitArray<uint32_t> m_VirtualIndices;
    KitArray<Vec3> m_VirtualWeights;
    ClothStretchConfig m_Stretch[kClothPhaseCount];
    ClothTetherConfig m_Tether;
    Vec3 m_Damping;
    float m_Friction = 0;
    float m_CollisionMassScale = 0;
    Vec3 m_LinearInertia = Vec3(1, 1, 1);
    Vec3 m_AngularInertia = Vec3(1, 1, 1);
    uint32_t m_Flags = 0;
    float m_SolverFrequency = 60;
    float m_SleepVelocity = 0;
    float m_SleepTime = 0;
    uint32_t m_ActorFlags = 0;
    Vec3 m_ExternalAcceleration;
    bool m_Sleeping = false;
    bool m_Locked = false;
    ClothParticleData m_LockData;
};

// A cloth of the fabric's particle count at the pose; null (reported) when the particles are
// missing or not finite.
Cloth* CreateCloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags);

struct ClothSceneDesc
{
    Vec3 gravity = Vec3(0, -9.81f, 0);
    CpuDispatcher* cpuDispatcher = nullptr;
};

// The cloths simulated together: simulate starts a step as a task on the dispatcher (each
// awake cloth steps in it), the completion task runs after it, fetchResults ends it. Nothing of
// the scene or its cloths may change in between.
class ClothScene
{
public:
    void addActor(Cloth& cloth);
    void removeActor(Cloth& cloth);
    uint32_t getNbActors() const { return static_cast<uint32_t>(m_Cloths.size()); }
    uint32_t getActors(Cloth** buffer, uint32_t bufferSize, uint32_t start = 0) const;
    void setGravity(const Vec3& gravity) { m_Gravity = gravity; }
    Vec3 getGravity() const { return m_Gravity; }
    TaskManager& getTaskManager() { return m_Step.GetTaskManager(); }
    bool simulate(float dt, LightCpuTask* completion = nullptr);
    bool fetchResults(bool block);
    bool isSimulating() const { return m_Step.IsRunning(); }
    // Takes the cloths out (it does not free them) and frees the scene.
    void release();

    void RunStep();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend ClothScene* CreateClothScene(const ClothSceneDesc&);
    explicit ClothScene(const ClothSceneDesc& desc);

    KitArray<Cloth*> m_Cloths;
    Vec3 m_Gravity;
    // The step in flight; its task runs RunStep.
    SceneStep m_Step;
};

ClothScene* CreateClothScene(const ClothSceneDesc& desc);
} // namespace PhysicsKit

#pragma once
// PhysicsManager (class 55, manager-context slot 9): the project's 3D physics settings and the
// owner of the physics kit's process-wide objects (SDK, main scene, its two kit materials). Its
// class initialisation starts the kit; its class clean-up shuts it down. The frame's physics
// hooks (PhysicsStep.cpp) run on the manager: the pre-step, the simulation step with the pose
// write-back in depth order, and the interpolation.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Modules/RaycastHit.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

class Collider;
class PhysicMaterial;
class Ray;
class Rigidbody;
class TimeManager;
namespace PhysicsKit
{
class RigidActor;
class Physics;
class Scene;
class Material;
} // namespace PhysicsKit

// One per interpolating or extrapolating body (Rigidbody::m_InterpolationNode): its pose before
// the last step, and whether it is suspended (moved from outside the simulation since).
struct RigidbodyInterpolationNode
{
    explicit RigidbodyInterpolationNode(Rigidbody* owner) : link(this), body(owner) {}
    ListNode<RigidbodyInterpolationNode> link;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Rigidbody* body;
    uint32_t suspended = 1;
};

typedef List<ListNode<RigidbodyInterpolationNode>> RigidbodyInterpolationList;
typedef ListNode<Rigidbody> RigidbodyDepthLink;
typedef List<RigidbodyDepthLink> RigidbodyDepthBucket;

constexpr int kRigidbodyDepthBuckets = 64;

// The gravity of a new manager, and of the main scene until a manager's settings reach it.
extern const Vector3f kDefaultPhysicsGravity;

class PhysicsManager : public GlobalGameManager
{
    REGISTER_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(PhysicsManager)

public:
    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // Kit start-up and shutdown (PhysicsKitLifetime.cpp).
    static void InitializeClass();
    static void CleanupClass();
    // Run after a scene load destroyed the previous scene's objects: a scene left without any
    // actor is replaced by a fresh one (the physic materials and the manager set it up again), so
    // that nothing of the old scene's state carries over.
    static void RecreateSceneIfEmpty();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void MainThreadCleanup() override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    void SetBounceThreshold(float threshold);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float threshold);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetDefaultContactOffset(float offset);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }

    // --- Filtering (PhysicsFilter.cpp) ---
    // True when layers a and b do not collide; layers outside 0-31 are logged and give false.
    bool GetIgnoreLayerCollision(int a, int b) const;
    // Changes the matrix both ways and filters the affected dynamic actors again.
    void IgnoreLayerCollision(int a, int b, bool ignore);
    // Both colliders need shapes (else logged, nothing changes; Collider.cpp).
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    PPtr<PhysicMaterial> GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    void SetDefaultMaterialReference(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }

    // The material in use as the default (null when m_DefaultMaterial does not resolve); its
    // values, or 0.6 / 0.6 / 0, are copied into the kit's first material (PhysicMaterial.cpp).
    void SetupDefaultMaterial();
    PhysicMaterial* GetCurrentDefaultMaterial() const { return m_CurrentDefaultMaterial; }

    // --- The step's data (PhysicsStep.cpp) ---
    // Moves the link to bucket min(depth, 63) (a depth of 63 or more is logged).
    void SetRigidbodyDepth(int depth, RigidbodyDepthLink& link);
    // While off, colliders ignore transform-change messages (the step writes poses back) and
    // rigid bodies follow only the rules of Rigidbody::TransformChanged for that case; during
    // the interpolation rigid bodies ignore them altogether.
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    bool IsInterpolatingPoses() const { return m_InterpolatingPoses; }
    RigidbodyInterpolationList& GetInterpolationList() { return m_InterpolationList; }
    // An error reported from the next step, attributed to the object (0: none).
    void PostDeferredError(const KavriStr& message, int instanceID);
    double GetSimulatedTime() const { return m_SimulatedTime; }
    const RigidbodyDepthBucket& GetDepthBucket(int depth) const { return m_DepthBuckets[depth]; }

    // One fixed step of dt seconds: deferred errors, previous poses, simulate and fetch, the
    // write-back in depth order.
    void SimulateStep(float dt);
    // The step's write-back: the kit pose of every awake body into its transform, depth bucket by
    // depth bucket (parents first), constraints applied, velocity-change messages sent.
    void WriteBackPoses();
    // The interpolation between steps at the given frame and fixed times.
    void InterpolateAt(float time, float fixedTime, float fixedDeltaTime);
    void ResetInterpolationPoses();

    // --- Scene queries (PhysicsQueries.cpp); directions are of unit length. The "All" forms and
    // OverlapSphere give the manager's own vectors, emptied by the next such query. ---
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, uint32_t layerMask);
    bool RaycastTest(const Ray& ray, float maxDistance, uint32_t layerMask);
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask);
    bool CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float maxDistance,
                     RaycastHit& hit, uint32_t layerMask);
    const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius,
                                                  const Vector3f& direction, float maxDistance, uint32_t layerMask);
    bool CheckSphere(const Vector3f& centre, float radius, uint32_t layerMask);
    bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask);
    const std::vector<Collider*>& OverlapSphere(const Vector3f& centre, float radius, uint32_t layerMask);
    // A body's sweep of its own shapes against the layers its layer collides with.
    bool SweepTest(const PhysicsKit::RigidActor* actor, const Vector3f& direction, float maxDistance, int layer,
                   RaycastHit& hit);
    const std::vector<RaycastHit>& SweepTestAll(const PhysicsKit::RigidActor* actor, const Vector3f& direction,
                                                float maxDistance, int layer);
    // The matrix word of the layer (every layer for layers outside 0-31).
    uint32_t LayerMaskOfLayer(int layer) const;

    // --- Collision messages (PhysicsContacts.cpp), after the write-back of each step ---
    void ProcessTriggerEvents();
    void ProcessTriggerStays();
    void ProcessContacts();
    // The three above in that order, immediate destruction refused meanwhile.
    void DeliverCollisionMessages();
    // Drops recorded reports and trigger stays (the scene they came from is gone).
    void ForgetCollisionRecords();
    // The trigger stays naming the collider end without a message (it lost its shape, and may be
    // destroyed before the next step).
    static void ForgetTriggerStaysOf(const Collider& collider);
    // Every trigger stay ends without a message (the scene's objects were unloaded).
    static void ForgetTriggerStays();

    // The frame's hooks (they fetch the manager themselves).
    static void Simulate();
    static void Interpolate(TimeManager& time);
    static void ResetInterpolations(TimeManager& time);

private:
    void WakeAllBodies();
    void CompleteLayerCollisionMatrix();

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_RaycastsHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_TransformMessagesEnabled;
    bool m_InterpolatingPoses;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CurrentDefaultMaterial;
    int m_SolverIterationCount;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    RigidbodyInterpolationList m_InterpolationList;
    RigidbodyDepthBucket m_DepthBuckets[kRigidbodyDepthBuckets];
    std::vector<std::pair<KavriStr, int>> m_DeferredErrors;
    double m_SimulatedTime;
    bool m_RigidbodyRegistered;
    std::vector<RaycastHit> m_QueryHits;
    std::vector<Collider*> m_OverlapColliders;
};

// Null before the global settings are loaded.
PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();

// The kit's objects (PhysicsKitLifetime.cpp); null while the kit is down.
PhysicsKit::Physics* GetPhysicsSDK();
PhysicsKit::Scene* GetPhysicsScene();
// The SDK's first material: the kit's default material.
PhysicsKit::Material* GetDefaultKitMaterial();
bool IsPhysicsKitUp();

// The physics manager's settings. The kit's objects and their life (start-up, the scene made
// afresh, shutdown) are in PhysicsKitLifetime.cpp, the default material in PhysicMaterial.cpp:
// this file includes none of the physics components, which include it.
#include "Runtime/Physics/PhysicsManager.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tags/LayerCollisionMatrix.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

// Shared by the constructor, Reset and CreateMainScene, so a new manager and a new kit scene start
// with the same gravity.
const Vector3f kDefaultPhysicsGravity(0, -9.81f, 0);

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

// Dereferences without a check, so callers must know that a manager is loaded; use
// GetPhysicsManagerPtr where it may be null.
PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }

// The matrix starts as 32 words of 32 set bits, one word for each layer, so every pair of layers
// collides until a bit is cleared.
PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Gravity(kDefaultPhysicsGravity), m_SleepThreshold(0.005f), m_DefaultContactOffset(0.01f),
      m_BounceThreshold(2), m_RaycastsHitTriggers(true), m_EnableAdaptiveForce(false), m_TransformMessagesEnabled(true),
      m_InterpolatingPoses(false), m_CurrentDefaultMaterial(nullptr), m_SolverIterationCount(6),
      m_LayerCollisionMatrix(32, 0xFFFFFFFFu), m_SimulatedTime(0), m_RigidbodyRegistered(false)
{
    m_QueryHits.reserve(128);
    m_OverlapColliders.reserve(128);
    // A manager can be built while the kit is down. It then keeps its plain settings, with no
    // current default material and m_RigidbodyRegistered false.
    if (!IsPhysicsKitUp())
        return;
    SetupDefaultMaterial();
    m_RigidbodyRegistered = Object::ClassIDToRTTI(ClassID(Rigidbody)) != nullptr;
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::MainThreadCleanup()
{
    // The list links sit inside objects the manager does not own, so they are unlinked, not
    // deleted. Each pass removes the first link, which is why the loop asks for begin() afresh
    // instead of advancing an iterator.
    while (!m_InterpolationList.empty())
        m_InterpolationList.begin()->RemoveFromList();
    for (RigidbodyDepthBucket& bucket : m_DepthBuckets)
        while (!bucket.empty())
            bucket.begin()->RemoveFromList();
    m_DeferredErrors.clear();
    Super::MainThreadCleanup();
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsPhysicsKitUp())
        return;
    // The scene keeps its own copies of gravity and bounce threshold, so they are pushed after
    // each load. RecreateSceneIfEmpty relies on this to set up a fresh scene.
    GetPhysicsScene()->setGravity(PhysicsKit::Vec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    GetPhysicsScene()->setBounceThresholdVelocity(m_BounceThreshold);
    // The kit's default material is shared by the whole process, so only the manager registered in
    // the context may write its values there.
    if (GetPhysicsManagerPtr() == this)
        SetupDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (!IsPhysicsKitUp())
        return;
    // Only members change here; AwakeFromLoad is what passes gravity and bounce threshold to the
    // kit scene.
    m_Gravity = kDefaultPhysicsGravity;
    m_BounceThreshold = 2;
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    ForgetTriggerStays();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // An unchanged value returns early, so setting the same gravity repeatedly does not wake
    // sleeping bodies.
    if (gravity == m_Gravity)
        return;
    // Stored before the scene test, so a value set without a scene is kept and a later
    // AwakeFromLoad can apply it.
    m_Gravity = gravity;
    if (GetPhysicsScene() == nullptr)
        return;
    GetPhysicsScene()->setGravity(PhysicsKit::Vec3(gravity.x, gravity.y, gravity.z));
    // Sleeping bodies would otherwise stay at rest and not respond to the new gravity.
    WakeAllBodies();
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    // Unlike gravity, the threshold is dropped when the kit is down.
    if (!IsPhysicsKitUp() || threshold == m_BounceThreshold)
        return;
    m_BounceThreshold = threshold;
    GetPhysicsScene()->setBounceThresholdVelocity(threshold);
}

void PhysicsManager::SetSleepThreshold(float threshold)
{
    if (IsPhysicsKitUp())
        m_SleepThreshold = threshold;
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!IsPhysicsKitUp())
        return;
    // The negated test rejects NaN as well as zero and negative offsets; the previous offset stays
    // in force.
    if (!(offset > 0))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    // Limits the count to 1 through 100: 0 becomes 1, 250 becomes 100 and 6 stays 6.
    if (IsPhysicsKitUp())
        m_SolverIterationCount = count <= 0 ? 1 : (count > 100 ? 100 : count);
}

void PhysicsManager::PostDeferredError(const KavriStr& message, int instanceID)
{
    // Messages gather here until a step reports them; MainThreadCleanup discards those still
    // waiting.
    m_DeferredErrors.emplace_back(message, instanceID);
}

template<class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaStoredHint);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaStoredHint);
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kMetaStoredHint);
    // The thresholds and the iteration count go through their setters, which keep them only
    // while the kit is up.
    float sleepThreshold = m_SleepThreshold;
    // The locals start from the members, so writing stores the current settings, while reading
    // changes the members only through the setters below. A stored offset of 0 is therefore
    // refused and a count of 250 is kept as 100.
    float contactOffset = m_DefaultContactOffset;
    int iterations = m_SolverIterationCount;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(iterations, "m_SolverIterationCount");
    if (transfer.IsReading())
    {
        SetSleepThreshold(sleepThreshold);
        SetDefaultContactOffset(contactOffset);
        SetSolverIterationCount(iterations);
    }
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    // Aligns the stream after the two bools, before the matrix.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", static_cast<TransferMetaFlags>(1));
    // Runs only on reading, because just then can the matrix have been replaced by a shorter
    // stored one.
    if (transfer.IsReading())
        CompleteLayerCollisionMatrix();
}

// Every reader (the filter on the kit's worker threads, the queries, the vehicles and the
// controllers) indexes the matrix by layer: a short stored matrix gets its missing words, each
// the mirror of the stored words' bits for the stored layers and all-colliding past them.
void PhysicsManager::CompleteLayerCollisionMatrix() { ::CompleteLayerCollisionMatrix(m_LayerCollisionMatrix); }

IMPLEMENT_REGISTER_CLASS_HAS_INIT(PhysicsManager)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

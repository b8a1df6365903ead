/*
 * Ties a kit dynamic actor to a game object: pushes settings and transform poses into the actor,
 * and replaces it when the body enters or leaves the scene. Create and Release manage the actor's
 * lifetime; AwakeFromLoad and Deactivate pick the scene state, and MainThreadCleanup drops the
 * actor. The fields hold the settings while m_Actor is null, so setters such as SetDrag store as
 * well as forward. The m_Applied copies record the collision settings last acted on. Transform
 * changes arrive through the handlers registered in InitializeClass.
 */
#include "Runtime/Physics/Rigidbody.h"
#include <vector>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsMath.h"

namespace
{
// Dropped while the manager is interpolating poses, so that poses set on the transform during that
// time don't come back into the actor as if the object had been moved.
void HandleRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->IsInterpolatingPoses())
        return;
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

void HandleRigidbodyAnimatorMove(Object* receiver, int, MessageData& data)
{
    auto* move = data.GetRecord<AnimatorMoveData>();
    if (move != nullptr)
        static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*move);
}

int TransformDepth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

} // namespace

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_DepthLink(this), m_Actor(nullptr), m_Mass(1), m_Drag(0), m_AngularDrag(0.05f),
      m_InScene(false), m_ImplicitMassProperties(true), m_UseGravity(true), m_IsKinematic(false), m_Constraints(0),
      m_CollisionDetection(0), m_AppliedCollisionDetection(0), m_DetectCollisions(true),
      m_AppliedDetectCollisions(true), m_Interpolate(0), m_SkipPoseWriteBack(false), m_InterpolationNode(nullptr)
{
}

// Unlinks this body from the depth and interpolation lists before its memory goes. The actor isn't
// released here; MainThreadCleanup does that through Release.
Rigidbody::~Rigidbody()
{
    ReleaseVehicle();
    m_DepthLink.RemoveFromList();
    if (m_InterpolationNode != nullptr)
    {
        m_InterpolationNode->link.RemoveFromList();
        delete m_InterpolationNode;
    }
}

void Rigidbody::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Rigidbody), kTransformChanged, &HandleRigidbodyTransformChanged,
                                              kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(Rigidbody), kAnimatorMoveBuiltin, &HandleRigidbodyAnimatorMove,
                                              kAnimatorMoveMessageParameter);
}

// Makes sure an actor exists in the wanted scene state. An actor in the other state isn't moved: a
// new one is built and takes over from it. Nothing changes when the state already fits, or when
// there is no SDK or the kit returns no actor.
void Rigidbody::Create(bool addToScene)
{
    if (m_Actor != nullptr && m_InScene == addToScene)
        return;
    PhysicsKit::Physics* sdk = GetPhysicsSDK();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (sdk == nullptr)
        return;
    // The actor starts at the object's pose: made at the origin, every body of a loading scene
    // would overlap every other there until its pose came, and the broad phase would pair them all.
    PhysicsKit::Transform startPose;
    if (m_Actor == nullptr && GetGameObjectPtr() != nullptr)
        if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        {
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            startPose = ToKit(position, NormalizeSafe(rotation));
            if (!PhysicsKit::IsValid(startPose))
                startPose = PhysicsKit::Transform();
        }
    PhysicsKit::RigidDynamic* actor = sdk->createRigidDynamic(startPose);
    if (actor == nullptr)
        return;
    actor->setSolverIterationCounts(manager != nullptr ? manager->GetSolverIterationCount() : 6, 1);
    actor->setSleepThreshold(manager != nullptr ? manager->GetSleepThreshold() : 0.005f);
    actor->userData = this;
    if (m_Actor != nullptr)
    {
        // Moving into or out of the scene: the new actor takes over the old one's state.
        PhysicsKit::RigidDynamic& old = *m_Actor;
        // The old actor's state is read before Release, which frees it and clears m_Actor and
        // m_InScene; those two are therefore set after the call.
        PhysicsKit::Transform massFrame = old.getCMassLocalPose();
        PhysicsKit::Vec3 inertia = old.getMassSpaceInertiaTensor();
        PhysicsKit::Vec3 velocity = old.getLinearVelocity();
        PhysicsKit::Vec3 angularVelocity = old.getAngularVelocity();
        PhysicsKit::Transform pose = old.getGlobalPose();
        uint32_t positionIterations, velocityIterations;
        old.getSolverIterationCounts(positionIterations, velocityIterations);
        float sleepThreshold = old.getSleepThreshold();
        Release(true);
        m_InScene = addToScene;
        m_Actor = actor;
        actor->setGlobalPose(pose, false);
        if (addToScene)
            GetPhysicsScene()->addActor(*actor);
        if (!m_ImplicitMassProperties)
        {
            SetCenterOfMass(FromKit(massFrame.p));
            SetInertiaTensorRotation(FromKit(massFrame.q));
            SetInertiaTensor(FromKit(inertia));
        }
        actor->setLinearVelocity(velocity);
        actor->setAngularVelocity(angularVelocity);
        actor->setSolverIterationCounts(positionIterations, 1);
        actor->setSleepThreshold(sleepThreshold);
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
    }
    else
    {
        m_InScene = addToScene;
        m_Actor = actor;
        // A first actor gets the fields written directly: SetIsKinematic could broadcast a
        // collider rebuild and SetUseGravity could wake the body, and neither is needed for an
        // actor that is still being set up.
        actor->setMassSpaceInertiaTensor(PhysicsKit::Vec3(1, 1, 1));
        actor->setMass(ClampRigidbodyMass(m_Mass));
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(PhysicsKit::kActorDisableGravity, !m_UseGravity);
        actor->setRigidBodyFlag(PhysicsKit::kRigidBodyKinematic, m_IsKinematic);
        if (addToScene)
            GetPhysicsScene()->addActor(*actor);
    }
    if (addToScene && GetGameObjectPtr() != nullptr)
        SupportedMessagesDidChange(static_cast<int>(GetGameObject().GetSupportedMessages()));
    UpdateInterpolationNode();
}

// Order matters: colliders come off while the actor still exists, and go back after m_Actor is
// null, so they can't be attached to the released one. The interpolation node goes too, as it
// serves bodies in the scene.
void Rigidbody::Release(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        const std::vector<Collider*> detached = DetachColliders();
        m_Actor->release(); // leaves the scene first, waking what it touched
        m_Actor = nullptr;
        m_InScene = false;
        if (recreateColliders)
            ReattachColliders(detached);
        if (m_InterpolationNode != nullptr)
        {
            m_InterpolationNode->link.RemoveFromList();
            delete m_InterpolationNode;
            m_InterpolationNode = nullptr;
        }
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    m_DepthLink.RemoveFromList();
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    Create(active);
    if (m_Actor == nullptr)
        return;
    // Create may have found a fitting actor and returned at once, so unless the lowest bit of mode
    // is set, loaded values are pushed here. The collision setters compare with the applied
    // copies: a loaded mode 1 against an applied 0 rebuilds the colliders, while equal values do
    // nothing.
    if ((mode & 1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
    }
    UpdateInterpolationNode();
    if (active)
        UpdateActorFromTransform();
    if (!m_IsKinematic)
        m_SkipPoseWriteBack = false;
    if ((mode & 8) != 0)
        BroadcastForceRecreateCollider();
    // Unlinked first and linked again, since the object's depth may have changed; a body outside
    // the scene stays unlinked.
    m_DepthLink.RemoveFromList();
    if (m_InScene && GetPhysicsManagerPtr() != nullptr)
        if (Transform* transform = GetGameObject().QueryComponent<Transform>())
            GetPhysicsManager().SetRigidbodyDepth(TransformDepth(*transform), m_DepthLink);
}

// Swaps to an out-of-scene actor, which keeps the velocities for a later activation. When the
// whole game object is being destroyed, that replacement would be wasted work.
void Rigidbody::Deactivate(DeactivateOperation operation)
{
    if (operation != kDeactivateDestroyGameObject)
        Create(false);
    m_DepthLink.RemoveFromList();
    Super::Deactivate(operation);
}

void Rigidbody::MainThreadCleanup()
{
    Release(false);
    Super::MainThreadCleanup();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails the > test, is replaced too, along
    // with 0 and negative masses.
    if (!(m_Mass > 1e-7f))
        m_Mass = 1e-7f;
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1;
    m_Drag = 0;
    m_AngularDrag = 0.05f;
    m_Interpolate = 0;
    if (m_Actor != nullptr)
    {
        SetMass(1);
        m_Actor->setLinearDamping(0);
        m_Actor->setAngularDamping(0.05f);
        if (m_Constraints != 0)
        {
            if (m_InScene && !m_IsKinematic)
                m_Actor->wakeUp();
            m_Constraints = 0;
            UpdateMassProperties();
        }
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
        return;
    }
    // Without an actor there is nothing to forward to, so settings and applied copies are set
    // together, and a later setter call sees no false difference.
    m_Constraints = 0;
    m_CollisionDetection = m_AppliedCollisionDetection = 0;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_DetectCollisions = m_AppliedDetectCollisions = true;
}

// Contact report flags sit in word0 above the low 8 bits, which are kept: word0 0x305 with flags 1
// becomes 0x105. Shapes are fetched in batches of 8, so 10 shapes take two rounds, of 8 and 2.
void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor == nullptr)
        return;
    uint32_t flags = ContactReportFlagsForMessages(static_cast<uint32_t>(mask));
    PhysicsKit::Shape* shapes[8];
    for (uint32_t start = 0; start < m_Actor->getNbShapes(); start += 8)
    {
        uint32_t count = m_Actor->getShapes(shapes, 8, start);
        for (uint32_t i = 0; i < count; ++i)
        {
            PhysicsKit::FilterData data = shapes[i]->getSimulationFilterData();
            data.word0 = (data.word0 & 0xFFu) | (flags << 8);
            shapes[i]->setSimulationFilterData(data);
        }
    }
}

void Rigidbody::BroadcastForceRecreateCollider()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        MessageData data;
        transform->BroadcastMessageAny(kForceRecreateCollider, data);
    }
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetDrag() const { return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag; }

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

float Rigidbody::GetAngularDrag() const { return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag; }

void Rigidbody::SetUseGravity(bool useGravity)
{
    if (m_Actor != nullptr)
    {
        // Woken because a sleeping body would otherwise stay at rest after its gravity came back.
        // Kinematic and out-of-scene bodies are left alone.
        if (useGravity && m_InScene && !m_IsKinematic)
            m_Actor->wakeUp();
        m_Actor->setActorFlag(PhysicsKit::kActorDisableGravity, !useGravity);
    }
    m_UseGravity = useGravity;
}

// The kit's flag is the opposite of this setting, so a clear bit means gravity is on.
bool Rigidbody::GetUseGravity() const
{
    return m_Actor != nullptr ? (m_Actor->getActorFlags() & PhysicsKit::kActorDisableGravity) == 0 : m_UseGravity;
}

// For a body in the scene, the collider rebuild runs while the actor is flagged kinematic,
// whichever way it switches: before the flag is cleared, or after it is set. m_IsKinematic already
// holds the new value by then. At the end the field is read back from the actor, and a body that
// became dynamic in the scene is woken.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    bool current = (m_Actor->getRigidBodyFlags() & PhysicsKit::kRigidBodyKinematic) != 0;
    if (current == kinematic)
        return;
    if (!kinematic && m_InScene)
        BroadcastForceRecreateCollider();
    m_Actor->setRigidBodyFlag(PhysicsKit::kRigidBodyKinematic, kinematic);
    if (kinematic && m_InScene)
        BroadcastForceRecreateCollider();
    UpdateInterpolationNode();
    UpdateMassProperties();
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & PhysicsKit::kRigidBodyKinematic) != 0;
    m_SkipPoseWriteBack = false;
    if (!m_IsKinematic && m_InScene)
        m_Actor->wakeUp();
}

// Compares with the applied copy rather than m_CollisionDetection, which loading may already have
// overwritten. Both are set before RecreateColliders, so that the new mode is in place when it
// runs.
void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    RecreateColliders();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    RecreateColliders();
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = static_cast<uint8_t>(interpolation);
    UpdateInterpolationNode();
}

// Keeps one rule: after this call a node exists exactly when interpolation is on, the body is in
// the scene and there is a manager. Repeating the call changes nothing, so callers needn't check
// first.
void Rigidbody::UpdateInterpolationNode()
{
    if (m_Interpolate != 0 && m_InScene && GetPhysicsManagerPtr() != nullptr)
    {
        if (m_InterpolationNode == nullptr)
        {
            m_InterpolationNode = new RigidbodyInterpolationNode(this);
            GetPhysicsManager().GetInterpolationList().push_back(m_InterpolationNode->link);
        }
        return;
    }
    if (m_InterpolationNode != nullptr)
    {
        m_InterpolationNode->link.RemoveFromList();
        delete m_InterpolationNode;
        m_InterpolationNode = nullptr;
    }
}

void Rigidbody::SuspendInterpolation()
{
    if (m_InterpolationNode != nullptr)
        m_InterpolationNode->suspended = 1;
}

// Accepts 1 to 255 and ignores other counts or a missing actor. The value is kept in the actor and
// not in a field here, so Create has to copy it to a replacement.
void Rigidbody::SetSolverIterationCount(int count)
{
    if (m_Actor != nullptr && count >= 1 && count <= 255)
        m_Actor->setSolverIterationCounts(static_cast<uint32_t>(count), 1);
}

int Rigidbody::GetSolverIterationCount() const
{
    uint32_t position = 0, velocity = 0;
    if (m_Actor != nullptr)
        m_Actor->getSolverIterationCounts(position, velocity);
    return static_cast<int>(position);
}

void Rigidbody::SetSleepThreshold(float threshold)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepThreshold(threshold);
}

float Rigidbody::GetSleepThreshold() const { return m_Actor != nullptr ? m_Actor->getSleepThreshold() : 0; }

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(velocity);
}

float Rigidbody::GetMaxAngularVelocity() const { return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0; }

void Rigidbody::SetMaxDepenetrationVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxDepenetrationVelocity(velocity);
}

float Rigidbody::GetMaxDepenetrationVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxDepenetrationVelocity() : 0;
}

// Puts the actor at the transform's pose at once. A kinematic body in the scene also gets that
// pose as its target, so that target and pose agree.
void Rigidbody::UpdateActorFromTransform()
{
    if (m_Actor == nullptr)
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    PhysicsKit::Transform pose = ToKit(position, NormalizeSafe(rotation));
    if (m_IsKinematic)
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        m_SkipPoseWriteBack = true;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::TransformChanged(int changeFlags)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // While transform messages are off, a change to an awake dynamic body is ignored; kinematic
    // and sleeping bodies still follow their transform.
    if (manager != nullptr && !manager->GetTransformMessagesEnabled() && !m_IsKinematic && !m_Actor->isSleeping())
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // Bits 1, 2 and 8 mark position, rotation and scale. A part that did not change is kept from
    // the actor: flags 2 replace the rotation and leave pose.p, flags 3 or 8 take both from the
    // transform, and flags 4 return without effect.
    bool position = (changeFlags & 1) != 0, rotation = (changeFlags & 2) != 0, scale = (changeFlags & 8) != 0;
    PhysicsKit::Transform pose = m_Actor->getGlobalPose();
    if ((position && rotation) || scale)
    {
        Vector3f p;
        Quaternionf q;
        transform->GetPositionAndRotation(p, q);
        pose = ToKit(p, NormalizeSafe(q));
    }
    else if (rotation)
        pose.q = ToKit(NormalizeSafe(transform->GetRotation()));
    else if (position)
        pose.p = ToKit(transform->GetPosition());
    else
        return;
    if (m_IsKinematic)
    {
        // With bit 0x10 set, the body isn't placed directly; in the scene it gets the pose just as
        // a target.
        if ((changeFlags & 0x10) == 0)
            m_Actor->setGlobalPose(pose, true);
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        m_SkipPoseWriteBack = true;
        return;
    }
    m_Actor->setGlobalPose(pose, true);
    SuspendInterpolation();
}

template<class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kMetaStoredHint);
    transfer.Transfer(m_Drag, "m_Drag", kMetaStoredHint);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaStoredHint);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaStoredHint);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Version 1 data held a single freeze flag: true becomes kFreezeRotation, false becomes no
    // constraints.
    if (transfer.IsOldVersion(1))
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
    {
        transfer.Align();
        transfer.Transfer(m_Constraints, "m_Constraints", static_cast<TransferMetaFlags>(0x400001));
    }
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Rigidbody)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

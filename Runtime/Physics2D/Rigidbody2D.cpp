/*
 * Keeps a Box2D body in step with the component's stored settings. The fields hold the settings
 * whether or not a body exists; CreateBody copies them into a new body, and the setters clamp a
 * value, store it and pass it on when m_Body is set. AwakeFromLoad creates or refreshes the body
 * and then attaches the colliders, while Deactivate and MainThreadCleanup tear it down. Anything
 * that makes Box2D recompute the mass is followed by UpdateMass, which applies the stored mass
 * again.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/BodyMass.h"
#include "Runtime/Physics2D/ColliderAttachment.h"
#include "Runtime/Physics2D/ContactEvents.h"
#include "Runtime/Physics2D/JointAttachment.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

namespace
{
constexpr float kDefaultMass = 1.0f;
constexpr float kDefaultAngularDrag = 0.05f;
constexpr float kLimit = 1000000.0f;

// NaN becomes the lower limit.
float Clamped(float value, float lowest, float highest)
{
    if (!(value >= lowest))
        return lowest;
    return value < highest ? value : highest;
}

uint8_t ModeOrDefault(int mode, int highest, uint8_t fallback)
{
    // The test runs on the int, before the narrowing: 256 cast first would wrap to 0 and pass as a
    // valid mode.
    return mode >= 0 && mode <= highest ? static_cast<uint8_t>(mode) : fallback;
}

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(data.GetInt());
}

void HandleAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (auto* move = data.GetRecord<AnimatorMoveData>())
        static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*move);
}
} // namespace

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mass(kDefaultMass), m_LinearDrag(0), m_AngularDrag(kDefaultAngularDrag), m_GravityScale(1),
      m_FixedAngle(false), m_IsKinematic(false), m_Interpolate(kNoInterpolation), m_SleepingMode(kStartAwake),
      m_CollisionDetection(kDiscrete), m_CenterOfMassOverridden(false), m_InertiaOverridden(false),
      m_CenterOfMass(0, 0), m_Inertia(1), m_Body(nullptr), m_DepthNode(this),
      m_InterpolationNode(this), m_PreviousPose{Vector3f(0, 0, 0), Quaternionf::identity()},
      m_CurrentPose(m_PreviousPose), m_WrittenPose(m_PreviousPose), m_SavedVelocity(0, 0), m_SavedAngularVelocity(0),
      m_WritingTransform(false), m_HasPreviousPose(false), m_MovePositionPending(false), m_MoveRotationPending(false)
{
}

void Rigidbody2D::InitializeClass()
{
    // The handlers are static functions, so each casts the receiver back to Rigidbody2D;
    // registering them for this class is what makes that cast valid.
    Kavri::GameObject::RegisterMessageHandler(ClassID(Rigidbody2D), kTransformChanged, &HandleTransformChanged,
                                              kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(Rigidbody2D), kAnimatorMoveBuiltin, &HandleAnimatorMove,
                                              kAnimatorMoveMessageParameter);
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsActive())
    {
        DestroyBody();
        return;
    }
    // Noted before CreateBody, which does nothing when a body exists. A new body takes the fields
    // through its definition, so only an older one needs them applied again.
    const bool created = m_Body == nullptr;
    CreateBody();
    if (!created)
        ApplyStoredValuesToBody();
    if (m_Body != nullptr)
        Physics2D::AttachCollidersToBody(*this);
}

void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    // Joints are reset only when the component or its game object is being destroyed, not on a
    // plain deactivation. The body goes before the base class deactivates.
    DestroyBody(operation == kDeactivateDestroyComponent || operation == kDeactivateDestroyGameObject);
    Super::Deactivate(operation);
}

void Rigidbody2D::MainThreadCleanup()
{
    DestroyBody();
    Super::MainThreadCleanup();
}

Transform* Rigidbody2D::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

void Rigidbody2D::CreateBody()
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    Transform* transform = GetTransformPtr();
    // Calling this again is harmless, and without a world or a Transform the component simply
    // stays without a body.
    if (m_Body != nullptr || world == nullptr || transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    definition.position.Set(position.x, position.y);
    // A rotation about z stores the sine and cosine of half its angle in z and w. With both at
    // 0.7071, atan2 gives 45 degrees and doubling makes it 90, passed on in radians.
    definition.angle = 2.0f * std::atan2(rotation.z, rotation.w);
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    definition.fixedRotation = m_FixedAngle;
    definition.bullet = m_CollisionDetection == kContinuous;
    definition.allowSleep = m_SleepingMode != kNeverSleep;
    // The one place where starting asleep takes effect; SetSleepingMode leaves the sleep state of
    // an existing body alone.
    definition.awake = m_SleepingMode != kStartAsleep;
    // The body points back at this component, so it must be destroyed before the component is
    // freed.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // A Transform at a non-finite pose gets no body (the world refuses it with a message).
    m_Body = world->CreateBody(definition);
    if (m_Body == nullptr)
        return;
    // Both poses start at the Transform's pose, and clearing the flag marks that there is no
    // earlier pose yet.
    m_WrittenPose = m_CurrentPose = {position, rotation};
    m_HasPreviousPose = false;
    UpdateMass();
    Physics2D::AddBodyAtDepth(m_DepthNode, GetTransformDepth(*transform));
}

void Rigidbody2D::DestroyBody(bool resetJoints)
{
    // Runs before the null check, so the list nodes are unlinked even when there is no body.
    Physics2D::RemoveBody(m_DepthNode, m_InterpolationNode);
    if (m_Body == nullptr)
        return;
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    // A world already destroyed took its bodies with it.
    if (world != nullptr)
    {
        // Joints and colliders are let go while the body is still alive, because destroying a
        // Box2D body also destroys the joints and fixtures attached to it and would leave their
        // owners with dangling pointers.
        Physics2D::ReleaseBodyJoints(*m_Body, resetJoints);
        Physics2D::DetachCollidersFromBody(*this, *m_Body);
        world->DestroyBody(m_Body);
    }
    Physics2D::RigidbodyRemoved(*this);
    m_Body = nullptr;
    // A pending move belongs to the old body and must not carry over to the next one.
    m_MovePositionPending = m_MoveRotationPending = false;
}

void Rigidbody2D::Reset()
{
    // Only the fields return to their defaults. An existing body keeps its values until they are
    // applied to it, and the centre of mass and inertia overrides stay as they are.
    Super::Reset();
    m_Mass = kDefaultMass;
    m_LinearDrag = 0;
    m_AngularDrag = kDefaultAngularDrag;
    m_GravityScale = 1;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kNoInterpolation;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = kDiscrete;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Numbers that are no numbers take their defaults with one warning naming the body and the
    // field; the setters then clamp the ranges.
    SetMass(CheckLoadedFinite(*this, "mass", m_Mass, kDefaultMass));
    SetDrag(CheckLoadedFinite(*this, "linearDrag", m_LinearDrag, 0.0f));
    SetAngularDrag(CheckLoadedFinite(*this, "angularDrag", m_AngularDrag, kDefaultAngularDrag));
    SetGravityScale(CheckLoadedFinite(*this, "gravityScale", m_GravityScale, 1.0f));
    SetInterpolation(m_Interpolate);
    SetSleepingMode(m_SleepingMode);
    SetCollisionDetection(m_CollisionDetection);
}

void Rigidbody2D::ForgetBody()
{
    // Lets go of the pointer without calling into the body, its joints or its colliders, so
    // whoever calls this must see to their end.
    Physics2D::RemoveBody(m_DepthNode, m_InterpolationNode);
    m_Body = nullptr;
    m_MovePositionPending = m_MoveRotationPending = false;
}

void Rigidbody2D::UpdateMass()
{
    // Without a body the values just stay in the fields; CreateBody calls this again once there is
    // one.
    if (m_Body == nullptr)
        return;
    Physics2D::BodyMassSettings mass;
    mass.mass = m_Mass;
    mass.centerOverridden = m_CenterOfMassOverridden;
    mass.center = b2Vec2(m_CenterOfMass.x, m_CenterOfMass.y);
    mass.inertiaOverridden = m_InertiaOverridden;
    mass.inertia = m_Inertia;
    Physics2D::ApplyBodyMass(*m_Body, mass);
}

void Rigidbody2D::ApplyStoredValuesToBody()
{
    // Going through the setters has side effects: a nonzero gravity scale can wake the body, and a
    // kinematic one loses its velocity.
    SetMass(m_Mass);
    SetDrag(m_LinearDrag);
    SetAngularDrag(m_AngularDrag);
    SetGravityScale(m_GravityScale);
    SetIsKinematic(m_IsKinematic);
    SetFixedAngle(m_FixedAngle);
    SetCollisionDetection(m_CollisionDetection);
    SetSleepingMode(m_SleepingMode);
    m_HasPreviousPose = false;
}

bool Rigidbody2D::IsBodyActive() const { return m_Body != nullptr && m_Body->IsEnabled(); }
bool Rigidbody2D::IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }
bool Rigidbody2D::IsDynamic() const { return m_Body != nullptr && m_Body->GetType() == b2_dynamicBody; }

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = Clamped(mass, 0.0001f, kLimit);
    UpdateMass();
}

void Rigidbody2D::SetDrag(float drag)
{
    m_LinearDrag = Clamped(drag, 0, kLimit);
    // During a pending position move only the field changes and the body keeps its current
    // damping. The angular drag and the gravity scale are held back in the same way.
    if (m_Body != nullptr && !m_MovePositionPending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = Clamped(drag, 0, kLimit);
    if (m_Body != nullptr && !m_MoveRotationPending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = Clamped(scale, -kLimit, kLimit);
    if (m_Body == nullptr || m_MovePositionPending)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // Box2D does not apply gravity to sleeping bodies, so without waking it a resting body would
    // ignore the new scale.
    if (m_GravityScale != 0)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body == nullptr)
        return;
    {
        // SetFixedRotation makes Box2D recompute the mass from the fixture densities. The braces
        // end the suspension before UpdateMass applies the stored mass.
        const Physics2D::SuspendedDensities withoutMass(*m_Body);
        m_Body->SetFixedRotation(fixedAngle);
    }
    UpdateMass();
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    // Box2D forbids changing a body's type while the world is stepping. The field is stored even
    // so, and the body keeps its type.
    if (m_Body == nullptr || GetPhysics2DWorld() == nullptr || GetPhysics2DWorld()->IsLocked())
        return;
    {
        const Physics2D::SuspendedDensities withoutMass(*m_Body);
        m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    }
    m_Body->SetAwake(true);
    UpdateMass();
    if (!kinematic)
        return;
    // A kinematic body keeps moving at whatever velocity it has, so the velocity is cleared.
    // During a pending move the saved velocities are cleared instead, leaving the body's current
    // ones to the move.
    if (m_MovePositionPending || m_MoveRotationPending)
    {
        m_SavedVelocity = Vector2f(0, 0);
        m_SavedAngularVelocity = 0;
    }
    else
    {
        m_Body->SetLinearVelocity(b2Vec2(0, 0));
        m_Body->SetAngularVelocity(0);
    }
}

void Rigidbody2D::SetInterpolation(int mode)
{
    m_Interpolate = ModeOrDefault(mode, kExtrapolate, kNoInterpolation);
    // Dropping the previous pose keeps a new mode from blending with one recorded under the old
    // mode.
    m_HasPreviousPose = false;
}

void Rigidbody2D::SetSleepingMode(int mode)
{
    m_SleepingMode = ModeOrDefault(mode, kStartAsleep, kStartAwake);
    if (m_Body == nullptr)
        return;
    // Starting asleep applies to new bodies: an awake body is not put to sleep.
    m_Body->SetSleepingAllowed(m_SleepingMode != kNeverSleep);
}

void Rigidbody2D::SetCollisionDetection(int mode)
{
    m_CollisionDetection = ModeOrDefault(mode, kContinuous, kDiscrete);
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == kContinuous);
}

template<class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    // The centre of mass and inertia overrides are not transferred, so they last only as long as
    // the object.
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(Rigidbody2D)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

#include "Runtime/Physics2D/Rigidbody2D.h"
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/BodyMass.h"
#include "Runtime/Physics2D/BodyPose.h"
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
    return mode >= 0 && mode <= highest ? static_cast<uint8_t>(mode) : fallback;
}
} // namespace

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mass(kDefaultMass), m_LinearDrag(0), m_AngularDrag(kDefaultAngularDrag), m_GravityScale(1),
      m_FixedAngle(false), m_IsKinematic(false), m_Interpolate(kNoInterpolation), m_SleepingMode(kStartAwake),
      m_CollisionDetection(kDiscrete), m_CenterOfMassOverridden(false), m_InertiaOverridden(false),
      m_CenterOfMass(0, 0), m_Inertia(1), m_Body(nullptr), m_DepthNode(this)
{
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive())
        CreateBody();
    else
        DestroyBody();
}

void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    DestroyBody();
    Super::Deactivate(operation);
}

void Rigidbody2D::MainThreadCleanup()
{
    DestroyBody();
    Super::MainThreadCleanup();
}

void Rigidbody2D::CreateBody()
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (m_Body != nullptr || world == nullptr || transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    definition.position.Set(position.x, position.y);
    definition.angle = 2.0f * std::atan2(rotation.z, rotation.w);
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    definition.fixedRotation = m_FixedAngle;
    definition.bullet = m_CollisionDetection == kContinuous;
    definition.allowSleep = m_SleepingMode != kNeverSleep;
    definition.awake = m_SleepingMode != kStartAsleep;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Body = world->CreateBody(definition);
    if (m_Body == nullptr)
        return;
    ApplyMass();
    Physics2D::AddBodyAtDepth(m_DepthNode, GetTransformDepth(*transform));
}

void Rigidbody2D::DestroyBody()
{
    Physics2D::RemoveBody(m_DepthNode);
    if (m_Body == nullptr)
        return;
    // A world already destroyed took its bodies with it.
    if (Physics2D::Physics2DWorld* world = GetPhysics2DWorld())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
}

void Rigidbody2D::WriteBodyPoseToTransform()
{
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (m_Body == nullptr || transform == nullptr)
        return;
    if (!std::isfinite(m_Body->GetPosition().x) || !std::isfinite(m_Body->GetPosition().y) ||
        !std::isfinite(m_Body->GetAngle()))
    {
        m_Body->SetTransform(b2Vec2(0, 0), 0);
        m_Body->SetLinearVelocity(b2Vec2(0, 0));
        m_Body->SetAngularVelocity(0);
    }
    const Physics2D::BodyPose stepped =
        Physics2D::SteppedPose({transform->GetPosition(), transform->GetRotation()}, m_Body->GetPosition().x,
                               m_Body->GetPosition().y, m_Body->GetAngle());
    transform->SetPositionAndRotationSafe(stepped.position, stepped.rotation);
}

void Rigidbody2D::Reset()
{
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
    SetMass(m_Mass);
    SetDrag(m_LinearDrag);
    SetAngularDrag(m_AngularDrag);
    SetGravityScale(m_GravityScale);
    SetInterpolation(m_Interpolate);
    SetSleepingMode(m_SleepingMode);
    SetCollisionDetection(m_CollisionDetection);
}

void Rigidbody2D::ApplyMass()
{
    if (m_Body == nullptr)
        return;
    Physics2D::BodyMassSettings mass;
    mass.mass = m_Mass;
    mass.inertiaOverridden = m_InertiaOverridden;
    mass.inertia = m_Inertia;
    mass.centerOverridden = m_CenterOfMassOverridden;
    mass.center = b2Vec2(m_CenterOfMass.x, m_CenterOfMass.y);
    Physics2D::ApplyBodyMass(*m_Body, mass);
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = Clamped(mass, 0.0001f, kLimit);
    ApplyMass();
}

void Rigidbody2D::SetDrag(float drag)
{
    m_LinearDrag = Clamped(drag, 0, kLimit);
    if (m_Body != nullptr)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = Clamped(drag, 0, kLimit);
    if (m_Body != nullptr)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = Clamped(scale, -kLimit, kLimit);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body == nullptr || m_Body->GetWorld()->IsLocked())
        return;
    // Box2D recomputes its own mass here; the mass rule follows.
    m_Body->SetFixedRotation(fixedAngle);
    ApplyMass();
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr || m_Body->GetWorld()->IsLocked())
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    ApplyMass();
    m_Body->SetAwake(true);
    if (kinematic)
    {
        m_Body->SetLinearVelocity(b2Vec2(0, 0));
        m_Body->SetAngularVelocity(0);
    }
}

void Rigidbody2D::SetInterpolation(int mode) { m_Interpolate = ModeOrDefault(mode, kExtrapolate, kNoInterpolation); }

void Rigidbody2D::SetSleepingMode(int mode)
{
    m_SleepingMode = ModeOrDefault(mode, kStartAsleep, kStartAwake);
    if (m_Body != nullptr)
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

IMPLEMENT_REGISTER_CLASS(Rigidbody2D)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

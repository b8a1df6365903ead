// Rigidbody2D's motion: teleports, one-step moves, velocities, forces and sleep.
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Bounds teleport coordinates, the degrees given to SetRotation, and the inertia override.
constexpr float kCoordinateLimit = 1000000.0f;

bool IsFiniteVector(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 ToBox2D(const Vector2f& v) { return b2Vec2(v.x, v.y); }
Vector2f FromBox2D(const b2Vec2& v) { return Vector2f(v.x, v.y); }
// Brings a finite value into the range, so 2500000 becomes 1000000. Callers refuse NaN first,
// because fmin would turn it into the upper limit.
float ClampedCoordinate(float value) { return std::fmax(-kCoordinateLimit, std::fmin(value, kCoordinateLimit)); }

float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    // The fallback step keeps the divisions in MovePosition and MoveRotation defined when there is
    // no time manager.
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// Refuses a non-finite argument with a message naming the operation.
bool Accepts(bool finite, const char* operation, const Object* body)
{
    // Callers test for the body before calling this, so a call on a component without one returns
    // silently, with no message.
    if (!finite)
        ErrorStringObject(Format("Rigidbody2D.%s: the value must be finite; nothing was changed.", operation),
                          body->GetInstanceID());
    return finite;
}
} // namespace

Vector2f Rigidbody2D::GetPosition() const
{
    // The body's stepped position wins over the Transform's, which may hold a pose rendered
    // between steps.
    if (m_Body != nullptr)
        return FromBox2D(m_Body->GetPosition());
    const Transform* transform = GetTransformPtr();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    return Vector2f(position.x, position.y);
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr || !Accepts(IsFiniteVector(position), "position", this))
        return;
    m_Body->SetTransform(b2Vec2(ClampedCoordinate(position.x), ClampedCoordinate(position.y)), m_Body->GetAngle());
    m_Body->SetAwake(true);
    // A teleport ends a pending move; otherwise the move's velocity would carry the body away from
    // its new place in the coming step.
    FinishMovePosition();
    // Without a previous pose WriteInterpolatedPose does nothing, so the object is not drawn
    // sliding from the old place to the new one.
    m_HasPreviousPose = false;
}

float Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kRadiansToDegrees;
    const Transform* transform = GetTransformPtr();
    const Quaternionf q = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    // The angle of a rotation purely about z: z = w = 0.7071 gives 2 * 45 = 90 degrees.
    return 2 * std::atan2(q.z, q.w) * kRadiansToDegrees;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || !Accepts(std::isfinite(degrees), "rotation", this))
        return;
    // The clamp applies to degrees, before the conversion. Whole turns are kept: 720 is stored as
    // two turns and GetRotation reads it back as 720.
    m_Body->SetTransform(m_Body->GetPosition(), ClampedCoordinate(degrees) * kDegreesToRadians);
    m_Body->SetAwake(true);
    FinishMoveRotation();
    m_HasPreviousPose = false;
}

void Rigidbody2D::MovePosition(const Vector2f& position)
{
    if (m_Body == nullptr || !Accepts(IsFiniteVector(position), "MovePosition", this))
        return;
    // The velocity that covers the gap in one fixed step: from x = 1 to x = 2 with a step of 0.02
    // s it is 50 * 1 = 50 units a second.
    const b2Vec2 velocity = (1.0f / FixedDeltaTime()) * (ToBox2D(position) - m_Body->GetPosition());
    // Only the first call before the step saves the velocity; a second one would save the first
    // move's velocity as if it were the user's.
    if (!m_MovePositionPending)
        m_SavedVelocity = FromBox2D(m_Body->GetLinearVelocity());
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetLinearVelocity(velocity); // wakes the body when not zero
    // Gravity or damping would change the velocity during the step and make the body miss the
    // target.
    m_Body->SetGravityScale(0);
    m_Body->SetLinearDamping(0);
    m_MovePositionPending = true;
}

void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_Body == nullptr || !Accepts(std::isfinite(degrees), "MoveRotation", this))
        return;
    // Box2D's angle is not wrapped, so the difference can hold whole turns: from 730 degrees to 0
    // it is -730, which the sine and cosine below reduce to -10.
    const float turn = degrees * kDegreesToRadians - m_Body->GetAngle();
    // The shorter way round: from 10 to 350 degrees is -20, not +340.
    const float angularVelocity = std::atan2(std::sin(turn), std::cos(turn)) / FixedDeltaTime();
    if (!m_MoveRotationPending)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetAngularVelocity(angularVelocity);
    m_Body->SetAngularDamping(0);
    m_MoveRotationPending = true;
}

void Rigidbody2D::FinishMovePosition()
{
    // Teleports call this too, so without a pending move it must not overwrite the current
    // velocity with an old saved one.
    if (!m_MovePositionPending)
        return;
    m_MovePositionPending = false;
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetLinearVelocity(ToBox2D(m_SavedVelocity));
    // Gravity scale and drag come from the component's fields, not from copies taken when the move
    // began.
    m_Body->SetGravityScale(m_GravityScale);
    m_Body->SetLinearDamping(m_LinearDrag);
}

// Independent of FinishMovePosition: only the angular velocity and drag return, and a pending
// position move goes on.
void Rigidbody2D::FinishMoveRotation()
{
    if (!m_MoveRotationPending)
        return;
    m_MoveRotationPending = false;
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
    m_Body->SetAngularDamping(m_AngularDrag);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0, 0);
    // During a move the caller sees the velocity that will come back after it, not the temporary
    // one driving the body.
    return m_MovePositionPending ? m_SavedVelocity : FromBox2D(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || !Accepts(IsFiniteVector(velocity), "velocity", this))
        return;
    // A velocity set during a move waits in the saved value, and FinishMovePosition applies it;
    // written to the body now, it would spoil the move.
    if (m_MovePositionPending)
        m_SavedVelocity = velocity;
    else if (m_Body->GetType() != b2_staticBody)
        m_Body->SetLinearVelocity(ToBox2D(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0;
    return (m_MoveRotationPending ? m_SavedAngularVelocity : m_Body->GetAngularVelocity()) * kRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr || !Accepts(std::isfinite(degreesPerSecond), "angularVelocity", this))
        return;
    // Converted before the branch because the saved value and the body both hold radians a second.
    const float radians = degreesPerSecond * kDegreesToRadians;
    if (m_MoveRotationPending)
        m_SavedAngularVelocity = radians;
    else
        m_Body->SetAngularVelocity(radians);
}

void Rigidbody2D::AddForce(const Vector2f& force, ForceMode mode)
{
    if (!IsDynamic() || !Accepts(IsFiniteVector(force), "AddForce", this))
        return;
    // An impulse changes the velocity at once, a force acts over the coming step: 10 on a mass of
    // 2 adds 5 as an impulse, but 10 / 2 * 0.02 = 0.1 as a force with a 0.02 s step. Both act at
    // the centre of mass, so they add no spin.
    if (mode == kImpulse)
        m_Body->ApplyLinearImpulse(ToBox2D(force), m_Body->GetWorldCenter(), true);
    else
        m_Body->ApplyForceToCenter(ToBox2D(force), true);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, ForceMode mode)
{
    if (!IsDynamic() || !Accepts(IsFiniteVector(force), "AddRelativeForce", this))
        return;
    // Turned into world space first: on a body rotated by 90 degrees, (1, 0) pushes along (0, 1).
    AddForce(FromBox2D(m_Body->GetWorldVector(ToBox2D(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, ForceMode mode)
{
    if (!IsDynamic() || !Accepts(IsFiniteVector(force) && IsFiniteVector(position), "AddForceAtPosition", this))
        return;
    // The position is a world point; a line of action that misses the centre of mass also turns
    // the body.
    if (mode == kImpulse)
        m_Body->ApplyLinearImpulse(ToBox2D(force), ToBox2D(position), true);
    else
        m_Body->ApplyForce(ToBox2D(force), ToBox2D(position), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode mode)
{
    if (!IsDynamic() || !Accepts(std::isfinite(torque), "AddTorque", this))
        return;
    if (mode == kImpulse)
        m_Body->ApplyAngularImpulse(torque, true);
    else
        m_Body->ApplyTorque(torque, true);
}

void Rigidbody2D::Sleep()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(false);
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetSimulated(bool simulated)
{
    // Box2D forbids this switch while the world is locked during a step, so a call from a contact
    // callback has no effect.
    if (m_Body != nullptr && GetPhysics2DWorld() != nullptr && !GetPhysics2DWorld()->IsLocked())
        m_Body->SetEnabled(simulated);
}

Vector2f Rigidbody2D::GetPoint(const Vector2f& worldPoint) const
{
    // Points take the body's position and angle into account, vectors only its angle. For a body
    // at (1, 0) turned by 90 degrees, the world point (1, 2) becomes (2, 0), while the vector (1,
    // 2) becomes (2, -1).
    return m_Body != nullptr ? FromBox2D(m_Body->GetLocalPoint(ToBox2D(worldPoint))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& bodyPoint) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetWorldPoint(ToBox2D(bodyPoint))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetVector(const Vector2f& worldVector) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLocalVector(ToBox2D(worldVector))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& bodyVector) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetWorldVector(ToBox2D(bodyVector))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& worldPoint) const
{
    // Adds the spin's share at that point to the linear velocity. It reads the body directly, so
    // during a one-step move it shows the move's velocity, unlike GetVelocity.
    return m_Body != nullptr ? FromBox2D(m_Body->GetLinearVelocityFromWorldPoint(ToBox2D(worldPoint))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& bodyPoint) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLinearVelocityFromLocalPoint(ToBox2D(bodyPoint))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLocalCenter()) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetWorldCenter()) : Vector2f(0, 0);
}

void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr || !Accepts(IsFiniteVector(center), "centerOfMass", this))
        return;
    m_CenterOfMass = center;
    // The value and its flag are set before UpdateMass, which puts them into the body.
    m_CenterOfMassOverridden = true;
    UpdateMass();
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0;
    return m_InertiaOverridden ? m_Inertia : m_Body->GetInertia();
}

// Out-of-range values are clamped, not refused: 0 or a negative becomes 0.0001, and infinity
// becomes 1000000.
void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr)
        return;
    // NaN becomes the lower limit, as every clamped value here.
    m_Inertia = !(inertia >= 0.0001f) ? 0.0001f : std::fmin(inertia, kCoordinateLimit);
    m_InertiaOverridden = true;
    UpdateMass();
}

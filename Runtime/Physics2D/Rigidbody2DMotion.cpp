// What scripts ask of a 2D rigid body: its pose, velocities, centre of mass and inertia, sleeping
// and simulation state, forces, and conversions between world and body space (Rigidbody2D.h).
// Box2D works in radians; these operations take and give degrees. Values that are not finite are
// refused with a message before they reach Box2D, and nothing touches a world that is stepping.
#include <box2d/box2d.h>
#include <cmath>
#include <initializer_list>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPoseLimit = 1000000.0f;

b2Vec2 ToBox2D(const Vector2f& v) { return b2Vec2(v.x, v.y); }
Vector2f FromBox2D(const b2Vec2& v) { return Vector2f(v.x, v.y); }

float ClampedPose(float value) { return value < -kPoseLimit ? -kPoseLimit : (value > kPoseLimit ? kPoseLimit : value); }

// True when every value is finite; otherwise says which operation refused them.
bool AcceptsFinite(const char* operation, std::initializer_list<float> values)
{
    for (float value : values)
        if (!std::isfinite(value))
        {
            ErrorString(Format("Rigidbody2D.%s: the value must be finite; nothing was changed.", operation));
            return false;
        }
    return true;
}
} // namespace

Vector2f Rigidbody2D::GetPosition() const
{
    if (m_Body != nullptr)
        return FromBox2D(m_Body->GetPosition());
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return Vector2f(0, 0);
    const Vector3f position = transform->GetPosition();
    return Vector2f(position.x, position.y);
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr || m_Body->GetWorld()->IsLocked() || !AcceptsFinite("position", {position.x, position.y}))
        return;
    m_Body->SetTransform(b2Vec2(ClampedPose(position.x), ClampedPose(position.y)), m_Body->GetAngle());
    m_Body->SetAwake(true);
}

float Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kRadiansToDegrees;
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return 0;
    const Quaternionf rotation = transform->GetRotation();
    return 2.0f * std::atan2(rotation.z, rotation.w) * kRadiansToDegrees;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || m_Body->GetWorld()->IsLocked() || !AcceptsFinite("rotation", {degrees}))
        return;
    m_Body->SetTransform(m_Body->GetPosition(), ClampedPose(degrees) * kDegreesToRadians);
    m_Body->SetAwake(true);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLinearVelocity()) : Vector2f(0, 0);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || m_Body->GetType() == b2_staticBody || !AcceptsFinite("velocity", {velocity.x, velocity.y}))
        return;
    if (velocity.x != 0 || velocity.y != 0)
        m_Body->SetAwake(true);
    m_Body->SetLinearVelocity(ToBox2D(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    return m_Body != nullptr ? m_Body->GetAngularVelocity() * kRadiansToDegrees : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr || m_Body->GetType() == b2_staticBody ||
        !AcceptsFinite("angularVelocity", {degreesPerSecond}))
        return;
    if (degreesPerSecond != 0)
        m_Body->SetAwake(true);
    m_Body->SetAngularVelocity(degreesPerSecond * kDegreesToRadians);
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLocalCenter()) : Vector2f(0, 0);
}

void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr || !AcceptsFinite("centerOfMass", {center.x, center.y}))
        return;
    m_CenterOfMass = center;
    m_CenterOfMassOverridden = true;
    ApplyMass();
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetWorldCenter()) : Vector2f(0, 0);
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0;
    if (m_InertiaOverridden)
        return m_Inertia;
    // Box2D answers the inertia about the body origin; the component's is about the centre.
    const b2Vec2 center = m_Body->GetLocalCenter();
    return m_Body->GetInertia() - m_Body->GetMass() * b2Dot(center, center);
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr || !AcceptsFinite("inertia", {inertia}))
        return;
    m_Inertia = inertia < 0.0001f ? 0.0001f : (inertia > 1000000.0f ? 1000000.0f : inertia);
    m_InertiaOverridden = true;
    ApplyMass();
}

bool Rigidbody2D::IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }

void Rigidbody2D::SetSleeping(bool sleeping)
{
    if (m_Body != nullptr)
        m_Body->SetAwake(!sleeping);
}

bool Rigidbody2D::IsBodyActive() const { return m_Body != nullptr && m_Body->IsEnabled(); }

void Rigidbody2D::SetSimulated(bool simulated)
{
    // Box2D changes the body's broad-phase proxies here, which it refuses inside a step.
    if (m_Body != nullptr && !m_Body->GetWorld()->IsLocked())
        m_Body->SetEnabled(simulated);
}

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !AcceptsFinite("AddForce", {force.x, force.y}))
        return;
    if (mode == kForce)
        m_Body->ApplyForceToCenter(ToBox2D(force), true);
    else
        m_Body->ApplyLinearImpulse(ToBox2D(force), m_Body->GetWorldCenter(), true);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || !AcceptsFinite("AddRelativeForce", {force.x, force.y}))
        return;
    AddForce(FromBox2D(m_Body->GetWorldVector(ToBox2D(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody ||
        !AcceptsFinite("AddForceAtPosition", {force.x, force.y, position.x, position.y}))
        return;
    if (mode == kForce)
        m_Body->ApplyForce(ToBox2D(force), ToBox2D(position), true);
    else
        m_Body->ApplyLinearImpulse(ToBox2D(force), ToBox2D(position), true);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !AcceptsFinite("AddTorque", {torque}))
        return;
    if (mode == kForce)
        m_Body->ApplyTorque(torque, true);
    else
        m_Body->ApplyAngularImpulse(torque, true);
}

Vector2f Rigidbody2D::GetPoint(const Vector2f& point) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLocalPoint(ToBox2D(point))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& point) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetWorldPoint(ToBox2D(point))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetVector(const Vector2f& vector) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLocalVector(ToBox2D(vector))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& vector) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetWorldVector(ToBox2D(vector))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& point) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLinearVelocityFromWorldPoint(ToBox2D(point))) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& point) const
{
    return m_Body != nullptr ? FromBox2D(m_Body->GetLinearVelocityFromLocalPoint(ToBox2D(point))) : Vector2f(0, 0);
}

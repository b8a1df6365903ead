// Rigidbody2D's mass overrides: a centre of mass and an inertia that replace what the shapes give
// (Rigidbody2D::UpdateMass puts them into the body). Without a body the setters do nothing and
// the getters answer zero; values that are not finite are refused with a message.
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Physics2D/Physics2DSolverSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    return m_Body != nullptr ? Vector2f(m_Body->GetLocalCenter().x, m_Body->GetLocalCenter().y) : Vector2f(0, 0);
}

void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr)
        return;
    if (!std::isfinite(center.x) || !std::isfinite(center.y))
    {
        ErrorStringObject("Rigidbody2D.centerOfMass: the value must be finite; nothing was changed.", GetInstanceID());
        return;
    }
    m_CenterOfMass = center;
    m_CenterOfMassOverridden = true;
    UpdateMass();
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? Vector2f(m_Body->GetWorldCenter().x, m_Body->GetWorldCenter().y) : Vector2f(0, 0);
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0;
    if (m_InertiaOverridden)
        return m_Inertia;
    // Box2D answers the inertia about the body origin.
    const b2Vec2 center = m_Body->GetLocalCenter();
    return m_Body->GetInertia() - m_Body->GetMass() * b2Dot(center, center);
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr)
        return;
    // NaN becomes the lower limit, as for every clamped value of the component.
    m_Inertia = Physics2D::ClampTuningValue(inertia);
    m_InertiaOverridden = true;
    UpdateMass();
}

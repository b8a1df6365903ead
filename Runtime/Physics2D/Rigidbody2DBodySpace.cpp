// Rigidbody2D between world and body space: points, directions and the velocities of points as
// they move with the body. Without a body every answer is (0, 0).
#include <box2d/box2d.h>
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
using BodyConversion = b2Vec2 (b2Body::*)(const b2Vec2&) const;

Vector2f Converted(const b2Body* body, BodyConversion conversion, const Vector2f& value)
{
    if (body == nullptr)
        return Vector2f(0, 0);
    const b2Vec2 result = (body->*conversion)(b2Vec2(value.x, value.y));
    return Vector2f(result.x, result.y);
}
} // namespace

Vector2f Rigidbody2D::GetPoint(const Vector2f& point) const { return Converted(m_Body, &b2Body::GetLocalPoint, point); }

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& point) const
{
    return Converted(m_Body, &b2Body::GetWorldPoint, point);
}

Vector2f Rigidbody2D::GetVector(const Vector2f& vector) const
{
    return Converted(m_Body, &b2Body::GetLocalVector, vector);
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& vector) const
{
    return Converted(m_Body, &b2Body::GetWorldVector, vector);
}

Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& point) const
{
    return Converted(m_Body, &b2Body::GetLinearVelocityFromWorldPoint, point);
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& point) const
{
    return Converted(m_Body, &b2Body::GetLinearVelocityFromLocalPoint, point);
}

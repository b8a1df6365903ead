// The root motion an animator hands to a Rigidbody2D ("OnAnimatorMoveBuiltin").
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
// The rotation's angle about z, in radians.
float AngleAboutZ(const Quaternionf& q)
{
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
}
} // namespace

void Rigidbody2D::ApplyRootMotion(AnimatorMoveData& data)
{
    if (m_Body == nullptr || data.handled != 0)
        return;
    const float angle = AngleAboutZ(data.rotation);
    if (m_IsKinematic)
    {
        const b2Vec2 position = m_Body->GetPosition();
        m_Body->SetTransform(b2Vec2(position.x + data.deltaPosition.x, position.y + data.deltaPosition.y), angle);
    }
    else
    {
        // Worked in the transform's frame, so that "vertical" is the object's own up.
        const Transform* transform = GetTransformPtr();
        const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
        const Quaternionf inverse = Inverse(rotation);
        const TimeManager* time = GetTimeManagerPtr();
        const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Vector2f velocity = GetVelocity();
        const Vector3f current = inverse * Vector3f(velocity.x, velocity.y, 0);
        Vector3f wanted = inverse * (data.deltaPosition * invDeltaTime);
        const float weight = data.gravityWeight;
        wanted.y = (1 - weight) * wanted.y + weight * current.y;
        // Gravity acts only with the weight the animation leaves it (the settings' gravity, as
        // the world holds it).
        if (m_GravityScale > 0 && IsDynamic())
        {
            const b2Vec2 gravity = m_Body->GetWorld()->GetGravity();
            const float share = -(1 - weight) * m_GravityScale * m_Mass;
            m_Body->SetAwake(true);
            m_Body->ApplyForceToCenter(b2Vec2(share * gravity.x, share * gravity.y), true);
        }
        const Vector3f world = rotation * wanted;
        SetVelocity(Vector2f(world.x, world.y));
        MoveRotation(angle * (180.0f / 3.14159265358979f));
    }
    data.handled = 1;
}

// The root motion an animator hands to a Rigidbody ("OnAnimatorMoveBuiltin").
#include "External/PhysicsKit/KitActor.h"
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/PlayerManagers/TimeManager.h"

void Rigidbody::ApplyRootMotion(AnimatorMoveData& data)
{
    if (m_Actor == nullptr || data.handled != 0)
        return;
    if (m_IsKinematic)
    {
        SetPosition(FromKit(m_Actor->getGlobalPose().p) + data.deltaPosition);
        SetRotation(data.rotation);
    }
    else
    {
        // Worked in the body's frame, so that "vertical" is the body's own up.
        Quaternionf q = FromKit(m_Actor->getGlobalPose().q);
        Quaternionf inverse = Inverse(q);
        TimeManager* time = GetTimeManagerPtr();
        float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        Vector3f local = inverse * GetVelocity();
        Vector3f wanted = inverse * (data.deltaPosition * invDeltaTime);
        float g = data.gravityWeight;
        wanted.y = (1 - g) * wanted.y + g * local.y;
        // Gravity acts only with the weight the animation leaves it.
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if ((m_Actor->getActorFlags() & PhysicsKit::kActorDisableGravity) == 0 && manager != nullptr)
            AddForce(manager->GetGravity() * -(1 - g), 0);
        SetVelocity(q * wanted);
        MoveRotation(data.rotation);
    }
    data.handled = 1;
}

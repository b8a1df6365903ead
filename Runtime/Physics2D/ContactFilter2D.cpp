/*
 * Answers whether two fixtures may form a contact through a chain of vetoes: body types, enabled
 * flags, then effectors or the layer matrix, and last the ignored pairs. The colliders come from
 * the fixtures' user data, which has to be tested for null before either one is read.
 */
#include "Runtime/Physics2D/ContactFilter2D.h"
#include <box2d/box2d.h>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ContactEvents.h"
#include "Runtime/Physics2D/EffectorContacts.h"
#include "Runtime/Physics2D/IgnoredPairs2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace Physics2D
{
bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // One sensor is enough to pass: a kinematic trigger may meet a static collider, but two solid
    // kinematic bodies never make a contact.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    const auto* a = reinterpret_cast<const Collider2D*>(fixtureA->GetUserData().pointer);
    const auto* b = reinterpret_cast<const Collider2D*>(fixtureB->GetUserData().pointer);
    if (a == nullptr || b == nullptr)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    if (!a->GetEnabled() || !b->GetEnabled())
        return false;
    // Effectors decide for the colliders they use, and the layer matrix then has no say.
    if (a->GetUsedByEffector() || b->GetUsedByEffector())
    {
        if (!EffectorsAllowContact(*a, *b))
            return false;
    }
    else if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
             settings != nullptr && settings->GetIgnoreLayerCollision(static_cast<int>(a->GetGameObject().GetLayer()),
                                                                      static_cast<int>(b->GetGameObject().GetLayer())))
        return false;
    // Effector pairs reach this test too, so an ignored pair stays apart even when the effectors
    // allow it.
    return !GetIgnoredPairs2D().Contains(a->GetInstanceID(), b->GetInstanceID());
}

b2ContactFilter& GetWorldContactFilter()
{
    static ContactFilter2D s_Filter;
    return s_Filter;
}
} // namespace Physics2D

/*
 * Decides which fixtures a 2D query may report. Normalised tidies the depth range and Accept then
 * tests one fixture at a time, going from the trigger switch over the layer to the depth. Accept
 * takes the range as it stands, so a reversed one has to be normalised first or it rejects every
 * depth.
 */
#include "Runtime/Physics2D/QueryFilter2D.h"
#include <box2d/box2d.h>
#include <utility>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace Physics2D
{
QueryFilter2D QueryFilter2D::Normalised() const
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    QueryFilter2D normalised = *this;
    if (normalised.minDepth == -std::numeric_limits<float>::infinity())
        normalised.minDepth = -kLargest;
    if (normalised.maxDepth == std::numeric_limits<float>::infinity())
        normalised.maxDepth = kLargest;
    // A range from 5 to -5 becomes -5 to 5. Equal ends are swapped too, which changes nothing.
    if (!(normalised.maxDepth > normalised.minDepth))
        std::swap(normalised.minDepth, normalised.maxDepth);
    return normalised;
}

Collider2D* QueryFilter2D::Accept(const b2Fixture& fixture) const
{
    if (fixture.IsSensor() && !QueriesHitTriggers())
        return nullptr;
    auto* collider = reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
    if (collider == nullptr)
        return nullptr;
    const Kavri::GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject == nullptr || (uint32_t(layerMask) & gameObject->GetLayerMask()) == 0)
        return nullptr;
    // The whole range (the usual one) needs no depth.
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Infinite ends pass this test as well, so an untouched default filter also skips the
    // Transform lookup.
    if (minDepth <= -kLargest && maxDepth >= kLargest)
        return collider;
    const Transform* transform = gameObject->QueryComponent<Transform>();
    // Without a Transform the collider counts as lying at depth 0.
    const float z = transform != nullptr ? transform->GetPosition().z : 0;
    if (z < minDepth || z > maxDepth)
        return nullptr;
    return collider;
}

bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetRaycastsHitTriggers();
}

bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetRaycastsStartInColliders();
}
} // namespace Physics2D

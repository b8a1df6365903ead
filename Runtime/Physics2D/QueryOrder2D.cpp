/*
 * Puts query results in order with stable sorts, so entries that compare equal stay in the order
 * they were found.
 */
#include "Runtime/Physics2D/QueryOrder2D.h"
#include <algorithm>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"

namespace Physics2D
{
void SortHitsByFraction(std::vector<RaycastHit2D>& hits)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
}

float ColliderDepth(const Collider2D& collider)
{
    const Kavri::GameObject* gameObject = collider.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0;
}

void SortCollidersByDepth(std::vector<Collider2D*>& colliders)
{
    // The depth is looked up anew through the game object at every comparison, so the pointers
    // must not be null and the Transforms must not move during the sort.
    std::stable_sort(colliders.begin(), colliders.end(),
                     [](const Collider2D* a, const Collider2D* b) { return ColliderDepth(*a) < ColliderDepth(*b); });
}
} // namespace Physics2D

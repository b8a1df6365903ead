/*
 * Resets the caller's box before asking for the renderer's bounds, so a collider without a game
 * object returns false with a default box.
 */
#include "Runtime/Physics2D/ColliderFitting.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Renderers/RendererBounds.h"

namespace Physics2D
{
bool LocalRendererBounds(const Collider2D& collider, AABB& bounds)
{
    bounds = AABB();
    Kavri::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds);
}
} // namespace Physics2D

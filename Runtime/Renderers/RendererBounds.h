#pragma once
// Bounds of a game object's renderer (its first component derived from Renderer). A box with
// zero centre and zero extent is the "no bounds" answer.
#include "Runtime/Foundation/Math/AABB.h"

namespace Kavri
{
class GameObject;
}

// True and the renderer's world-space box; false and a zero box without a renderer or when the
// box has zero extent.
bool CalculateWorldAABB(Kavri::GameObject& gameObject, AABB& result);
AABB CalculateWorldAABB(Kavri::GameObject& gameObject);
// True and the renderer's box in the game object's local space; false and a zero box without a
// renderer or when the renderer's local box has zero extent.
bool CalculateLocalAABB(Kavri::GameObject& gameObject, AABB& result);

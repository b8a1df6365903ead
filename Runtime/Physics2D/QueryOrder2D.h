#pragma once
// The orders the 2D queries hand their results out in: hits by fraction (ties keep the order they
// were found in), colliders by the world z of their Transform.
#include <vector>
#include "Runtime/Foundation/Modules/IPhysics2D.h"

class Collider2D;

namespace Physics2D
{
void SortHitsByFraction(std::vector<RaycastHit2D>& hits);
void SortCollidersByDepth(std::vector<Collider2D*>& colliders);
// The world z of the collider's Transform (0 without one).
float ColliderDepth(const Collider2D& collider);
} // namespace Physics2D

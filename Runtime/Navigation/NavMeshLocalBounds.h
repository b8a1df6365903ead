#pragma once
// The renderer bounds of a game object in its own space, which the navigation components fit
// themselves to (an agent's smart reset, an obstacle's FitExtents). The renderers live above the
// navigation library: the player installs the function that measures them; without one an object
// has no bounds.
#include "Runtime/Foundation/Math/AABB.h"

namespace Kavri
{
class GameObject;
}

using NavMeshLocalBoundsFunction = bool (*)(Kavri::GameObject& gameObject, AABB& outBounds);
void SetNavMeshLocalBoundsFunction(NavMeshLocalBoundsFunction function);
// False (no bounds) when no function is installed or the object has no renderer bounds.
bool NavMeshLocalBounds(Kavri::GameObject& gameObject, AABB& outBounds);

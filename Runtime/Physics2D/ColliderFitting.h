#pragma once
// What a new 2D collider fits itself to: the bounds of its game object's renderer in the game
// object's own space (a sprite's rectangle, a mesh's box).
#include "Runtime/Foundation/Math/AABB.h"

class Collider2D;

namespace Physics2D
{
// True and the renderer's local box; false without a renderer or when its box is empty.
bool LocalRendererBounds(const Collider2D& collider, AABB& bounds);
} // namespace Physics2D

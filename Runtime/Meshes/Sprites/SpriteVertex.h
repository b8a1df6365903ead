#pragma once
// One vertex of a sprite mesh: position in world units relative to the pivot, then the
// texture coordinate (20 bytes).
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};

static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are five packed floats");

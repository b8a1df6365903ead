#pragma once
// One vertex of a drawn terrain patch, as the patch vertex buffers hold it: 32 bytes, one
// stream. The texture coordinate spans the whole terrain from (0, 0) to (1, 1) and serves as both
// the first and the second texture coordinate channel.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct PatchVertex
{
    Vector3f position; // in the terrain's own space
    Vector3f normal;   // unit length
    Vector2f uv;
};
static_assert(sizeof(PatchVertex) == 32, "patch vertices are 32 bytes, one stream");

#pragma once
// One hit of a 3D physics query: where and how a ray or a sweep met a collider. The layout is the
// one the managed "RaycastHit" array elements have (the collider field there holds the managed
// wrapper of the native collider kept here).
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Collider;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    // The hit triangle of a mesh collider's source mesh, -1 for other shapes.
    int32_t faceID = -1;
    float distance = 0;
    // Barycentric coordinate of the point in the hit triangle; (0, 0) for sweeps.
    Vector2f uv;
    Collider* collider = nullptr;
};

#pragma once
// The texture coordinate under a ray hit (RaycastHit.textureCoord for scripts).
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Collider;

// For a mesh collider whose mesh has the triangle: the corners' texture coordinates of set 1 (when
// asked for and present) or set 0, weighted 1 - u - v, u and v by the hit's barycentric
// coordinate. (0, 0) for a null collider, any other collider, a missing mesh, a triangle index
// the mesh does not have, or a mesh without texture coordinates. Terrain colliders make no shape
// yet, so they give (0, 0) too.
Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  int faceIndex, int texCoordSet);

#pragma once
// The texture coordinate under a ray hit (RaycastHit.textureCoord for scripts).
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Collider;

// For a mesh collider whose mesh has the triangle: the corners' texture coordinates of set 1 (when
// asked for and present) or set 0, weighted 1 - u - v, u and v by the hit's barycentric
// coordinate. (0, 0) for a null collider, any other collider, a missing mesh, a triangle index
// the mesh does not have, or a mesh without texture coordinates. A collider the terrain hook
// answers for (a terrain collider, while the terrain-physics module is set up) gives the
// hook's coordinate of the point across its terrain instead.
Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  int faceIndex, int texCoordSet);

// The terrain-physics module's answer for its colliders: true, with the point's coordinate
// across the collider's terrain, for a collider it knows; false otherwise. Installed by the
// module's setup (Runtime/TerrainPhysics/TerrainPhysicsModule.h), withdrawn (null) by its
// clean-up.
typedef bool (*TerrainHitTexCoordHook)(const Collider& collider, const Vector3f& point, Vector2f& coordinate);
void SetTerrainHitTexCoordHook(TerrainHitTexCoordHook hook);

#pragma once
// The terrain-physics module: its setup publishes the ITerrainPhysics object, through which the
// terrain library gives the terrain game objects it makes their collider, and installs the
// physics library's hook that gives a ray hit on a terrain collider its terrain coordinate; its
// clean-up withdraws both. RegisterTerrainPhysicsClasses fills the module's row.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class TerrainCollider;

void SetupTerrainPhysicsModule();
void CleanupTerrainPhysicsModule();

// The terrain coordinate of a point on a collider's terrain: ((x - position.x) / size.x,
// (z - position.z) / size.z) of the terrain at the collider's game object.
Vector2f TerrainHitCoordinate(const TerrainCollider& collider, const Vector3f& point);

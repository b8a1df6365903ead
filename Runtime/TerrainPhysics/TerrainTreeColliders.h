#pragma once
// The static shapes of a terrain's trees: each box, sphere or capsule collider found in a tree
// prototype's prefab (the root and its descendants, enabled and active), placed at every tree of
// that prototype, scaled by the tree's width and height. Trees are grouped in a grid of about 64
// trees a cell, one static actor a cell at the terrain's position.
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

class Collider;
class TerrainData;
namespace PhysicsKit
{
class RigidStatic;
}

// Fills actors (emptied first) with the grid's actors, added to the physics scene; on a failure
// of the kit every actor made is released and actors is left empty, with an error. terrain is the
// terrain's collider: its material and its shape's flags and filters are the trees'.
void CreateTerrainTreeColliders(const Collider& terrain, TerrainData& data, const Vector3f& terrainPosition,
                                std::vector<PhysicsKit::RigidStatic*>& actors);
// Releases every actor and empties the list.
void ReleaseTerrainTreeColliders(std::vector<PhysicsKit::RigidStatic*>& actors);

#pragma once
// The terrain-physics module's interface, published with SetITerrainPhysics (ModuleInterface.h)
// by the module's setup; null while the player has no terrain collider. The terrain library
// gives the terrain game objects it creates their collider through it, without linking physics.
// Main thread only.
namespace Kavri
{
class GameObject;
}
class TerrainData;

class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;

    // Adds a TerrainCollider to the game object, on the terrain asset (null for none).
    virtual void CreateTerrainCollider(Kavri::GameObject& gameObject, TerrainData* data) = 0;
};

#pragma once
// The terrain module's interface, published with SetITerrainManager (ModuleInterface.h) by the
// module's setup; null while the player has no terrains. Cameras reach terrains only through it:
// each camera's cull first calls CullAllTerrains, which brings every active terrain on the
// camera's layers up to date and chooses its patches for that camera. Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

namespace Kavri
{
class GameObject;
class Material;
} // namespace Kavri
class Mesh;
class Camera;
class Object;
class CullResults;
class Terrain;
class TerrainData;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;

    // The height of a terrain asset (object must be one) under a world position, for a terrain
    // placed at terrainPosition: false, and height untouched, for another object or a position
    // off the terrain or not a number.
    virtual bool SampleTerrainHeight(const Object* object, const Vector3f& terrainPosition,
                                     const Vector3f& worldPosition, float& height) = 0;
    // The culling pass of the terrains for one camera: the terrains whose layer is in the mask.
    virtual void CullAllTerrains(Camera& camera, uint32_t cullingMask) = 0;
    // After that pass: appends the scene nodes of the trees the camera's terrains draw as their
    // own renderers to the results' terrain nodes, with their world bounds at the same index, for
    // the camera's scene cull.
    virtual void CollectTreeSceneNodes(Camera& camera, CullResults& results) {}
    // The enabled terrains, each once, in the order they were enabled.
    virtual void AddTerrain(Terrain& terrain) = 0;
    virtual void RemoveTerrain(Terrain& terrain) = 0;
    virtual Terrain* GetActiveTerrain() const = 0;
    virtual const std::vector<Terrain*>& GetActiveTerrains() const = 0;
    // The world bounds of a terrain's heightmap; a zero box at its position without data.
    virtual AABB GetTerrainBounds(const Terrain& terrain) const = 0;
    // A new active game object "Terrain" with a Transform and a Terrain on the asset (null for
    // none), and its TerrainCollider when the terrain-physics module is present; null from a
    // manager that makes none.
    virtual Kavri::GameObject* CreateTerrainGameObject(TerrainData* data) { return nullptr; }

    // Realtime GI's view of a terrain, which it knows only as an object (a Terrain; any other
    // object, or a terrain without an asset, gives null or false, as does a manager that makes
    // none). The material and mesh are the manager's, kept while the terrain lives and brought up
    // to date on each call: a material whose meta pass draws the terrain's albedo, the name of its
    // texture property whose scale and offset pick a chunk of the terrain out of it, and a mesh of
    // the heightmap in the terrain's own space whose first and second texture coordinates both run
    // 0..1 across the terrain. The scale-offset is where the terrain's realtime lightmap
    // coordinates land in its realtime lightmap; the bounds are GetTerrainBounds'.
    virtual Kavri::Material* GetTerrainGIMaterial(const Object& terrain) { return nullptr; }
    virtual const char* GetTerrainGITextureProperty() const { return "_MainTex"; }
    virtual Mesh* GetTerrainGIMesh(const Object& terrain) { return nullptr; }
    virtual bool GetTerrainRealtimeLightmapST(const Object& terrain, Vector4f& scaleOffset) const { return false; }
    virtual bool GetTerrainGIBounds(const Object& terrain, AABB& bounds) const { return false; }
};

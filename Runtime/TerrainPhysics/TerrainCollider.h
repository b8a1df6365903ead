#pragma once
// TerrainCollider (class 154): makes a terrain asset's heightmap solid. Its shape is a height
// field of the physics kit built from the heightmap's samples (rows along x, columns along z,
// cells split along the same diagonal as the heightmap's own triangles, so physics and
// Heightmap::GetInterpolatedHeight agree everywhere), on the actor of an attached rigid body or
// on a static actor of its own at the terrain's position. The terrain's rotation and scale are
// not applied: terrains are placed by position only.
//
// Invariants: while it has a shape, the collider is listed as a physics user of its asset's
// heightmap, which rebuilds it after every change of the heights, resolution, size or thickness;
// without a shape it is listed nowhere. It is never a trigger.
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Terrain/Heightmap.h"

class TerrainData;
namespace PhysicsKit
{
class RigidStatic;
}

class TerrainCollider : public Collider, public HeightmapPhysicsUser
{
    REGISTER_CLASS(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(TerrainCollider)

public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    // The asset's "OnTerrainChanged" reaches the collider natively: the asset going away (the
    // flags exactly kTerrainChangedDestroyed) drops the shape.
    static void InitializeClass();

    void Reset() override;
    void MainThreadCleanup() override;
    bool SupportsTrigger() const override { return false; }
    // Terrains are never triggers: only a warning, whatever the value.
    void SetIsTrigger(bool trigger) override;
    void Create(Rigidbody* excluded) override;
    void ScaleChanged() override {}
    void CleanupShape() override;
    Matrix4x4f GetShapeMatrix(const Transform& transform) const override;
    void UpdateStaticActorPose() override;
    void HeightmapChanged() override;

    // A different asset makes the shape again (none without an asset).
    void SetTerrainData(PPtr<TerrainData> data);
    TerrainData* GetTerrainData() const;
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    // 1 / the heightmap's world size, (1, 1, 1) before the first shape: a hit's terrain
    // coordinate is (hit - position) times this.
    const Vector3f& GetInverseTerrainSize() const { return m_InverseTerrainSize; }

    void OnTerrainChanged(int flags);
    // The static actors of the trees' shapes (TerrainTreeColliders.h), one per grid cell with
    // trees; empty unless tree colliders are enabled and the world is playing.
    const std::vector<PhysicsKit::RigidStatic*>& GetTreeActors() const { return m_TreeActors; }

private:
    void LeaveHeightmap();

    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders = true;
    int m_ListedWithDataID = 0; // the asset whose heightmap lists the collider, 0 for none
    Vector3f m_InverseTerrainSize = Vector3f(1, 1, 1);
    std::vector<PhysicsKit::RigidStatic*> m_TreeActors;
};

// Fills the class-table row of 154 and the terrain-physics module's row (TerrainPhysicsModule.h).
void RegisterTerrainPhysicsClasses();

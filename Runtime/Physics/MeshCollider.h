#pragma once
// MeshCollider (class 64): a collision shape made from a Mesh, either its triangles (static
// colliders and kinematic bodies only; never a trigger) or their convex hull. The collider cooks
// its own kit mesh from the mesh; the transform's scale goes to the kit geometry as a scale, or,
// when it shears or mirrors, is baked into the cooked vertices.
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Physics/Collider.h"

class Mesh;

class MeshCollider : public Collider
{
    REGISTER_SEALED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(MeshCollider)

public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Create(Rigidbody* excluded) override;
    void ScaleChanged() override;
    void CleanupShape() override;
    void SetIsTrigger(bool trigger) override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    // Whether the current shape's scale had to be baked into its own cooked vertices.
    bool GetBakedScale() const { return m_BakedScale; }

private:
    // A kit mesh for the current transform and the geometry scale to give it (null: no shape).
    void* MakeKitMesh(PhysicsKit::Geometry& geometry);
    void ReleaseKitMesh(const PhysicsKit::Geometry& geometry);

    bool m_Convex;
    bool m_BakedScale;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_AppliedMesh;
};

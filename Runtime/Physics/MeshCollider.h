#pragma once
// MeshCollider (class 64): a collision shape made from a Mesh, either its triangles (static
// colliders and kinematic bodies only; never a trigger) or their convex hull. The collider uses
// the mesh's shared cooked mesh (Mesh::GetSharedKitMesh) with the transform's scale given to the
// kit geometry; when the scale shears or mirrors, it cooks a mesh of its own with the scale baked
// into the vertices.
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
    // Whether the current shape uses its mesh's shared cooked mesh (else one cooked for itself).
    bool GetUsesSharedKitMesh() const { return m_UsesSharedKitMesh; }

private:
    // A kit mesh for the current transform and the geometry scale to give it (null: no shape).
    void* MakeKitMesh(PhysicsKit::Geometry& geometry);
    void ReleaseKitMesh(const PhysicsKit::Geometry& geometry);

    bool m_Convex;
    bool m_BakedScale;
    bool m_UsesSharedKitMesh;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_AppliedMesh;
};

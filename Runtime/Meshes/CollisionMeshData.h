#pragma once
// The collision meshes a Mesh shares among all its mesh colliders: a kit triangle mesh and a kit
// convex mesh, each cooked on first use through the physics module (IPhysics) without any
// transform. The record holds one reference on each; shapes built from them hold their own, so
// dropping the record's (when the mesh's positions or triangles change, or the mesh goes away)
// leaves existing shapes working while the next user cooks afresh. Without the physics module
// nothing is cooked (null). Main thread only.

class Mesh;

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    ~CollisionMeshData() { Release(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The shared kit mesh of the kind asked for, cooked now when there is none; null when the
    // mesh cannot be cooked or there is no physics module.
    void* GetTriangleMesh(const Mesh& mesh);
    void* GetConvexMesh(const Mesh& mesh);
    bool HasTriangleMesh() const { return m_TriangleMesh != nullptr; }
    bool HasConvexMesh() const { return m_ConvexMesh != nullptr; }
    // Drops the record's references (the meshes go when no shape holds them any more).
    void Release();

private:
    void* m_TriangleMesh = nullptr;
    void* m_ConvexMesh = nullptr;
};

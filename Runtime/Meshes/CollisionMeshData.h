#pragma once
// The collision meshes a Mesh shares among all its mesh colliders: a kit triangle mesh and a kit
// convex mesh, each made on first use through the physics module (IPhysics) without any
// transform: read from the cooked bytes the asset stored for that kind (its baked collision
// mesh) when it has them and the module can read them, else cooked from the mesh. The record
// holds one reference on each; shapes built from them hold their own, so dropping the record's
// (when the mesh's positions or triangles change, or the mesh goes away) leaves existing shapes
// working while the next user cooks afresh. Stored bytes are kept until they are read (a mesh may
// be read on the loading thread; the kit is used on the main thread only) and go with the
// geometry they describe. Without the physics module nothing is made (null).
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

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
    // Takes the cooked bytes a stored mesh brought (either may be empty), in place of everything
    // the record held.
    void SetBakedMeshes(dynamic_array<uint8_t>& convex, dynamic_array<uint8_t>& triangles);
    bool HasBakedConvexMesh() const { return !m_BakedConvex.empty(); }
    bool HasBakedTriangleMesh() const { return !m_BakedTriangles.empty(); }
    // Drops the record's references (the meshes go when no shape holds them any more) and the
    // stored bytes.
    void Release();
    // Drops the references only: stored bytes read with the mesh still describe it.
    void ReleaseKitMeshes();

private:
    void* m_TriangleMesh = nullptr;
    void* m_ConvexMesh = nullptr;
    dynamic_array<uint8_t> m_BakedConvex{kMemPhysics};
    dynamic_array<uint8_t> m_BakedTriangles{kMemPhysics};
};

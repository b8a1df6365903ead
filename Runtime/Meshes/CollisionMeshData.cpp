#include "Runtime/Meshes/CollisionMeshData.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"

namespace
{
// The kit mesh of the kind made from the stored bytes, which are used up; else cooked from the
// mesh (no bytes, or bytes the module cannot read).
void* MakeKitMesh(IPhysics& physics, const Mesh& mesh, bool convex, dynamic_array<uint8_t>& baked)
{
    void* made = nullptr;
    if (!baked.empty())
    {
        made = physics.CreateKitMeshFromBytes(convex, baked.data(), uint32_t(baked.size()));
        baked.clear();
    }
    return made != nullptr ? made : physics.CreateKitMesh(mesh, convex, Matrix4x4f::identity, 0);
}
} // namespace

void* CollisionMeshData::GetTriangleMesh(const Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh == nullptr && physics != nullptr)
        m_TriangleMesh = MakeKitMesh(*physics, mesh, false, m_BakedTriangles);
    return m_TriangleMesh;
}

void* CollisionMeshData::GetConvexMesh(const Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_ConvexMesh == nullptr && physics != nullptr)
        m_ConvexMesh = MakeKitMesh(*physics, mesh, true, m_BakedConvex);
    return m_ConvexMesh;
}

void CollisionMeshData::SetBakedMeshes(dynamic_array<uint8_t>& convex, dynamic_array<uint8_t>& triangles)
{
    Release();
    m_BakedConvex.swap(convex);
    m_BakedTriangles.swap(triangles);
}

void CollisionMeshData::Release()
{
    ReleaseKitMeshes();
    m_BakedConvex.clear();
    m_BakedTriangles.clear();
}

void CollisionMeshData::ReleaseKitMeshes()
{
    if (m_TriangleMesh == nullptr && m_ConvexMesh == nullptr)
        return;
    // The module outlives every mesh that cooked through it: it is withdrawn only at the end of
    // the player's clean-up.
    if (IPhysics* physics = GetIPhysics())
    {
        physics->ReleaseKitTriangleMesh(m_TriangleMesh);
        physics->ReleaseKitConvexMesh(m_ConvexMesh);
    }
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
}

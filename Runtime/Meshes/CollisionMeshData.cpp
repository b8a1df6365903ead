#include "Runtime/Meshes/CollisionMeshData.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"

void* CollisionMeshData::GetTriangleMesh(const Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh == nullptr && physics != nullptr)
        m_TriangleMesh = physics->CreateKitMesh(mesh, false, Matrix4x4f::identity, 0);
    return m_TriangleMesh;
}

void* CollisionMeshData::GetConvexMesh(const Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_ConvexMesh == nullptr && physics != nullptr)
        m_ConvexMesh = physics->CreateKitMesh(mesh, true, Matrix4x4f::identity, 0);
    return m_ConvexMesh;
}

void CollisionMeshData::Release()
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

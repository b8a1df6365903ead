/*
 * Passes the filter's mesh reference on to the mesh renderer of the same game object, which does
 * the drawing. Setters and the instancing getter store the reference first and then push it, while
 * awaking and the component-added message push it only if the renderer holds another one. Both
 * routes end in PushMeshToRenderer, which does nothing without a game object or a matching
 * renderer.
 */
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Particles/LegacyShapeEmitters.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Renderers/MeshRenderer.h"

namespace
{
// Covers a renderer added after the filter awoke: the push made at that time found no renderer to
// take the mesh.
void OnMeshFilterDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}
} // namespace

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void MeshFilter::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(MeshFilter), kDidAddComponent, &OnMeshFilterDidAddComponent,
                                              ClassID(Component));
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Passing false makes the renderer resolve even an equal reference again, which refills a
    // cached pointer that a mesh deletion had cleared.
    PushMeshToRenderer(false);
    // A legacy mesh emitter beside the filter emits from the filter's mesh.
    if (MeshParticleEmitter* emitter = QueryComponent<MeshParticleEmitter>())
        emitter->SetMesh(mesh);
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    PushMeshToRenderer(false);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    const int id = instance != nullptr ? instance->GetInstanceID() : 0;
    // Equal IDs mean the filter already holds its own copy, so repeated calls push nothing. If
    // m_Mesh had ID 120 and the copy has -340, -340 is stored and handed on; a null result stores
    // 0.
    if (id != m_Mesh.GetInstanceID())
    {
        m_Mesh.SetInstanceID(id);
        PushMeshToRenderer(false);
    }
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    if (m_GameObject != nullptr)
        PushMeshToRenderer(true);
}

void MeshFilter::PushMeshToRenderer(bool onlyWhenDifferent)
{
    if (m_GameObject == nullptr)
        return;
    // Exactly the mesh renderer: a class derived from it keeps its own mesh.
    MeshRenderer* renderer = m_GameObject->QueryComponentExactType<MeshRenderer>();
    if (renderer == nullptr)
        return;
    if (!onlyWhenDifferent || renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}

template<class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMetaStoredHint);
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(MeshFilter)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

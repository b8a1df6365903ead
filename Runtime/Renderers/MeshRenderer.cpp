/*
 * Keeps a resolved pointer to the mesh handed over by the filter and draws its sub-meshes,
 * computes local bounds and answers batching queries from that pointer. UpdateCachedMesh is the
 * one place that sets it to a mesh, and it moves the user link along, so the mesh's change and
 * delete messages reach the handlers registered in InitializeClass. A deletion only nulls the
 * pointer, and the code reading it here treats null as having no mesh.
 */
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Renderers/MeshBatching.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Serves both the bounds and the mesh message: the mesh pointer is unchanged, so UpdateCachedMesh
// would return early and dirty nothing.
void OnMeshRendererMeshChanged(Object* receiver, int, MessageData&)
{
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(receiver);
    renderer.SetTransformDirty();
    renderer.BoundsChanged();
}

void OnMeshRendererMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->ClearCachedMesh();
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererMesh, label, mode), m_MeshNode(this)
{
}

void MeshRenderer::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(MeshRenderer), kDidModifyBounds, &OnMeshRendererMeshChanged, 0);
    Kavri::GameObject::RegisterMessageHandler(ClassID(MeshRenderer), kDidDeleteMesh, &OnMeshRendererMeshDeleted, 0);
    Kavri::GameObject::RegisterMessageHandler(ClassID(MeshRenderer), kDidModifyMesh, &OnMeshRendererMeshChanged, 0);
}

void MeshRenderer::MainThreadCleanup()
{
    // Unlinks from the mesh's user list before the base cleanup, so the mesh does not keep a link
    // to a renderer that is going away.
    m_MeshNode.Clear();
    Super::MainThreadCleanup();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Changes nothing if the filter awoke first, since SetSharedMesh has then already cached the
    // mesh.
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_SharedMesh;
    if (mesh == m_CachedMesh)
        return;
    // Tests the old pointer, so it must come before the assignment below. Sub-set indices refer to
    // the replaced mesh's sub-meshes and would select wrong ones in the new mesh. With a null old
    // pointer, as on first load or after ClearCachedMesh, they are kept.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    BoundsChanged();
    // Leaves the old mesh's list before joining the new one; with a null mesh the node stays
    // unlinked and no mesh messages arrive.
    m_MeshNode.Clear();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

Mesh* MeshRenderer::GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams; }

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh) { m_AdditionalVertexStreams = PPtr<Mesh>(mesh); }

int MeshRenderer::GetStaticBatchIndex() const
{
    // Renderers drawing from the same combined mesh return the same ID, which lets batching
    // recognise them; having sub-set indices is what marks a renderer as statically batched.
    return m_CachedMesh != nullptr && !m_SubsetIndices.empty() ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshIDSmall() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInternalMeshID() : 0;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The block has to reach the device before the draw that uses it. The null test above comes
    // first, so a meshless renderer leaves the device's properties untouched.
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    // Most renderers have no additional streams: no reference look-up for them.
    DrawMeshSubMesh(device, channels, *m_CachedMesh, subsetIndex,
                    HasAdditionalVertexStreams() ? GetAdditionalVertexStreams() : nullptr);
}

BatchEntryMesh GetMeshRendererBatchEntry(const BaseRenderer& renderer)
{
    // The cast is unchecked: callers must pass only entries whose renderer is a MeshRenderer.
    const MeshRenderer& meshRenderer = static_cast<const MeshRenderer&>(renderer);
    BatchEntryMesh entry;
    entry.mesh = meshRenderer.GetCachedMesh();
    entry.staticBatchID = meshRenderer.GetStaticBatchMeshID();
    // Tells only that a reference is set; resolving it through GetMeshRendererAdditionalStreams
    // can still give null.
    entry.additionalStreams = meshRenderer.HasAdditionalVertexStreams();
    return entry;
}

Mesh* GetMeshRendererAdditionalStreams(const BaseRenderer& renderer)
{
    return static_cast<const MeshRenderer&>(renderer).GetAdditionalVertexStreams();
}

void MeshRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshes(data, channels);
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB::zero;
        return;
    }
    // Without sub-set indices the whole mesh's box is used, whatever the number of materials.
    if (m_SubsetIndices.empty())
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    const int materialCount = GetMaterialCount();
    if (materialCount == 1)
    {
        local = m_CachedMesh->GetSubMesh(size_t(GetSubsetIndex(0))).localAABB;
        return;
    }
    // The union of the combined mesh's sub-meshes this renderer draws; a renderer without
    // materials has no box and gets zero bounds.
    if (materialCount == 0)
    {
        // Falling through to the union would leave the starting infinities in place, giving a NaN
        // centre and an extent of negative infinity.
        local = AABB::zero;
        return;
    }
    // Starts inverted so that the first box replaces both limits. Boxes with centre 0, extent 1
    // and centre 4, extent 2 on an axis span -1 to 6, which gives centre 2.5 and extent 3.5.
    // Doubles keep rounding out of the sums until the final conversion.
    double minimum[3] = {INFINITY, INFINITY, INFINITY};
    double maximum[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < materialCount; ++i)
    {
        const AABB& box = m_CachedMesh->GetSubMesh(size_t(GetSubsetIndex(i))).localAABB;
        for (int axis = 0; axis < 3; ++axis)
        {
            const double low = double(box.m_Center[axis]) - double(box.m_Extent[axis]);
            const double high = double(box.m_Center[axis]) + double(box.m_Extent[axis]);
            // Taking the smaller and larger of both ends keeps the union right even for a box with
            // a negative extent.
            minimum[axis] = std::min(minimum[axis], std::min(low, high));
            maximum[axis] = std::max(maximum[axis], std::max(low, high));
        }
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        local.m_Center[axis] = float((maximum[axis] + minimum[axis]) * 0.5);
        local.m_Extent[axis] = float((maximum[axis] - minimum[axis]) * 0.5);
    }
}

template<class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The main mesh reference is not transferred here, so after loading it has to come from
    // SetSharedMesh.
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", kMetaInnerField);
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(MeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

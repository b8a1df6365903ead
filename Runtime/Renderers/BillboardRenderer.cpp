/*
 * Keeps each billboard renderer supplied with its asset's shared batch material and mesh, and
 * draws billboards singly or in runs. A renderer entering a scene is counted with the batch
 * manager and linked into a list keyed by asset ID. Before a camera renders, a refresh asks the
 * manager for each asset's current material and mesh and passes them to the listed renderers only
 * if either changed. Transform updates turn the world rotation into a yaw and the scale into card
 * scales, which drawing hands to the GPU as instance values. A renderer must leave its list under
 * the old asset ID before its asset changes.
 */
#include "Runtime/Renderers/BillboardRenderer.h"
#include <cmath>
#include <map>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/BillboardRuns.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// One full turn in radians, the period to which yaw is reduced.
const float kBillboardYawTurn = 6.28318530717958647692f;

// A cached value no real pointer has, so that the first refresh always writes.
template<class T> T* UnsetPointer() { return reinterpret_cast<T*>(~uintptr_t(0)); }

// The renderers using one asset, with the material and mesh last handed to them. Null is a real
// answer from the manager, for an asset without a group, so null could not serve as the "not yet
// refreshed" value.
struct BillboardRendererList
{
    List<ListNode<BillboardRenderer>> renderers;
    Kavri::Material* material = UnsetPointer<Kavri::Material>();
    Mesh* mesh = UnsetPointer<Mesh>();
};

typedef std::map<int, BillboardRendererList> BillboardRendererLists;
BillboardRendererLists* gRendererLists = nullptr;

void RefreshBillboardRendererListsForCamera(const Camera&) { RefreshBillboardRendererLists(); }

// Does nothing when the lists exist, so the camera callback is registered once however often this
// runs.
void InitializeBillboardRendererLists()
{
    if (gRendererLists != nullptr)
        return;
    gRendererLists = KAVRI_NEW(BillboardRendererLists, kMemTerrain)();
    GlobalCallbacks::Get().beforeCameraRender.Register(&RefreshBillboardRendererListsForCamera);
}

void CleanupBillboardRendererLists()
{
    GlobalCallbacks::Get().beforeCameraRender.Unregister(&RefreshBillboardRendererListsForCamera);
    // The nodes are members of the renderers and can outlive the map, so they are unlinked before
    // the lists are deleted.
    if (gRendererLists != nullptr)
        for (auto& item : *gRendererLists)
            item.second.renderers.clear();
    KAVRI_DELETE(gRendererLists, kMemTerrain);
    gRendererLists = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_BillboardRendererListCallbacks(InitializeBillboardRendererLists,
                                                                     CleanupBillboardRendererLists, 1);

// Creates the lists on demand, so a renderer can register before the start-up callback has run.
BillboardRendererLists& RendererLists()
{
    InitializeBillboardRendererLists();
    return *gRendererLists;
}

} // namespace

// Costs one comparison per asset while nothing changes. If two renderers share asset 7 and its
// batch material is replaced, both are updated in the same pass.
void RefreshBillboardRendererLists()
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (gRendererLists == nullptr || manager == nullptr)
        return;
    for (auto it = gRendererLists->begin(); it != gRendererLists->end();)
    {
        BillboardRendererList& list = it->second;
        if (list.renderers.empty())
        {
            // Unregistering only unlinks a renderer, so emptied lists are dropped here. Erasing
            // returns the next entry, hence the loop header has no increment.
            it = gRendererLists->erase(it);
            continue;
        }
        // Asking for the material also rebuilds it when its group is dirty.
        Kavri::Material* material = manager->GetRendererMaterial(it->first);
        Mesh* mesh = manager->GetRenderMesh(it->first);
        if (material != list.material || mesh != list.mesh)
        {
            list.material = material;
            list.mesh = mesh;
            for (ListNode<BillboardRenderer>& node : list.renderers)
                (*node).SetBatchMaterialAndMesh(material, mesh);
        }
        ++it;
    }
}

// Includes lists whose last renderer has left, until the next refresh erases them.
size_t GetBillboardRendererListCount() { return gRendererLists != nullptr ? gRendererLists->size() : 0; }

BillboardRenderer::BillboardRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererBillboard, label, mode), m_ListNode(this)
{
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    m_LightProbeMode = 0;
    m_ReflectionProbeUsage = 0;
}

BillboardRenderer::~BillboardRenderer()
{
    if (m_Registered)
        Unregister();
    m_ListNode.RemoveFromList();
}

PPtr<Kavri::Material> BillboardRenderer::GetMaterial(int) const { return PPtr<Kavri::Material>(m_BatchMaterial); }

// Leaves m_Registered to the callers. A new list has nothing to share yet, so its renderer holds
// null until a refresh or its own update; a later one takes the cached pair at once, because the
// refresh would see no change and skip it.
void BillboardRenderer::Register()
{
    const int assetID = m_Billboard.GetInstanceID();
    GetBillboardBatchManager().AddBillboard(assetID);
    auto inserted = RendererLists().try_emplace(assetID);
    BillboardRendererList& list = inserted.first->second;
    if (inserted.second)
        SetBatchMaterialAndMesh(nullptr, nullptr);
    else
        SetBatchMaterialAndMesh(list.material == UnsetPointer<Kavri::Material>() ? nullptr : list.material,
                                list.mesh == UnsetPointer<Mesh>() ? nullptr : list.mesh);
    list.renderers.push_back(m_ListNode);
}

// Reads the ID from m_Billboard, so it must run while that still names the asset that was
// registered. The manager may already be gone at shutdown.
void BillboardRenderer::Unregister()
{
    m_ListNode.RemoveFromList();
    if (BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        manager->RemoveBillboard(m_Billboard.GetInstanceID());
    SetBatchMaterialAndMesh(nullptr, nullptr);
}

void BillboardRenderer::SetBillboard(PPtr<BillboardAsset> billboard)
{
    if (billboard == m_Billboard)
        return;
    const bool registered = m_Registered;
    if (registered)
        Unregister();
    m_Billboard = billboard;
    if (registered)
        Register();
    // The local bounds come from the asset's size, so a new asset changes them.
    BoundsChanged();
}

void BillboardRenderer::AddToScene()
{
    Super::AddToScene();
    if (IsInScene() && !m_Registered)
    {
        Register();
        m_Registered = true;
    }
}

void BillboardRenderer::RemoveFromScene()
{
    Super::RemoveFromScene();
    if (!IsInScene() && m_Registered)
    {
        Unregister();
        m_Registered = false;
    }
}

void BillboardRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (m_Registered && manager != nullptr)
        SetBatchMaterialAndMesh(manager->GetRendererMaterial(m_Billboard.GetInstanceID()),
                                manager->GetRenderMesh(m_Billboard.GetInstanceID()));
    else
        SetBatchMaterialAndMesh(nullptr, nullptr);
}

// The box is a centre and half sizes. With bottom -1 and height 10 the centre is at y 4 and the
// half height 5, covering y from -1 to 9.
void BillboardRenderer::UpdateLocalAABB()
{
    const BillboardAsset* asset = m_Billboard;
    if (asset == nullptr)
    {
        m_TransformInfo.localAABB = AABB::zero;
        return;
    }
    const BillboardData& data = asset->GetData();
    m_TransformInfo.localAABB = AABB(Vector3f(0.0f, data.bottom + data.height * 0.5f, 0.0f),
                                     Vector3f(data.width * 0.5f, data.height * 0.5f, data.height * 0.5f));
}

void BillboardRenderer::UpdateTransformInfo()
{
    // Read before the base update, so the test below does not depend on what that does to the
    // flag.
    const bool transformDirty = m_TransformDirty;
    Super::UpdateTransformInfo();
    const Transform* transform = GetTransform();
    if (!transformDirty || transform == nullptr)
        return;
    const Vector3f scale = transform->GetWorldScaleLossy();
    m_WidthScale = scale.x;
    m_HeightScale = scale.y;
    const float yaw = QuaternionToEuler(transform->GetRotation()).y;
    // Wraps the yaw into one turn from zero: -1.571 divided by the turn is -0.25, its floor is -1,
    // and adding one turn gives about 4.712.
    m_Rotation = yaw - std::floor(yaw / kBillboardYawTurn) * kBillboardYawTurn;
    // The matrix carries no rotation, since the yaw travels separately as an instance value. The x
    // scale also serves for z: a scale of (2, 3, 5) becomes (2, 3, 2).
    m_TransformInfo.worldMatrix.SetTRS(transform->GetPosition(), Quaternionf::identity(),
                                       Vector3f(scale.x, scale.y, scale.x));
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void BillboardRenderer::DrawSingle(const ChannelAssigns& channels, const MaterialPropertyBlock* custom)
{
    if (m_BatchMaterial == nullptr || m_BatchMesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The scales are 1 because the world matrix already contains them; passing them again would
    // apply them twice.
    const Vector4f instance(1.0f, 1.0f, m_Rotation, m_InstanceExtra);
    device.SetMaterialProperties(MakeBillboardDrawProperties(custom, &instance));
    DrawMeshSubMesh(device, channels, *m_BatchMesh, 0, nullptr);
}

void BillboardRenderer::Render(int, const ChannelAssigns& channels) { DrawSingle(channels, m_CustomProperties); }

void BillboardRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.count <= 0)
        return;
    // The first renderer's block is used for every item, so the items of one call need to share
    // it.
    const MaterialPropertyBlock* custom =
        static_cast<BillboardRenderer*>(data.items[0].renderer)->GetCustomProperties();
    GfxDevice& device = GetGfxDevice();
    auto drawRun = [&](int first, int count) {
        if (count <= 0)
            return;
        const RenderMultipleMeshItem& head = data.items[first];
        BillboardRenderer& leader = *static_cast<BillboardRenderer*>(head.renderer);
        if (count == 1)
        {
            ApplyObjectWorldMatrix(device, head.matrix, head.transformType);
            leader.DrawSingle(channels, custom);
            return;
        }
        BillboardBatchManager& manager = GetBillboardBatchManager();
        device.SetMaterialProperties(MakeBillboardDrawProperties(custom, nullptr));
        if (!manager.BeginBatch(leader.m_BatchMaterial, channels))
            return; // renderers of one run share a batch material; without its group nothing draws
        // A batch has no matrix per card, so each card passes its position, scales and rotation
        // explicitly.
        for (int i = first; i < first + count; ++i)
        {
            const BillboardRenderer& renderer = *static_cast<const BillboardRenderer*>(data.items[i].renderer);
            manager.AddInstance(renderer.m_Billboard.GetInstanceID(), data.items[i].matrix.GetPosition(),
                                renderer.m_WidthScale, renderer.m_HeightScale, renderer.m_Rotation,
                                renderer.m_InstanceExtra);
        }
        manager.FlushBatch();
    };
    if (!data.allowDynamicBatching)
    {
        for (int i = 0; i < data.count; ++i)
            drawRun(i, 1);
        return;
    }
    // The batch mesh is the key that forms runs. The manager builds one mesh per asset, so equal
    // non-null keys mean one asset and therefore one batch material.
    ForEachBillboardRun(
        data.count, [&](int i) { return static_cast<BillboardRenderer*>(data.items[i].renderer)->m_BatchMesh; },
        drawRun);
}

template<class TransferFunction> void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the asset reference is added to the base data; material, mesh, scales and rotation are
    // derived again at run time.
    transfer.Transfer(m_Billboard, "m_Billboard");
}

IMPLEMENT_REGISTER_CLASS(BillboardRenderer)
IMPLEMENT_OBJECT_SERIALIZE(BillboardRenderer)

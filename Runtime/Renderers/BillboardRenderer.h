#pragma once
// BillboardRenderer (class 227): draws one billboard asset at its game object's position, facing
// the camera, through the billboard batch manager. While it is in the renderer scene it is a
// user of its asset in the manager and is linked into the asset's renderer list, through which
// the manager's batch material and render mesh reach it (refreshed once per camera). Runs of
// billboards with one batch material draw as one dynamic batch.
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/Renderer.h"

class Mesh;

class BillboardRenderer : public Renderer
{
    REGISTER_SEALED_CLASS(BillboardRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(BillboardRenderer)

public:
    BillboardRenderer(MemLabelId label, ObjectCreationMode mode);
    ~BillboardRenderer() override;

    // The yaw, the lossy scale's x and y, and a world matrix of the position and the scale
    // (x, y, x) without rotation.
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void AddToScene() override;
    void RemoveFromScene() override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return m_BatchMaterial != nullptr; }
    // Runs of entries whose render meshes fit 0xFFFF vertices and 32000 indices draw as one batch.
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    int GetMaterialCount() const override { return 1; }
    PPtr<Kavri::Material> GetMaterial(int) const override;

    PPtr<BillboardAsset> GetBillboard() const { return m_Billboard; }
    void SetBillboard(PPtr<BillboardAsset> billboard);
    bool IsRegistered() const { return m_Registered; }
    Kavri::Material* GetBatchMaterial() const { return m_BatchMaterial; }
    Mesh* GetBatchMesh() const { return m_BatchMesh; }
    void SetBatchMaterialAndMesh(Kavri::Material* material, Mesh* mesh)
    {
        m_BatchMaterial = material;
        m_BatchMesh = mesh;
    }
    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }
    float GetRotation() const { return m_Rotation; }
    float GetInstanceExtra() const { return m_InstanceExtra; }
    // The fourth instance value the billboard is drawn with: a tree's wind clock.
    void SetInstanceExtra(float value) { m_InstanceExtra = value; }

    ListNode<BillboardRenderer>& GetRendererListNode() { return m_ListNode; }

protected:
    void UpdateLocalAABB() override;

private:
    void Register();
    void Unregister();
    void DrawSingle(const ChannelAssigns& channels, const MaterialPropertyBlock* custom);

    PPtr<BillboardAsset> m_Billboard;
    bool m_Registered = false;
    Kavri::Material* m_BatchMaterial = nullptr;
    Mesh* m_BatchMesh = nullptr;
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    float m_Rotation = 0.0f;
    float m_InstanceExtra = 0.0f;
    ListNode<BillboardRenderer> m_ListNode;
};

// The renderers of each asset, refreshed once per camera after the batch manager's update: lists
// left empty are dropped, and a list whose asset's batch material or render mesh changed hands
// the new ones to its renderers.
void RefreshBillboardRendererLists();
// The number of assets with a renderer list.
size_t GetBillboardRendererListCount();

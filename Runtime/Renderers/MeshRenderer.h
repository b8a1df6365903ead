#pragma once
// MeshRenderer (class 23): draws the mesh its MeshFilter hands over, one sub-mesh per material.
// The renderer keeps the reference (never stored by itself), a cached pointer to the mesh and a
// link in the mesh's user list, so that the mesh's change and delete messages reach it; an
// optional second mesh whose vertex streams are bound beside the main mesh's; and a flag that
// keeps it out of batching.
#include "Runtime/ObjectModel/UserList.h"
#include "Runtime/Renderers/Renderer.h"

class Mesh;

class MeshRenderer : public Renderer
{
    REGISTER_SEALED_CLASS(MeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(MeshRenderer)

public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    // Registers the mesh's three messages: bounds and mesh changes dirty the placement, a
    // deleted mesh clears the cached pointer (the reference stays).
    static void InitializeClass();
    static void CleanupClass() {}

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Draws one sub-mesh of the cached mesh (nothing without one) with the property block.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return !m_BatchingDisabled; }
    // Static and dynamic batches of the run, one draw per entry where neither applies
    // (MeshBatching.h).
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    // The cached mesh's instance ID for a statically batched renderer, else 0.
    int GetStaticBatchIndex() const override;
    uint32_t GetMeshIDSmall() const override;

    // Stores the reference and resolves it (UpdateCachedMesh).
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    int GetStaticBatchMeshID() const { return GetStaticBatchIndex(); }
    Mesh* GetAdditionalVertexStreams() const;
    // Without resolving the reference.
    bool HasAdditionalVertexStreams() const { return m_AdditionalVertexStreams.GetInstanceID() != 0; }
    // Only the reference changes: no bounds or cache update.
    void SetAdditionalVertexStreams(Mesh* mesh);
    void SetBatchingDisabled(bool disabled) { m_BatchingDisabled = disabled; }
    // Resolves the reference; a different mesh replaces the cached one (a replaced mesh, not the
    // first one after loading, clears the sub-set indices) and moves the user link.
    void UpdateCachedMesh();
    // The mesh deleted: drawing and bounds treat the renderer as meshless until the next update.
    void ClearCachedMesh() { m_CachedMesh = nullptr; }
    // Set by a tree component each time it fills the renderer's block: the block holds active
    // tree wind this frame.
    void SetTreeWindActive(bool active) { m_TreeWindActive = active; }
    bool GetTreeWindActive() const { return m_TreeWindActive; }

protected:
    void UpdateLocalAABB() override;

private:
    UserListNode m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_SharedMesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
    bool m_BatchingDisabled = false;
    bool m_TreeWindActive = false;
};

#pragma once
// Renderer (class 25, abstract): the component every renderer derives from. It joins the
// component side (its game object, layer and messages) to the BaseRenderer view that culling and
// the render loops use, and owns what every renderer component has: the material list and the
// sub-set indices of static batching, the sorting layer and order, the enabled and visible
// switches, the membership in the renderer scene and the property block.
//
// Entering the renderer scene is deferred: a renderer that should be in it (enabled, visible, its
// game object active) is linked into one global update list and enters at the next
// UpdateAllRenderersInternal, which the render loops' UpdateAllRenderers runs once per frame
// before the cameras render (Runtime/RenderLoops). Leaving happens at once. A
// renderer writes only its own scene node and marks it dirty at most once until the scene
// refreshes it.
//
// A renderer's transform information goes out of date when its transform changes
// ("OnTransformChanged") or when its local bounds change; it is refreshed on the next query.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

class LODGroup;

class Renderer : public Kavri::Component, public BaseRenderer
{
    REGISTER_ABSTRACT_CLASS(Renderer, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Renderer)

public:
    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    ~Renderer() override;

    // Registers the transform and layer message handlers.
    static void InitializeClass();
    // Forgets the fallback transform.
    static void CleanupClass();
    // Takes every renderer of the update list out of it and brings each into the renderer scene
    // (or out of it) as its switches say. A renderer linked again during its update is appended
    // and handled in the same walk.
    static void UpdateAllRenderersInternal();

    // --- Object and component operations ---
    void MainThreadCleanup() override;
    // Also says, once, when a material shows a texture whose data is damaged (IsDataDamaged).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // --- BaseRenderer ---
    // The game object's layer; the visibility calls send "OnBecameVisible" and
    // "OnBecameInvisible" to the game object and fire object events 0 and 1.
    int GetLayer() const override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Kavri::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int index) const override
    {
        return m_SubsetIndices.empty() ? index : int(m_SubsetIndices[size_t(index)]);
    }

    // --- Materials and sub-sets (indices are the caller's to keep below GetMaterialCount) ---
    const dynamic_array<PPtr<Kavri::Material>>& GetMaterialArray() const { return m_Materials; }
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetMaterial(PPtr<Kavri::Material> material, int index) { m_Materials[size_t(index)] = material; }
    // New slots are empty; the sub-set indices follow (HealSubsetIndices).
    void SetMaterialCount(int count);
    // Copies both arrays; nothing is marked dirty.
    void SetMaterialArray(const dynamic_array<PPtr<Kavri::Material>>& materials,
                          const dynamic_array<uint32_t>& subsetIndices);
    // A non-empty sub-set array of another length than the materials takes their length (new
    // entry i holds i); an empty one stays empty.
    void HealSubsetIndices();
    void ClearSubsetIndices();
    // Creates the array 0, 1, ... first when empty; a sub-set outside it is ignored.
    virtual void SetSubsetIndex(int subset, int index);
    bool HasSubsetIndices() const { return !m_SubsetIndices.empty(); }
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // --- Placement ---
    // The rendering transform: the static-batch root for a statically batched renderer (the
    // hidden fallback transform when the root is gone), else the game object's transform.
    Transform* GetTransform() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    // Both dirty flags set, the node marked dirty.
    void TransformChanged();
    // The bounds flag set, the node marked dirty.
    void BoundsChanged();
    // Local bounds for renderer classes whose bounds are given from outside; marks them dirty.
    void SetLocalAABB(const AABB& bounds);

    // --- Switches and the renderer scene ---
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    bool ShouldBeInScene() const;
    // Links into (true) or unlinks from (false) the update list.
    void UpdateManagerState(bool needsUpdate);
    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }
    // Bounds, dirty mark, flag byte, layer and level-of-detail fields of the own node.
    void UpdateSceneHandle();
    void LayerChanged();
    // The group that claimed the renderer: its record index and the renderer's level mask in the
    // own node (these two are defined with the group, LODGroup.cpp).
    void UpdateLODGroup();
    // Leaves the group's cached renderers and forgets the group.
    void LeaveLODGroup();
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    virtual void UpdateRenderer();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    // --- Shadows, probes and lightmaps ---
    void SetShadowCastingMode(ShadowCastingMode mode) { m_CastShadows = uint8_t(mode); }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    void SetUseLightProbes(bool use) { m_LightProbeMode = use ? kLightProbeModeBlend : kLightProbeModeOff; }
    void SetLightProbeModeInternal(int mode) { m_LightProbeMode = mode; }
    bool SetLightmapIndexInt(int index, LightmapType type = kStaticLightmap)
    {
        return SetLightmapIndexIntNoDirty(index, type);
    }
    // Stores only when a component differs.
    void SetLightmapST(const Vector4f& scaleOffset, LightmapType type = kStaticLightmap);
    // The probe anchor's position, else the centre of finite world bounds, else the origin.
    Vector3f GetLightProbeInterpolationPosition();

    // --- Sorting ---
    int GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int id);
    KavriStr GetSortingLayerName() const;
    void SetSortingLayerName(const KavriStr& name);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetCachedSortingLayer() const { return m_SortingLayer; }
    void SetupSortingOverride();

    // --- Property block (owned by the renderer, in its memory label) ---
    MaterialPropertyBlock& GetPropertyBlockRememberToUpdateHash();
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // The own block's contents, or an empty block without one.
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void ClearPropertyBlock();

protected:
    // The world matrix of the rendering transform (when it moved), the local bounds (when they
    // changed, through UpdateLocalAABB), then the world bounds.
    void UpdateTransformInfo() override;
    // Each renderer class that has bounds writes its local bounds into m_TransformInfo here.
    virtual void UpdateLocalAABB() {}
    void MarkSceneNodeDirty();

    dynamic_array<PPtr<Kavri::Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    ListNode<Renderer> m_UpdateNode;
    bool m_Enabled = true;
    bool m_Visible = true;
    int m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;

private:
    // The warning of a material showing a damaged texture, once per renderer.
    void WarnDamagedTexture();
    bool m_ReportedDamagedTexture = false;
};

// Fills the class-table rows of the renderer family (and of the mesh filter, the LOD group and
// the billboard asset) and hands the once-per-frame renderer update to the rendering layer (the
// player calls it before the classes are registered).
void RegisterRenderersCoreClasses();

// Creates the renderer family's animation bindings and registers them when the animation module
// is present (the renderer class's initialisation; RendererClasses.cpp): the material slot and
// material property bindings for class 25 (RendererAnimationBindings.h), the blend-shape weights
// for class 137 (BlendShapeAnimationBinding.h) and the sprite for class 212
// (SpriteAnimationBinding.h). The clean-up empties their slots in the module and frees them.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();

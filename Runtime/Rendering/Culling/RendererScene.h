#pragma once
// The renderer scene: the one registry of every renderer that can be culled. Per renderer it
// keeps a SceneNode and its cached world bounds in two parallel arrays indexed by the
// renderer's scene handle, plus a visibility byte. The first handles are reserved for the
// renderers baked into loaded occlusion data (the static part, in that data's order; removing
// one leaves a hole); the rest is the dynamic part, which stays without holes: removing a
// dynamic renderer moves the last one into its place and tells it its new handle.
//
// While culling callbacks or "OnWillRenderObject" run the scene is locked: adds are refused
// (-1) and removals are deferred (the node is marked disabled, culling skips it) until
// ProcessPendingRemovals.
//
// Visibility: after every cull, the renderers of the static and dynamic lists that a camera saw
// get bit 1; a renderer seen this frame that was not seen last frame gets
// RendererBecameVisible once (bit 4 remembers it); at the frame's end (NotifyInvisible) a
// renderer seen last frame but not this one gets RendererBecameInvisible. A renderer enters
// through BaseRenderer (its layer, scene handle and the two visibility calls; the Renderer
// component sends "OnBecameVisible" / "OnBecameInvisible").
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"

typedef int SceneHandle;

class RendererScene
{
public:
    enum VisibilityBits
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4
    };

    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new handle, or -1 while locked (the renderer is not added).
    SceneHandle AddRenderer(BaseRenderer* renderer);
    // Removes (or, while locked, defers and disables) the node; returns its renderer. An
    // out-of-range handle logs "Invalid SceneHandle" and returns null.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    void MarkBoundsDirty(SceneHandle handle);
    void RecalculateDirtyBounds();
    void ProcessPendingRemovals();
    void SetLocked(bool locked) { m_LockCount += locked ? 1 : -1; }
    bool IsLocked() const { return m_LockCount > 0; }

    // The static part: its size is the loaded occlusion data's static renderer count (0 without
    // data or without the module).
    int GetStaticRendererCount() const { return m_StaticCount; }

    // Occlusion data changes. ClearStaticRenderers drops the static part (holes go, every node
    // loses its occlusion index, the gate states are freed); ClearAndRequestRebuild also asks
    // for a rebuild, which RebuildIfNeeded runs before the next cull. RebuildStaticRenderers
    // takes the scene settings' data: baked renderer i moves to handle i (a baked renderer that
    // is not loaded leaves a hole there), and the gate states are built.
    void ClearStaticRenderers();
    void ClearAndRequestRebuild();
    void RebuildIfNeeded();
    void RebuildStaticRenderers();
    bool NeedsRebuild() const { return m_NeedsRebuild; }
    // The data the static part was built from and its portal gate states (null without).
    const void* GetOcclusionData() const { return m_OcclusionData; }
    void* GetGateStates() const { return m_GateStates; }
    // A portal of the data opens or closes (IUmbra::SetPortalOpen on the gate states).
    void SetPortalOpen(int portalIndex, bool open);
    int GetRendererCount() const { return int(m_Nodes.size()); }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + m_StaticCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticCount; }
    int GetDynamicCount() const { return GetRendererCount() - m_StaticCount; }
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    // A renderer writes its own node's bounds (the handle must be valid).
    void SetBounds(SceneHandle handle, const AABB& bounds) { m_Bounds[size_t(handle)] = bounds; }
    uint8_t GetVisibility(SceneHandle handle) const { return m_Visibility[size_t(handle)]; }

    // The scene-wide one-frame renderers, culled as their own list.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(); }

    // After each cull: marks the seen renderers and sends RendererBecameVisible.
    void NoteVisibleLists(const IndexList* lists);
    // Once per frame, at its end.
    void NotifyInvisible();

private:
    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int32_t> m_DirtyBounds;
    void SwapNodes(SceneHandle a, SceneHandle b);

    void* m_GateStates = nullptr;          // kMemCulling, from IUmbra::CreateGateStates
    const void* m_OcclusionData = nullptr; // owned by the scene settings
    int m_StaticCount = 0;
    int m_LockCount = 0;
    bool m_NeedsRebuild = false;
};

// The process-wide scene (created at start-up, destroyed at exit); null outside that time.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();

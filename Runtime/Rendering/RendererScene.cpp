/*
 * Keeps renderers in parallel arrays of nodes, bounds and visibility flags, where a handle is the
 * index into all three and the first m_StaticCount slots are static. Culling results arrive
 * through a global callback, set visibility flags and trigger became-visible calls;
 * NotifyInvisible later reports what dropped out and rolls the flags over to the next frame. While
 * the scene is locked, adding is refused and removals are queued, so indices hold still.
 */
#include "Runtime/Rendering/RendererScene.h"

#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

namespace
{
RendererScene* gRendererScene = nullptr;

// Culling can run while no scene exists, so the null check makes the callback a no-op then.
void NoteVisibleListsOfTheScene(const IndexList* lists, const RendererCullData*)
{
    if (gRendererScene != nullptr)
        gRendererScene->NoteVisibleLists(lists);
}

void InitializeRendererScene() { gRendererScene = KAVRI_NEW(RendererScene, kMemRenderer)(); }
void CleanupRendererScene()
{
    KAVRI_DELETE(gRendererScene, kMemRenderer);
    gRendererScene = nullptr;
}
RegisterRuntimeInitializeAndCleanup sRendererSceneCallbacks(&InitializeRendererScene, &CleanupRendererScene, 0);
} // namespace

RendererScene::RendererScene()
    : m_PendingRemovals(kMemRenderer), m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_Visibility(kMemRenderer),
      m_DirtyBounds(kMemRenderer)
{
    GlobalCallbacks::Get().cullRenderers.Register(&NoteVisibleListsOfTheScene);
}

RendererScene::~RendererScene()
{
    ClearIntermediateRenderers();
    GlobalCallbacks::Get().cullRenderers.Unregister(&NoteVisibleListsOfTheScene);
}

// Returns -1 while locked. A null renderer still takes a slot, with zero-size bounds at the
// origin.
SceneHandle RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_LockCount > 0)
        return -1;
    SceneNode node;
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (renderer != nullptr)
    {
        renderer->GetWorldAABB(bounds);
        node.layer = renderer->GetLayer();
    }
    node.renderer = renderer;
    const SceneHandle handle = SceneHandle(m_Nodes.size());
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    if (renderer != nullptr)
        renderer->NotifySceneHandleChange(handle);
    return handle;
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= GetRendererCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    BaseRenderer* renderer = node.renderer;
    // The node stays in place until ProcessPendingRemovals runs; until then it is only flagged as
    // disabled.
    if (m_LockCount > 0)
    {
        m_PendingRemovals.push_back(handle);
        node.disabled = true;
        return renderer;
    }
    // Static slots are emptied but never closed up, so other static handles and m_StaticCount stay
    // valid. Clearing boundsDirty makes a leftover queue entry harmless.
    if (handle < m_StaticCount)
    {
        m_Visibility[size_t(handle)] = 0;
        node.renderer = nullptr;
        node.boundsDirty = false;
        return renderer;
    }
    // Dynamic slots are filled from the end. With 5 nodes, 2 of them static, removing handle 2
    // moves node 4 into slot 2, tells its renderer the new handle and shrinks the arrays to 4.
    const SceneHandle last = GetRendererCount() - 1;
    if (handle != last && m_Nodes[size_t(last)].renderer != nullptr)
    {
        node = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)] != 0 ? 1 : 0;
        // The queue still holds the old index, so the moved node is queued again under its new
        // one.
        if (node.boundsDirty)
            m_DirtyBounds.push_back(handle);
        node.renderer->NotifySceneHandleChange(handle);
    }
    m_Nodes.resize_uninitialized(size_t(last));
    m_Bounds.resize_uninitialized(size_t(last));
    m_Visibility.resize_uninitialized(size_t(last));
    return renderer;
}

void RendererScene::MarkBoundsDirty(SceneHandle handle)
{
    if (handle < 0 || handle >= GetRendererCount())
        return;
    SceneNode& node = m_Nodes[size_t(handle)];
    // The flag keeps a node from being queued again before its bounds are recalculated.
    if (node.boundsDirty)
        return;
    m_DirtyBounds.push_back(handle);
    node.boundsDirty = true;
}

void RendererScene::RecalculateDirtyBounds()
{
    for (int32_t handle : m_DirtyBounds)
    {
        // Removals leave old entries in the queue: the index may now be past the end, or its node
        // may no longer be dirty.
        if (handle >= GetRendererCount())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if (!node.boundsDirty)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_Bounds[size_t(handle)]);
        node.boundsDirty = false;
    }
    m_DirtyBounds.clear();
}

void RendererScene::ProcessPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // Highest first, so that no removal moves a lower pending node. A handle queued twice is
    // removed once.
    dynamic_array<int32_t> pending(kMemRenderer);
    // Swapping leaves the member empty, so a removal queued during the loop cannot alter the list
    // being walked.
    pending.swap(m_PendingRemovals);
    int32_t previous = -1;
    for (size_t i = pending.size(); i-- > 0;)
    {
        if (pending[i] == previous)
            continue;
        previous = pending[i];
        if (previous < GetRendererCount())
        {
            m_Nodes[size_t(previous)].disabled = false;
            RemoveRenderer(previous);
        }
    }
}

void RendererScene::NoteVisibleLists(const IndexList* lists)
{
    const IndexList& staticList = lists[kStaticSceneRenderers];
    for (int i = 0; i < staticList.size; ++i)
        m_Visibility[size_t(staticList.indices[i])] |= kVisibleThisFrame;
    const IndexList& dynamicList = lists[kDynamicSceneRenderers];
    // Dynamic indices count from the end of the static range: with 10 static nodes, dynamic index
    // 3 is node 13.
    for (int i = 0; i < dynamicList.size; ++i)
        m_Visibility[size_t(m_StaticCount + dynamicList.indices[i])] |= kVisibleThisFrame;

    // RendererBecameVisible may remove renderers; the lock turns that into a queued removal, so
    // this loop's indices stay right.
    SetLocked(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Visibility[i] == kVisibleThisFrame)
        {
            m_Visibility[i] |= kBecameVisibleSent;
            if (m_Nodes[i].renderer != nullptr)
                m_Nodes[i].renderer->RendererBecameVisible();
        }
    SetLocked(false);
}

void RendererScene::NotifyInvisible()
{
    // Equality with kVisibleLastFrame alone means seen last frame but not in this one. This must
    // precede the rollover below, which overwrites that evidence and drops the sent mark.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Visibility[i] == kVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    for (uint8_t& visibility : m_Visibility)
        visibility = (visibility & kVisibleThisFrame) != 0 ? kVisibleLastFrame : 0;
}

// Needs a live scene, as it dereferences the pointer unchecked; GetRendererScenePtr returns null
// outside that span.
RendererScene& GetRendererScene() { return *gRendererScene; }
RendererScene* GetRendererScenePtr() { return gRendererScene; }

/*
 * Keeps nodes, cached bounds and visibility bytes in step under one handle, so an add, move or
 * removal touches all three arrays and tells a moved renderer its new handle. Bounds changes are
 * queued by handle and resolved in RecalculateDirtyBounds, which tolerates entries gone stale
 * through moves. The cullRenderers callback brings visible lists to NoteVisibleLists, and
 * NotifyInvisible closes the frame. Removals made under the lock wait for ProcessPendingRemovals.
 */
#include "Runtime/Rendering/Culling/RendererScene.h"

#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"

namespace
{
RendererScene* gRendererScene = nullptr;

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
// Cleaned up before the static pools: the intermediate renderers it still holds at quit live there.
RegisterRuntimeInitializeAndCleanup sRendererSceneCallbacks(&InitializeRendererScene, &CleanupRendererScene,
                                                            kRuntimeInitializeOrderPoolUsers);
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
    ClearStaticRenderers();
    GlobalCallbacks::Get().cullRenderers.Unregister(&NoteVisibleListsOfTheScene);
}

// Appends to the end of all three arrays. A null renderer makes a hole with an empty box at the
// origin, which RebuildStaticRenderers uses as a placeholder.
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
    if (m_LockCount > 0)
    {
        m_PendingRemovals.push_back(handle);
        node.disabled = true;
        return renderer;
    }
    // A static slot becomes a hole instead of being filled, because its handle must keep matching
    // the baked renderer's position in the occlusion data. Clearing boundsDirty makes a queued
    // entry for it be skipped.
    if (handle < m_StaticCount)
    {
        m_Visibility[size_t(handle)] = 0;
        node.renderer = nullptr;
        node.boundsDirty = false;
        return renderer;
    }
    const SceneHandle last = GetRendererCount() - 1;
    if (handle != last && m_Nodes[size_t(last)].renderer != nullptr)
    {
        // With 10 nodes, removing handle 4 copies node 9 into slot 4, and the arrays then shrink
        // to 9.
        node = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)] != 0 ? 1 : 0;
        // The queue still names the old handle, now past the end, so the moved node is queued
        // again under its new one.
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
    if (node.boundsDirty)
        return;
    m_DirtyBounds.push_back(handle);
    node.boundsDirty = true;
}

void RendererScene::RecalculateDirtyBounds()
{
    for (int32_t handle : m_DirtyBounds)
    {
        if (handle >= GetRendererCount())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        // A handle can be queued twice after a move; the first entry clears the flag and the
        // second stops here.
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
    // For pending handles 3, 7, 7 the order is 7, then 3: removing 3 first could move node 7 into
    // slot 3 and leave the queued 7 naming another node or none.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // Highest first, so that no removal moves a lower pending node. A handle queued twice is
    // removed once.
    dynamic_array<int32_t> pending(kMemRenderer);
    // Taken into a local list, since RemoveRenderer appends to m_PendingRemovals again if the
    // scene is still locked.
    pending.swap(m_PendingRemovals);
    int32_t previous = -1;
    for (size_t i = pending.size(); i-- > 0;)
    {
        if (pending[i] == previous)
            continue;
        previous = pending[i];
        if (previous < GetRendererCount())
        {
            // A static node survives its removal as a hole, so the flag must not stay set on it.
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
    // Dynamic indices count from the end of the static part: with 100 static nodes, index 5 is
    // handle 105.
    const IndexList& dynamicList = lists[kDynamicSceneRenderers];
    for (int i = 0; i < dynamicList.size; ++i)
        m_Visibility[size_t(m_StaticCount + dynamicList.indices[i])] |= kVisibleThisFrame;

    // If a callback adds or removes renderers, the lock keeps the arrays from changing under the
    // loop.
    SetLocked(true);
    // Bit 1 alone means seen now, not seen last frame and not told yet. A new renderer goes from 1
    // to 5 here, becomes 2 at the frame's end and 3 when seen again, which sends nothing.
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
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Visibility[i] == kVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    // Ages the bits: 5 or 3 becomes 2, and a value without bit 1 becomes 0. The sent mark is
    // dropped either way.
    for (uint8_t& visibility : m_Visibility)
        visibility = (visibility & kVisibleThisFrame) != 0 ? kVisibleLastFrame : 0;
}

void RendererScene::ClearStaticRenderers()
{
    m_OcclusionData = nullptr;
    if (m_GateStates != nullptr)
        KAVRI_FREE(kMemCulling, m_GateStates);
    m_GateStates = nullptr;
    m_StaticCount = 0;
    for (SceneNode& node : m_Nodes)
        node.occlusionObjectIndex = -1;
    // Without a static part each removal moves the last node in: look at the same index again.
    for (SceneHandle handle = 0; handle < GetRendererCount();)
    {
        if (m_Nodes[size_t(handle)].renderer == nullptr)
        {
            const SceneHandle last = GetRendererCount() - 1;
            if (handle != last)
            {
                // For A, hole, B, hole, slot 1 first receives the last hole and is looked at
                // again, then receives B, leaving A, B.
                m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
                m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
                m_Visibility[size_t(handle)] = m_Visibility[size_t(last)];
                if (m_Nodes[size_t(handle)].renderer != nullptr)
                    m_Nodes[size_t(handle)].renderer->NotifySceneHandleChange(handle);
                if (m_Nodes[size_t(handle)].boundsDirty)
                    m_DirtyBounds.push_back(handle);
            }
            m_Nodes.resize_uninitialized(size_t(last));
            m_Bounds.resize_uninitialized(size_t(last));
            m_Visibility.resize_uninitialized(size_t(last));
            continue;
        }
        ++handle;
    }
}

void RendererScene::ClearAndRequestRebuild()
{
    ClearStaticRenderers();
    m_NeedsRebuild = true;
}

void RendererScene::RebuildIfNeeded()
{
    if (!m_NeedsRebuild)
        return;
    m_NeedsRebuild = false;
    RebuildStaticRenderers();
}

// The dirty queue is not updated here; RebuildStaticRenderers recalculates pending bounds before
// it swaps.
void RendererScene::SwapNodes(SceneHandle a, SceneHandle b)
{
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    if (m_Nodes[size_t(a)].renderer != nullptr)
        m_Nodes[size_t(a)].renderer->NotifySceneHandleChange(a);
    if (m_Nodes[size_t(b)].renderer != nullptr)
        m_Nodes[size_t(b)].renderer->NotifySceneHandleChange(b);
}

void RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    if (IUmbra* umbra = GetIUmbra())
        umbra->SetPortalOpen(m_OcclusionData, m_GateStates, portalIndex, open);
}

RendererScene& GetRendererScene() { return *gRendererScene; }
RendererScene* GetRendererScenePtr() { return gRendererScene; }

/*
 * Walks the camera renderables in map order with one iterator that moves forward, so a run calls
 * each entry at most once. It relies on the map being ordered by queue.
 */
#include "Runtime/RenderLoops/QueueRenderables.h"

#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/RenderLoops/RenderLoop.h"

namespace ForwardLoopImpl
{
QueueRenderables::QueueRenderables(const RenderLoop& loop)
    : m_Loop(loop), m_It(GetRenderManager().GetCameraRenderables().begin()), m_LastQueue(loop.m_QueueMin)
{
}

template<class Predicate> void QueueRenderables::CallWhile(Predicate predicate)
{
    const auto& map = GetRenderManager().GetCameraRenderables();
    while (m_It != map.end() && predicate(m_It->first))
    {
        const RenderManager::CameraRenderable renderable = m_It->second;
        // Moved on before the callback runs, so the walk no longer depends on the entry being
        // called.
        ++m_It;
        if (m_Loop.m_CullResults != nullptr)
            renderable.callback(renderable.object, *m_Loop.m_CullResults);
    }
}

void QueueRenderables::EnterQueue(int queue, BatchRenderer& batch)
{
    batch.Flush();
    if (!m_Loop.m_SuppressQueueRenderables)
        CallWhile([queue](int key) { return key <= queue; });
    m_LastQueue = queue;
}

void QueueRenderables::Finish()
{
    if (m_Loop.m_SuppressQueueRenderables)
        return;
    const auto& map = GetRenderManager().GetCameraRenderables();
    const int start = m_Loop.m_QueueMin;
    // Entries below the range are passed without a call. For a range of 2500 to 5000, 2499 is
    // skipped and 5000 is left out.
    while (m_It != map.end() && m_It->first < start)
        ++m_It;
    const int end = m_Loop.m_QueueMax;
    CallWhile([end](int key) { return key < end; });
}

} // namespace ForwardLoopImpl

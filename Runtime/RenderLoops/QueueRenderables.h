#pragma once
// The render manager's camera renderables (projectors, halos) of a forward loop run's queue
// range, called between the run's objects at their queue: before the first object of each new
// queue every renderable up to that queue, after the last object the rest of the range. A render
// loop that suppresses them calls none.
#include "Runtime/Rendering/Camera/RenderManager.h"

class BatchRenderer;
class RenderLoop;

namespace ForwardLoopImpl
{
class QueueRenderables
{
public:
    explicit QueueRenderables(const RenderLoop& loop);

    // Before an object of this queue: every renderable up to it when the queue is new (the batch
    // is flushed first, so that the renderables draw after the objects before them). True when
    // the queue was new.
    bool CatchUp(int queue, BatchRenderer& batch)
    {
        if (queue <= m_LastQueue)
            return false;
        EnterQueue(queue, batch);
        return true;
    }

    // After the run's last object: the renderables left in the run's queue range.
    void Finish();

private:
    void EnterQueue(int queue, BatchRenderer& batch);
    template<class Predicate> void CallWhile(Predicate predicate);

    const RenderLoop& m_Loop;
    RenderManager::CameraRenderableMap::const_iterator m_It;
    int m_LastQueue;
};
} // namespace ForwardLoopImpl

/*
 * One function-local static owns the manager, so it is null until CreateCanvasManager runs and
 * again after DestroyCanvasManager, and a second create keeps the existing object. The canvas list
 * and the dirty sets are handled here purely by address, without reading the canvases or
 * renderers.
 */
#include "Runtime/UI/CanvasManager.h"
#include <algorithm>
#include <memory>

namespace
{
std::unique_ptr<CanvasManager>& Manager()
{
    static std::unique_ptr<CanvasManager> s_Manager;
    return s_Manager;
}

} // namespace

CanvasManager* GetCanvasManager() { return Manager().get(); }
void CreateCanvasManager()
{
    if (Manager() == nullptr)
        Manager() = std::make_unique<CanvasManager>();
}
void DestroyCanvasManager() { Manager().reset(); }

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    // Runs even when the canvas was not in the list, because dirty sets are kept for unlisted
    // canvases too.
    m_DirtyRenderers.erase(&canvas);
}

int CanvasManager::GetCanvasIndex(const Canvas& canvas) const
{
    return int(std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) - m_Canvases.begin());
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(&renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    auto found = m_DirtyRenderers.find(canvas);
    // An emptied set stays in the map, so HasDirtyRenderers must test for emptiness as well as
    // presence.
    if (found != m_DirtyRenderers.end())
        found->second.erase(&renderer);
}

bool CanvasManager::HasDirtyRenderers(const Canvas* canvas) const
{
    auto found = m_DirtyRenderers.find(canvas);
    return found != m_DirtyRenderers.end() && !found->second.empty();
}

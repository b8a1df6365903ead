// Copying the registered renderers' changes into their canvas's elements (kept apart from the
// manager's bookkeeping, which knows renderers only by pointer).
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

void CanvasManager::UpdateDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    auto found = m_DirtyRenderers.find(canvas);
    if (found == m_DirtyRenderers.end())
        return;
    // Syncing never registers renderers again, so the set is stable while it is walked.
    for (CanvasRenderer* renderer : found->second)
        renderer->SyncDirtyData();
    found->second.clear();
}

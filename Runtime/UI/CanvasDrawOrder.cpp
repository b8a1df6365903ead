// The canvas manager's drawing order: where an enabled canvas enters the list and how the list
// is sorted again (kept apart from the manager's bookkeeping, which knows canvases only by
// pointer).
#include <algorithm>
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

namespace
{
bool DrawsBefore(const Canvas* a, const Canvas* b)
{
    const int mode = a->GetRenderMode();
    if (mode != b->GetRenderMode())
        return false;
    if (mode == Canvas::kScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    if (mode == Canvas::kScreenSpaceCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    return false;
}
} // namespace

void CanvasManager::AddCanvas(Canvas& canvas)
{
    auto place = m_Canvases.end();
    if (canvas.GetRenderMode() == Canvas::kScreenSpaceOverlay)
        place = std::find_if(m_Canvases.begin(), m_Canvases.end(), [&canvas](const Canvas* other) {
            return other->GetSortingOrder() > canvas.GetSortingOrder();
        });
    m_Canvases.insert(place, &canvas);
}

void CanvasManager::SortCanvases() { std::stable_sort(m_Canvases.begin(), m_Canvases.end(), &DrawsBefore); }

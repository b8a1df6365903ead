#pragma once
// The one canvas manager: the ordered list of top-level canvases (root canvases and nested ones
// that override sorting), and per canvas the renderers whose changes are not yet copied into its
// elements. It exists from the Canvas class's initialisation to its clean-up.
// Invariants: a canvas is in the list at most once, while it is enabled and active and is a root
// or overrides sorting; a renderer is in at most one canvas's dirty set.
#include <map>
#include <set>
#include <vector>

class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // An overlay canvas goes before the first canvas with a greater sorting order; any other,
    // or when none is greater, at the end.
    void AddCanvas(Canvas& canvas);
    // Removes the first occurrence and drops the canvas's dirty set.
    void RemoveCanvas(Canvas& canvas);
    // Overlays by ascending sorting order, screen-space camera canvases by descending
    // plane distance; canvases of different modes, or both world space, compare equal. That
    // relation is not a strict weak order, so a merge sort (which never reads outside the list
    // whatever the relation answers) keeps equal canvases in their order.
    void SortCanvases();
    // The canvas's position, or the list's length when it is not in it.
    int GetCanvasIndex(const Canvas& canvas) const;
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    // Each does nothing for a null canvas.
    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    // Copies each dirty renderer's data into its elements, in set order, and empties the set.
    void UpdateDirtyRenderers(Canvas* canvas);
    bool HasDirtyRenderers(const Canvas* canvas) const;
    // Drops the canvas's set (a canvas leaving its manager or destroyed: its renderers are
    // gathered anew, every bit set, when it comes back).
    void ForgetDirtyRenderers(const Canvas* canvas) { m_DirtyRenderers.erase(canvas); }

private:
    std::vector<Canvas*> m_Canvases;
    std::map<const Canvas*, std::set<CanvasRenderer*>> m_DirtyRenderers;
};

// Null before the Canvas class initialised and after its clean-up.
CanvasManager* GetCanvasManager();
void CreateCanvasManager();
void DestroyCanvasManager();

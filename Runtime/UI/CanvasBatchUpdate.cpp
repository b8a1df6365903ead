// The canvas's side of batching: gathering the renderers below it into elements (masks open and
// close around their children, nested canvases leave a placeholder), numbering absolute depths,
// the per-draw update and the cached bounds.
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
// The renderers of the game object and its descendants, active or not, depth first: a game
// object's own renderers in component order, then each child in order.
void CollectRenderers(const Transform& transform, std::vector<CanvasRenderer*>& renderers)
{
    const Kavri::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr)
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Kavri::Component* component = gameObject->GetComponentPtrAtIndex(i);
            // The exact class comparison is what makes the static cast below valid.
            if (component != nullptr && component->GetClassID() == ClassID(CanvasRenderer))
                renderers.push_back(static_cast<CanvasRenderer*>(component));
        }
    // Parents are listed before their children, so a mask comes before everything it has to
    // enclose. The walk doesn't stop at nested canvases; GatherElements sorts their renderers out
    // by owner.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), renderers);
}

// Strict test: the search starts at the parent, so a second renderer on the mask's own game object
// is not below it. A missing transform on either side gives false.
bool IsBelow(const CanvasRenderer& renderer, const CanvasRenderer& mask)
{
    const Transform* maskTransform = mask.GetGameObject().QueryComponent<Transform>();
    const Transform* transform = renderer.GetGameObject().QueryComponent<Transform>();
    for (const Transform* above = transform != nullptr ? transform->GetParent() : nullptr; above != nullptr;
         above = above->GetParent())
        if (above == maskTransform)
            return true;
    return false;
}

void Encapsulate(MinMaxAABB& box, const MinMaxAABB& other)
{
    // An empty box has no usable corners; merging them would spoil the result.
    if (!other.IsValid())
        return;
    box.Encapsulate(other.GetMin());
    box.Encapsulate(other.GetMax());
}
} // namespace

void Canvas::GatherElements()
{
    if (!m_BatchData.elementListDirty)
        return;
    std::vector<CanvasRenderer*> renderers;
    if (Transform* transform = GetTransformPtr())
        CollectRenderers(*transform, renderers);

    // Clearing first detaches the old slots, whose element indices would otherwise refer to the
    // previous list. -1 then marks a nested canvas that has no placeholder yet.
    m_BatchData.Clear();
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedIndex = -1;
    int placeholders = 0;
    std::vector<CanvasRenderer*> openMasks;
    for (CanvasRenderer* renderer : renderers)
    {
        // Masks close innermost first, before the next renderer is added. With mask A holding mask
        // B and then renderer C outside both, the order is A, B, close B, close A, C.
        while (!openMasks.empty() && !IsBelow(*renderer, *openMasks.back()))
        {
            openMasks.back()->AddToCanvas(*this, 2);
            openMasks.pop_back();
        }
        if (renderer->IsMask())
            openMasks.push_back(renderer);
        Canvas* owner = renderer->AddToCanvas(*this, 1);
        if (owner == nullptr || owner == this)
            continue;
        // The owner may sit several canvases down; climb to the one directly below this canvas. If
        // this canvas holds X and X holds Y, a renderer of Y leads to X. The -1 test gives X a
        // single placeholder, at its first renderer.
        Canvas* reached = owner;
        while (reached->m_ParentCanvas != nullptr && reached->m_ParentCanvas != this)
            reached = reached->m_ParentCanvas;
        if (reached->m_ParentCanvas == this && reached->m_NestedIndex == -1)
        {
            AddNestedPlaceholder(*reached);
            reached->m_NestedIndex = float(placeholders++);
        }
    }
    // Masks that enclose the last renderer have met nothing outside them, so they are still open
    // here.
    while (!openMasks.empty())
    {
        openMasks.back()->AddToCanvas(*this, 2);
        openMasks.pop_back();
    }
    SortNestedCanvases();
    int next = 0;
    // Depths run through a whole sorting chain, so a nested canvas that doesn't override sorting
    // has the numbering restarted at 0 from its sorting canvas.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        AssignAbsoluteDepths(next);
    else
        const_cast<Canvas&>(GetSortingCanvas()).AssignAbsoluteDepths(next);
    m_BatchData.batchesDirty = true;
    // Must come after the elements are added, since each addition sets this flag again.
    m_BatchData.elementListDirty = false;
}

void Canvas::AddNestedPlaceholder(Canvas& nested)
{
    const int index = m_BatchData.AddUnownedElement();
    // Taken after the append, which may move the element storage.
    CanvasElement& element = m_BatchData.elements[index];
    Transform* transform = nested.GetTransformPtr();
    const Matrix4x4f local = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    MultiplyMatrices3x4(nested.m_BatchData.canvasMatrix, local, element.matrix);
    RectTransform* rect = dynamic_pptr_cast<RectTransform>(transform);
    const Rectf r = rect != nullptr ? rect->GetRect() : Rectf(0, 0, 0, 0);
    MinMaxAABB box;
    for (int corner = 0; corner < 4; ++corner)
    {
        // Bit 0 of the corner picks the right edge and bit 1 the other vertical edge: corner 3 of
        // a rect at (-50, -20) sized 100 by 40 is (50, 20). Transforming all four keeps the box
        // enclosing when the canvas is rotated.
        const Vector3f point(r.x + ((corner & 1) ? r.width : 0), r.y + ((corner & 2) ? r.height : 0), 0);
        box.Encapsulate(element.matrix.MultiplyPoint3(point));
    }
    element.localMin = Vector3f(r.x, r.y, 0);
    element.localMax = Vector3f(r.x + r.width, r.y + r.height, 0);
    element.rectX = box.GetMin().x;
    element.rectY = box.GetMin().y;
    element.rectWidth = box.GetMax().x - box.GetMin().x;
    element.rectHeight = box.GetMax().y - box.GetMin().y;
    element.placeholder = true;
    element.vertexCount = 0;
}

// Placeholders own no slot, so a slot whose element index is ahead of the position reveals one.
// Slots with element indices 0 and 2: the first gets depth 0, then the gap at 1 hands over to the
// nested canvas; if that uses 1 and 2, the second slot gets 3.
void Canvas::AssignAbsoluteDepths(int& next)
{
    size_t nested = 0;
    int position = 0;
    for (size_t k = 0; k < m_BatchData.slots.size();)
    {
        CanvasRendererSlot* slot = m_BatchData.slots[k];
        if (slot == nullptr)
        {
            ++k;
            ++position;
            continue;
        }
        if (slot->elementIndex > position && nested < m_NestedCanvases.size())
        {
            m_NestedCanvases[nested++]->AssignAbsoluteDepths(next);
            ++position;
            continue;
        }
        slot->absoluteDepth = next++;
        ++k;
        ++position;
    }
    // Placeholders after the last slot leave no gap to detect, so the remaining nested canvases
    // are numbered here.
    for (; nested < m_NestedCanvases.size(); ++nested)
        m_NestedCanvases[nested]->AssignAbsoluteDepths(next);
}

bool Canvas::UpdateBatches()
{
    const float alpha = GetCanvasAlpha();
    GatherElements();
    // Needs the gathered list, because renderers write to their elements by index. The dirty check
    // follows both steps, so a flag raised in either is handled in this same update.
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateDirtyRenderers(this);
    if (m_BatchData.batchesDirty)
    {
        // A fully transparent canvas is built from zero elements.
        const int count = alpha > 0 ? int(m_BatchData.elements.size()) : 0;
        BuildCanvasBatches(m_BatchData.elements.data(), count, alpha, m_BatchedMeshes);
        m_BatchData.batchesDirty = false;
        SetBoundsDirtyUpwards();
    }
    return CountSubMeshes(m_BatchedMeshes) > 0;
}

MinMaxAABB Canvas::ComputeBounds()
{
    if (!m_BoundsDirty)
        return m_Bounds;
    MinMaxAABB box;
    for (const auto& [key, entry] : m_BatchedMeshes)
    {
        if (entry.mesh == nullptr)
        {
            // An entry without a mesh still counts, as the single point at the origin.
            box.Encapsulate(Vector3f::zero);
            continue;
        }
        Encapsulate(box, MinMaxAABB(entry.mesh->GetLocalAABB()));
    }
    // Nested boxes merge without conversion because elements are already in the root canvas's
    // space. Clean nested canvases answer from their cache.
    for (Canvas* nested : m_NestedCanvases)
        Encapsulate(box, nested->ComputeBounds());
    m_Bounds = box;
    m_BoundsDirty = false;
    return m_Bounds;
}

AABB Canvas::GetBounds()
{
    // Only the root's box covers the whole chain, so nested canvases pass the question up.
    if (m_ParentCanvas != nullptr)
        return GetRootCanvas().GetBounds();
    const MinMaxAABB box = ComputeBounds();
    return box.IsValid() ? AABB(box) : AABB();
}

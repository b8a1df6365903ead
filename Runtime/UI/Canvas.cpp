/*
 * Keeps each canvas in its place in the canvas tree and answers for the settings it shares with
 * its root. An active canvas is listed in exactly one place: with the manager when it has no
 * parent canvas or overrides sorting, otherwise in its parent's m_NestedCanvases. Transform and
 * hierarchy messages lead to UpdateParentCanvas, which moves it between these lists. Render mode,
 * camera, scale and pixels per unit are read from and written to the root canvas. Changes mark
 * batches, element lists or bounds dirty for a later rebuild, and layout changes are broadcast
 * down the hierarchy.
 */
#include "Runtime/UI/Canvas.h"
#include <algorithm>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

namespace
{
// Canvases not added to the manager ignore the message; AddToManager brings their parent and
// matrix up to date later. The integer is the mask of transform changes, matching the parameter
// kind given at registration.
void HandleCanvasTransformChanged(Object* receiver, int, MessageData& data)
{
    auto* canvas = static_cast<Canvas*>(receiver);
    if (canvas->IsAddedToManager())
        canvas->OnTransformChanged(data.GetInt());
}

void HandleHierarchyChanged(Object* receiver, int, MessageData&)
{
    auto* canvas = static_cast<Canvas*>(receiver);
    if (canvas->IsAddedToManager())
        canvas->UpdateParentCanvas();
}

// The nested order: sorting layer (outside overlay), sorting order, then the placeholder's
// position in the parent's elements (a canvas not met yet goes last).
bool NestedDrawsBefore(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != Canvas::kScreenSpaceOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    // With equal layers and orders, an index of 3 draws before 5, and -1 draws after both. Two
    // canvases at -1 compare as equal, so the stable sort keeps their order.
    if (a->GetNestedIndex() == -1)
        return false;
    return b->GetNestedIndex() == -1 || b->GetNestedIndex() > a->GetNestedIndex();
}
} // namespace

Canvas::Canvas(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_RenderMode(kWorldSpace), m_ParentCanvas(nullptr), m_NestedIndex(0), m_ScaleFactor(1),
      m_ReferencePixelsPerUnit(100), m_PixelPerfect(false), m_OverridePixelPerfect(false), m_ReceivesEvents(true),
      m_PlaneDistance(100), m_SortingLayerID(0), m_SortingOrder(0), m_OverrideSorting(false), m_BoundsDirty(true),
      m_SortingLayerValue(0)
{
}

// The manager may already be gone, hence the check. The meshes are released explicitly because
// destroying the map entries would not destroy them.
Canvas::~Canvas()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->ForgetDirtyRenderers(this);
    ReleaseBatchedMeshes(m_BatchedMeshes);
    m_BatchData.Free();
}

void Canvas::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Canvas), kTransformChanged, &HandleCanvasTransformChanged,
                                              kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(Canvas), kCanvasHierarchyChanged, &HandleHierarchyChanged,
                                              kNoMessageParameter);
    CreateCanvasManager();
}

void Canvas::CleanupClass() { DestroyCanvasManager(); }

void Canvas::Reset()
{
    Super::Reset();
    m_RenderMode = kWorldSpace;
    m_Camera = PPtr<Camera>();
    m_PlaneDistance = 100;
    m_PixelPerfect = m_OverridePixelPerfect = m_OverrideSorting = false;
    m_ReceivesEvents = true;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
}

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetBatchesDirty();
    SetElementListDirty();
    // Only a plain default awake resizes the rectangle and tells the hierarchy. The mode is
    // compared as a whole, so a load or an activation does not come in here.
    if (IsAddedToManager() && mode == kDefaultAwakeFromLoad)
    {
        UpdateCanvasRectTransform(true);
        BroadcastToHierarchy(kOnRectTransformDimensionsChange);
    }
    // Only the layer's ID is serialized, so the value used for sorting has to be looked up again
    // after a load.
    if ((mode & (kDidLoadFromDisk | kCreatedFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0)
        CacheSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced by
    // the minimum too.
    if (!(m_ScaleFactor >= 0.001f))
        m_ScaleFactor = 0.001f;
    CanvasManager* manager = GetCanvasManager();
    // Loading can change m_OverrideSorting without going through SetOverrideSorting, leaving the
    // canvas in the wrong list. An unlisted canvas that no longer overrides moves from the manager
    // to its parent; a listed one that now overrides moves the other way.
    if (m_ParentCanvas != nullptr && manager != nullptr)
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        if (!listed && !m_OverrideSorting)
        {
            siblings.push_back(this);
            m_ParentCanvas->SetElementListDirty();
            manager->RemoveCanvas(*this);
        }
        else if (listed && m_OverrideSorting)
        {
            m_ParentCanvas->RemoveNested(*this);
            manager->AddCanvas(*this);
        }
    }
    if (manager != nullptr && GetRenderMode() == kScreenSpaceOverlay)
        manager->SortCanvases();
}

void Canvas::AddToManager()
{
    // The canvas starts out listed with the manager, as one without a parent. If
    // UpdateParentCanvas then finds a parent, LeaveOldPlace takes it off that list again.
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddCanvas(*this);
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    // Read after the broadcast, because the matrix is the root's and the broadcast may have given
    // this canvas a parent.
    m_BatchData.canvasMatrix = GetWorldToLocalRoot();
    SetBatchesDirty();
    SetElementListDirty();
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetBatchesDirty();
        m_ParentCanvas->SetElementListDirty();
    }
}

void Canvas::RemoveFromManager()
{
    // Must come before m_ParentCanvas is cleared, since the parent decides which list the canvas
    // is removed from.
    LeaveOldPlace();
    if (CanvasManager* manager = GetCanvasManager())
        manager->ForgetDirtyRenderers(this);
    // Lets the canvases below look for their parent again.
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    ReleaseBatchedMeshes(m_BatchedMeshes);
    m_BatchedMeshes.clear();
    m_BatchData.Free();
    // The batch data has just been freed, so both flags are raised to force a full rebuild if the
    // canvas is added again.
    m_BatchData.batchesDirty = m_BatchData.elementListDirty = true;
}

// Works out the current list from m_ParentCanvas and m_OverrideSorting, so call it before changing
// either one.
void Canvas::LeaveOldPlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveCanvas(*this);
    }
    else
        m_ParentCanvas->RemoveNested(*this);
}

void Canvas::RemoveNested(Canvas& nested)
{
    auto found = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested);
    if (found != m_NestedCanvases.end())
        m_NestedCanvases.erase(found);
    SetElementListDirty();
}

Transform* Canvas::GetTransformPtr() const
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void Canvas::BroadcastToHierarchy(const MessageIdentifier& message)
{
    MessageData none;
    if (Transform* transform = GetTransformPtr())
        transform->BroadcastMessageAny(message, none);
}

// Starts at the given transform itself, so callers looking for a parent canvas pass the parent
// transform. Returns null when the walk passes the top.
Canvas* Canvas::FindCanvasOf(const Transform* transform)
{
    for (const Transform* current = transform; current != nullptr; current = current->GetParent())
    {
        const Kavri::GameObject* gameObject = current->GetGameObjectPtr();
        if (Canvas* canvas = gameObject != nullptr ? gameObject->QueryComponentExactType<Canvas>() : nullptr)
            return canvas;
    }
    return nullptr;
}

void Canvas::UpdateParentCanvas()
{
    Transform* transform = GetTransformPtr();
    Canvas* found = transform != nullptr ? FindCanvasOf(transform->GetParent()) : nullptr;
    // Canvases not added to the manager are stepped over, so a canvas under an inactive one
    // attaches to the next active canvas above, or becomes a root.
    while (found != nullptr && !found->IsAddedToManager())
    {
        Transform* above = found->GetTransformPtr();
        found = above != nullptr ? FindCanvasOf(above->GetParent()) : nullptr;
    }
    if (found == m_ParentCanvas)
        return;
    // m_ParentCanvas still holds the old parent here, so this marks the chain being left, this
    // canvas included; the next call marks the chain being joined.
    if (m_ParentCanvas != nullptr)
        SetBoundsDirtyUpwards();
    if (found != nullptr)
        found->SetBoundsDirtyUpwards();
    // Leaving relies on the old parent, which is why m_ParentCanvas is only replaced at the very
    // end.
    LeaveOldPlace();
    if (found == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->AddCanvas(*this);
    }
    else
    {
        found->m_NestedCanvases.push_back(this);
        found->SetElementListDirty();
    }
    m_ParentCanvas = found;
}

void Canvas::OnTransformChanged(int mask)
{
    // The parent is settled first, because both the sibling check and the root matrix below depend
    // on it.
    if ((mask & kChangeParent) != 0)
        UpdateParentCanvas();
    // Sibling order decides where this canvas falls among the parent's elements, so the parent has
    // to gather its list again.
    if ((mask & kChangeSiblingOrder) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetElementListDirty();
    m_BatchData.canvasMatrix = GetWorldToLocalRoot();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBatchesDirty();
}

// Follows parent canvases to the top. Overriding sorting does not end the walk, so such a canvas
// still takes its mode, camera and scale from the root.
const Canvas& Canvas::GetRootCanvas() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Canvas& Canvas::GetRootCanvas() { return const_cast<Canvas&>(static_cast<const Canvas*>(this)->GetRootCanvas()); }

// The canvas whose sorting settings apply: the nearest one, starting with this, that overrides
// sorting, or else the root.
const Canvas& Canvas::GetSortingCanvas() const
{
    const Canvas* canvas = this;
    while (!canvas->m_OverrideSorting && canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

// The root's mode counts for every canvas below it. Camera mode without a camera is reported as
// overlay, while the stored mode stays as it is and applies again once a camera is set.
int Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kScreenSpaceCamera && root.GetWorldCamera() == nullptr)
        return kScreenSpaceOverlay;
    return root.m_RenderMode;
}

void Canvas::SetRenderMode(int mode)
{
    // Compared with the stored mode, not with GetRenderMode, whose overlay fallback could hide a
    // real difference.
    Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == mode)
        return;
    root.m_RenderMode = mode;
    root.UpdateCanvasRectTransform(true);
}

Camera* Canvas::GetWorldCamera() const
{
    const PPtr<Camera>& camera = GetRootCanvas().m_Camera;
    return camera.IsNull() ? nullptr : static_cast<Camera*>(camera);
}

void Canvas::SetWorldCamera(Camera* camera)
{
    Canvas& root = GetRootCanvas();
    // The reference is kept as an instance ID, with 0 standing for no camera.
    const int id = camera != nullptr ? camera->GetInstanceID() : 0;
    if (root.m_Camera.GetInstanceID() != id)
        root.m_Camera = PPtr<Camera>(id);
}

float Canvas::GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }

void Canvas::SetScaleFactor(float factor)
{
    // NaN differs from every stored value, so it would pass the equality test below and be saved.
    if (std::isnan(factor))
        return;
    Canvas& root = GetRootCanvas();
    // Clamped before the comparison, so asking for too small a scale a second time changes nothing
    // and broadcasts nothing.
    factor = std::max(factor, kMinimumScale);
    if (factor == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = factor;
    // The rectangle is updated before the broadcast, so receivers that lay themselves out again
    // see the new size.
    root.UpdateCanvasRectTransform(true);
    root.BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

float Canvas::GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    value = value < kMinimumScale ? kMinimumScale : value;
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

// Climbs while m_OverridePixelPerfect is set, so a nested canvas with that flag takes its parent's
// answer and one without it uses its own. The root's own value ends the walk.
bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

// Unlike the scale, this is stored on the canvas itself and not on the root.
void Canvas::SetPixelPerfect(bool pixelPerfect)
{
    if (pixelPerfect == m_PixelPerfect)
        return;
    m_PixelPerfect = pixelPerfect;
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetPlaneDistance(float distance)
{
    m_PlaneDistance = distance;
    // A nested canvas only stores the distance; sorting and rebuilding are for the root.
    if (m_ParentCanvas != nullptr)
        return;
    if (CanvasManager* manager = GetCanvasManager())
        manager->SortCanvases();
    SetBatchesDirty();
    SetElementListDirty();
}

void Canvas::SetSortingOrder(int order)
{
    // Kept in 16 bits, so values outside -32768 to 32767 wrap: 40000 is stored as -25536.
    m_SortingOrder = int16_t(order);
    if (GetRenderMode() == kScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
}

void Canvas::SetSortingLayerID(int id)
{
    // Overlay canvases are not sorted by layer, as NestedDrawsBefore also shows, so the call
    // leaves the stored layer alone.
    if (GetRenderMode() == kScreenSpaceOverlay)
        return;
    const TagManager* tags = GetTagManagerPtr();
    // An unknown ID, or a missing tag manager, falls back to layer ID 0.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(uint32_t(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    CacheSortingLayerValue();
}

// The unique ID names a layer, while the value gives its place in the sorting order and is what
// comparisons use. Without a tag manager the value is 0.
void Canvas::CacheSortingLayerValue()
{
    const TagManager* tags = GetTagManagerPtr();
    m_SortingLayerValue =
        int16_t(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(m_SortingLayerID)) : 0);
}

void Canvas::SetOverrideSorting(bool overrideSorting)
{
    // Without a parent there is no nested order to override, so the call is ignored and the flag
    // stays unchanged.
    if (m_ParentCanvas == nullptr || overrideSorting == m_OverrideSorting)
        return;
    m_OverrideSorting = overrideSorting;
    CanvasManager* manager = GetCanvasManager();
    // The two lists are updated by hand, since LeaveOldPlace reads the flag just changed and would
    // look in the new place instead of the old one.
    if (overrideSorting)
    {
        m_ParentCanvas->RemoveNested(*this);
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else
    {
        m_ParentCanvas->m_NestedCanvases.push_back(this);
        m_ParentCanvas->SetElementListDirty();
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
}

void Canvas::SortNestedCanvases()
{
    // Merge sort: the relation is not a strict weak order between canvases of different modes.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &NestedDrawsBefore);
}

// Recurses up to the root, which starts from 1. Each level handles only the groups between its own
// transform and its parent canvas, so no group is applied twice.
float Canvas::GetCanvasAlpha() const
{
    const Transform* parentTransform = m_ParentCanvas != nullptr ? m_ParentCanvas->GetTransformPtr() : nullptr;
    const float parentAlpha = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasAlpha() : 1.0f;
    return ComputeGroupAlpha(GetTransformPtr(), parentTransform, parentAlpha);
}

// Includes this canvas and ends at the root, because a parent's bounds can depend on the canvases
// nested in it.
void Canvas::SetBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

// Uses the root's transform and not this canvas's, so a whole canvas tree shares one space.
// Without a transform it is the identity.
Matrix4x4f Canvas::GetWorldToLocalRoot() const
{
    Transform* transform = GetRootCanvas().GetTransformPtr();
    return transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

Matrix4x4f Canvas::GetLocalToWorldRoot() const
{
    Transform* transform = GetRootCanvas().GetTransformPtr();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

// The order of the calls is the stored layout, so fields must not be rearranged; Align pads after
// the run of bools before the next integer. The scale factor, pixels per unit and cached layer
// value are not stored.
template<class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
    transfer.Transfer(m_SortingOrder, "m_SortingOrder");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Canvas)
IMPLEMENT_OBJECT_SERIALIZE(Canvas)

/*
 * Two kinds of change run through this code. New data goes through MarkDirty, which collects bits
 * and registers the renderer with its canvas, until SyncDirtyData hands each set bit to
 * ApplyToElement for both slots. A change of parent, sibling order or mask state instead flags the
 * batch data's element list, and the renderer then re-enters through AddToCanvas, which sets every
 * data bit. The canvas is cached as an ID that only LookUpCanvas renews, so code reacting to a new
 * parent must call that before relying on GetCanvas.
 */
#include "Runtime/UI/CanvasRenderer.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/StencilMaterials.h"

namespace
{
// The order in which the dirty bits are applied.
const uint16_t kSyncOrder[] = {
    CanvasRenderer::kDirtyOrder,       CanvasRenderer::kDirtyMatrix,     CanvasRenderer::kDirtyVertices,
    CanvasRenderer::kDirtyLocalBounds, CanvasRenderer::kDirtyRect,       CanvasRenderer::kDirtyMaskMode,
    CanvasRenderer::kDirtyColor,       CanvasRenderer::kDirtyGroupAlpha, CanvasRenderer::kDirtyMaterial};

// The message's integer is the change mask that OnTransformChanged tests bit by bit.
void HandleRendererTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void HandleCanvasGroupChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

// The ID is zeroed whether or not it still resolves, so a repeated call does nothing and a
// material already destroyed elsewhere is skipped.
void DestroyIfResolved(int& instanceID)
{
    if (Object* object = PPtr<Kavri::Material>(instanceID))
        DestroyObjectHighLevel(object);
    instanceID = 0;
}

// The box of the eight corners of [min, max] under the matrix, as x, y, width, height; an empty
// box (no vertices) gives the zero rectangle rather than one of infinities.
void TransformedRect(const Matrix4x4f& matrix, const Vector3f& min, const Vector3f& max, CanvasElement& element)
{
    // The test is negated so that a NaN bound, which fails every comparison, is treated as empty
    // too.
    if (!(min.x <= max.x && min.y <= max.y && min.z <= max.z))
    {
        element.rectX = element.rectY = element.rectWidth = element.rectHeight = 0;
        return;
    }
    const Vector3f center = (min + max) * 0.5f;
    const Vector3f extent = (max - min) * 0.5f;
    Vector3f low(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0);
    Vector3f high(-low.x, -low.y, 0);
    // The three low bits of the counter choose the sign for each axis: corner 5, binary 101, is
    // +x, -y, +z. All eight are needed because a rotation can make any of them the outermost in x
    // or y.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f point(center.x + ((corner & 1) ? extent.x : -extent.x),
                             center.y + ((corner & 2) ? extent.y : -extent.y),
                             center.z + ((corner & 4) ? extent.z : -extent.z));
        const Vector3f mapped = matrix.MultiplyPoint3(point);
        low.x = std::min(low.x, mapped.x);
        low.y = std::min(low.y, mapped.y);
        high.x = std::max(high.x, mapped.x);
        high.y = std::max(high.y, mapped.y);
    }
    element.rectX = low.x;
    element.rectY = low.y;
    element.rectWidth = high.x - low.x;
    element.rectHeight = high.y - low.y;
}
} // namespace

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Color(1, 1, 1, 1), m_Vertices(nullptr), m_VertexCount(0), m_Material(0),
      m_OpeningStencil(0), m_ClosingStencil(0), m_Texture(0), m_DirtyBits(0), m_IsMask(false), m_CanvasID(0)
{
}

CanvasRenderer::~CanvasRenderer() { FreeVertices(); }

void CanvasRenderer::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(CanvasRenderer), kTransformChanged,
                                              &HandleRendererTransformChanged, kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(CanvasRenderer), kCanvasGroupChanged, &HandleCanvasGroupChanged,
                                              kNoMessageParameter);
}

// The order matters. The slots leave the batch data before Clear frees the vertices that elements
// point to. Clear marks the renderer dirty and so registers it again, which is why it is taken out
// of the dirty set afterwards, and that in turn needs m_CanvasID still set. Clear can also call
// CreateStencilMaterials for a mask, so the stencil pair is destroyed once more after it.
void CanvasRenderer::MainThreadCleanup()
{
    for (CanvasRendererSlot& slot : m_Slots)
        if (slot.batchData != nullptr)
            slot.batchData->RemoveSlot(slot);
    Clear();
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(GetCanvas(), *this);
    DestroyStencilMaterials();
    m_CanvasID = 0;
    Super::MainThreadCleanup();
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || (mode & kDidLoadFromDisk) != 0)
        return;
    // Without batch data the renderer has not been gathered yet, so the canvases are asked to
    // rebuild their lists. Otherwise its element already exists and refreshing the data is enough.
    if (!m_Slots[0].HasBatchData())
        RefreshCanvasAndParents();
    else if ((mode & kActivateAwakeFromLoad) != 0)
        MarkDirty(kDirtyAll);
}

void CanvasRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    for (CanvasRendererSlot& slot : m_Slots)
        if (slot.batchData != nullptr)
            slot.batchData->elementListDirty = true;
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Slots[0].batchData != nullptr)
        m_Slots[0].batchData->elementListDirty = true;
}

Canvas* CanvasRenderer::GetCanvas() const { return m_CanvasID != 0 ? PPtr<Canvas>(m_CanvasID) : nullptr; }

// Leaves the old canvas's dirty set before the cached ID changes, since later removals go by the
// new ID and would miss it. The dirty bits themselves are kept; the renderer joins the new
// canvas's set at the next MarkDirty.
Canvas* CanvasRenderer::LookUpCanvas()
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    Canvas* found = gameObject != nullptr ? Canvas::FindCanvasOf(gameObject->QueryComponent<Transform>()) : nullptr;
    Canvas* previous = GetCanvas();
    if (previous != found && previous != nullptr)
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveDirtyRenderer(previous, *this);
    m_CanvasID = found != nullptr ? found->GetInstanceID() : 0;
    return found;
}

// Flags the own canvas and then its ancestors, up to and including the first that already had
// elements. If the own canvas sits in an empty canvas B inside a filled canvas A, then B and A are
// both flagged and whatever is above A is left alone.
void CanvasRenderer::RefreshCanvasAndParents()
{
    Canvas* canvas = LookUpCanvas();
    if (canvas == nullptr)
        return;
    canvas->SetElementListDirty();
    for (Canvas* above = canvas->GetParentCanvas(); above != nullptr; above = above->GetParentCanvas())
    {
        // Read before the list is flagged, so the answer describes the canvas as it was before
        // this change.
        const bool hadElements = above->HasElements();
        above->SetElementListDirty();
        if (hadElements)
            break;
    }
}

// Bits accumulate until a sync, and registering twice is harmless because the manager keeps a set.
// With no canvas the bits are still stored but nothing is registered.
void CanvasRenderer::MarkDirty(uint16_t bits)
{
    m_DirtyBits |= bits;
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddDirtyRenderer(GetCanvas(), *this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    MarkDirty(kDirtyColor);
}

void CanvasRenderer::FreeVertices()
{
    if (m_Vertices != nullptr)
        KAVRI_FREE(GetMemoryLabel(), m_Vertices);
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

bool CanvasRenderer::SetVertices(const UIVertex* source, int count, int available)
{
    // Checked before anything is touched, so a refused call leaves the old vertices intact. A null
    // source is accepted only with count 0.
    if (count < 0 || count > available || (count > 0 && source == nullptr))
    {
        ErrorStringObject(Format("CanvasRenderer.SetVertices: %d vertices asked for, but the list holds %d", count,
                                 std::max(available, 0)),
                          GetInstanceID());
        return false;
    }
    // The buffer is reallocated only when the count differs, so replacing 4 vertices by 4 others
    // reuses it. A count of 0 leaves a null pointer.
    if (count != m_VertexCount)
    {
        FreeVertices();
        if (count > 0)
            m_Vertices = static_cast<UIVertex*>(KAVRI_MALLOC_ALIGNED(GetMemoryLabel(), sizeof(UIVertex) * count, 16));
        m_VertexCount = count;
    }
    if (count > 0)
        std::memcpy(m_Vertices, source, sizeof(UIVertex) * count);
    // The bounds come from the vertex positions and the rectangle from the bounds, so all three
    // bits go together.
    MarkDirty(kDirtyVertices | kDirtyLocalBounds | kDirtyRect);
    return true;
}

void CanvasRenderer::SetMaterial(Kavri::Material* material, Texture* texture)
{
    const int materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool materialChanged = materialID != m_Material;
    const bool textureChanged = textureID != m_Texture;
    // Must be stored before the stencil materials are rebuilt, because CreateStencilMaterials
    // derives them from m_Material. A change of texture alone keeps the existing pair.
    m_Material = materialID;
    if (materialChanged)
    {
        DestroyStencilMaterials();
        if (m_IsMask)
            CreateStencilMaterials();
    }
    m_Texture = textureID;
    if (materialChanged || textureChanged)
        MarkDirty(kDirtyMaterial);
}

void CanvasRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    if (isMask)
        CreateStencilMaterials();
    else
        DestroyStencilMaterials();
    // The sibling order has not changed; the call is made because it flags the main slot's element
    // list, so that the gathering can take account of the new mask state. It then returns before
    // marking any bits, hence the separate MarkDirty for the material.
    OnTransformChanged(kChangeSiblingOrder);
    MarkDirty(kDirtyMaterial);
}

void CanvasRenderer::Clear()
{
    FreeVertices();
    m_Color = ColorRGBAf(1, 1, 1, 1);
    if (m_Material != 0)
    {
        m_Material = 0;
        DestroyStencilMaterials();
        if (m_IsMask)
            CreateStencilMaterials();
    }
    m_Texture = 0;
    // kDirtyEvenInactive lets the cleared values reach the elements even if the game object is
    // inactive, where SyncDirtyData would otherwise stop. The mask flag is not reset by Clear.
    MarkDirty(kDirtyEvenInactive | kDirtyColor | kDirtyVertices | kDirtyMaterial | kDirtyLocalBounds | kDirtyRect);
}

void CanvasRenderer::CreateStencilMaterials()
{
    // The outputs are about to be overwritten, and the old pair could no longer be found through
    // its IDs.
    DestroyStencilMaterials();
    ::CreateStencilMaterials(PPtr<Kavri::Material>(m_Material), m_OpeningStencil, m_ClosingStencil);
}

void CanvasRenderer::DestroyStencilMaterials()
{
    DestroyIfResolved(m_OpeningStencil);
    DestroyIfResolved(m_ClosingStencil);
}

int CanvasRenderer::GetRelativeDepth() const { return m_Slots[0].HasBatchData() ? m_Slots[0].elementIndex : -1; }
int CanvasRenderer::GetAbsoluteDepth() const { return m_Slots[0].HasBatchData() ? m_Slots[0].absoluteDepth : -1; }

// The canvas is looked up afresh, since the hierarchy may have changed since the cached ID was
// set. A caller that gets back a different canvas knows that no element was added.
Canvas* CanvasRenderer::AddToCanvas(Canvas& canvas, int slotNumber)
{
    Canvas* own = LookUpCanvas();
    if (own == &canvas)
    {
        canvas.GetBatchData().AddElement(GetSlot(slotNumber));
        // The new element holds none of this renderer's data yet, so everything has to be copied.
        MarkDirty(kDirtyAll);
    }
    return own;
}

void CanvasRenderer::OnCanvasGroupChanged() { MarkDirty(kDirtyGroupAlpha); }

void CanvasRenderer::OnTransformChanged(int mask)
{
    CanvasBatchData* mainData = m_Slots[0].batchData;
    if ((mask & kChangeParent) != 0)
    {
        Canvas* canvas = LookUpCanvas();
        if (canvas != nullptr)
        {
            // The former canvas's list still contains this element, so it must be rebuilt as well
            // as the new canvas's.
            if (mainData != nullptr && mainData != &canvas->GetBatchData())
                mainData->elementListDirty = true;
            RefreshCanvasAndParents();
        }
        else if (mainData != nullptr)
            mainData->elementListDirty = true;
    }
    if ((mask & kChangeSiblingOrder) != 0 && mainData != nullptr)
        mainData->elementListDirty = true;
    Canvas* canvas = GetCanvas();
    // Pixel snapping depends on position, so a plain move can change the snapped geometry; the
    // message lets components on the game object react. World-space canvases are left out because
    // they are not snapped.
    if ((mask & kChangeTRS) != 0 && canvas != nullptr && canvas->GetRenderMode() != Canvas::kWorldSpace &&
        canvas->GetPixelPerfect())
    {
        MessageData none;
        GetGameObject().SendMessageAny(kOnRectTransformDimensionsChange, none);
    }
    // A pending rebuild brings the renderer back through AddToCanvas with every bit set, so
    // marking single bits now would add nothing.
    if (mainData != nullptr && mainData->elementListDirty)
        return;
    // These are the data that depend on the place in the hierarchy or on the matrix. Vertices,
    // local bounds, colour and material stay valid after a move.
    MarkDirty(kDirtyOrder | kDirtyGroupAlpha | kDirtyMaskMode | kDirtyMatrix | kDirtyRect);
}

void CanvasRenderer::SyncDirtyData()
{
    // The bits survive this return and the next, although the manager empties its set afterwards.
    // Gathering or reactivation marks the renderer again.
    if (m_DirtyBits == 0 || (!m_Slots[0].HasBatchData() && !m_Slots[1].HasBatchData()))
        return;
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActive()) && (m_DirtyBits & kDirtyEvenInactive) == 0)
        return;
    // The order carries dependencies: the rectangle reads the matrix and local bounds already
    // stored in the element, and the material is chosen by the element's mask mode.
    // kDirtyEvenInactive is not in the list, as it only opens the check above.
    for (uint16_t bit : kSyncOrder)
    {
        if ((m_DirtyBits & bit) == 0)
            continue;
        for (int slotNumber = 1; slotNumber <= 2; ++slotNumber)
        {
            CanvasRendererSlot& slot = GetSlot(slotNumber);
            // A slot may have no batch data, as the closing slot of a renderer that is no mask, or
            // an index outside the current list; it is skipped while the other slot is still
            // served.
            if (slot.batchData == nullptr || slot.elementIndex < 0 ||
                size_t(slot.elementIndex) >= slot.batchData->elements.size())
                continue;
            ApplyToElement(slot.batchData->elements[slot.elementIndex], slot, bit, slotNumber);
            slot.batchData->batchesDirty = true;
        }
    }
    m_DirtyBits = 0;
}

void CanvasRenderer::ApplyToElement(CanvasElement& element, const CanvasRendererSlot& slot, uint16_t bit,
                                    int slotNumber)
{
    switch (bit)
    {
        // The closing element also receives the main slot's index, not its own.
        case kDirtyOrder: element.orderIndex = m_Slots[0].HasBatchData() ? m_Slots[0].elementIndex : -1; break;
        case kDirtyMatrix:
        {
            Transform* transform =
                GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
            const Matrix4x4f world = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
            MultiplyMatrices3x4(slot.batchData->canvasMatrix, world, element.matrix);
            break;
        }
        case kDirtyVertices:
            // The element borrows the renderer's buffer rather than copying it, so code that frees
            // or replaces the buffer must set kDirtyVertices or first take the slots out of the
            // batch data.
            element.vertices = m_Vertices;
            element.vertexCount = m_VertexCount;
            break;
        case kDirtyLocalBounds:
        {
            // Starting from inverted infinities makes the first vertex set both bounds. With no
            // vertices the minimum stays above the maximum, which TransformedRect recognises as
            // empty.
            const float inf = std::numeric_limits<float>::infinity();
            element.localMin = Vector3f(inf, inf, inf);
            element.localMax = Vector3f(-inf, -inf, -inf);
            for (int i = 0; i < m_VertexCount; ++i)
            {
                element.localMin = Min(element.localMin, m_Vertices[i].position);
                element.localMax = Max(element.localMax, m_Vertices[i].position);
            }
            break;
        }
        // Works from the element's stored bounds, so after a move the vertices need not be walked
        // again.
        case kDirtyRect: TransformedRect(element.matrix, element.localMin, element.localMax, element); break;
        case kDirtyMaskMode:
            element.maskMode = slotNumber == 2 ? CanvasElement::kMaskClosing
                                               : (m_IsMask ? CanvasElement::kMaskOpening : CanvasElement::kNormal);
            break;
        case kDirtyColor: element.color = m_Color; break;
        case kDirtyGroupAlpha:
        {
            Transform* transform =
                GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
            Canvas* canvas = GetCanvas();
            Kavri::GameObject* canvasObject = canvas != nullptr ? canvas->GetGameObjectPtr() : nullptr;
            Transform* stop = canvasObject != nullptr ? canvasObject->QueryComponent<Transform>() : nullptr;
            // Kept apart from the element's colour, so a canvas group change leaves m_Color and
            // kDirtyColor alone.
            element.groupAlpha = ComputeGroupAlpha(transform, stop, 1);
            break;
        }
        case kDirtyMaterial:
            // The keys are instance IDs, with 0 for none. The main and closing elements of a mask
            // thus get different materials from the same renderer.
            element.materialKey = element.maskMode == CanvasElement::kMaskOpening   ? m_OpeningStencil
                                  : element.maskMode == CanvasElement::kMaskClosing ? m_ClosingStencil
                                                                                    : m_Material;
            element.textureKey = m_Texture;
            break;
    }
}

template<class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(CanvasRenderer)
IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)

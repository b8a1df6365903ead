/*
 * Keeps a rectangle, described by anchors, anchored position, size delta and pivot, in step with
 * the local position held by Transform. The layout setters go through SetLayoutValue to
 * UpdateCachedRect, which derives the local position and the cached rectangle; a changed rectangle
 * is then passed down to the rect transforms below. In the other direction, OnTransformChanged
 * turns an outside move into a new anchored position. The layout's own moves carry
 * kChangeInternal, which stops the two directions from triggering each other.
 */
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include <algorithm>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

using Kavri::GameObject;

namespace
{
// Both hooks are shared by all rect transforms, and their callers test them for null first.
RectTransform::ReapplyDrivenPropertiesFunction s_ReapplyDrivenProperties = nullptr;
RectTransform::GetSpriteInfoFunction s_GetSpriteInfo = nullptr;

const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);

// The cast relies on InitializeClass registering this handler for the RectTransform class ID. The
// change mask travels as the message's integer value.
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetInt());
}

// An exact class ID comparison is enough because the class is registered as sealed. Null gives
// false, so callers can pass a missing parent.
bool IsRectTransform(const Transform* transform)
{
    return transform != nullptr && transform->GetClassID() == ClassID(RectTransform);
}
} // namespace

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_RectCache(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(kDefaultAnchor), m_AnchorMax(kDefaultAnchor),
      m_AnchoredPosition(Vector2f::zero), m_SizeDelta(kDefaultSizeDelta), m_Pivot(kDefaultPivot), m_AnimatedChange(0)
{
    // The layout follows every change of the own pose, also before the game object computed
    // its supported messages.
    m_WantsChangeMessage = true;
}

RectTransform::~RectTransform() = default;

void RectTransform::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(RectTransform), kTransformChanged, &HandleTransformChanged,
                                              kIntMessageParameter);
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
}

void RectTransform::SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function)
{
    s_ReapplyDrivenProperties = function;
}

void RectTransform::SetGetSpriteInfoFunction(GetSpriteInfoFunction function) { s_GetSpriteInfo = function; }

void RectTransform::SendReapplyDrivenProperties()
{
    if (s_ReapplyDrivenProperties != nullptr)
        s_ReapplyDrivenProperties(*this);
}

// Writes the fields directly instead of using the setters, so the layout is not recomputed from
// here on each assignment.
void RectTransform::Reset()
{
    Super::Reset();
    m_RectCache.Reset();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_AnchoredPosition = Vector2f::zero;
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
}

void RectTransform::SmartReset()
{
    Super::SmartReset();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Kavri::Component* spriteRenderer = gameObject->QueryComponentExactTypeImplementation(ClassID(SpriteRenderer));
    if (spriteRenderer == nullptr)
        return;
    SpriteInfo info;
    if (s_GetSpriteInfo == nullptr || !s_GetSpriteInfo(*spriteRenderer, info))
    {
        // Without sprite information the rectangle becomes one unit square, and the pivot is left
        // alone.
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // Converts pixels to units: 200 x 100 pixels at 100 pixels per unit give a size of (2, 1).
    const Vector2f size = info.rectSize / info.pixelsPerUnit;
    SetSizeDelta(size);
    // The test guards the divisions. The pivot is the distance from the lower bounds edge to the
    // sprite's origin, as a fraction of the size: centre 0, extent 1 and width 2 give -(0 - 1) / 2
    // = 0.5.
    if (size.x != 0.0f && size.y != 0.0f)
    {
        SetPivot(Vector2f(-(info.boundsCenter.x - info.boundsExtent.x) / size.x,
                          -(info.boundsCenter.y - info.boundsExtent.y) / size.y));
    }
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAnimationAwakeFromLoad) != 0 && (m_AnimatedChange & kAnimatedFloatWrite) != 0)
    {
        // A pose component may be among the written fields: the scale type and every cached
        // world matrix below follow. Internal, so no handler takes it for an outside move.
        m_AnimatedChange &= uint8_t(~kAnimatedFloatWrite);
        RecalculateTransformType();
        SendTransformChanged(kChangeTRS | kChangeInternal);
    }
    // Runs for every awakening mode, because the cached rectangle is not among the transferred
    // fields and has to be derived from them.
    UpdateRectAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::SupportedMessagesDidChange(int mask)
{
    Super::SupportedMessagesDidChange(mask);
    // The layout follows every change of the own pose, whatever the other components want.
    m_WantsChangeMessage = true;
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Only the destruction of the component broadcasts the removal; other deactivations just
    // reapply the driven properties.
    if (operation == kDeactivateDestroyComponent)
    {
        MessageData empty;
        BroadcastMessageAny(kOnRectTransformRemoved, empty);
    }
    SendReapplyDrivenProperties();
}

// --- Layout ---

bool RectTransform::ApproximatelyEqual(float a, float b)
{
    // The absolute limit applies up to a magnitude of 80, where 80 * 0.000001 reaches 0.00008. At
    // 1000 the limit is 0.001.
    const float largest = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(largest * 0.000001f, 0.00008f);
}

bool RectTransform::ApproximatelyEqual(const Vector2f& a, const Vector2f& b)
{
    return ApproximatelyEqual(a.x, b.x) && ApproximatelyEqual(a.y, b.y);
}

// An all-zero cache stands for "not computed", so a rectangle that really is all zero is computed
// again on each call. The computation can also move the local position and send a change message.
const Rectf& RectTransform::GetRect()
{
    if (m_RectCache.x == 0.0f && m_RectCache.y == 0.0f && m_RectCache.width == 0.0f && m_RectCache.height == 0.0f)
        UpdateCachedRect();
    return m_RectCache;
}

Rectf RectTransform::GetRectInParentSpace() const
{
    Rectf parentRect(0.0f, 0.0f, 0.0f, 0.0f);
    Transform* parent = GetParent();
    if (IsRectTransform(parent))
        parentRect = static_cast<RectTransform*>(parent)->GetRect();

    // With a parent rectangle at x -200, width 400, and both anchors at 0.5, minX and maxX are 0.
    // Anchored position 10, size 100 and pivot 0.5 give x = 10 + 0 - 50 = -40 and width 100.
    // Anchors 0 and 1 with size -20 give width 400 - 20 = 380. Without a rect parent the anchors
    // add nothing.
    const float minX = parentRect.x + m_AnchorMin.x * parentRect.width;
    const float minY = parentRect.y + m_AnchorMin.y * parentRect.height;
    const float maxX = parentRect.x + m_AnchorMax.x * parentRect.width;
    const float maxY = parentRect.y + m_AnchorMax.y * parentRect.height;
    return Rectf(m_AnchoredPosition.x + minX - m_Pivot.x * m_SizeDelta.x,
                 m_AnchoredPosition.y + minY - m_Pivot.y * m_SizeDelta.y, maxX - minX + m_SizeDelta.x,
                 maxY - minY + m_SizeDelta.y);
}

int RectTransform::UpdateCachedRect()
{
    int result = 0;
    const Rectf r = GetRectInParentSpace();
    // The local position is the pivot point in the parent's space: x -40, width 100 and pivot 0.5
    // give 10. The layout does not control z, so z is kept.
    const Vector3f wanted(r.x + m_Pivot.x * r.width, r.y + m_Pivot.y * r.height, m_LocalPosition.z);
    if (wanted != m_LocalPosition)
    {
        // Marked as the layout's own change so the handler does not take it for an outside move.
        SetLocalPositionWithoutNotification(wanted);
        SendTransformChanged(kChangePosition | kChangeInternal);
        result |= kPositionChanged;
    }
    // Storing the rectangle relative to the pivot (-40 - 10 = -50) means that a pure move does not
    // set kRectChanged, and the children are then not walked.
    const Rectf rect(r.x - wanted.x, r.y - wanted.y, r.width, r.height);
    if (rect != m_RectCache)
    {
        m_RectCache = rect;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::PropagateRectChange()
{
    // Deepest first along each branch; children whose rectangle stayed stop the walk below them.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (!IsRectTransform(child))
            continue;
        RectTransform* rectChild = static_cast<RectTransform*>(child);
        // The child is updated before its own children, because they read its cached rectangle.
        if (rectChild->UpdateCachedRect() & kRectChanged)
            rectChild->PropagateRectChange();
    }
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData empty;
        gameObject->SendMessageAny(kOnRectTransformDimensionsChange, empty);
    }
}

void RectTransform::UpdateRectAndNotify()
{
    if (UpdateCachedRect() & kRectChanged)
        PropagateRectChange();
}

// The field must be one of this object's layout members, since the update reads those. A change
// within the tolerance is dropped, not stored: setting 10.00005 over 10 leaves 10.
void RectTransform::SetLayoutValue(Vector2f& field, const Vector2f& value)
{
    if (ApproximatelyEqual(field, value))
        return;
    field = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchorMin(const Vector2f& value) { SetLayoutValue(m_AnchorMin, value); }
void RectTransform::SetAnchorMax(const Vector2f& value) { SetLayoutValue(m_AnchorMax, value); }
void RectTransform::SetAnchoredPosition(const Vector2f& value) { SetLayoutValue(m_AnchoredPosition, value); }
void RectTransform::SetSizeDelta(const Vector2f& value) { SetLayoutValue(m_SizeDelta, value); }
void RectTransform::SetPivot(const Vector2f& value) { SetLayoutValue(m_Pivot, value); }

void RectTransform::SaveLayoutBeforeParenting(float (&rect)[4], Vector3f& worldPosition)
{
    // GetRect comes first because it may compute the layout and move the local position, which the
    // world position read below then includes.
    const Rectf& current = GetRect();
    rect[0] = current.x;
    rect[1] = current.y;
    rect[2] = current.width;
    rect[3] = current.height;
    worldPosition = GetPosition();
}

void RectTransform::RestoreLayoutAfterParenting(const float (&rect)[4], const Vector3f& worldPosition)
{
    UpdateCachedRect();
    // Gives back the size lost or gained under the new parent: if 100 was saved and the width is
    // now 150, the size delta shrinks by 50. The second update is needed because the pivot point
    // depends on the size.
    m_SizeDelta += Vector2f(rect[2] - m_RectCache.width, rect[3] - m_RectCache.height);
    const int result = UpdateCachedRect();

    // The world offset between the kept and the current position, in the parent's space.
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    const Matrix4x4f worldToLocal = space->GetWorldToLocalMatrix();
    const Vector3f offset = worldToLocal.MultiplyVector3(worldPosition - GetPosition());
    // The local position follows later, when SetParent announces kChangeParent and
    // OnTransformChanged updates the layout.
    m_AnchoredPosition += Vector2f(offset.x, offset.y);

    if (result & kRectChanged)
        PropagateRectChange();
}

void RectTransform::OnTransformChanged(int mask)
{
    // After a change of parent the layout fields decide the local position, not the other way
    // round.
    if (mask & kChangeParent)
    {
        UpdateRectAndNotify();
        return;
    }
    if ((mask & kChangePosition) != 0 && (mask & (kChangeInternal | kChangeSiblingOrder)) == 0)
    {
        // An outside move of the local position becomes a move of the anchored position.
        const Rectf r = GetRectInParentSpace();
        // Adds the distance between the new local position and the layout's pivot point. With the
        // pivot point at 10 and the transform moved to 25, an anchored position of 10 becomes 10 +
        // 25 - 10 = 25.
        SetAnchoredPosition(Vector2f(m_AnchoredPosition.x + m_LocalPosition.x - (m_Pivot.x * r.width + r.x),
                                     m_AnchoredPosition.y + m_LocalPosition.y - (m_Pivot.y * r.height + r.y)));
    }
}

// --- Serialization ---

template<class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(RectTransform)
IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

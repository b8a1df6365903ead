// Transform: change announcement, the silent setters, reset, awakening, consistency repair,
// the serialized layout and the class registration.
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/ObjectModel/Transform/TransformHierarchyWalk.h"
#include "Runtime/ObjectModel/Transform/TransformInternal.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

using Kavri::GameObject;

// --- Announcement ---

void Transform::SendTransformChanged(int mask)
{
    NoteLocalValuesChanged();
    // Each transform announces its own pending bits with the mask it was given; its children are
    // given that combined mask plus a position change.
    WalkTransformHierarchy(
        *this, mask,
        [](Transform& transform, int& givenMask) {
            givenMask = transform.AnnounceChange(givenMask) | kChangePosition;
            return HierarchyWalkStep::kVisitChildren;
        },
        [](Transform&, int) {});
}

// Takes the pending bits into the given mask, marks this one transform as changed and sends its
// messages. It does not touch the children: SendTransformChanged walks them and passes on the mask
// returned here. A root with a pending scale bit that is given kChangeRotation announces rotation
// and scale, and each child is then given rotation, scale and position.
int Transform::AnnounceChange(int mask)
{
    const int combined = mask | m_PendingChangeMask;
    // Cleared before any message goes out, so a silent setter called from a handler leaves a new
    // pending bit that survives this announcement.
    m_PendingChangeMask = 0;
    // The matrix must be invalid before the messages below, or a handler asking for the world
    // matrix could get the old one.
    m_CachedLocalToWorldValid = false;
    m_ChangedFlag = true;

    // Game objects that do not handle the message pay only for the invalidation: the cached
    // flag skips the message lookup.
    if (m_WantsChangeMessage || (combined & kChangeParent) != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            if (m_WantsChangeMessage)
            {
                MessageData data;
                data.SetInt(combined);
                gameObject->SendMessageAny(kTransformChanged, data);
            }
            // The bits are handed down with the mask, so after a change of parent the descendants
            // come through here too, not just the transform that was moved.
            if ((combined & (kChangeParent | kChangeSiblingOrder)) != 0)
            {
                // The game object re-evaluates its active state in the hierarchy.
                gameObject->TransformParentHasChanged();
                MessageData empty;
                gameObject->SendMessageAny(kTransformParentChanged, empty);
            }
        }
    }
    return combined;
}

// Announces what the silent setters left pending. The walk looks for the topmost transforms with
// pending bits and starts a full announcement at each. With A unchanged, its child B moved and B's
// child C scaled, A announces nothing, B announces position, and C announces position and scale in
// a single message.
void Transform::SendTransformChangedToModifiedTransforms()
{
    WalkTransformHierarchy(*this, [](Transform& transform) {
        if (transform.m_PendingChangeMask == 0)
            return HierarchyWalkStep::kVisitChildren;
        transform.SendTransformChanged(transform.m_PendingChangeMask);
        // SendTransformChanged has already covered the subtree and used up the pending bits in it;
        // going further down would only repeat that work.
        return HierarchyWalkStep::kSkipChildren;
    });
}

// Sends to the whole subtree, parents first, and changes no flag or pending bit. Transforms
// without a game object are passed over, but their children are still visited.
void Transform::SendBeforeParentingChanged()
{
    WalkTransformHierarchy(*this, [](Transform& transform) {
        if (GameObject* gameObject = transform.GetGameObjectPtr())
        {
            MessageData empty;
            gameObject->SendMessageAny(kBeforeTransformParentChanged, empty);
        }
        return HierarchyWalkStep::kVisitChildren;
    });
}

// Invalidates the subtree without sending messages and leaves the pending bits alone, so a later
// announcement still reports them. Descendants are included because their world matrices are built
// from this transform's.
void Transform::SetCacheDirty()
{
    WalkTransformHierarchy(*this, [](Transform& transform) {
        transform.m_CachedLocalToWorldValid = false;
        transform.m_ChangedFlag = true;
        return HierarchyWalkStep::kVisitChildren;
    });
}

// One data object is passed along the whole walk, so whatever a handler writes into it is there
// for the handlers after it.
void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    WalkTransformHierarchy(*this, [&](Transform& transform) {
        if (GameObject* gameObject = transform.GetGameObjectPtr())
            gameObject->SendMessageAny(message, data);
        return HierarchyWalkStep::kVisitChildren;
    });
}

// --- Silent setters ---

void Transform::SetLocalPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = position;
    // The bit keeps the change on record until AnnounceChange collects it, which is how
    // SendTransformChangedToModifiedTransforms finds this transform.
    m_PendingChangeMask |= kChangePosition;
    NoteLocalValuesChanged();
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    m_PendingChangeMask |= kChangeRotation;
    NoteLocalValuesChanged();
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    m_LocalScale = scale;
    m_PendingChangeMask |= kChangeScale;
    // The scale type is derived from m_LocalScale, so it has to be worked out after the new scale
    // is stored. The matrix builders skip the scale when the type is kScaleNone, so a stale type
    // would give a wrong matrix.
    RecalculateTransformType();
    NoteLocalValuesChanged();
}

namespace
{
// Squared so that it compares with SqrMagnitude without a square root. With an epsilon of 1e-5 the
// limit is about 1e-10: a move of 0.001 (squared 1e-6) is stored, one of 0.000001 (squared 1e-12)
// is ignored.
const float kSqrEpsilon = Vector3f::epsilon * Vector3f::epsilon;
}

void Transform::SetLocalPositionOnCompareWithoutNotification(const Vector3f& position)
{
    // The comparison is with the stored value, not with the last one passed in, so slow drift is
    // not lost. Positions creeping on by 0.000004 a call are ignored twice and stored at the
    // third, when the distance reaches 0.000012.
    if (SqrMagnitude(position - m_LocalPosition) > kSqrEpsilon)
        SetLocalPositionWithoutNotification(position);
}

// Both the difference and the sum must be large for the value to count as new. With (0, 0, 0, 1)
// stored and (0, 0, 0, -1) passed in, the squared difference is 4 but the sum is 0, so nothing is
// written.
void Transform::SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation)
{
    // q and -q are the same rotation.
    if (SqrMagnitude(rotation - m_LocalRotation) > kSqrEpsilon &&
        SqrMagnitude(rotation + m_LocalRotation) > kSqrEpsilon)
        SetLocalRotationWithoutNotification(rotation);
}

void Transform::SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) > kSqrEpsilon)
        SetLocalScaleWithoutNotification(scale);
}

// Unlike SetLocalPositionWithoutNotification, the world-space setters record no pending bit here.
// SendTransformChangedToModifiedTransforms does not find a transform by such a change; the caller
// has to announce it with SendTransformChanged and a mask.
void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = WorldToLocalPosition(position);
    NoteLocalValuesChanged();
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = WorldToLocalRotation(rotation, false);
    NoteLocalValuesChanged();
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = WorldToLocalPosition(position);
    m_LocalRotation = WorldToLocalRotation(rotation, false);
    NoteLocalValuesChanged();
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = WorldToLocalPosition(position);
    m_LocalRotation = WorldToLocalRotation(rotation, true);
    NoteLocalValuesChanged();
}

void Transform::SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale)
{
    ApplyWorldRotationAndScale(worldRotationAndScale);
}

void Transform::CopyTRSNoNotification(const Transform& other)
{
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    // The type is copied together with the scale it was derived from, so it need not be
    // recalculated. No pending bit is set here either.
    m_LocalScaleType = other.m_LocalScaleType;
    NoteLocalValuesChanged();
}

// --- Object and Component overrides ---

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    RecalculateTransformType();
    NoteLocalValuesChanged();
    // Done here as well as in AnnounceChange, because without a game object the announcement below
    // does not run.
    m_CachedLocalToWorldValid = false;
    m_ChangedFlag = true;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kChangeTRS);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode != kDefaultAwakeFromLoad)
        return;
    m_CachedLocalToWorldValid = false;
    m_ChangedFlag = true;
    // The descendants are invalidated before anything is announced. SendTransformChanged sends a
    // parent's messages before it reaches the children, so a handler could otherwise meet a
    // descendant whose old matrix still counts as valid.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (Transform* child = m_Children[i])
            child->SetCacheDirty();
    }
    RecalculateTransformType();
    SendTransformChanged(kChangeTRS | kChangeInternal);
}

namespace
{
// Infinity and NaN (all exponent bits set) become 0.
void ZeroNonFinite(float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
            values[i] = 0.0f;
    }
}
} // namespace

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    // Must come before the normalization: a single NaN would spread through the length into all
    // four components. (NaN, 0, 0, 1) becomes (0, 0, 0, 1) here and stays a usable rotation.
    ZeroNonFinite(m_LocalRotation.GetPtr(), 4);
    ZeroNonFinite(m_LocalPosition.GetPtr(), 3);
    ZeroNonFinite(m_LocalScale.GetPtr(), 3);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    // Zeroing may have changed the scale, so its type is derived again.
    RecalculateTransformType();

    RepairHierarchyLinks();
    NoteLocalValuesChanged();
}

void Transform::RepairLoadedLinks()
{
    Super::RepairLoadedLinks();
    RepairHierarchyLinks();
}

void Transform::RepairHierarchyLinks()
{
    // A file may link a transform above itself; every walk up the chain would then never end.
    // When this transform is part of such a loop it leaves its father (the other members of
    // the loop are repaired when their own check runs, or are already free of it). A chain
    // already found free of loops since the last father link was set ends the walk, and a walk
    // that finds none marks its chain so: repairing a deep hierarchy costs linear time.
    const uint32_t generation = s_FatherLinkGeneration.load(std::memory_order_relaxed);
    if (m_Father != nullptr)
    {
        // Two pointers, one moving a single step and one moving two, catch a loop that does not
        // contain this transform; t alone would circle in it forever. If this transform is in the
        // loop, t reaches it before the two pointers meet. For this, A, B and back to this, the
        // third pass finds t == this.
        const Transform* slow = m_Father;
        const Transform* fast = m_Father;
        bool inLoop = false;
        bool loopFree = true;
        for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        {
            if (t == this)
            {
                inLoop = true;
                break;
            }
            // A marked transform has a chain that ends at a root. This transform cannot be on that
            // chain, since its own father link would then lead back round and the chain would have
            // no end.
            if (t->m_LoopFreeGeneration == generation)
                break;
            // A loop above this transform that does not contain it: the check of a member of
            // that loop breaks it.
            slow = slow->m_Father;
            fast = fast->m_Father != nullptr ? fast->m_Father->m_Father : nullptr;
            // The chain ends, so it holds no loop and this transform is not above itself, even
            // though t has covered only about half of it.
            if (fast == nullptr)
                break;
            if (slow == fast)
            {
                loopFree = false;
                break;
            }
        }
        if (inLoop)
        {
            ErrorStringObject("CheckConsistency: Transform is its own ancestor; removed the link to its parent",
                              GetInstanceID());
            // The father's child entry goes first, while m_Father still says where it is. Removing
            // a link cannot create a loop, so the marks of the current generation stay valid.
            m_Father->ClearChild(this);
            m_Father = nullptr;
        }
        else if (loopFree)
        {
            for (Transform* t = m_Father; t != nullptr && t->m_LoopFreeGeneration != generation; t = t->m_Father)
                t->m_LoopFreeGeneration = generation;
        }
    }
    // A root is free of loops by itself, and a transform under a marked father is too. Below an
    // unbroken loop the father has no mark, so this transform gets none and will be checked again.
    if (m_Father == nullptr || m_Father->m_LoopFreeGeneration == generation)
        m_LoopFreeGeneration = generation;

    // Makes the link hold in both directions. The father link decides: a transform missing from
    // its father's list is added as the last sibling.
    if (m_Father != nullptr && m_Father->Find(this) == m_Father->end())
        m_Father->m_Children.push_back(TransformPtr(this));

    // The index moves on only past a child that is kept, because an erase shifts the next entry
    // into the current place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Here too the child's own father link decides. Only the entry in this list is removed and
        // the child's link is left as it is; a child with no father is dropped in the same way.
        if (child->m_Father != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removedDuplicates = false;
        // Keeps the first entry and removes the later ones, so the sibling order holds: a, b, a, c
        // becomes a, b, c.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removedDuplicates = true;
            }
            else
            {
                ++j;
            }
        }
        if (removedDuplicates)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed "
                              "extraneous links from parent",
                              child->GetInstanceID());
        ++i;
    }
    NoteLocalValuesChanged();
}

uint32_t Transform::CalculateSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? kSupportsTransformChanged : 0;
}

// Keeps the answer of CalculateSupportedMessages as the flag that AnnounceChange tests, so it must
// be refreshed when the handlers on the game object change.
void Transform::SupportedMessagesDidChange(int mask) { m_WantsChangeMessage = (mask & kSupportsTransformChanged) != 0; }

// --- Serialization ---

template<class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaStoredHint);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaStoredHint);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaStoredHint);
    // The scale type is not stored in the file, so it is rebuilt from the scale just read.
    if (transfer.IsReading())
        RecalculateTransformType();
    // Copying one transform's values onto another never changes the hierarchy.
    if (!transfer.IsFlagSet(kCopyValuesOnly))
    {
        transfer.Transfer(m_Children, "m_Children", kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField);
        transfer.Transfer(m_Father, "m_Father", kMetaOwnerLink | kMetaInnerField);
        if (transfer.IsReading())
        {
            DropUnloadableLinks();
            // A father link that was just read may close a loop, so loop-free marks made earlier
            // can no longer be relied on.
            NoteFatherLinkSet();
        }
    }
    NoteLocalValuesChanged();
}

void Transform::DropUnloadableLinks()
{
    // A child whose entry or class changed in its file reads as null, and every walk down the
    // hierarchy would dereference it.
    bool dropped = false;
    for (size_t i = 0; i < m_Children.size();)
    {
        // A transform listed as its own child is dropped as well, since a walk down would enter it
        // again without end. Longer loops are left to RepairHierarchyLinks.
        if (m_Children[i] == nullptr || m_Children[i] == this)
        {
            m_Children.erase(m_Children.begin() + i);
            dropped = true;
        }
        else
        {
            ++i;
        }
    }
    if (dropped)
        ErrorStringObject("Transform child can't be loaded; removed it from the children", GetInstanceID());
    if (m_Father == this)
    {
        ErrorStringObject("Transform is its own parent; removed the link to its parent", GetInstanceID());
        m_Father = nullptr;
    }
    NoteLocalValuesChanged();
}

IMPLEMENT_REGISTER_CLASS(Transform)
IMPLEMENT_OBJECT_SERIALIZE(Transform)

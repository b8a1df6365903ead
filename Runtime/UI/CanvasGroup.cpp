/*
 * Stores the group's settings and broadcasts a message down the hierarchy when one of them, the
 * group's activation or its parent changes. The setters, the load path and the parent handler all
 * end in AnnounceChange. ComputeGroupAlpha is the reading side: it walks up from a transform and
 * multiplies the alphas it finds, keeping no cached result.
 */
#include "Runtime/UI/CanvasGroup.h"
#include <algorithm>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
void HandleTransformParentChanged(Object* receiver, int, MessageData&)
{
    // The cast relies on the registration below, which ties this handler to the CanvasGroup class.
    static_cast<CanvasGroup*>(receiver)->AnnounceChange();
}

template<class T> bool StoreIfChanged(T& field, T value)
{
    // Not-a-number is unequal to itself, so storing it as alpha counts as a change on each call.
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

CanvasGroup::CanvasGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Alpha(1), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

void CanvasGroup::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(CanvasGroup), kTransformParentChanged,
                                              &HandleTransformParentChanged, kNoMessageParameter);
}

void CanvasGroup::Reset()
{
    Super::Reset();
    m_Alpha = 1;
    m_Interactable = m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int bothSet = kDidLoadFromDisk | kCreatedFromCodeAwakeFromLoad;
    // Silent only when both flags are set; with just one of them the masked value differs from
    // bothSet and the change is announced.
    if ((mode & bothSet) != bothSet)
        AnnounceChange();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // A loaded alpha that is not a number fades nothing.
    m_Alpha = std::isnan(m_Alpha) ? 1.0f : std::clamp(m_Alpha, 0.0f, 1.0f);
}

// Coming and going are announced too, because ComputeGroupAlpha counts enabled groups only.
void CanvasGroup::AddToManager() { AnnounceChange(); }
void CanvasGroup::RemoveFromManager() { AnnounceChange(); }

void CanvasGroup::SetAlpha(float alpha)
{
    if (StoreIfChanged(m_Alpha, alpha))
        AnnounceChange();
}

void CanvasGroup::SetInteractable(bool interactable)
{
    if (StoreIfChanged(m_Interactable, interactable))
        AnnounceChange();
}

void CanvasGroup::SetBlocksRaycasts(bool blocks)
{
    if (StoreIfChanged(m_BlocksRaycasts, blocks))
        AnnounceChange();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore)
{
    if (StoreIfChanged(m_IgnoreParentGroups, ignore))
        AnnounceChange();
}

void CanvasGroup::AnnounceChange()
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    MessageData none;
    if (Transform* transform = gameObject->QueryComponent<Transform>())
        transform->BroadcastMessageAny(kCanvasGroupChanged, none);
}

// With alphas 0.5 here and 0.8 on the parent, an alpha of 1 gives 0.4. If the lower group ignores
// its parents, the result is 0.5 whatever the passed alpha is.
float ComputeGroupAlpha(const Transform* transform, const Transform* stop, float alpha)
{
    float product = 1;
    for (const Transform* current = transform; current != nullptr && current != stop; current = current->GetParent())
    {
        const Kavri::GameObject* gameObject = current->GetGameObjectPtr();
        const CanvasGroup* group = gameObject != nullptr ? gameObject->QueryComponentExactType<CanvasGroup>() : nullptr;
        // A disabled group is passed over entirely, so its ignore flag does not end the walk.
        if (group == nullptr || !group->GetEnabled())
            continue;
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return alpha * product;
}

template<class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    // Pads after the run of bools so that whatever follows in the stream starts aligned.
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(CanvasGroup)
IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)

/*
 * Implements the link between a component and its game object. Name, active state and component
 * queries are passed on to the owner, with a fallback while m_GameObject is null. The link must
 * hold both ways, so CheckConsistency and RepairLoadedLinks add the component to its owner's list
 * when only the component's side is set.
 */
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace Kavri
{
Component::Component(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_GameObject(nullptr) {}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    // Detached components have no name of their own, so the class name stands in.
    return GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = m_GameObject;
    // A negative index means the owner does not list this component; a detached or listed one
    // needs no repair.
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) >= 0)
        return;
    KavriStr message("CheckConsistency: GameObject does not reference component ");
    message += GetClassName();
    message += ". Fixing.";
    ErrorStringObject(message, gameObject->GetInstanceID());
    GameObject::AddComponentInternal(*gameObject, *this);
}

void Component::RepairLoadedLinks()
{
    Super::RepairLoadedLinks();
    GameObject* gameObject = m_GameObject;
    // The same test as in CheckConsistency, but the component joins without an error being logged.
    // The index check keeps it from being listed twice.
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) >= 0)
        return;
    GameObject::AddComponentInternal(*gameObject, *this);
    // An adopted transform goes first when the list has none there (its game object may have
    // been repaired before it).
    gameObject->MoveTransformToFront();
}

int Component::GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }

bool Component::IsActive() const { return m_GameObject != nullptr && m_GameObject->IsActive(); }

Component* Component::QueryComponentImplementation(int classID) const
{
    // Null means either that the component is detached or that the owner's query gave null.
    return m_GameObject != nullptr ? m_GameObject->QueryComponentImplementation(classID) : nullptr;
}

template<class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Copying one component's values onto another leaves the target's owner alone.
    if (!transfer.IsFlagSet(kCopyValuesOnly))
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField);
}

IMPLEMENT_REGISTER_CLASS(Component)
IMPLEMENT_OBJECT_SERIALIZE(Component)
} // namespace Kavri

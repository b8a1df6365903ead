#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include <algorithm>
#include <cstring>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace Kavri
{
namespace
{
const uint8_t kHierarchyActiveNotComputed = 255;
}

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Component(label),
      m_Layer(0),
      m_Tag(0),
      m_IsActive(false),
      m_HierarchyActiveCache(kHierarchyActiveNotComputed),
      m_DestroyStarted(false),
      m_ActivationRunning(false),
      m_SupportedMessages(0)
{
}

GameObject::~GameObject()
{
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].second == component)
            return static_cast<int>(i);
    }
    return -1;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].first, classID))
            ++count;
    }
    return count;
}

Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].first, classID))
            return m_Component[i].second;
    }
    return nullptr;
}

Component* GameObject::QueryComponentExactTypeImplementation(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].first == classID)
            return m_Component[i].second;
    }
    return nullptr;
}

Component* GameObject::QueryComponentTransform() const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (classID == ClassID(Transform) || classID == ClassID(RectTransform))
            return m_Component[i].second;
    }
    return nullptr;
}

void GameObject::AddComponentInternal(GameObject& gameObject, Component& component)
{
    gameObject.m_Component.push_back(ComponentPair(component.GetClassID(), ImmediatePtr<Component>(&component)));
    component.SetGameObjectInternal(&gameObject);
}

void GameObject::RemoveComponentFromGameObjectInternal(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        const int index = gameObject->GetComponentIndex(&component);
        if (index >= 0)
            gameObject->m_Component.erase(gameObject->m_Component.begin() + index);
    }
    component.SetGameObjectInternal(nullptr);
}

void GameObject::SwapComponentsInternal(int indexA, int indexB)
{
    std::swap(m_Component[indexA], m_Component[indexB]);
}

bool GameObject::IsActive() const
{
    return m_IsActive && !IsPersistent();
}

const char* GameObject::GetName() const
{
    const char* name = m_Name.c_str();
    return name != nullptr ? name : "";
}

void GameObject::SetName(const char* name)
{
    m_Name.AssignText(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    SetHideFlagsObjectOnly(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second)
            component->SetHideFlags(flags);
    }
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

uint32_t GameObject::GetSupportedMessagesRecalculate()
{
    m_SupportedMessages = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second)
            m_SupportedMessages |= component->CalculateSupportedMessages();
    }
    return m_SupportedMessages;
}

void GameObject::SetSupportedMessagesDirty()
{
    const uint32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_DestroyStarted)
        return;
    const uint32_t newMask = GetSupportedMessagesRecalculate();
    if (newMask == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second)
            component->SupportedMessagesDidChange(static_cast<int>(newMask));
    }
}

void GameObject::WillDestroyGameObject()
{
    m_DestroyStarted = true;
    // The count is read again on every step: a component may remove others.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second)
            component->WillDestroyComponent();
    }
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);

    if (!transfer.IsFlagSet(kCopyValuesOnly))
        transfer.Transfer(m_Component, "m_Component", kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField);
    transfer.Transfer(m_Layer, "m_Layer");

    // Stored as a "string"; a name read from a file is interned with kMemString.
    if (transfer.IsReading())
    {
        KavriStr name;
        transfer.Transfer(name, "m_Name");
        if (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible())
            m_Name.AssignText(name.c_str(), kMemString);
    }
    else if (!transfer.IsRemapPPtrTransfer())
    {
        KavriStr name(GetName());
        transfer.Transfer(name, "m_Name");
    }

    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");

    // Prefabs stored before version 4 kept their active flag clear; a stored asset game object
    // reads back as active.
    if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
        m_IsActive = true;
}

IMPLEMENT_REGISTER_CLASS(GameObject)
IMPLEMENT_OBJECT_SERIALIZE(GameObject)
} // namespace Kavri

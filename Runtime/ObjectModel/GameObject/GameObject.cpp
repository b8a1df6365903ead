/*
 * Keeps a game object's component list, works out whether it is active in the hierarchy, and keeps
 * its active-list membership and message mask in step with both. An activation pass starts from
 * Activate, Deactivate or a parent change: it walks down the hierarchy recomputing each cached
 * state, then deactivates components or queues them for awakening on the way back up. IsActive
 * fills that cache on demand, and find-by-tag sees only objects that UpdateActiveGONode has
 * linked. Adding or removing a component with notification ends by recalculating the
 * supported-message mask, which stays 0 once destruction has started. The active lists and the
 * callbacks are shared by all game objects.
 */
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/ComponentRequirements.h"
#include "Runtime/ObjectModel/GameObject/GameObjectHierarchyWalk.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"

namespace Kavri
{
namespace
{
const uint8_t kHierarchyActiveNotComputed = 255;
// The built-in tag of the main camera.
const int kMainCameraTag = 5;

// Created by InitializeClass, or by the first active object that has to be linked. The find
// functions take null to mean that no object is active.
ActiveGameObjectLists* s_ActiveGameObjectLists = nullptr;
GameObject::DestroyedCallbackFunction* s_GameObjectDestroyedCallback = nullptr;
GameObject::DestroyedCallbackFunction* s_SetGONameCallback = nullptr;

// Gives null when there is no transform, when the transform is a root, or when the parent
// transform has no game object. Callers climbing the hierarchy treat all three alike, as the top.
GameObject* GetParentGameObject(const GameObject& gameObject)
{
    const Component* transform = gameObject.QueryComponentTransform();
    if (transform == nullptr)
        return nullptr;
    const Component* parent = transform->GetHierarchyParent();
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}
} // namespace

bool IsWorldPlaying = true;

ActiveGameObjectLists* GetActiveGameObjectLists() { return s_ActiveGameObjectLists; }

// A new object has its own flag clear and its hierarchy state not computed, so
// TransformParentHasChanged ignores it until something asks for that state.
GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_HierarchyActiveCache(kHierarchyActiveNotComputed), m_DestroyStarted(false), m_ActivationRunning(false),
      m_SupportedMessages(0), m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    // The node unlinks itself; said here because a destroyed object must leave the active lists.
    m_ActiveListNode.RemoveFromList();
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

// Compares two exact class IDs instead of asking about derivation, which keeps it cheap:
// GetParentGameObject calls it for each level it climbs.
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

// The owner has to be read before its link is cleared, because the list to erase from is reached
// through it. The link is cleared even when the owner's list has no entry for the component.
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

void GameObject::SwapComponentsInternal(int indexA, int indexB) { std::swap(m_Component[indexA], m_Component[indexB]); }

// The order matters: the owner link is set before AwakeFromLoad so that the waking component can
// reach its game object, and the add message goes out only once the component is awake and in the
// list.
void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair(component->GetClassID(), ImmediatePtr<Component>(component)));
    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);

    MessageData data;
    data.SetObject(component, ClassID(Component));
    SendMessageAny(kDidAddComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // The pointer is copied out first because the erase destroys the pair. The component is
    // detached here, not deleted, and being out of the list it does not receive the message about
    // its own removal.
    Component* component = m_Component[index].second;
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);

    MessageData data;
    data.SetObject(component, ClassID(Component));
    SendMessageAny(kDidRemoveComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::SwapComponents(int indexA, int indexB)
{
    std::swap(m_Component[indexA], m_Component[indexB]);
    // Both entries are in their final places before either component is told, so a callback that
    // looks at the list sees the new order.
    for (int index : {indexA, indexB})
    {
        if (Component* component = m_Component[index].second)
            component->ComponentOrderDidChange();
    }
}

void GameObject::SetComponentAtIndexInternal(PPtr<Component> component, int index)
{
    // A null pointer is stored as the pair (0, null), which the loops over components skip. The
    // owner link of the stored component is not touched.
    Component* target = component;
    m_Component[index] = ComponentPair(target != nullptr ? target->GetClassID() : 0, ImmediatePtr<Component>(target));
}

Component* GameObject::FindConflictingComponentPtr(int classID) const
{
    const std::vector<int>& conflicts = ConflictingComponentsFor(classID);
    if (conflicts.empty())
        return nullptr;
    // Components form the outer loop, so the result is the earliest conflicting component in the
    // list, whatever the order of the conflict table. With conflicts {A, B} and components [B, A],
    // the B component is returned.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        for (int conflict : conflicts)
        {
            if (Object::IsDerivedFromClassID(m_Component[i].first, conflict))
                return m_Component[i].second;
        }
    }
    return nullptr;
}

// Example: a child with its flag set, under a parent with its flag clear, under a root cached as
// 1. Going up, the child stores 1 and the parent 0, and the climb stops at the root with
// parentActive true. Going down, the parent gets true && 0 = 0 and then the child false && 1 = 0.
// All the caches filled on the way are final, so a later query on the parent returns at once.
bool GameObject::IsActive() const
{
    if (m_HierarchyActiveCache != kHierarchyActiveNotComputed)
        return m_HierarchyActiveCache != 0;

    // Up the parents to the first one whose state is known (or the root), then down again
    // computing each state from its parent's: a loop, not a recursion, for deep hierarchies. Each
    // object's own part goes into its cache on the way up, so a loop of parents ends there.
    dynamic_array<const GameObject*> chain(kMemTempAlloc);
    // Stays true when the climb ends at a root, which has no parent to hold it back.
    bool parentActive = true;
    for (const GameObject* current = this;;)
    {
        // A game object stored in an asset file is never active.
        current->m_HierarchyActiveCache = current->m_IsActive && !current->IsPersistent() ? 1 : 0;
        chain.push_back(current);
        const GameObject* parent = GetParentGameObject(*current);
        if (parent == nullptr)
            break;
        if (parent->m_HierarchyActiveCache != kHierarchyActiveNotComputed)
        {
            parentActive = parent->m_HierarchyActiveCache != 0;
            break;
        }
        current = parent;
    }
    // Runs from the topmost object down to this one. Each cache still holds the object's own part
    // until it is overwritten here with the combined result.
    for (size_t i = chain.size(); i-- > 0;)
    {
        parentActive = parentActive && chain[i]->m_HierarchyActiveCache != 0;
        chain[i]->m_HierarchyActiveCache = parentActive ? 1 : 0;
    }
    return parentActive;
}

bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    for (const GameObject* current = this; current != nullptr; current = GetParentGameObject(*current))
    {
        if (!current->m_IsActive)
            return false;
    }
    return true;
}

namespace
{
// One game object's part of the activation pass, kept from its entry to its leaving.
struct ActivationVisit
{
    // The newly computed state in the hierarchy.
    bool active;
    // Whether components must be switched. It starts false, so a visit that entry did not fill in
    // switches nothing.
    bool changed;
};
} // namespace

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // Each game object's state is computed on the way down, and its components are switched once
    // its children are done (their caches depend on its own).
    auto enter = [](GameObject& gameObject, ActivationVisit& visit) {
        // Guards against a callback starting a second pass over an object whose first one has not
        // finished. The nested pass logs an error and leaves that object and its children alone.
        if (gameObject.m_ActivationRunning)
        {
            ErrorStringObject("GameObject is already being activated or deactivated.", gameObject.GetInstanceID());
            return HierarchyWalkStep::kSkipChildren;
        }
        const uint8_t oldCache = gameObject.m_HierarchyActiveCache;
        gameObject.m_ActivationRunning = true;
        // The old value must be dropped before IsActive is called, or IsActive would just return
        // it. Parents are entered before their children, so a child's climb stops at its parent's
        // fresh cache.
        gameObject.m_HierarchyActiveCache = kHierarchyActiveNotComputed;
        visit.active = gameObject.IsActive();
        // A state never computed counts as changed, so such an object's components are switched
        // even if it turns out inactive. Otherwise 1 to 0 and 0 to 1 are changes, while 0 to 0
        // leaves the components alone.
        visit.changed = oldCache == kHierarchyActiveNotComputed || (oldCache != 0) != visit.active;
        return HierarchyWalkStep::kVisitChildren;
    };
    // Deactivation callbacks run from here, in the middle of the walk, while awakening is only
    // queued. The running flag is cleared last, so it covers those callbacks.
    auto leave = [&](GameObject& gameObject, const ActivationVisit& visit) {
        if (visit.changed)
            gameObject.SwitchComponentsForActivation(visit.active, operation, queue);
        gameObject.m_ActivationRunning = false;
    };
    WalkGameObjectHierarchy(*this, ActivationVisit{}, enter, leave);
}

void GameObject::SwitchComponentsForActivation(bool active, DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // The count is read again on every step: callbacks may add or remove components.
    if (active)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].second;
            if (component == nullptr)
                continue;
            component->SetGameObjectInternal(this);
            // Only queued: the components wake when the owner of the queue calls AwakeAll.
            queue.Add(*component);
        }
        // The object is linked before its queued components wake, so code run by their awakening
        // can already find it by tag.
        UpdateActiveGONode();
    }
    else
    {
        // During these calls IsActive already answers false, since the cache was refreshed on
        // entry, but the object can still be found by tag until it is unlinked below.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (Component* component = m_Component[i].second)
                component->Deactivate(operation);
        }
        m_ActiveListNode.RemoveFromList();
    }
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    // Waking waits until the whole hierarchy has been walked, so no component wakes while other
    // objects in the pass still have stale states.
    queue.AwakeAll(kActivateAwakeFromLoad, false);
}

void GameObject::Activate()
{
    // This call also fills the cache, so the pass below compares against a known state. Under an
    // inactive parent that is 0 before and 0 after: the flag is set, this object's components are
    // left alone, and they wake later when the parent becomes active.
    if (IsActive())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(kDeactivateNormal);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else if (m_IsActive)
    {
        // The object was already inactive because of a parent or because it is persistent, so
        // clearing its flag changes no state below it and no pass is needed. It does keep the
        // object inactive when the parent is activated again.
        m_IsActive = false;
    }
}

void GameObject::SetSelfActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kDeactivateNormal);
}

void GameObject::MarkActiveRecursively(bool active)
{
    WalkGameObjectHierarchy(*this, [active](GameObject& gameObject) {
        gameObject.m_IsActive = active;
        return HierarchyWalkStep::kVisitChildren;
    });
}

void GameObject::SetActiveRecursivelyDeprecated(bool active)
{
    // All flags are written before the pass, so each state is computed from final values. Until
    // the pass runs, the caches still describe the old flags.
    MarkActiveRecursively(active);
    ActivateAwakeRecursively(kDeactivateNormal);
}

void GameObject::TransformParentHasChanged()
{
    // Never computed: nothing can depend on the old state yet.
    if (m_HierarchyActiveCache == kHierarchyActiveNotComputed)
        return;
    // Moving an active object under an inactive parent turns its cache from 1 to 0 and deactivates
    // its components. Moving it between two active parents changes nothing and wakes nothing.
    ActivateAwakeRecursively(kDeactivateNormal);
}

void GameObject::UpdateActiveGONode()
{
    // Unlinking first keeps the object out of two lists at once. It also means that an object that
    // stays active moves to the end of its list.
    m_ActiveListNode.RemoveFromList();
    if (!IsActive())
        return;
    // An object can become active before the class set-up has run, so the lists are created on
    // demand.
    if (s_ActiveGameObjectLists == nullptr)
        InitializeClass();
    if (m_Tag != 0)
        s_ActiveGameObjectLists->taggedNodes.push_back(m_ActiveListNode);
    else
        s_ActiveGameObjectLists->untaggedNodes.push_back(m_ActiveListNode);
}

void GameObject::SetLayer(int layer)
{
    // The cast folds both limits into one test: -1 becomes 4294967295 and is refused just as 32
    // is. A refused layer leaves the old one in place and sends no message.
    if (static_cast<unsigned>(layer) > 31u)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                          GetInstanceID());
        return;
    }
    m_Layer = static_cast<uint32_t>(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(uint32_t tag)
{
    // Stored before relinking, because UpdateActiveGONode chooses the list by the new tag. Only
    // the low 16 bits are kept. Tag changes share the layer message, so its receivers cannot tell
    // from the message which of the two changed.
    m_Tag = static_cast<uint16_t>(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::CopyProperties(GameObject& destination)
{
    destination.m_Layer = m_Layer;
    destination.m_Tag = m_Tag;
    destination.m_IsActive = m_IsActive;
    // The destination's own flag may have changed, so its old state no longer holds. The next
    // query recomputes it; no component is switched here and no message is sent.
    destination.m_HierarchyActiveCache = kHierarchyActiveNotComputed;
    destination.m_Name = m_Name;
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Every component that names this game object has been adopted by now (the repairs run on
    // the whole batch before anything wakes): with still no transform, one is added, as the
    // consistency check does, so that its components' transform is never another component.
    if (mode == kLoadedFromFileAwakeFromLoad && QueryComponentTransform() == nullptr)
        EnsureUniqueTransform(false, true);
    // Has to follow the transform repair above, so that the mask covers a transform added there.
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
    // Loading reports the name as SetName does, so a listener also hears of objects that were
    // never renamed.
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

GameObject* GameObject::FindGameObjectWithTag(int tag)
{
    if (s_ActiveGameObjectLists == nullptr)
        return nullptr;
    for (ListNode<GameObject>& node : s_ActiveGameObjectLists->taggedNodes)
    {
        // Compared as int, so a negative tag, such as the -1 of an unknown tag name, matches
        // nothing.
        if (static_cast<int>(node->GetTag()) == tag)
            return node.GetData();
    }
    return nullptr;
}

void GameObject::FindGameObjectsWithTag(int tag, dynamic_array<GameObject*>& result)
{
    if (s_ActiveGameObjectLists == nullptr)
        return;
    for (ListNode<GameObject>& node : s_ActiveGameObjectLists->taggedNodes)
    {
        if (static_cast<int>(node->GetTag()) == tag)
            result.push_back(node.GetData());
    }
}

// Objects are tried in active-list order and their components in component order. A disabled
// camera is passed over and the search goes on, both within the object and to the next one.
Component* GameObject::FindMainCamera()
{
    dynamic_array<GameObject*> cameras(kMemTempAlloc);
    FindGameObjectsWithTag(kMainCameraTag, cameras);
    for (GameObject* gameObject : cameras)
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            // An exact class match: a component of a class derived from Camera is not accepted.
            if (gameObject->GetComponentClassIDAtIndex(i) != ClassID(Camera))
                continue;
            Component* camera = gameObject->GetComponentPtrAtIndex(i);
            if (camera != nullptr && camera->IsEnabledBehaviour())
                return camera;
        }
    }
    return nullptr;
}

int GameObject::ResolveTagNameForScript(const char* name, KavriStr* exceptionText)
{
    if (name == nullptr)
    {
        if (exceptionText != nullptr)
            *exceptionText = "Tag: tag name is null.";
        return -1;
    }
    TagManager* tagManager = GetTagManagerPtr();
    // Without a tag manager every name resolves to -1 and is reported as not defined. On success
    // the exception text is left untouched.
    const int tag = tagManager != nullptr ? tagManager->StringToTag(name) : -1;
    if (tag == -1 && exceptionText != nullptr)
    {
        *exceptionText = "Tag: ";
        *exceptionText += name;
        *exceptionText += " is not defined.";
    }
    return tag;
}

void GameObject::InitializeClass()
{
    if (s_ActiveGameObjectLists == nullptr)
        s_ActiveGameObjectLists = KAVRI_NEW(ActiveGameObjectLists, kMemBaseObject);
}

void GameObject::CleanupClass()
{
    // Deleting the lists unlinks every node still in them.
    KAVRI_DELETE(s_ActiveGameObjectLists, kMemBaseObject);
    // With the pointer cleared, later searches find nothing instead of walking deleted lists.
    s_ActiveGameObjectLists = nullptr;
    CleanupMessageHandlers();
}

// There is a single slot: a new registration replaces the previous one, and null switches the
// callback off.
void GameObject::RegisterDestroyedCallback(DestroyedCallbackFunction* callback)
{
    s_GameObjectDestroyedCallback = callback;
}

void GameObject::RegisterSetGONameCallback(DestroyedCallbackFunction* callback) { s_SetGONameCallback = callback; }

void GameObject::InvokeDestroyedCallback(GameObject* gameObject)
{
    if (s_GameObjectDestroyedCallback != nullptr)
        s_GameObjectDestroyedCallback(gameObject);
}

const char* GameObject::GetName() const
{
    const char* name = m_Name.c_str();
    // Callers never get null, even when the stored name has no text.
    return name != nullptr ? name : "";
}

void GameObject::SetName(const char* name)
{
    // Stored before the callback runs, so the callback reads the new name through GetName. A null
    // name is stored as an empty one.
    m_Name.AssignText(name != nullptr ? name : "", GetMemoryLabel());
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

void GameObject::SetHideFlags(int flags)
{
    // The object itself keeps only the masked flags, while each component is handed the value as
    // passed in.
    SetHideFlagsObjectOnly(flags & kHideFlagsAll);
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

// Rebuilds the mask from zero, so bits of removed components disappear: component masks 3 and 4
// give 7. Nobody is told here; that is the job of SetSupportedMessagesDirty.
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
    // Taken before the reset, to tell whether anything changed. If the mask was 3 and a component
    // with mask 1 leaves while another still supplies that bit, the result is 3 again and no
    // component is told.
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
    // Set before the loop, so that a component removed during destruction leaves the mask at 0 and
    // the remaining components are not told of mask changes.
    m_DestroyStarted = true;
    // The count is read again on every step: a component may remove others.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second)
            component->WillDestroyComponent();
    }
}

template<class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Has to come before the fields, since the version test at the end depends on it.
    transfer.SetVersion(4);

    // A values-only copy leaves out the component list, so the destination keeps its own
    // components.
    if (!transfer.IsFlagSet(kCopyValuesOnly))
        transfer.Transfer(m_Component, "m_Component", kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField);
    transfer.Transfer(m_Layer, "m_Layer");

    // Stored as a "string"; a name read from a file is interned with kMemString.
    if (transfer.IsReading())
    {
        KavriStr name;
        transfer.Transfer(name, "m_Name");
        // When reading data whose layout may differ, the name is assigned only if the field was
        // really found; otherwise the current name stays instead of being replaced by an empty
        // one.
        if (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible())
            m_Name.AssignText(name.c_str(), kMemString);
    }
    else if (!transfer.IsRemapPPtrTransfer())
    {
        // Writing goes through a temporary string because the member is a ConstantString. A pass
        // that only remaps object references skips the name, which holds none.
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

IMPLEMENT_REGISTER_CLASS_HAS_INIT(GameObject)
IMPLEMENT_OBJECT_SERIALIZE(GameObject)
} // namespace Kavri

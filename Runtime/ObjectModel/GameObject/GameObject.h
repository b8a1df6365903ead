#pragma once
// GameObject (class 1): an ordered list of components with a name, a layer, a tag and an
// active flag. Every game object holds direct pointers to its components (with a copy of each
// component's class ID, so queries need not touch the components); the first component of a
// complete game object is its Transform or RectTransform.
//
// Active in the hierarchy means: the own flag set, not persistent (an asset is never active), and
// the parent transform's game object active in the hierarchy. The result is cached and the cache
// is refreshed only by an activation pass, which walks the children before the object's own
// components. While an object is active in the hierarchy it is linked into one of the two active
// lists (tagged / untagged) that find-by-tag walks.
//
// The message-dispatch entry points are defined with the message tables (GameObjectMessages.cpp).
#include <utility>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/EditorExtension.h"
#include "Runtime/ObjectModel/ConstantString.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/PPtr.h"

struct MessageIdentifier;
class MessageHandler;
struct MessageData;
class AwakeFromLoadQueue;

// A native message handler and the catch-all predicate: (receiver, message ID, data). The same
// types as in Messages/MessageHandler.h.
typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageFunction)(Object* receiver, int messageID, MessageData& data);

namespace Kavri
{
class GameObject;

// The two lists of game objects that are active in the hierarchy: tag not 0, and tag 0. Each is
// circular through a sentinel head; objects are appended in the order they became active or
// changed tag.
struct ActiveGameObjectLists
{
    List<ListNode<GameObject>> taggedNodes;
    List<ListNode<GameObject>> untaggedNodes;
};
// Null before GameObject::InitializeClass and after GameObject::CleanupClass.
ActiveGameObjectLists* GetActiveGameObjectLists();

// True in the player.
extern bool IsWorldPlaying;

class GameObject : public EditorExtension
{
    REGISTER_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE(GameObject)

public:
    typedef void DestroyedCallbackFunction(GameObject* gameObject);

    // (the component's class ID, the component); 16 bytes.
    typedef std::pair<int, ImmediatePtr<Component>> ComponentPair;
    typedef dynamic_array<ComponentPair> Container;

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    // --- Component list ---
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].second; }
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[index].second; }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    // The index of the component, or -1.
    int GetComponentIndex(const Component* component) const;
    const Container& GetComponentContainerInternal() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    // The number of components whose class derives from the class.
    int CountDerivedComponents(int classID) const;
    // The first component whose class derives from the class, else null.
    Component* QueryComponentImplementation(int classID) const;
    // The first component of exactly that class, else null.
    Component* QueryComponentExactTypeImplementation(int classID) const;
    // The first Transform or RectTransform, else null.
    Component* QueryComponentTransform() const;

    template<class T> T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic()));
    }
    template<class T> T* QueryComponentExactType() const
    {
        return static_cast<T*>(QueryComponentExactTypeImplementation(T::GetClassIDStatic()));
    }

    // Appends the pair and sets the component's owner link; nothing else (no messages, no
    // awakening). Used by loading repair and by code that sets up objects itself.
    static void AddComponentInternal(GameObject& gameObject, Component& component);
    // Removes the component's pair from its game object (when found) and clears its owner link,
    // without any message.
    static void RemoveComponentFromGameObjectInternal(Component& component);
    // Exchanges two pairs.
    void SwapComponentsInternal(int indexA, int indexB);

    // Appends and attaches a component with every notification: the game object's hide flags,
    // the owner link, AwakeFromLoad (mode 8 when active in the hierarchy, else 0),
    // "OnDidAddComponent" to the game object, and a recalculation of the supported messages.
    void AddComponentInternal(Component* component);
    // Removes the pair at the index, clears the component's owner link, sends
    // "OnDidRemoveComponent" to the remaining components and recalculates the supported messages.
    void RemoveComponentAtIndex(int index);
    // Exchanges two pairs, then disables and re-enables each of the two that is an enabled
    // Behaviour, so that update order follows the new component order.
    void SwapComponents(int indexA, int indexB);
    // Stores (class ID, object) of the dereferenced pointer at the index.
    void SetComponentAtIndexInternal(PPtr<Component> component, int index);

    // The first component derived from a class the given class conflicts with, else null.
    Component* FindConflictingComponentPtr(int classID) const;
    bool HasConflictingComponents(int classID) const { return FindConflictingComponentPtr(classID) != nullptr; }

    // --- State and identity ---
    // Active in the hierarchy (cached; see the top of this file).
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive; }
    // The same without the persistent rule and without the cache.
    bool IsActiveIgnoreImplicitPrefab() const;
    // Writes the own active flag only.
    void SetActiveBitInternal(bool active) { m_IsActive = active; }
    bool IsDestroying() const { return m_DestroyStarted; }
    bool IsActivating() const { return m_ActivationRunning; }

    // Sets the own flag and, when that made the object active in the hierarchy, runs an
    // activation pass (children first); newly active components are awoken with mode 8 after the
    // whole hierarchy was walked.
    void Activate();
    // Clears the own flag and, when the object was active in the hierarchy, runs a deactivation
    // pass that calls Deactivate(operation) on the components (deepest descendants first).
    void Deactivate(DeactivateOperation operation);
    void SetSelfActive(bool active);
    // Sets the own flag on every descendant and on this object, then runs the pass.
    void SetActiveRecursivelyDeprecated(bool active);
    void MarkActiveRecursively(bool active);
    // The pass without changing the own flag.
    void ActivateAwakeRecursively(DeactivateOperation operation = kDeactivateNormal);
    // The pass itself; newly active components are added to the queue.
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    // Called by the transform hierarchy when the parent changed: re-runs the pass unless the
    // active state was never computed.
    void TransformParentHasChanged();

    uint32_t GetLayer() const { return m_Layer; }
    // Layers above 31 (negative ones too) are refused with an error; otherwise sends
    // "OnLayersChanged".
    void SetLayer(int layer);
    // 1 shifted left by the layer (the layer taken modulo 32).
    uint32_t GetLayerMask() const { return 1u << (m_Layer & 31u); }
    uint32_t GetTag() const { return m_Tag; }
    // Stores the tag, moves the object to the active list of its tag class and sends
    // "OnLayersChanged".
    void SetTag(uint32_t tag);

    // Re-links the object into the active list of its tag class, or unlinks it when it is not
    // active in the hierarchy.
    void UpdateActiveGONode();
    // Copies layer, tag, own active flag and name to the destination (whose cache is reset).
    void CopyProperties(GameObject& destination);

    // Supported messages, the active list and the name callback. A game object loaded from a
    // file without any transform gets one (logged), at index 0.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs the component list after loading (duplicates, missing or foreign components, the
    // transform).
    void CheckConsistency() override;
    // Keeps only the component entries whose component names this game object (once each, with
    // the component's real class ID), and puts a transform first.
    void RepairLoadedLinks() override;
    // Swaps the first transform entry to index 0, where the hierarchy code and scripts look for
    // it; nothing else changes (no merge, no new component).
    void MoveTransformToFront();
    // Keeps exactly one transform component and moves it to index 0; adds a Transform when
    // there is none. With keepLater a Transform/RectTransform pair keeps the later one. A
    // persistent object is left alone unless includePersistent. False when several transforms
    // were found.
    bool EnsureUniqueTransform(bool keepLater, bool includePersistent);

    const char* GetName() const override;
    void SetName(const char* name) override;
    // Stores the low six bits and hands the flags to every component.
    void SetHideFlags(int flags) override;
    // Layer and tag to 0.
    void Reset() override;

    // --- Supported messages: the OR of every component's CalculateSupportedMessages ---
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    uint32_t GetSupportedMessagesRecalculate();
    // Recalculates (unless destruction started) and tells every component when the mask changed.
    void SetSupportedMessagesDirty();
    void InvalidateSupportedMessages() { m_SupportedMessages = 0; }

    // Sets the destruction flag and calls WillDestroyComponent on each component in order.
    void WillDestroyGameObject();

    // --- Find by tag (active objects only) ---
    // The first active object with the tag, else null; tag 0 finds nothing.
    static GameObject* FindGameObjectWithTag(int tag);
    static void FindGameObjectsWithTag(int tag, dynamic_array<GameObject*>& result);
    // The first enabled Camera component of an active object tagged "MainCamera", else null.
    static Component* FindMainCamera();
    // The tag number of a tag name from a script. A null or unknown name gives -1 and the text
    // of the managed exception the binding raises (null-reference for a null name).
    static int ResolveTagNameForScript(const char* name, KavriStr* exceptionText);

    // --- Class set-up and callbacks ---
    static void InitializeClass();
    static void CleanupClass();
    static void RegisterDestroyedCallback(DestroyedCallbackFunction* callback);
    static void RegisterSetGONameCallback(DestroyedCallbackFunction* callback);
    static void InvokeDestroyedCallback(GameObject* gameObject);

    // --- Messages (defined with the message tables) ---
    // Delivers to every component whose class accepts the message, in component order.
    void SendMessageAny(const MessageIdentifier& messageIdentifier, MessageData& messageData);
    // Whether some component would handle the message.
    bool WillHandleMessage(const MessageIdentifier& messageIdentifier);

    // Numbers the messages and creates the handler and the registration vector (start-up).
    static void InitializeMessageIdentifiers();
    // Records a native handler of a class for a message.
    static void RegisterMessageHandler(int classID, const MessageIdentifier& messageIdentifier,
                                       MessageHandlerFunction handler, int parameterClassID);
    // Records the catch-all handler of a class and its predicate.
    static void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                           CanHandleMessageFunction canHandle);
    // Builds the tables once every class has registered.
    static void InitializeMessageHandlers();
    // Destroys the handler and the tables (CleanupClass).
    static void CleanupMessageHandlers();
    static MessageHandler& GetMessageHandler();

private:
    // The activation pass's work on one game object whose state changed: its components are
    // queued for awakening (active) or deactivated.
    void SwitchComponentsForActivation(bool active, DeactivateOperation operation, AwakeFromLoadQueue& queue);
    // Repair steps shared by CheckConsistency and RepairLoadedLinks.
    void RemoveDuplicateEntries();
    void MatchEntriesToComponents();
    Container m_Component;                  // the components in order (the game object's label)
    uint32_t m_Layer;                       // 0 to 31
    uint16_t m_Tag;                         // 0 is "Untagged"
    bool m_IsActive;                        // the own active flag
    mutable uint8_t m_HierarchyActiveCache; // 0, 1, or 255 (not computed)
    bool m_DestroyStarted;
    bool m_ActivationRunning;
    uint32_t m_SupportedMessages; // OR of the components' message masks
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveListNode; // linked exactly while active in the hierarchy
};

template<class T> T* Component::QueryComponent() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponent<T>() : nullptr;
}
} // namespace Kavri

#pragma once
// GameObject (class 1): an ordered list of components with a name, a layer, a tag and an
// active flag. Every game object holds direct pointers to its components (with a copy of each
// component's class ID, so queries need not touch the components); the first component of a
// complete game object is its Transform or RectTransform.
//
// This is the shape the rest of the object model builds on: the component list and its queries,
// the owner links, hide flags, the name, and the message-dispatch entry points (defined with the
// message tables). Activation across the hierarchy, the active lists, tags/layers messages and the
// consistency repair come with the scene-hierarchy work.
#include <utility>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/EditorExtension.h"
#include "Runtime/ObjectModel/ConstantString.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/PPtr.h"

struct MessageIdentifier;
class MessageHandler;
struct MessageData;

// A native message handler and the catch-all predicate: (receiver, message ID, data). The same
// types as in Messages/MessageHandler.h.
typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageFunction)(Object* receiver, int messageID, MessageData& data);

namespace Kavri
{
class GameObject : public EditorExtension
{
    REGISTER_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE(GameObject)

public:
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

    template<class T>
    T* QueryComponent() const { return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic())); }
    template<class T>
    T* QueryComponentExactType() const { return static_cast<T*>(QueryComponentExactTypeImplementation(T::GetClassIDStatic())); }

    // Appends the pair and sets the component's owner link; nothing else (no messages, no
    // awakening). Used by loading repair and by code that sets up objects itself.
    static void AddComponentInternal(GameObject& gameObject, Component& component);
    // Removes the component's pair from its game object (when found) and clears its owner link,
    // without any message.
    static void RemoveComponentFromGameObjectInternal(Component& component);
    // Exchanges two pairs.
    void SwapComponentsInternal(int indexA, int indexB);

    // --- State and identity ---
    // Active in the hierarchy. Until the transform hierarchy exists this is the object's own
    // flag, and a persistent game object (an asset) is never active.
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive; }
    // Writes the own active flag only.
    void SetActiveBitInternal(bool active) { m_IsActive = active; }
    bool IsDestroying() const { return m_DestroyStarted; }
    bool IsActivating() const { return m_ActivationRunning; }

    uint32_t GetLayer() const { return m_Layer; }
    // 1 shifted left by the layer (the layer taken modulo 32).
    uint32_t GetLayerMask() const { return 1u << (m_Layer & 31u); }
    uint32_t GetTag() const { return m_Tag; }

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
    static MessageHandler& GetMessageHandler();

private:
    Container m_Component;                 // the components in order (the game object's label)
    uint32_t m_Layer;                      // 0 to 31
    uint16_t m_Tag;                        // 0 is "Untagged"
    bool m_IsActive;                       // the own active flag
    uint8_t m_HierarchyActiveCache;        // 0, 1, or 255 (not computed)
    bool m_DestroyStarted;
    bool m_ActivationRunning;
    uint32_t m_SupportedMessages;          // OR of the components' message masks
    ConstantString m_Name;
};

template<class T>
T* Component::QueryComponent() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponent<T>() : nullptr;
}
} // namespace Kavri

#pragma once
// Component (class 2): something attached to a game object (transform, renderer, collider,
// script ...). A component holds a direct pointer to its game object, null while detached.
//
// Adding and removing components with their requirements is in ComponentManagement.h.
#include "Runtime/ObjectModel/BaseObject/EditorExtension.h"
#include "Runtime/ObjectModel/PPtr.h"

struct MessageIdentifier;
struct MessageData;

// Passed down when components leave the active state.
enum DeactivateOperation
{
    kDeactivateNormal = 0,           // ordinary deactivation
    kDeactivateDestroyComponent = 1, // one component is being destroyed
    kDeactivateDestroyGameObject = 2 // the whole game object is being destroyed
};

namespace Kavri
{
class GameObject;

class Component : public EditorExtension
{
    REGISTER_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE(Component)

public:
    Component(MemLabelId label, ObjectCreationMode mode);

    // --- Virtual operations added after Object's, in this order ---
    // The message bits this component wants (OR-ed into its game object's mask); 0 by default.
    virtual uint32_t CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation) {}

    // --- What the game object asks of its components' kinds, in this order ---
    // The place in the scene hierarchy, which only the transform kinds have: the transform above
    // this one (null at a root) and the transforms below it in sibling order (an entry is null
    // for a child that could not be loaded). Every other kind has no parent and no children.
    virtual Component* GetHierarchyParent() const { return nullptr; }
    virtual int GetHierarchyChildCount() const { return 0; }
    virtual Component* GetHierarchyChild(int) const { return nullptr; }
    // True exactly for a behaviour whose enabled flag is set.
    virtual bool IsEnabledBehaviour() const { return false; }
    // Called on each of the two components GameObject::SwapComponents exchanged; nothing by
    // default (an enabled behaviour re-joins its managers, so update order follows the new order).
    virtual void ComponentOrderDidChange() {}

    // The game object's name, or the class name while detached.
    const char* GetName() const override;
    // Renames the game object; nothing while detached.
    void SetName(const char* name) override;
    // A component whose game object does not list it is appended to the list (after an error).
    void CheckConsistency() override;
    // Joins the component list of the game object it names.
    void RepairLoadedLinks() override;

    // The owning game object (the component must be attached).
    GameObject& GetGameObject() { return *m_GameObject; }
    const GameObject& GetGameObject() const { return *m_GameObject; }
    // The owning game object, or null while detached.
    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    // The owner's instance ID, or 0.
    int GetGameObjectInstanceID() const;
    // Sets the owner link without any other effect.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

    // Attached and the game object is active.
    bool IsActive() const;

    // Components of the same game object.
    template<class T> T* QueryComponent() const;
    Component* QueryComponentImplementation(int classID) const;

    // Messages to the components of the game object (nothing while detached); defined with the
    // message dispatch.
    void SendMessageAny(const MessageIdentifier& messageIdentifier, MessageData& messageData);
    void SendMessage(const MessageIdentifier& messageIdentifier);

protected:
    ImmediatePtr<GameObject> m_GameObject; // null while detached
};
} // namespace Kavri

#pragma once
// Helpers of the instantiation and destruction tests: a behaviour with references and hooks that
// stands in for script components (it borrows the script component's class ID, whose factory is
// swapped for the holder's life), and hierarchy builders.
#include <atomic>
#include <functional>
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace InstantiateTests
{
// A component with a value, a reference to any object, and hooks called from its deactivation
// and destruction announcement. Its destructor records whether it ran on the main thread.
class ReferencingBehaviour : public Behaviour
{
public:
    ReferencingBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_Value(0), m_UpdateNode(this)
    {
    }
    ~ReferencingBehaviour() override
    {
        (Thread::CurrentThreadIsMainThread() ? s_DestroyedOnMainThread : s_DestroyedElsewhere).fetch_add(1);
    }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Target, "m_Target");
    }
    using Behaviour::VirtualRedirectTransfer;
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { Transfer(transfer); }

    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_UpdateNode, 0); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_UpdateNode); }
    void Deactivate(DeactivateOperation operation) override
    {
        Behaviour::Deactivate(operation);
        if (onDeactivate)
            onDeactivate(*this);
    }
    void WillDestroyComponent() override
    {
        Behaviour::WillDestroyComponent();
        if (onWillDestroy)
            onWillDestroy(*this);
    }

    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        return KAVRI_NEW(ReferencingBehaviour, label)(label, mode);
    }

    int m_Value;
    PPtr<Object> m_Target;
    BehaviourListNode m_UpdateNode;
    std::function<void(ReferencingBehaviour&)> onDeactivate;
    std::function<void(ReferencingBehaviour&)> onWillDestroy;

    static inline std::atomic<int> s_DestroyedOnMainThread{0};
    static inline std::atomic<int> s_DestroyedElsewhere{0};

protected:
    int GetClassIDVirtualInternal() const override { return ClassID(MonoBehaviour); }
};

// The object model with the game-object lists and behaviour managers, and the script
// component's class producing ReferencingBehaviour while it lives.
class ScopedInstantiateEnvironment
{
public:
    ScopedInstantiateEnvironment()
    {
        ObjectModelTests::EnsureObjectModelInitialized();
        if (Kavri::GetActiveGameObjectLists() == nullptr)
            Kavri::GameObject::InitializeClass();
        if (!AreBehaviourManagersCreated())
            Behaviour::InitializeClass();
        Object::RTTI* rtti = Object::ClassIDToRTTI(ClassID(MonoBehaviour));
        m_SavedFactory = rtti->factory;
        rtti->factory = &ReferencingBehaviour::Produce;
    }
    ~ScopedInstantiateEnvironment() { Object::ClassIDToRTTI(ClassID(MonoBehaviour))->factory = m_SavedFactory; }
    ScopedInstantiateEnvironment(const ScopedInstantiateEnvironment&) = delete;
    ScopedInstantiateEnvironment& operator=(const ScopedInstantiateEnvironment&) = delete;

private:
    Object::FactoryFunction* m_SavedFactory;
};

// An active game object with a transform, under the parent when one is given.
inline Kavri::GameObject& MakeGameObject(const char* name, Kavri::GameObject* parent = nullptr)
{
    Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    if (parent != nullptr)
    {
        Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform());
        transform->SetParent(static_cast<Transform*>(parent->QueryComponentTransform()),
                             Transform::kDefaultParentingOptions);
    }
    return gameObject;
}

inline ReferencingBehaviour& AddReferencingBehaviour(Kavri::GameObject& gameObject)
{
    Object* object = Object::Produce(ClassID(MonoBehaviour));
    ReferencingBehaviour& behaviour = *static_cast<ReferencingBehaviour*>(object);
    Kavri::GameObject::AddComponentInternal(gameObject, behaviour);
    behaviour.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return behaviour;
}

inline Transform& TransformOf(Kavri::GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryComponentTransform());
}
} // namespace InstantiateTests

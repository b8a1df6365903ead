#pragma once
// Helpers of the 2D physics tests: the object model brought up once with the 2D physics classes
// (the renderers', meshes' and textures' too, and the persistence tests' classes) and its
// messages, the 2D collision and trigger messages
// heard by the tests' game objects, and objects produced for a test that destroy themselves.
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ContactRecord2D.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

namespace Physics2DTests
{
// The 2D messages heard by the tests' game objects (their Transforms stand for a script that
// answers them): "<receiver>.<message>(<other>)".
inline std::vector<std::string>& HeardMessages()
{
    static std::vector<std::string> heard;
    return heard;
}

// What a handler does after recording a message (a test's own reaction); null: nothing.
inline void (*&MessageReaction())(Kavri::Component& receiver, const MessageIdentifier& message, MessageData& data)
{
    static void (*reaction)(Kavri::Component&, const MessageIdentifier&, MessageData&) = nullptr;
    return reaction;
}

template<const MessageIdentifier* Message> void RecordHeardMessage(Object* receiver, int, MessageData& data)
{
    const Collider2D* other = data.type == kCollision2DMessageParameter
                                  ? data.GetRecord<ContactRecord2D>()->OtherCollider()
                                  : data.GetObject<Collider2D>();
    auto& component = *static_cast<Kavri::Component*>(receiver);
    HeardMessages().push_back(std::string(component.GetGameObject().GetName()) + "." + Message->name + "(" +
                              (other != nullptr ? other->GetGameObject().GetName() : "null") + ")");
    if (MessageReaction() != nullptr)
        MessageReaction()(component, *Message, data);
}

inline void ListenWithTransforms()
{
    const int id = ClassID(Transform);
    Kavri::GameObject::RegisterMessageHandler(id, kCollisionEnter2D, &RecordHeardMessage<&kCollisionEnter2D>,
                                              kCollision2DMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(id, kCollisionStay2D, &RecordHeardMessage<&kCollisionStay2D>,
                                              kCollision2DMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(id, kCollisionExit2D, &RecordHeardMessage<&kCollisionExit2D>,
                                              kCollision2DMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(id, kTriggerEnter2D, &RecordHeardMessage<&kTriggerEnter2D>,
                                              ClassID(Collider2D));
    Kavri::GameObject::RegisterMessageHandler(id, kTriggerStay2D, &RecordHeardMessage<&kTriggerStay2D>,
                                              ClassID(Collider2D));
    Kavri::GameObject::RegisterMessageHandler(id, kTriggerExit2D, &RecordHeardMessage<&kTriggerExit2D>,
                                              ClassID(Collider2D));
}

inline void EnsurePhysics2DClassesRegistered()
{
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterPhysics2DClasses();
    // New colliders fit the renderers' bounds: the renderers, meshes and textures are real.
    RegisterRenderersCoreClasses();
    RegisterMeshesCoreClasses();
    RegisterTextureClasses();
    RegisterPlayerManagerClasses();
    EnsurePersistentTestClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    ListenWithTransforms();
    Kavri::GameObject::InitializeMessageHandlers();
}

// An object of class T, reset to its defaults, destroyed with the holder.
template<class T> class Scoped
{
public:
    Scoped() : m_Object((EnsurePhysics2DClassesRegistered(), static_cast<T*>(Object::Produce(T::GetClassIDStatic()))))
    {
        m_Object->Reset();
    }
    ~Scoped() { DestroySingleObject(m_Object); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
};
} // namespace Physics2DTests

#pragma once
// Helpers of the physics tests: the object model brought up once with the physics classes and
// the kit started by the manager's class initialisation, a physics manager in its context slot,
// and game objects with bodies and colliders destroyed with their holder.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Support/LogCapture.h"

namespace PhysicsTests
{
using KavriTestSupport::LogCapture;

// The collision and trigger messages heard by the tests' game objects (their transforms stand for
// a script that answers them): "<receiver>.<message>(<other>)".
inline std::vector<std::string>& HeardMessages()
{
    static std::vector<std::string> heard;
    return heard;
}

// The relative velocity each heard collision message carried, as its receiver reads it.
inline std::vector<Vector3f>& HeardRelativeVelocities()
{
    static std::vector<Vector3f> heard;
    return heard;
}

template<const MessageIdentifier* Message> void RecordHeardMessage(Object* receiver, int, MessageData& data)
{
    std::string other;
    if (data.type == kCollisionMessageParameter)
    {
        HeardRelativeVelocities().push_back(data.GetRecord<Collision>()->ReceiverRelativeVelocity());
        Collider* collider = data.GetRecord<Collision>()->OtherCollider();
        other = collider != nullptr ? collider->GetGameObject().GetName() : "null";
    }
    else if (Object* object = data.GetObject())
        other = static_cast<Kavri::Component*>(object)->GetGameObject().GetName();
    HeardMessages().push_back(std::string(static_cast<Kavri::Component*>(receiver)->GetGameObject().GetName()) + "." +
                              Message->name + "(" + other + ")");
}

// "<receiver>.OnJointBreak(<force>)" for the joint-break message and its float.
inline void RecordJointBreak(Object* receiver, int, MessageData& data)
{
    HeardMessages().push_back(std::string(static_cast<Kavri::Component*>(receiver)->GetGameObject().GetName()) +
                              ".OnJointBreak(" + std::to_string(data.GetFloat()) + ")");
}

inline void ListenWithTransforms()
{
    const int id = ClassID(Transform);
    Kavri::GameObject::RegisterMessageHandler(id, kEnterContact, &RecordHeardMessage<&kEnterContact>,
                                              kEnterContact.parameterClassID);
    Kavri::GameObject::RegisterMessageHandler(id, kStayContact, &RecordHeardMessage<&kStayContact>,
                                              kStayContact.parameterClassID);
    Kavri::GameObject::RegisterMessageHandler(id, kExitContact, &RecordHeardMessage<&kExitContact>,
                                              kExitContact.parameterClassID);
    Kavri::GameObject::RegisterMessageHandler(id, kEnterTrigger, &RecordHeardMessage<&kEnterTrigger>,
                                              kEnterTrigger.parameterClassID);
    Kavri::GameObject::RegisterMessageHandler(id, kStayTrigger, &RecordHeardMessage<&kStayTrigger>,
                                              kStayTrigger.parameterClassID);
    Kavri::GameObject::RegisterMessageHandler(id, kExitTrigger, &RecordHeardMessage<&kExitTrigger>,
                                              kExitTrigger.parameterClassID);
    Kavri::GameObject::RegisterMessageHandler(id, kJointBreak, &RecordJointBreak, kJointBreak.parameterClassID);
    // Makes character controllers collect their hits (the tests' hit sender records them).
    Kavri::GameObject::RegisterMessageHandler(id, kControllerColliderHit, &RecordHeardMessage<&kControllerColliderHit>,
                                              kControllerColliderHit.parameterClassID);
}

// The first call registers the classes; registerListeners adds the message handlers that hear
// collisions and triggers (the tests' own by default).
inline void EnsurePhysicsClassesRegistered(void (*registerListeners)() = &ListenWithTransforms)
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterPhysicsClasses();
    RegisterRenderersCoreClasses();
    RegisterPlayerManagerClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    SetupModule(PlayerModule::Physics); // the module's IPhysics object, as the player sets it up
    registerListeners();
    Kavri::GameObject::InitializeMessageHandlers();
}

// The physics manager of the tests, fresh for each test (the kit stays up for the process).
class PhysicsFixture
{
public:
    PhysicsFixture()
    {
        EnsurePhysicsClassesRegistered();
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager)));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~PhysicsFixture()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    PhysicsFixture(const PhysicsFixture&) = delete;
    PhysicsFixture& operator=(const PhysicsFixture&) = delete;

    PhysicsManager& manager() const { return *m_Manager; }

    // A game object at the position with the named components (added in order, awake).
    Kavri::GameObject& Make(const char* name, const Vector3f& position, std::initializer_list<const char*> components,
                            Kavri::GameObject* parent = nullptr)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *gameObject.QueryComponent<Transform>();
        if (parent != nullptr)
            transform.SetParent(parent->QueryComponent<Transform>());
        transform.SetPosition(position);
        for (const char* component : components)
            AddComponentsByNames(gameObject, component, nullptr);
        if (parent == nullptr)
            m_Objects.push_back(&gameObject);
        return gameObject;
    }

    void Step(int count = 1, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->SimulateStep(dt);
    }

private:
    PhysicsManager* m_Manager;
    std::vector<Kavri::GameObject*> m_Objects;
};

template<class T> T& Get(Kavri::GameObject& gameObject) { return *gameObject.QueryComponent<T>(); }
inline Vector3f PositionOf(Kavri::GameObject& gameObject) { return Get<Transform>(gameObject).GetPosition(); }

const float kPi = 3.14159265f;

inline void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}
} // namespace PhysicsTests

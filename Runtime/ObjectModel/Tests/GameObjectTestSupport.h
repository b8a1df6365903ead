#pragma once
// Helpers of the game-object tests: a component that records its awakening and deactivation
// (produced in place of MeshFilter while a RecordingComponentFactory exists), and a small scene
// of named game objects with transforms that is destroyed with the fixture.
#include <functional>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/StandInClasses/StandInClasses.h"

namespace GameObjectTests
{
// "awake <game object> <mode>" and "deactivate <game object> <operation>", in call order.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

class RecordingComponent : public TestStandIns::MeshFilter
{
public:
    RecordingComponent(MemLabelId label, ObjectCreationMode mode) : TestStandIns::MeshFilter(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Events().push_back("awake " + Owner() + " " + std::to_string(static_cast<int>(mode)));
    }
    void Deactivate(DeactivateOperation operation) override
    {
        Events().push_back("deactivate " + Owner() + " " + std::to_string(static_cast<int>(operation)));
        if (onDeactivate)
            onDeactivate(*this);
    }

    std::function<void(RecordingComponent&)> onDeactivate;

private:
    std::string Owner() const { return m_GameObject != nullptr ? m_GameObject->GetName() : "-"; }
};

// While it exists, producing a MeshFilter produces a RecordingComponent.
class RecordingComponentFactory
{
public:
    RecordingComponentFactory()
    {
        ObjectModelTests::EnsureObjectModelInitialized();
        m_RTTI = Object::ClassIDToRTTI(ClassID(MeshFilter));
        m_Original = m_RTTI->factory;
        m_RTTI->factory = &Produce;
    }
    ~RecordingComponentFactory() { m_RTTI->factory = m_Original; }
    RecordingComponentFactory(const RecordingComponentFactory&) = delete;
    RecordingComponentFactory& operator=(const RecordingComponentFactory&) = delete;

private:
    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        return ObjectProducer<RecordingComponent, false>::Produce(label, mode);
    }

    Object::RTTI* m_RTTI;
    Object::FactoryFunction* m_Original;
};

// Game objects made by a test, destroyed (with their components) by the fixture, children first.
class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTests::EnsureObjectModelInitialized();
        Kavri::GameObject::InitializeClass();
        Events().clear();
    }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            Kavri::GameObject* gameObject = dynamic_pptr_cast<Kavri::GameObject>(Object::IDToPointer(*it));
            if (gameObject == nullptr)
                continue;
            while (gameObject->GetComponentCount() > 0)
            {
                Kavri::Component* component = gameObject->GetComponentPtrAtIndex(0);
                Kavri::GameObject::RemoveComponentFromGameObjectInternal(*component);
                if (Transform* transform = dynamic_pptr_cast<Transform>(component))
                {
                    transform->RemoveFromParent(false);
                    transform->ClearChildrenParentPointer();
                }
                DestroySingleObject(component);
            }
            DestroySingleObject(gameObject);
        }
        m_Objects.clear();
        Events().clear();
    }

    // A game object named name with a transform (child of parent when given) and the components
    // of the classes, its own active flag set as asked; no activation pass runs.
    Kavri::GameObject& Make(const char* name, Kavri::GameObject* parent = nullptr, const std::vector<int>& classes = {},
                            bool selfActive = true)
    {
        Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        gameObject->SetName(name);
        gameObject->SetActiveBitInternal(selfActive);
        Adopt(*gameObject);
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
        if (parent != nullptr)
            transform->SetParentInternal(static_cast<Transform*>(parent->QueryComponentTransform()));
        for (int classID : classes)
        {
            Kavri::Component* component = static_cast<Kavri::Component*>(Object::Produce(classID));
            Kavri::GameObject::AddComponentInternal(*gameObject, *component);
        }
        return *gameObject;
    }

    // A bare game object without components.
    Kavri::GameObject& MakeEmpty(const char* name)
    {
        Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        gameObject->SetName(name);
        Adopt(*gameObject);
        return *gameObject;
    }

    // Destroyed with the fixture.
    void Adopt(Kavri::GameObject& gameObject) { m_Objects.push_back(gameObject.GetInstanceID()); }

    static Transform& TransformOf(Kavri::GameObject& gameObject)
    {
        return *static_cast<Transform*>(gameObject.QueryComponentTransform());
    }

private:
    std::vector<int> m_Objects;
};
} // namespace GameObjectTests

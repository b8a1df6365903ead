#pragma once
// Helpers of the transform tests: hierarchies of game objects with transforms that go away with
// the helper, a recorder of the transform messages, and approximate comparisons of math values.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tests/MessageTestSupport.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace TransformTests
{
// Game objects, each with one transform (or rect transform), built without messages and
// destroyed with the helper. Links between them are cut before anything is destroyed.
class Hierarchy
{
public:
    Hierarchy() { ObjectModelTests::EnsureObjectModelInitialized(); }
    ~Hierarchy()
    {
        for (Transform* transform : m_Transforms)
        {
            transform->GetChildrenInternal().clear();
            transform->GetParentPtrInternal() = nullptr;
        }
        for (Transform* transform : m_Transforms)
        {
            Kavri::GameObject* gameObject = transform->GetGameObjectPtr();
            if (gameObject != nullptr)
                Kavri::GameObject::RemoveComponentFromGameObjectInternal(*transform);
            DestroySingleObject(transform);
            DestroySingleObject(gameObject);
        }
        for (Transform* transform : m_Detached)
            DestroySingleObject(transform);
    }
    Hierarchy(const Hierarchy&) = delete;
    Hierarchy& operator=(const Hierarchy&) = delete;

    // A reset transform on a new game object named name, appended to parent's children.
    Transform& Make(const char* name, Transform* parent = nullptr, int classID = ClassID(Transform))
    {
        Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        gameObject->SetName(name);
        Transform* transform = static_cast<Transform*>(Object::Produce(classID));
        Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
        transform->Reset();
        if (parent != nullptr)
            transform->SetParentInternal(parent);
        m_Transforms.push_back(transform);
        return *transform;
    }
    RectTransform& MakeRect(const char* name, Transform* parent = nullptr)
    {
        return static_cast<RectTransform&>(Make(name, parent, ClassID(RectTransform)));
    }
    // A transform without a game object.
    Transform& MakeDetached()
    {
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        m_Detached.push_back(transform);
        return *transform;
    }
    // A chain of count transforms below parent (or a new root); returns the deepest.
    Transform& MakeChain(int count, const char* name = "n", Transform* parent = nullptr)
    {
        Transform* last = parent;
        for (int i = 0; i < count; ++i)
            last = &Make(name, last);
        return *last;
    }

private:
    std::vector<Transform*> m_Transforms;
    std::vector<Transform*> m_Detached;
};

// One delivered message.
struct Received
{
    std::string gameObject;
    std::string message;
    int mask; // the integer argument of "OnTransformChanged", else -1

    bool operator==(const Received& other) const
    {
        return gameObject == other.gameObject && message == other.message && mask == other.mask;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Received& r)
{
    return out << "{" << r.gameObject << ", " << r.message << ", " << r.mask << "}";
}

// The engine's message tables for one test with recording handlers on Transform (inherited by
// RectTransform, which also gets its own layout handler). Only game objects that call Want
// receive "OnTransformChanged"; the parenting messages reach every game object.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        Log().clear();
        Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), kTransformChanged, &RecordChange,
                                                  kIntMessageParameter);
        for (const MessageIdentifier* message :
             {&kTransformParentChanged, &kBeforeTransformParentChanged, &kTransformChildrenChanged,
              &kOnRectTransformDimensionsChange, &kOnRectTransformRemoved})
            Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), *message, &RecordOther, 0);
        RectTransform::InitializeClass();
        m_Tables.Build();
    }

    // The transform of the game object receives "OnTransformChanged" from now on.
    static void Want(Transform& transform) { transform.GetGameObject().SetSupportedMessagesDirty(); }

    static std::vector<Received>& Log()
    {
        static std::vector<Received> s_Log;
        return s_Log;
    }
    // The deliveries of one message, in order.
    static std::vector<Received> Of(const MessageIdentifier& message)
    {
        std::vector<Received> result;
        for (const Received& r : Log())
            if (r.message == message.name)
                result.push_back(r);
        return result;
    }
    static void Clear() { Log().clear(); }

private:
    static void RecordChange(Object* receiver, int, MessageData& data)
    {
        Log().push_back({static_cast<Transform*>(receiver)->GetName(), kTransformChanged.name, data.GetInt()});
    }
    static void RecordOther(Object* receiver, int messageID, MessageData&)
    {
        for (const MessageIdentifier* message :
             {&kTransformParentChanged, &kBeforeTransformParentChanged, &kTransformChildrenChanged,
              &kOnRectTransformDimensionsChange, &kOnRectTransformRemoved})
            if (message->messageID == messageID)
                Log().push_back({static_cast<Transform*>(receiver)->GetName(), message->name, -1});
    }

    MessageTests::ScopedMessageTables m_Tables;
};

inline ::testing::AssertionResult Near(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// The same rotation (q or -q).
inline ::testing::AssertionResult SameRotation(const Quaternionf& expected, const Quaternionf& actual,
                                               float tolerance = 1e-4f)
{
    if (std::fabs(std::fabs(Dot(expected, actual)) - 1.0f) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ", " << expected.w << ") got (" << actual.x << ", " << actual.y << ", "
                                         << actual.z << ", " << actual.w << ")";
}

inline ::testing::AssertionResult Near(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(expected[i] - actual[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "element " << i << ": expected " << expected[i] << " got " << actual[i];
    }
    return ::testing::AssertionSuccess();
}
} // namespace TransformTests

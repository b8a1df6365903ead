// Levels whose links a hostile file has bent: references to objects of the wrong class, children
// that cannot be loaded, hierarchies that loop, and component lists that disagree with their
// components. Each is loaded as a level is (whole file, awakening queue), walked, and destroyed;
// none may crash, loop, or leave a pointer to a destroyed object, and every game object ends with
// its transform first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Kavri::GameObject;

const int kPairs = 3; // game object i at path ID 2i + 1, its transform at 2i + 2
const int64_t kMissingPathID = 99;
const int64_t kExtraComponentPath = 2 * kPairs + 1; // written only by the cases that list it

int64_t GameObjectPath(int i) { return 2 * i + 1; }
int64_t TransformPath(int i) { return 2 * i + 2; }

// The written objects, and stand-ins whose instance IDs the writer maps to any path ID: a link
// to a stand-in is stored as a link to that path, whatever its class there.
struct Level
{
    GameObject* gameObjects[kPairs];
    Transform* transforms[kPairs];
    Transform* standInTransform;
    GameObject* standInGameObject;
    Kavri::Component* extraComponent; // a component of another class, for the cases to list
};

struct Case
{
    const char* name;
    // Bends the links of the written objects (and maps stand-ins with the writer).
    std::function<void(Level&, SerializedFileWriter&)> bend;
    const char* logged; // a fragment of the repair's message
    // Checks the loaded level before it is destroyed.
    std::function<void(Level&)> check;
};

// Detaches everything so that the bent sources can be destroyed one by one.
void CutLinks(GameObject& gameObject)
{
    for (auto& pair : gameObject.GetComponentContainerInternal())
    {
        if (Kavri::Component* component = pair.second)
            component->SetGameObjectInternal(nullptr);
    }
    gameObject.GetComponentContainerInternal().clear();
}

void CutLinks(Transform& transform)
{
    transform.GetChildrenInternal().clear();
    transform.GetParentPtrInternal() = nullptr;
    transform.SetGameObjectInternal(nullptr);
}

// No walk up from any transform may loop, and every child names its father.
void ExpectSoundHierarchy(const Level& level)
{
    for (Transform* transform : level.transforms)
    {
        if (transform == nullptr)
            continue;
        int steps = 0;
        for (Transform* t = transform; t != nullptr && steps <= kPairs; t = t->GetParent())
            ++steps;
        EXPECT_LE(steps, kPairs) << "the chain above " << transform->GetInstanceID() << " loops";
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            EXPECT_EQ(transform, transform->GetChild(i).GetParent());
    }
}

// Every component entry is of its component's class and names the game object back, and the
// first is a transform.
void ExpectSoundComponentLists(const Level& level)
{
    for (GameObject* gameObject : level.gameObjects)
    {
        if (gameObject == nullptr)
            continue;
        ASSERT_LT(0, gameObject->GetComponentCount());
        EXPECT_NE(nullptr, dynamic_pptr_cast<Transform>(gameObject->GetComponentPtrAtIndex(0)));
        for (const auto& pair : gameObject->GetComponentContainerInternal())
        {
            ASSERT_NE(nullptr, pair.second.GetTarget());
            EXPECT_EQ(pair.second->GetClassID(), pair.first);
            EXPECT_EQ(gameObject, pair.second->GetGameObjectPtr());
        }
    }
}

class SceneGraphUntrustedDataTest : public PersistentManagerTest
{
protected:
    // Writes three plain game objects with transforms, bent by the case.
    // Returns the number of objects written (path IDs 1 to that number).
    int WriteBentLevel(const Case& c, const std::string& fileName)
    {
        Level sources = {};
        SerializedFileWriter writer;
        for (int i = 0; i < kPairs; ++i)
        {
            GameObject& gameObject = CreateGameObject(("Object" + std::to_string(i)).c_str(), "Transform", nullptr);
            sources.gameObjects[i] = &gameObject;
            sources.transforms[i] = gameObject.QueryComponent<Transform>();
        }
        sources.standInTransform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        sources.standInGameObject = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
        sources.extraComponent = static_cast<Kavri::Component*>(Object::Produce(kClassIDPersistentTestComponent));
        c.bend(sources, writer);
        // A case that lists the extra component writes it too.
        const int objectCount = 2 * kPairs + (sources.extraComponent->GetGameObjectPtr() != nullptr ? 1 : 0);
        for (int i = 0; i < kPairs; ++i)
        {
            writer.AddObject(*sources.gameObjects[i], GameObjectPath(i));
            writer.AddObject(*sources.transforms[i], TransformPath(i));
        }
        WriteFixture(writer, fileName);
        for (GameObject* gameObject : sources.gameObjects)
            CutLinks(*gameObject);
        for (Transform* transform : sources.transforms)
            CutLinks(*transform);
        for (GameObject* gameObject : sources.gameObjects)
            DestroySingleObject(gameObject);
        for (Transform* transform : sources.transforms)
            DestroySingleObject(transform);
        DestroySingleObject(sources.standInTransform);
        DestroySingleObject(sources.standInGameObject);
        sources.extraComponent->SetGameObjectInternal(nullptr);
        DestroySingleObject(sources.extraComponent);
        return objectCount;
    }

    // Loads the level's objects as a level load does (all of them) and awakes them.
    Level LoadLevel(const std::string& fileName, int objectCount)
    {
        int64_t identifiers[2 * kPairs + 1];
        int32_t ids[2 * kPairs + 1] = {};
        for (int i = 0; i < objectCount; ++i)
            identifiers[i] = i + 1;
        EXPECT_EQ(0,
                  Manager().LoadFileCompletelyThreaded(fileName.c_str(), identifiers, ids, objectCount, true, nullptr));
        AwakeFromLoadQueue queue(kMemTempAlloc);
        Manager().MoveObjectsToQueue(ids, objectCount, queue);
        queue.RegisterInstanceIDs();
        queue.AwakeAllLoadedFromFile();
        Level level = {};
        for (int i = 0; i < kPairs; ++i)
        {
            m_LoadedIDs.push_back(ids[2 * i]);
            m_LoadedIDs.push_back(ids[2 * i + 1]);
            level.gameObjects[i] = dynamic_pptr_cast<GameObject>(Object::IDToPointer(ids[2 * i]));
            level.transforms[i] = dynamic_pptr_cast<Transform>(Object::IDToPointer(ids[2 * i + 1]));
        }
        for (int i = 2 * kPairs; i < objectCount; ++i)
            m_LoadedIDs.push_back(ids[i]);
        return level;
    }

    // Destroys every loaded game object with its hierarchy, then whatever is left.
    void DestroyLoaded()
    {
        for (int id : m_LoadedIDs)
        {
            if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(Object::IDToPointer(id)))
                DestroyObjectHighLevel(gameObject);
        }
        for (int id : m_LoadedIDs)
            DestroySingleObject(Object::IDToPointer(id));
        m_LoadedIDs.clear();
    }

    std::vector<int> m_LoadedIDs;
};

const Case kCases[] = {
    {"a father that names a game object",
     [](Level& l, SerializedFileWriter& w) {
         l.transforms[1]->GetParentPtrInternal() = l.standInTransform;
         w.MapInstanceID(l.standInTransform->GetInstanceID(), 0, GameObjectPath(0));
     },
     "where an object of class Transform belongs", [](Level& l) { EXPECT_EQ(nullptr, l.transforms[1]->GetParent()); }},
    {"a child that names a game object",
     [](Level& l, SerializedFileWriter& w) {
         l.transforms[0]->GetChildrenInternal().push_back(l.standInTransform);
         w.MapInstanceID(l.standInTransform->GetInstanceID(), 0, GameObjectPath(2));
     },
     "where an object of class Transform belongs", [](Level& l) { EXPECT_EQ(0, l.transforms[0]->GetChildrenCount()); }},
    {"a component whose game object is a transform",
     [](Level& l, SerializedFileWriter& w) {
         l.transforms[1]->SetGameObjectInternal(l.standInGameObject);
         w.MapInstanceID(l.standInGameObject->GetInstanceID(), 0, TransformPath(2));
     },
     "where an object of class GameObject belongs",
     // The game object that lists the transform takes it back.
     [](Level& l) { EXPECT_EQ(l.gameObjects[1], l.transforms[1]->GetGameObjectPtr()); }},
    {"a component entry that names a game object",
     [](Level& l, SerializedFileWriter& w) {
         l.gameObjects[0]->GetComponentContainerInternal()[0].second = l.standInTransform;
         w.MapInstanceID(l.standInTransform->GetInstanceID(), 0, GameObjectPath(1));
     },
     "where an object of class Component belongs",
     [](Level& l) {
         // The transform still names its game object, and is listed again.
         ASSERT_EQ(1, l.gameObjects[0]->GetComponentCount());
         EXPECT_EQ(l.transforms[0], l.gameObjects[0]->GetComponentPtrAtIndex(0));
     }},
    {"a child that is not in the file",
     [](Level& l, SerializedFileWriter& w) {
         l.transforms[0]->GetChildrenInternal().push_back(l.standInTransform);
         w.MapInstanceID(l.standInTransform->GetInstanceID(), 0, kMissingPathID);
     },
     "can't be loaded", [](Level& l) { EXPECT_EQ(0, l.transforms[0]->GetChildrenCount()); }},
    {"a transform that is its own parent and child",
     [](Level& l, SerializedFileWriter&) {
         l.transforms[0]->GetParentPtrInternal() = l.transforms[0];
         l.transforms[0]->GetChildrenInternal().push_back(l.transforms[0]);
     },
     "its own parent",
     [](Level& l) {
         EXPECT_EQ(nullptr, l.transforms[0]->GetParent());
         EXPECT_EQ(0, l.transforms[0]->GetChildrenCount());
     }},
    {"three transforms in a loop",
     [](Level& l, SerializedFileWriter&) {
         for (int i = 0; i < kPairs; ++i)
         {
             Transform* next = l.transforms[(i + 1) % kPairs];
             l.transforms[i]->GetParentPtrInternal() = next;
             next->GetChildrenInternal().push_back(l.transforms[i]);
         }
     },
     "its own ancestor", [](Level&) {}},
    {"children lists that loop while the fathers do not",
     [](Level& l, SerializedFileWriter&) {
         l.transforms[0]->GetChildrenInternal().push_back(l.transforms[1]);
         l.transforms[1]->GetChildrenInternal().push_back(l.transforms[0]);
     },
     "has another parent",
     [](Level& l) {
         EXPECT_EQ(0, l.transforms[0]->GetChildrenCount());
         EXPECT_EQ(0, l.transforms[1]->GetChildrenCount());
     }},
    {"a transform that two game objects list",
     [](Level& l, SerializedFileWriter&) {
         GameObject::AddComponentInternal(*l.gameObjects[0], *l.transforms[1]);
         l.transforms[1]->SetGameObjectInternal(l.gameObjects[1]);
     },
     "Failed to load component", [](Level& l) { EXPECT_EQ(1, l.gameObjects[0]->GetComponentCount()); }},
    {"a transform that its game object does not list",
     [](Level& l, SerializedFileWriter&) { l.gameObjects[2]->GetComponentContainerInternal().clear(); }, "",
     [](Level& l) { EXPECT_EQ(l.transforms[2], l.gameObjects[2]->GetComponentPtrAtIndex(0)); }},
    // The transform's entry names nothing loadable and another component follows it: the
    // transform that names the game object is listed again, first, whichever is repaired first.
    {"a transform entry that cannot be loaded, ahead of another component",
     [](Level& l, SerializedFileWriter& w) {
         l.gameObjects[0]->GetComponentContainerInternal()[0].second = l.standInTransform;
         w.MapInstanceID(l.standInTransform->GetInstanceID(), 0, kMissingPathID);
         GameObject::AddComponentInternal(*l.gameObjects[0], *l.extraComponent);
         w.AddObject(*l.extraComponent, kExtraComponentPath);
     },
     "Failed to load component",
     [](Level& l) {
         ASSERT_EQ(2, l.gameObjects[0]->GetComponentCount());
         EXPECT_EQ(l.transforms[0], l.gameObjects[0]->GetComponentPtrAtIndex(0));
         EXPECT_EQ(kClassIDPersistentTestComponent, l.gameObjects[0]->GetComponentClassIDAtIndex(1));
     }},
    // The same with no transform naming the game object: it gets a new one, first.
    {"a transform entry that cannot be loaded, and no transform of its own",
     [](Level& l, SerializedFileWriter& w) {
         l.gameObjects[0]->GetComponentContainerInternal()[0].second = l.standInTransform;
         w.MapInstanceID(l.standInTransform->GetInstanceID(), 0, kMissingPathID);
         l.transforms[0]->SetGameObjectInternal(nullptr);
         GameObject::AddComponentInternal(*l.gameObjects[0], *l.extraComponent);
         w.AddObject(*l.extraComponent, kExtraComponentPath);
     },
     "Transform component could not be found on game object. Adding one!",
     [](Level& l) {
         ASSERT_EQ(2, l.gameObjects[0]->GetComponentCount());
         EXPECT_EQ(ClassID(Transform), l.gameObjects[0]->GetComponentClassIDAtIndex(0));
         EXPECT_NE(l.transforms[0], l.gameObjects[0]->GetComponentPtrAtIndex(0));
         EXPECT_EQ(kClassIDPersistentTestComponent, l.gameObjects[0]->GetComponentClassIDAtIndex(1));
     }},
    {"a component entry whose stored class is another",
     [](Level& l, SerializedFileWriter&) {
         l.gameObjects[1]->GetComponentContainerInternal()[0].first = ClassID(RectTransform);
     },
     "", [](Level& l) { EXPECT_EQ(nullptr, l.gameObjects[1]->QueryComponent<RectTransform>()); }},
};

TEST_F(SceneGraphUntrustedDataTest, BentLinksAreRepairedBeforeAnythingWalksThemAndDestroyingLeavesNothingBehind)
{
    int index = 0;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string fileName = "level" + std::to_string(index++);
        const int objectCount = WriteBentLevel(c, fileName);
        KavriTestSupport::LogCapture log;
        Level level = LoadLevel(fileName, objectCount);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        ExpectSoundHierarchy(level);
        ExpectSoundComponentLists(level);
        c.check(level);
        DestroyLoaded();
    }
}

// A rect transform awakens by laying itself out inside its parent: with itself as parent the
// layout recursed until the stack ran out, during the load itself.
TEST_F(SceneGraphUntrustedDataTest, ARectTransformThatIsItsOwnParentAwakens)
{
    GameObject& source = CreateGameObject("Panel", "RectTransform", nullptr);
    RectTransform& rect = *source.QueryComponent<RectTransform>();
    rect.GetParentPtrInternal() = &rect;
    rect.GetChildrenInternal().push_back(&rect);
    SerializedFileWriter writer;
    writer.AddObject(source, 1);
    writer.AddObject(rect, 2);
    WriteFixture(writer, "level");
    CutLinks(rect);
    CutLinks(source);
    DestroySingleObject(&source);
    DestroySingleObject(&rect);

    KavriTestSupport::LogCapture log;
    int64_t identifiers[] = {1, 2};
    int32_t ids[2] = {};
    ASSERT_EQ(0, Manager().LoadFileCompletelyThreaded("level", identifiers, ids, 2, true, nullptr));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Manager().MoveObjectsToQueue(ids, 2, queue);
    queue.RegisterInstanceIDs();
    queue.AwakeAllLoadedFromFile();
    RectTransform* loaded = dynamic_pptr_cast<RectTransform>(Object::IDToPointer(ids[1]));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(nullptr, loaded->GetParent());
    EXPECT_EQ(0, loaded->GetChildrenCount());
    m_LoadedIDs = {ids[0], ids[1]};
    DestroyLoaded();
}
// A hierarchy 100,000 levels deep, as a file may hold: loading, activation, change
// notification, searches, world poses and destruction walk it without exhausting the stack.
TEST_F(SceneGraphUntrustedDataTest, AHierarchyAHundredThousandLevelsDeepIsWalkedWithoutRecursion)
{
    const int depth = 100000;
    {
        GameObject* sourceRoot = nullptr;
        Transform* father = nullptr;
        SerializedFileWriter writer;
        for (int i = 0; i < depth; ++i)
        {
            GameObject& gameObject = CreateGameObject(("Level" + std::to_string(i)).c_str(), "Transform", nullptr);
            Transform& transform = *gameObject.QueryComponent<Transform>();
            transform.SetLocalPositionWithoutNotification(Vector3f(1.0f, 0.0f, 0.0f));
            if (father != nullptr)
            {
                transform.GetParentPtrInternal() = father;
                father->GetChildrenInternal().push_back(&transform);
            }
            else
            {
                sourceRoot = &gameObject;
            }
            father = &transform;
            writer.AddObject(gameObject, GameObjectPath(i));
            writer.AddObject(transform, TransformPath(i));
        }
        WriteFixture(writer, "deep");
        DestroyObjectHighLevel(sourceRoot);
    }

    std::vector<int64_t> identifiers(2 * depth);
    std::vector<int32_t> ids(2 * depth);
    for (int i = 0; i < 2 * depth; ++i)
        identifiers[i] = i + 1;
    ASSERT_EQ(0,
              Manager().LoadFileCompletelyThreaded("deep", identifiers.data(), ids.data(), 2 * depth, true, nullptr));
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        Manager().MoveObjectsToQueue(ids.data(), 2 * depth, queue);
        queue.RegisterInstanceIDs();
        queue.AwakeAllLoadedFromFile();
    }
    GameObject* root = dynamic_pptr_cast<GameObject>(Object::IDToPointer(ids[0]));
    Transform* deepest = dynamic_pptr_cast<Transform>(Object::IDToPointer(ids[2 * depth - 1]));
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, deepest);
    Transform& rootTransform = *root->QueryComponent<Transform>();
    EXPECT_EQ(depth - 1, GetTransformDepth(*deepest));
    EXPECT_TRUE(deepest->GetGameObject().IsActive());

    EXPECT_EQ(deepest, FindTransformInHierarchy(rootTransform, ("Level" + std::to_string(depth - 1)).c_str()));
    EXPECT_EQ(nullptr, FindTransformInHierarchy(rootTransform, "Nowhere"));

    root->SetSelfActive(false);
    EXPECT_FALSE(deepest->GetGameObject().IsActive());
    root->SetSelfActive(true);
    EXPECT_TRUE(deepest->GetGameObject().IsActive());

    dynamic_array<Kavri::Component*> transforms(kMemTempAlloc);
    CollectComponentsInChildren(*root, false, ClassID(Transform), transforms);
    EXPECT_EQ(static_cast<size_t>(depth), transforms.size());

    deepest->SetChangedFlag(false);
    rootTransform.SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
    EXPECT_TRUE(deepest->GetChangedFlag());
    const Vector3f position = deepest->GetPosition();
    EXPECT_FLOAT_EQ(static_cast<float>(depth - 1), position.x);
    EXPECT_FLOAT_EQ(2.0f, position.y);

    DestroyObjectHighLevel(root);
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[2 * depth - 1]));
}
} // namespace

// A level of game objects and transforms, written with the serialized file writer in both byte
// orders, loaded the way a level load does (preallocated IDs, awakening queue) and checked to
// come back with its hierarchy, names, poses and component links.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

namespace
{
using Kavri::GameObject;

// One row of the level table. A parent must stand in an earlier row than its children: WriteLevel
// walks the table once and looks the parent up in m_Sources, where at() throws for a name that has
// not been created yet.
struct LevelNode
{
    const char* name;
    const char* parent; // null for the root
    Vector3f localPosition;
    float yawDegrees;
};

// Root with two children (in this sibling order) and a grandchild under the first.
const LevelNode kLevel[] = {
    {"Root", nullptr, Vector3f(1, 2, 3), 90.0f},
    {"First", "Root", Vector3f(0, 0, 5), 0.0f},
    {"Second", "Root", Vector3f(-4, 0, 0), 45.0f},
    {"Grandchild", "First", Vector3f(0, 1, 0), 0.0f},
};

class SceneLevelLoadTest : public PersistentManagerTest, public testing::WithParamInterface<SerializedFileEndianess>
{
protected:
    void TearDown() override
    {
        // Destroying a root takes its hierarchy with it.
        for (auto* levels : {&m_Loaded, &m_Sources})
        {
            // Asking count first keeps operator[] from adding a null entry, and the destroy call
            // from getting it, when a test stopped before it had a root.
            if (levels->count("Root") != 0)
                DestroyObjectHighLevel((*levels)["Root"]);
        }
        PersistentManagerTest::TearDown();
    }

    // Builds the level in memory and writes game objects with odd path IDs, their transforms
    // with the even ones after them.
    void WriteLevel(const char* fileName)
    {
        SerializedFileWriter writer;
        // Row i gets path IDs 2i + 1 and 2i + 2, so "First" (row 1) has game object 3 and
        // transform 4. LoadLevel counts on this pattern.
        int64_t pathID = 1;
        for (const LevelNode& node : kLevel)
        {
            GameObject& gameObject = CreateGameObject(node.name, "Transform", nullptr);
            Transform& transform = *gameObject.QueryComponent<Transform>();
            if (node.parent != nullptr)
                transform.SetParent(m_Sources.at(node.parent)->QueryComponent<Transform>(),
                                    Transform::kDefaultParentingOptions);
            // The pose is set after the parent, so the table's values are local to that parent
            // whatever SetParent did to the pose before.
            transform.SetLocalPositionAndRotation(node.localPosition,
                                                  EulerToQuaternion(Vector3f(0, node.yawDegrees * kDeg2Rad, 0)));
            m_Sources[node.name] = &gameObject;
            // The world position is final here, since the parents' poses were set in earlier rows.
            // Root is turned by 90 degrees, so First's local (0, 0, 5) lands near (6, 2, 3) and
            // Grandchild near (6, 3, 3).
            m_WorldPositions[node.name] = transform.GetPosition();
            writer.AddObject(gameObject, pathID++);
            writer.AddObject(transform, pathID++);
        }
        // A failed ASSERT leaves just this helper; the test body still goes on to LoadLevel.
        ASSERT_TRUE(writer.WriteToFile(At(fileName), 14, GetParam()));
    }

    // Loads every object of the file as a level does and returns the root game object.
    GameObject* LoadLevel(const char* fileName)
    {
        const int count = 2 * static_cast<int>(std::size(kLevel));
        int64_t identifiers[2 * std::size(kLevel)];
        int32_t ids[2 * std::size(kLevel)] = {};
        // Path IDs 1 to 8, in the order WriteLevel gave them, which puts the game objects at the
        // even indices of ids.
        for (int i = 0; i < count; ++i)
            identifiers[i] = i + 1;
        EXPECT_EQ(Manager().LoadFileCompletelyThreaded(fileName, identifiers, ids, count, true, nullptr), 0);
        AwakeFromLoadQueue queue(kMemTempAlloc);
        // The objects move into the queue, get their instance IDs registered and then awaken; the
        // lookups by ID below come after all three steps.
        Manager().MoveObjectsToQueue(ids, count, queue);
        queue.RegisterInstanceIDs();
        queue.AwakeAllLoadedFromFile();
        for (int i = 0; i < count; i += 2)
        {
            // The cast gives null both for an ID without an object and for an object of another
            // class. Root is the first row, so TearDown can still find it if a later row fails.
            GameObject* gameObject = dynamic_cast<GameObject*>(Object::IDToPointer(ids[i]));
            if (gameObject == nullptr)
                return nullptr;
            m_Loaded[gameObject->GetName()] = gameObject;
        }
        return m_Loaded.count("Root") != 0 ? m_Loaded["Root"] : nullptr;
    }

    // Both maps hold plain pointers by name. TearDown destroys the objects through the "Root"
    // entry of each.
    std::map<std::string, GameObject*> m_Sources;
    std::map<std::string, GameObject*> m_Loaded;
    std::map<std::string, Vector3f> m_WorldPositions;
};

TEST_P(SceneLevelLoadTest, TheHierarchyComesBackWithItsPosesAndLinks)
{
    WriteLevel("level0");
    GameObject* root = LoadLevel("level0");
    ASSERT_NE(root, nullptr);
    // A name that came back twice would share one map entry, leaving fewer than four.
    ASSERT_EQ(m_Loaded.size(), std::size(kLevel));

    for (const LevelNode& node : kLevel)
    {
        SCOPED_TRACE(node.name);
        GameObject& gameObject = *m_Loaded.at(node.name);
        // The sources are still alive during the load, so an equal pointer would mean that nothing
        // had been loaded.
        EXPECT_NE(&gameObject, m_Sources.at(node.name));
        EXPECT_FALSE(gameObject.IsPersistent());
        EXPECT_TRUE(gameObject.IsActive());
        ASSERT_EQ(gameObject.GetComponentCount(), 1);
        Transform* transform = dynamic_cast<Transform*>(gameObject.GetComponentPtrAtIndex(0));
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetGameObjectPtr(), &gameObject);
        Transform* parent = transform->GetParent();
        if (node.parent == nullptr)
            EXPECT_EQ(parent, nullptr);
        else
            EXPECT_EQ(parent, m_Loaded.at(node.parent)->QueryComponent<Transform>());
        // A world position depends on every pose up the chain, so a lost parent rotation shows up
        // in its children. The tolerance leaves room for float rounding.
        const Vector3f world = transform->GetPosition();
        const Vector3f expected = m_WorldPositions.at(node.name);
        EXPECT_NEAR(world.x, expected.x, 1e-4f);
        EXPECT_NEAR(world.y, expected.y, 1e-4f);
        EXPECT_NEAR(world.z, expected.z, 1e-4f);
    }

    Transform& rootTransform = *root->QueryComponent<Transform>();
    // The counts are asserted before GetChild uses the indices, and the names at 0 and 1 check the
    // sibling order too.
    ASSERT_EQ(rootTransform.GetChildrenCount(), 2);
    EXPECT_STREQ(rootTransform.GetChild(0).GetName(), "First");
    EXPECT_STREQ(rootTransform.GetChild(1).GetName(), "Second");
    ASSERT_EQ(rootTransform.GetChild(0).GetChildrenCount(), 1);
    EXPECT_STREQ(rootTransform.GetChild(0).GetChild(0).GetName(), "Grandchild");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SceneLevelLoadTest, testing::Values(kLittleEndian, kBigEndian),
                         [](const testing::TestParamInfo<SerializedFileEndianess>& info) {
                             return std::string(info.param == kLittleEndian ? "LittleEndian" : "BigEndian");
                         });
} // namespace

/*
 * Builds game objects whose component lists break the rules, runs the consistency check and
 * verifies both the repaired list and the logged message. A sound object has one transform, at
 * index 0, and each listed component points back to it. Damage is made by writing lists and owner
 * pointers directly, past the normal add path. Most tests call the check themselves, while one
 * reaches it through the load queue. Persistent objects are the exception: their extra transforms
 * are reported but kept.
 */
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Tests/GameObjectTestSupport.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"

using namespace GameObjectTests;
using Kavri::Component;
using Kavri::GameObject;
using ObjectModelTests::LogCapture;

namespace
{
class GameObjectConsistency : public SceneFixture
{
protected:
    // Appends a pair without touching the component (as loading leaves it).
    static void List(GameObject& gameObject, Component* component, int classID)
    {
        // The class ID is stored beside the pointer and taken from the caller, so an entry can
        // disagree with the component it points to.
        gameObject.GetComponentContainerInternal().push_back(
            GameObject::ComponentPair(classID, ImmediatePtr<Component>(component)));
    }
    Component& Produce(int classID)
    {
        Component* component = static_cast<Component*>(Object::Produce(classID));
        // Remembers the ID and not the pointer, because a check or the teardown may destroy the
        // component before the list is read again.
        m_Loose.push_back(component->GetInstanceID());
        return *component;
    }
    void TearDown() override
    {
        // The scene goes first and takes the components its game objects own. IDs that no longer
        // resolve are then skipped below, and what is left without an owner is destroyed here.
        SceneFixture::TearDown();
        // Components that ended up on no game object.
        for (int instanceID : m_Loose)
        {
            Component* component = dynamic_pptr_cast<Component>(Object::IDToPointer(instanceID));
            if (component != nullptr && component->GetGameObjectPtr() == nullptr)
                DestroySingleObject(component);
        }
    }

private:
    std::vector<int> m_Loose;
};

const char* const kMultipleTransforms = "GameObject has multiple Transform components! Merged into single one.";

TEST_F(GameObjectConsistency, ATransformAndARectTransformMergeIntoTheRectTransformKeepingBothSetsOfChildren)
{
    GameObject& gameObject = Make("mixed", nullptr, {ClassID(BoxCollider)});
    GameObject& first = Make("first", &gameObject);
    Component& rect = Produce(ClassID(RectTransform));
    GameObject::AddComponentInternal(gameObject, rect);
    GameObject& second = Make("second");
    // Both halves of the link are written by hand, the child entry here and the parent pointer
    // next, so each transform of the object has one child before the check.
    static_cast<Transform&>(rect).GetChildrenInternal().push_back(Transform::TransformPtr(&TransformOf(second)));
    TransformOf(second).GetParentPtrInternal() = Transform::TransformPtr(static_cast<Transform*>(&rect));

    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_TRUE(log.Contains(kMultipleTransforms));
    // The list was Transform, BoxCollider, RectTransform. The rect transform takes over index 0
    // and the plain one goes, which leaves two entries.
    ASSERT_EQ(2, gameObject.GetComponentCount());
    EXPECT_EQ(&rect, gameObject.GetComponentPtrAtIndex(0));
    EXPECT_EQ(ClassID(BoxCollider), gameObject.GetComponentClassIDAtIndex(1));
    // One child from each transform. The moved child must also have its parent pointer changed, or
    // it would still point to the transform that was merged away.
    EXPECT_EQ(2, static_cast<Transform&>(rect).GetChildrenCount());
    EXPECT_EQ(&rect, TransformOf(first).GetParent());
    EXPECT_EQ(&rect, TransformOf(second).GetParent());
}

TEST_F(GameObjectConsistency, AGameObjectWithoutATransformGainsOneFirst)
{
    GameObject& gameObject = MakeEmpty("bare");
    GameObject::AddComponentInternal(gameObject, Produce(ClassID(BoxCollider)));
    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!"));
    // The added transform must not be taken for a duplicate later in the same check.
    EXPECT_FALSE(log.Contains(kMultipleTransforms));
    ASSERT_EQ(2, gameObject.GetComponentCount());
    // The new transform is put in front, which moves the collider from index 0 to index 1.
    EXPECT_EQ(ClassID(Transform), gameObject.GetComponentClassIDAtIndex(0));
    EXPECT_EQ(ClassID(BoxCollider), gameObject.GetComponentClassIDAtIndex(1));
}

// Scene loading checks what it loaded before it awakes it, as it does every loaded object with
// range or consistency rules (a camera's clip planes, a game object's transform).
TEST_F(GameObjectConsistency, AScenesObjectsAreCheckedBeforeTheyAwake)
{
    GameObject& gameObject = MakeEmpty("loaded bare");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(gameObject);
    LogCapture log;
    // The test does not call CheckConsistency itself; the queue has to run it as part of awakening
    // what was added.
    queue.AwakeAllLoadedFromFile();
    EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!")) << log.Text();
    ASSERT_EQ(1, gameObject.GetComponentCount());
    EXPECT_EQ(ClassID(Transform), gameObject.GetComponentClassIDAtIndex(0));
}

TEST_F(GameObjectConsistency, BrokenEntriesAreRemovedOrFixedWithTheirMessages)
{
    GameObject& gameObject = Make("broken", nullptr, {ClassID(BoxCollider)});
    GameObject& elsewhere = Make("elsewhere", nullptr, {ClassID(SphereCollider)});
    Component& box = gameObject.GetComponentAtIndex(1);
    Component& foreign = elsewhere.GetComponentAtIndex(1);
    Component& orphan = Produce(ClassID(CapsuleCollider));
    // The list starts as Transform, BoxCollider and grows to six entries, each of the four new
    // ones broken in its own way.
    List(gameObject, &box, ClassID(BoxCollider));        // listed twice
    List(gameObject, nullptr, ClassID(MeshCollider));    // gone
    List(gameObject, &foreign, ClassID(SphereCollider)); // owned by another game object
    List(gameObject, &orphan, ClassID(Rigidbody));       // no owner, stale class ID

    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_TRUE(log.Contains(
        "Object GameObject (named 'broken') has multiple entries of the same BoxCollider component. Removing it!"));
    EXPECT_TRUE(log.Contains("Component MeshCollider could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.Contains("Failed to load component (SphereCollider)! Removing it!"));
    EXPECT_TRUE(log.Contains("Component (CapsuleCollider) has a broken GameObject reference. Fixing!"));
    EXPECT_FALSE(log.Contains(kMultipleTransforms));

    // Three of the six entries are dropped: the repeat, the null and the foreign one. The orphan
    // is kept, because a missing owner can be filled in.
    ASSERT_EQ(3, gameObject.GetComponentCount());
    EXPECT_EQ(&box, gameObject.GetComponentPtrAtIndex(1));
    EXPECT_EQ(&orphan, gameObject.GetComponentPtrAtIndex(2));
    // The entry was listed as Rigidbody; its class ID is now taken from the component itself.
    EXPECT_EQ(ClassID(CapsuleCollider), gameObject.GetComponentClassIDAtIndex(2));
    EXPECT_EQ(&gameObject, orphan.GetGameObjectPtr());
    EXPECT_EQ(61, foreign.GetHideFlags());
    // Losing its entry here does not change the foreign component's real owner.
    EXPECT_EQ(&elsewhere, foreign.GetGameObjectPtr());
}

TEST_F(GameObjectConsistency, AComponentMissingFromItsGameObjectsListIsAppended)
{
    GameObject& gameObject = Make("owner", nullptr, {ClassID(BoxCollider)});
    Component& unlisted = Produce(ClassID(SphereCollider));
    // Sets one direction of the link only: the component knows its game object, but the list does
    // not contain it.
    unlisted.SetGameObjectInternal(&gameObject);
    LogCapture log;
    unlisted.CheckConsistency();
    EXPECT_TRUE(log.Contains("CheckConsistency: GameObject does not reference component SphereCollider. Fixing."));
    // Appended behind the transform and the box collider, hence index 2.
    EXPECT_EQ(2, gameObject.GetComponentIndex(&unlisted));

    // Listed components are left alone.
    LogCapture quiet;
    // The second run is captured separately, so the first run's message cannot hide or imitate a
    // new one.
    unlisted.CheckConsistency();
    EXPECT_EQ("", quiet.GetText());
}

TEST_F(GameObjectConsistency, APrefabWithTwoTransformsKeepsBoth)
{
    GameObject& gameObject = Make("prefab");
    GameObject::AddComponentInternal(gameObject, Produce(ClassID(Transform)));
    // Persistence is what makes the check treat this object as a prefab and leave both transforms
    // in place.
    gameObject.SetIsPersistent(true);
    LogCapture log;
    gameObject.CheckConsistency();
    gameObject.SetIsPersistent(false);
    EXPECT_TRUE(
        log.Contains("Prefab has multiple Transform components! Removing them automatically would not be safe."));
    EXPECT_EQ(2, gameObject.GetComponentCount());
}

TEST_F(GameObjectConsistency, EnsureUniqueTransformKeepsTheLaterKindWhenAsked)
{
    GameObject& gameObject = Make("later", nullptr, {ClassID(BoxCollider)});
    Component& rect = Produce(ClassID(RectTransform));
    GameObject::AddComponentInternal(gameObject, rect);
    Component& extra = Produce(ClassID(Transform));
    GameObject::AddComponentInternal(gameObject, extra);

    // Transform, BoxCollider, RectTransform, Transform: the rect transform replaces the first,
    // the last one is merged into it.
    EXPECT_FALSE(gameObject.EnsureUniqueTransform(true, false));
    // Four entries shrink to two. The rect transform moves up to index 0 in place of the first
    // transform, and the box collider stays behind it.
    ASSERT_EQ(2, gameObject.GetComponentCount());
    EXPECT_EQ(&rect, gameObject.GetComponentPtrAtIndex(0));
    // The result tells whether the object was already in order: false while there was something to
    // merge, true on this second call.
    EXPECT_TRUE(gameObject.EnsureUniqueTransform(true, false));
}
} // namespace

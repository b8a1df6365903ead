// Destruction: the rules of DestroyObjectHighLevel and game-object
// hierarchies deleted in batches on the "BatchDeleteObjects" thread.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Tests/InstantiateTestSupport.h"

using namespace InstantiateTests;
using Kavri::GameObject;
using ObjectModelTests::LogCapture;

namespace
{
class DestroyFixture : public testing::Test
{
protected:
    // The destructor body runs before the members are destroyed, so the deletion thread has
    // stopped before the environment goes away. Both settings outlive a single test, and resetting
    // them here also covers a test that an ASSERT ended early.
    ~DestroyFixture() override
    {
        StopBatchDeleteThread();
        SetDisableImmediateDestruction(false);
    }

    ScopedInstantiateEnvironment m_Environment;
};

// Tells whether the ID still resolves in the object table. It takes an ID rather than a pointer,
// so it can be asked after the object is freed, and an object that has left the table but is not
// yet freed counts as not alive.
bool IsAlive(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
} // namespace

TEST_F(DestroyFixture, HierarchyLeavesTheTableAtOnceAndIsFreedOnTheDeletionThread)
{
    StartBatchDeleteThread();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child", &root);
    ReferencingBehaviour& behaviour = AddReferencingBehaviour(child);
    // The IDs are collected first because the references dangle once the hierarchy is destroyed.
    const std::vector<int> ids = {root.GetInstanceID(), child.GetInstanceID(), behaviour.GetInstanceID(),
                                  TransformOf(child).GetInstanceID()};
    // The counters are static and keep growing from test to test, so only the differences are
    // compared.
    const int mainBefore = ReferencingBehaviour::s_DestroyedOnMainThread.load();
    const int elsewhereBefore = ReferencingBehaviour::s_DestroyedElsewhere.load();
    EXPECT_TRUE(behaviour.IsAddedToManager());

    DestroyObjectHighLevel(&root);
    // Checked before waiting for the thread: the objects must be out of the table when the call
    // returns, whether or not their memory is already freed.
    for (int id : ids)
        EXPECT_FALSE(IsAlive(id));
    EXPECT_TRUE(GetBehaviourManager().IsEmpty());

    // The destructor runs on the deletion thread, so the counters are settled only once it is
    // idle.
    WaitForBatchDeleteThreadIdle();
    EXPECT_EQ(mainBefore, ReferencingBehaviour::s_DestroyedOnMainThread.load());
    EXPECT_EQ(elsewhereBefore + 1, ReferencingBehaviour::s_DestroyedElsewhere.load());
}

TEST_F(DestroyFixture, ThreeHundredObjectsAreCommittedInBatchesOf256And44)
{
    StartBatchDeleteThread();
    // 150 game objects with a transform each.
    GameObject& root = MakeGameObject("Root");
    // With the root this makes 150 game objects and 150 transforms, 300 objects in all: one full
    // batch of 256 and a rest of 44, hence two commits.
    for (int i = 0; i < 149; ++i)
        MakeGameObject("Child", &root);
    const int before = GetCommittedDeletionBatchCount();
    DestroyObjectHighLevel(&root);
    // Read without waiting, since both batches are committed by the time the call returns, the
    // partly filled one included.
    EXPECT_EQ(before + 2, GetCommittedDeletionBatchCount());
    WaitForBatchDeleteThreadIdle();
}

TEST_F(DestroyFixture, WithoutTheThreadObjectsAreDeletedAtOnce)
{
    ASSERT_FALSE(IsBatchDeleteThreadRunning());
    GameObject& root = MakeGameObject("Root");
    AddReferencingBehaviour(root);
    const int before = ReferencingBehaviour::s_DestroyedOnMainThread.load();
    DestroyObjectHighLevel(&root);
    // No wait is needed here: without the thread the destructor has run inside the call.
    EXPECT_EQ(before + 1, ReferencingBehaviour::s_DestroyedOnMainThread.load());
}

TEST_F(DestroyFixture, ChildIsDetachedFromItsSurvivingParent)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child", &parent);
    MakeGameObject("Grandchild", &child);
    DestroyObjectHighLevel(&child);
    // The surviving parent must not keep a pointer to the destroyed child's transform, or its own
    // destruction below would walk into freed memory.
    EXPECT_EQ(0, TransformOf(parent).GetChildrenCount());
    DestroyObjectHighLevel(&parent);
}

TEST_F(DestroyFixture, DestroyingAComponentRemovesItFromItsGameObject)
{
    GameObject& gameObject = MakeGameObject("Owner");
    ReferencingBehaviour& behaviour = AddReferencingBehaviour(gameObject);
    const int id = behaviour.GetInstanceID();
    DestroyObjectHighLevel(&behaviour);
    EXPECT_FALSE(IsAlive(id));
    // Only the transform is left.
    EXPECT_EQ(1, gameObject.GetComponentCount());
    EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(DestroyFixture, TransformAndRectTransformComponentsAreRefused)
{
    GameObject& plain = MakeGameObject("Plain");
    AddReferencingBehaviour(plain);
    GameObject& rect = CreateGameObject("Panel", "RectTransform", nullptr);
    {
        LogCapture log;
        DestroyObjectHighLevel(&TransformOf(plain));
        EXPECT_TRUE(IsAlive(TransformOf(plain).GetInstanceID()));
        EXPECT_FALSE(log.GetText().empty());
    }
    {
        LogCapture log;
        // Passing true as the second argument does not lift the refusal either.
        DestroyObjectHighLevel(rect.QueryComponentTransform(), true);
        EXPECT_EQ(1, rect.GetComponentCount());
        EXPECT_TRUE(log.Contains("Can't destroy RectTransform component of 'Panel'."));
    }
    // The refusal concerns a transform as the direct target; together with its game object it is
    // destroyed as usual.
    DestroyObjectHighLevel(&plain);
    DestroyObjectHighLevel(&rect);
}

TEST_F(DestroyFixture, ImmediateDestructionCanBeDisabled)
{
    GameObject& gameObject = MakeGameObject("Owner");
    ReferencingBehaviour& behaviour = AddReferencingBehaviour(gameObject);
    SetDisableImmediateDestruction(true);
    {
        LogCapture log;
        DestroyObjectHighLevel(&behaviour);
        DestroyObjectHighLevel(&gameObject);
        EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted"));
        EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted"));
    }
    EXPECT_TRUE(IsAlive(behaviour.GetInstanceID()));
    EXPECT_TRUE(IsAlive(gameObject.GetInstanceID()));
    // Has to be switched back before the cleanup, or the next call would be refused as well and
    // the game object would be left behind.
    SetDisableImmediateDestruction(false);
    DestroyObjectHighLevel(&gameObject);
}

// A callback of the first behaviour tries to destroy the second while their game object is being
// destroyed. The nested call is refused with a message that depends on the phase: deactivation or
// the destruction notice that follows.
TEST_F(DestroyFixture, DestroyingASiblingFromTheDestructionCallbacksIsRefused)
{
    struct Case
    {
        bool fromDeactivation;
        const char* message;
    };
    const Case cases[] = {
        {true, "Cannot destroy Component while GameObject is being activated or deactivated."},
        {false,
         "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeGameObject("Owner");
        ReferencingBehaviour& first = AddReferencingBehaviour(gameObject);
        ReferencingBehaviour& second = AddReferencingBehaviour(gameObject);
        // Kept as an ID because the behaviour is gone when the test checks it at the end.
        const int secondID = second.GetInstanceID();
        bool called = false;
        auto destroySibling = [&](ReferencingBehaviour&) {
            // The guard lets the callback act once however often it is invoked, and the flag later
            // proves that it ran at all.
            if (!called)
            {
                called = true;
                DestroyObjectHighLevel(Object::IDToPointer(secondID));
            }
        };
        if (c.fromDeactivation)
            first.onDeactivate = destroySibling;
        else
            first.onWillDestroy = destroySibling;
        // A new capture for each case, so a message logged by the first cannot satisfy the second.
        LogCapture log;
        DestroyObjectHighLevel(&gameObject);
        EXPECT_TRUE(called);
        EXPECT_TRUE(log.Contains(c.message)) << c.message << " / " << log.GetText();
        // Only the nested call is refused; the sibling still goes with its game object.
        EXPECT_FALSE(IsAlive(secondID));
    }
}

TEST_F(DestroyFixture, ComponentDestroyedDuringItsOwnDeactivationIsNotDestroyedTwice)
{
    GameObject& gameObject = MakeGameObject("Owner");
    ReferencingBehaviour& behaviour = AddReferencingBehaviour(gameObject);
    // Script code that destroys the component itself, bypassing the rules, while it is disabled.
    // The function frees itself with the component, so it captures nothing it could read after.
    behaviour.onDeactivate = [](ReferencingBehaviour& self) {
        self.onDeactivate = nullptr;
        // Detached before it is deleted, so the game object's list keeps no freed pointer. The
        // outer DestroyObjectHighLevel then has to notice that its target is gone after the
        // callback returns.
        GameObject::RemoveComponentFromGameObjectInternal(self);
        DestroySingleObject(&self);
    };
    const int before = ReferencingBehaviour::s_DestroyedOnMainThread.load();
    LogCapture log;
    DestroyObjectHighLevel(&behaviour);
    // One destruction, not two, and the component count of 1 below is the transform.
    EXPECT_EQ(before + 1, ReferencingBehaviour::s_DestroyedOnMainThread.load());
    EXPECT_EQ(1, gameObject.GetComponentCount());
    EXPECT_FALSE(log.Contains("Component Removing internal failure"));
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(DestroyFixture, DeleteObjectsByInstanceIDSkipsMissingAndRepeatedIDs)
{
    StartBatchDeleteThread();
    ObjectModelTests::ScopedObject<Object> a(ClassID(GameObject));
    ObjectModelTests::ScopedObject<Object> b(ClassID(GameObject));
    // Two valid IDs, zero, an ID that belongs to no object, and the first one again. The IDs are
    // read before the release.
    const int ids[] = {a.GetInstanceID(), 0, -999999, b.GetInstanceID(), a.GetInstanceID()};
    // Gives up ownership, since otherwise the scoped objects would delete the same objects a
    // second time.
    a.Release();
    b.Release();
    DeleteObjectsByInstanceID(ids, 5);
    EXPECT_FALSE(IsAlive(ids[0]));
    EXPECT_FALSE(IsAlive(ids[3]));
    WaitForBatchDeleteThreadIdle();
}

// An object whose detachment destroys another object of the same batch, as a font destroys the
// atlas texture and material it made when both go unused together: the other one is not touched
// again, on the deletion thread or without it.
TEST_F(DestroyFixture, AnObjectDestroyedByTheDetachmentOfAnotherOfItsBatchIsNotTouchedAgain)
{
    // The run without the thread comes first because a started thread keeps running until the
    // fixture is destroyed.
    for (const bool thread : {false, true})
    {
        if (thread)
            StartBatchDeleteThread();
        ObjectModelTests::ScopedObject<Object> owner(ClassID(GameObject));
        ObjectModelTests::ScopedObject<Object> owned(ClassID(GameObject));
        // The callback receives the address of this variable, so it has to live until the deletion
        // below has run.
        int ownedID = owned.GetInstanceID();
        owner->AddEvent(
            [](void* userData, Object*, int eventCode) {
                // Events with other codes can reach the same callback and must not destroy
                // anything.
                if (eventCode == kWillDestroyEvent)
                    DestroySingleObject(Object::IDToPointer(*static_cast<int*>(userData)));
            },
            &ownedID);
        // The owner stands first, so its event destroys the owned object while that one is still
        // waiting in the batch.
        const int ids[] = {owner.GetInstanceID(), ownedID};
        owner.Release();
        owned.Release();
        DeleteObjectsByInstanceID(ids, 2);
        EXPECT_FALSE(IsAlive(ids[0])) << thread;
        EXPECT_FALSE(IsAlive(ids[1])) << thread;
        if (thread)
            WaitForBatchDeleteThreadIdle();
    }
}

TEST_F(DestroyFixture, AGameObjectWithASecondTransformBelowItselfIsDestroyedOnce)
{
    // A damaged file can give a game object a second transform and hang it below the game
    // object's own child. Through that transform the walk meets the root again: it must not
    // walk on without end, nor announce or delete the root twice.
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child", &root);
    Transform& second = *static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    GameObject::AddComponentInternal(root, second);
    // The chain is now root's transform, child, second, grandchild. As second belongs to the root,
    // going from it to its game object leads back to where the walk began.
    second.SetParent(&TransformOf(child), Transform::kDefaultParentingOptions);
    GameObject& grandchild = MakeGameObject("Grandchild");
    // The grandchild can be reached only through the second transform, so its deletion shows that
    // the walk does descend there instead of merely stopping at the repeated root.
    TransformOf(grandchild).SetParent(&second, Transform::kDefaultParentingOptions);
    // The root must still answer with its first transform; otherwise the walk would start at
    // second and miss the loop this test is about.
    ASSERT_EQ(&TransformOf(root), root.QueryComponentTransform());
    const std::vector<int> ids = {root.GetInstanceID(), child.GetInstanceID(), second.GetInstanceID(),
                                  grandchild.GetInstanceID()};

    DestroyObjectHighLevel(&root);
    for (int id : ids)
        EXPECT_FALSE(IsAlive(id)) << id;
}

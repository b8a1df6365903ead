// Behaviours: the registration rule (enabled, game object active) and the managers' update
// lists (queue order, registration order, changes made during a pass).
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using Kavri::GameObject;

namespace
{
// One log for every recorder, so the order of entries is the order of calls across behaviours.
// SetUp and Frame clear it; a test that drives another manager clears it by hand.
std::vector<std::string> s_BehaviourCalls;

// A behaviour that joins the update and fixed-update managers at its queue index and records
// every call ("name" for Update, "name:fixed" for FixedUpdate).
class RecordingBehaviour : public Behaviour
{
public:
    RecordingBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_Queue(0)
    {
    }

    // The call is logged before the hook runs, so the entry is there even when the hook disables
    // or destroys this behaviour.
    void Update() override
    {
        s_BehaviourCalls.push_back(m_Label);
        if (onUpdate)
            onUpdate();
    }
    void FixedUpdate() override { s_BehaviourCalls.push_back(m_Label + ":fixed"); }
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, m_Queue);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, m_Queue);
    }
    // Undoes AddToManager for both nodes; a node left behind would fail the IsEmpty checks in
    // TearDown.
    void RemoveFromManager() override
    {
        GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
        GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
    }

    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }

    // Each manager gets its own node, which lets the behaviour be in both lists at the same time.
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    // Read when AddToManager runs, so it must be set before the behaviour is registered.
    int m_Queue;
    std::string m_Label;
    // Lets a test change the lists in the middle of a pass; while it is empty, Update just logs.
    std::function<void()> onUpdate;
};

// Gives each test an active game object and tracks the behaviours put on it. TearDown destroys
// what is left and then expects both managers to be empty, so every test also checks that
// destroyed behaviours leave no node in a list.
class BehaviourFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTests::EnsureObjectModelInitialized();
        // The managers outlive a single test, so they are created only when they do not exist yet.
        if (!AreBehaviourManagersCreated())
            Behaviour::InitializeClass();
        s_BehaviourCalls.clear();
        m_GameObject = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
        // Set before any component is added, so that Add awakens its behaviours on an active
        // object.
        m_GameObject->SetActiveBitInternal(true);
    }

    void TearDown() override
    {
        for (RecordingBehaviour* behaviour : m_Behaviours)
        {
            // Destroy leaves a null entry for a behaviour that is already gone.
            if (behaviour == nullptr)
                continue;
            // A test may have detached the behaviour itself. One that is still attached is
            // detached before it is destroyed, so the game object does not keep a component that
            // no longer exists.
            if (behaviour->GetGameObjectPtr() != nullptr)
                GameObject::RemoveComponentFromGameObjectInternal(*behaviour);
            DestroySingleObject(behaviour);
        }
        DestroySingleObject(m_GameObject);
        EXPECT_TRUE(GetBehaviourManager().IsEmpty());
        EXPECT_TRUE(GetFixedBehaviourManager().IsEmpty());
    }

    // A behaviour on the fixture's game object, awoken (so registered when enabled and active).
    RecordingBehaviour& Add(const char* label, int queue = 0, bool enabled = true)
    {
        RecordingBehaviour* behaviour = KAVRI_NEW(RecordingBehaviour, kMemBaseObject)(kMemBaseObject, kCreationDefault);
        Object::AllocateAndAssignInstanceID(behaviour);
        behaviour->m_Label = label;
        // Queue and enabled flag must be in place before AwakeFromLoad below, because that call
        // registers the behaviour: AddToManager reads the queue then, and a disabled behaviour has
        // to stay out.
        behaviour->m_Queue = queue;
        behaviour->SetEnabledInternal(enabled);
        GameObject::AddComponentInternal(*m_GameObject, *behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Behaviours.push_back(behaviour);
        return *behaviour;
    }

    // Destroys a behaviour before the test ends. Its entry is set to null first so that TearDown
    // does not destroy it again; the caller's reference is dead afterwards.
    void Destroy(RecordingBehaviour& behaviour)
    {
        for (RecordingBehaviour*& entry : m_Behaviours)
        {
            if (entry == &behaviour)
                entry = nullptr;
        }
        GameObject::RemoveComponentFromGameObjectInternal(behaviour);
        DestroySingleObject(&behaviour);
    }

    // Runs one pass of the update manager and returns a copy of the calls made in it. The
    // fixed-update manager is not run, so no ":fixed" entry can appear.
    static std::vector<std::string> Frame()
    {
        s_BehaviourCalls.clear();
        GetBehaviourManager().Update();
        return s_BehaviourCalls;
    }

    GameObject* m_GameObject = nullptr;
    std::vector<RecordingBehaviour*> m_Behaviours;
};

typedef std::vector<std::string> BehaviourCallList;
} // namespace

TEST_F(BehaviourFixture, EnabledBehaviourOnActiveGameObjectIsRegisteredAndUpdated)
{
    RecordingBehaviour& behaviour = Add("a");
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(BehaviourCallList({"a"}), Frame());

    s_BehaviourCalls.clear();
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(BehaviourCallList({"a:fixed"}), s_BehaviourCalls);
}

TEST_F(BehaviourFixture, DisablingAndEnablingMovesTheBehaviourInAndOutOfTheManagers)
{
    RecordingBehaviour& a = Add("a");
    Add("b");
    a.SetEnabled(false);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_FALSE(a.IsInUpdateList());
    EXPECT_EQ(BehaviourCallList({"b"}), Frame());

    // Re-enabling appends it at the end of its queue.
    a.SetEnabled(true);
    EXPECT_TRUE(a.IsAddedToManager());
    EXPECT_EQ(BehaviourCallList({"b", "a"}), Frame());
}

TEST_F(BehaviourFixture, SwappingComponentsGivesTheEnabledBehavioursTheNewUpdateOrder)
{
    RecordingBehaviour& a = Add("a");
    RecordingBehaviour& b = Add("b");
    RecordingBehaviour& off = Add("off", 0, false);
    EXPECT_EQ(BehaviourCallList({"a", "b"}), Frame());

    // Component order goes from a, b, off to b, a, off, and the update order must follow it.
    m_GameObject->SwapComponents(0, 1);
    EXPECT_EQ(&b, m_GameObject->GetComponentPtrAtIndex(0));
    EXPECT_EQ(BehaviourCallList({"b", "a"}), Frame());

    // A disabled behaviour of the pair stays out of the managers; the enabled one re-joins last.
    m_GameObject->SwapComponents(0, 2);
    // This swap exchanged b and off, giving off, a, b. Of the two only b is enabled; it leaves the
    // list and joins again behind a, so the update order b, a becomes a, b.
    EXPECT_EQ(&off, m_GameObject->GetComponentPtrAtIndex(0));
    EXPECT_FALSE(off.IsAddedToManager());
    EXPECT_EQ(BehaviourCallList({"a", "b"}), Frame());
    EXPECT_TRUE(a.IsAddedToManager());
}

TEST_F(BehaviourFixture, OnAnInactiveGameObjectOnlyTheFlagChanges)
{
    RecordingBehaviour& behaviour = Add("a");
    m_GameObject->Deactivate(kDeactivateNormal);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_TRUE(behaviour.GetEnabled());

    // Registration needs both the flag and an active game object, so switching the flag off and on
    // here must not put the behaviour into a list.
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_TRUE(Frame().empty());

    // The activation pass registers it.
    m_GameObject->Activate();
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(BehaviourCallList({"a"}), Frame());
}

TEST_F(BehaviourFixture, UpdateEnabledStateUsesTheGivenActiveState)
{
    RecordingBehaviour& behaviour = Add("a");
    // The game object is in fact active; the argument overrides that, so false takes an enabled
    // behaviour out.
    behaviour.UpdateEnabledState(false);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    behaviour.UpdateEnabledState(true);
    EXPECT_TRUE(behaviour.IsAddedToManager());

    // Without a game object nothing is registered whatever the argument.
    GameObject::RemoveComponentFromGameObjectInternal(behaviour);
    behaviour.UpdateEnabledState(true);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    GameObject::AddComponentInternal(*m_GameObject, behaviour);
}

TEST_F(BehaviourFixture, DeactivateLeavesTheManagersAndKeepsTheEnabledFlag)
{
    RecordingBehaviour& behaviour = Add("a");
    // Called on the component itself, while its game object stays active.
    behaviour.Deactivate(kDeactivateNormal);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_TRUE(Frame().empty());
}

TEST_F(BehaviourFixture, QueuesRunInAscendingIndexOrderAndRegistrationOrderWithinAQueue)
{
    // Added out of queue order on purpose: sorting by index gives -1, 0, 0, 100, and the two
    // behaviours in queue 0 keep the order in which they were added.
    Add("q100", 100);
    Add("q0-first", 0);
    Add("q-1", -1);
    Add("q0-second", 0);
    EXPECT_EQ(BehaviourCallList({"q-1", "q0-first", "q0-second", "q100"}), Frame());
}

TEST_F(BehaviourFixture, DisablingALaterBehaviourDuringUpdatePreventsItsCallInThatPass)
{
    RecordingBehaviour& a = Add("a");
    RecordingBehaviour& b = Add("b");
    Add("c");
    // The pass has not reached b when a runs, so b must be skipped. That c is still called shows
    // that taking out the next node does not cut the pass short.
    a.onUpdate = [&b]() { b.SetEnabled(false); };
    EXPECT_EQ(BehaviourCallList({"a", "c"}), Frame());
    a.onUpdate = nullptr;
    EXPECT_EQ(BehaviourCallList({"a", "c"}), Frame());
}

TEST_F(BehaviourFixture, BehaviourEnabledDuringUpdateIsFirstUpdatedNextFrame)
{
    RecordingBehaviour& a = Add("a");
    RecordingBehaviour& late = Add("late", 0, false);
    RecordingBehaviour& laterQueue = Add("laterQueue", 50, false);
    // One behaviour joins the queue being run, the other joins queue 50, which the pass has not
    // reached yet. Both must wait, so a new registration does not count even in a queue still to
    // come.
    a.onUpdate = [&late, &laterQueue]() {
        late.SetEnabled(true);
        laterQueue.SetEnabled(true);
    };
    EXPECT_EQ(BehaviourCallList({"a"}), Frame());
    a.onUpdate = nullptr;
    EXPECT_EQ(BehaviourCallList({"a", "late", "laterQueue"}), Frame());
}

TEST_F(BehaviourFixture, BehaviourMayDisableOrDestroyItselfDuringItsUpdate)
{
    RecordingBehaviour& a = Add("a");
    RecordingBehaviour& b = Add("b");
    Add("c");
    // The running node disappears in two ways, by disabling and by destruction, and the pass must
    // still find its way on to c.
    a.onUpdate = [&a]() { a.SetEnabled(false); };
    b.onUpdate = [this, &b]() { Destroy(b); };
    EXPECT_EQ(BehaviourCallList({"a", "b", "c"}), Frame());
    EXPECT_EQ(BehaviourCallList({"c"}), Frame());
}

TEST_F(BehaviourFixture, RemovedAndReaddedDuringThePassWaitsForTheNextPass)
{
    RecordingBehaviour& a = Add("a");
    RecordingBehaviour& b = Add("b");
    // Without the hook b would be called in this pass. Leaving and joining again makes it a new
    // registration, so it loses its turn once.
    a.onUpdate = [&b]() {
        b.SetEnabled(false);
        b.SetEnabled(true);
    };
    EXPECT_EQ(BehaviourCallList({"a"}), Frame());
    a.onUpdate = nullptr;
    EXPECT_EQ(BehaviourCallList({"a", "b"}), Frame());
}

TEST_F(BehaviourFixture, EnabledFlagIsTransferredAsOneAlignedByte)
{
    RecordingBehaviour& behaviour = Add("a", 0, false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(&behaviour, bytes, kCopyValuesOnly);
    // One byte for the flag and three of padding up to the next multiple of four.
    ASSERT_EQ(4u, bytes.size());
    EXPECT_EQ(0, bytes[0]);

    bytes[0] = 1;
    ReadObjectFromArray(&behaviour, bytes, kCopyValuesOnly);
    EXPECT_TRUE(behaviour.GetEnabled());
}

TEST_F(BehaviourFixture, DescribedLayoutEndsWithTheEnabledByte)
{
    RecordingBehaviour& behaviour = Add("a");
    TypeTree tree;
    BuildTypeTree(behaviour, tree);
    // The recorder registers no class of its own, so the tree carries the name of its base.
    EXPECT_STREQ("Behaviour", tree.Root().Type());
    TypeTreeIterator enabled = FindTypeTreeNodeByPath(tree.Root(), "m_Enabled");
    ASSERT_FALSE(enabled.IsNull());
    EXPECT_STREQ("UInt8", enabled.Type());
    // The size covers the flag alone; the padding counted in the four bytes of the previous test
    // is expressed by the align bit.
    EXPECT_EQ(1, enabled->m_ByteSize);
    // The align bit is masked out here and checked separately below, so the remaining bits must be
    // exactly 0x101.
    EXPECT_EQ(0x101u, enabled->m_MetaFlag & ~0x4000u);
    EXPECT_NE(0u, enabled->m_MetaFlag & 0x4000u); // aligned after
    EXPECT_TRUE(enabled.Next().IsNull());
}

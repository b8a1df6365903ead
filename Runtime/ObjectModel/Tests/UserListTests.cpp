/*
 * Checks that links between UserList and UserListNode objects stay recorded on both sides, and
 * that messages sent over a list reach the linked targets. The link tests use null targets and
 * compare sizes, indices and back-references, with LinksAgree as the shared consistency check. The
 * message tests run in a fixture that installs RecordReceiver for Transform objects and collects
 * instance IDs in order of delivery. A test can make a receiver change the list in mid-send
 * through s_OnReceive, with file-level pointers naming the list or node to change.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tests/MessageTestSupport.h"
#include "Runtime/ObjectModel/UserList.h"

namespace
{
// Every entry of the list is recorded where its partner says it is, and back.
::testing::AssertionResult LinksAgree(const UserList& list)
{
    for (size_t i = 0; i < list.GetSize(); ++i)
    {
        // A non-null partner node marks a node entry. A node holds one list and one index, so both
        // can be compared with this entry directly.
        if (UserListNode* node = list.GetPartnerNode(i))
        {
            if (node->GetList() != &list || node->GetIndex() != static_cast<int>(i))
                return ::testing::AssertionFailure() << "node entry " << i << " records index " << node->GetIndex();
            continue;
        }
        const UserList* partner = list.GetPartnerList(i);
        const int back = list.GetPartnerIndex(i);
        // The range check comes before the partner is asked about that index, so a stale index is
        // reported as a failure instead of being looked up.
        if (partner == nullptr || back < 0 || static_cast<size_t>(back) >= partner->GetSize())
            return ::testing::AssertionFailure() << "list entry " << i << " has no valid partner entry";
        if (partner->GetPartnerList(back) != &list || partner->GetPartnerIndex(back) != static_cast<int>(i))
            return ::testing::AssertionFailure() << "list entry " << i << " is not recorded back by its partner";
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(UserList, NodesMoveBetweenListsAndTheLastEntryFillsAGap)
{
    UserList first(nullptr);
    UserList second(nullptr);
    UserListNode a(nullptr), b(nullptr), c(nullptr);
    first.AddUser(a);
    first.AddUser(b);
    first.AddUser(c);
    EXPECT_EQ(3u, first.GetSize());
    EXPECT_EQ(2, c.GetIndex());

    a.Clear();
    EXPECT_FALSE(a.IsInList());
    EXPECT_EQ(-1, a.GetIndex());
    EXPECT_EQ(2u, first.GetSize());
    // The entries were a, b, c at 0, 1, 2. Taking out index 0 moves the last entry, c, into the
    // gap, so c's own index must change from 2 to 0 while b stays at 1.
    EXPECT_EQ(&c, first.GetPartnerNode(0));
    EXPECT_EQ(0, c.GetIndex());
    // Only links between lists have a partner index; a node entry reports -1.
    EXPECT_EQ(-1, first.GetPartnerIndex(0));

    second.AddUser(b); // moves the node out of the first list
    EXPECT_EQ(1u, first.GetSize());
    EXPECT_EQ(&second, b.GetList());
    second.AddUser(b); // again into the same list: still one entry
    EXPECT_EQ(1u, second.GetSize());
    EXPECT_TRUE(LinksAgree(first));
    EXPECT_TRUE(LinksAgree(second));

    first.Clear();
    EXPECT_FALSE(c.IsInList());
    EXPECT_EQ(0u, first.GetSize());
    {
        // The inner scope ends the node's life while it is still linked, so its destructor has to
        // do the unlinking.
        UserListNode temporary(nullptr);
        second.AddUser(temporary);
        EXPECT_EQ(2u, second.GetSize());
    }
    EXPECT_EQ(1u, second.GetSize()); // a destroyed node leaves its list
    EXPECT_TRUE(LinksAgree(second));
}

TEST(UserList, LinkedListsRecordEachOtherAndClearingOneSideClearsTheOther)
{
    UserList a(nullptr), b(nullptr), c(nullptr);
    a.AddUser(b);
    ASSERT_EQ(1u, a.GetSize());
    ASSERT_EQ(1u, b.GetSize());
    EXPECT_EQ(&b, a.GetPartnerList(0));
    EXPECT_EQ(0, a.GetPartnerIndex(0));
    EXPECT_EQ(&a, b.GetPartnerList(0));

    a.AddUser(c);
    c.AddUser(b);
    a.AddUser(b); // a second link between the same lists
    for (const UserList* list : {&a, &b, &c})
        EXPECT_TRUE(LinksAgree(*list));
    // b holds one entry for each of the two links with a and one for the link with c.
    EXPECT_EQ(3u, b.GetSize());

    a.Clear();
    EXPECT_EQ(0u, a.GetSize());
    EXPECT_EQ(1u, b.GetSize());
    EXPECT_EQ(1u, c.GetSize());
    // Both links with a are gone from b, so whichever way the gaps were filled, the link with c
    // must now be at index 0.
    EXPECT_EQ(&c, b.GetPartnerList(0));
    EXPECT_TRUE(LinksAgree(b));
    EXPECT_TRUE(LinksAgree(c));

    {
        UserList temporary(nullptr);
        temporary.AddUser(b);
        EXPECT_EQ(2u, b.GetSize());
    }
    EXPECT_EQ(1u, b.GetSize()); // a destroyed list leaves its partners
    EXPECT_TRUE(LinksAgree(b));
}

TEST(UserList, ManyLinksAndRemovalsFromEitherSideKeepBothSidesInAgreement)
{
    const int kLists = 5;
    const int kNodes = 6;
    std::vector<std::unique_ptr<UserList>> lists;
    std::vector<std::unique_ptr<UserListNode>> nodes;
    for (int i = 0; i < kLists; ++i)
        lists.emplace_back(new UserList(nullptr));
    for (int i = 0; i < kNodes; ++i)
        nodes.emplace_back(new UserListNode(nullptr));

    // The fixed seed gives the same sequence in each run, so a failing step number can be
    // reproduced. It must not be 0, because the shifts and xors below turn 0 into 0 again.
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % bound;
    };
    for (int step = 0; step < 2000; ++step)
    {
        const uint32_t operation = next(10);
        UserList& list = *lists[next(kLists)];
        // Of ten equally wanted draws, 0 to 3 link two lists, 4 to 6 add a node, 7 and 8 clear a
        // node and 9 clears a list, so links build up faster than they are wiped out.
        if (operation < 4)
            list.AddUser(*lists[next(kLists)]); // a list may even be linked with itself
        else if (operation < 7)
            list.AddUser(*nodes[next(kNodes)]);
        else if (operation < 9)
            nodes[next(kNodes)]->Clear();
        else
            list.Clear();

        size_t entries = 0;
        for (const auto& each : lists)
        {
            ASSERT_TRUE(LinksAgree(*each)) << "step " << step;
            entries += each->GetSize();
        }
        // With two links between lists and three placed nodes, entries is 4 + 3 = 7, and 7 - 3 = 4
        // is even. An odd rest means that one side of a link was lost.
        size_t nodesInLists = 0;
        for (const auto& node : nodes)
            nodesInLists += node->IsInList() ? 1 : 0;
        // Each link between lists is recorded twice; each node once.
        ASSERT_EQ(0u, (entries - nodesInLists) % 2) << "step " << step;
    }
    // Destroying lists before their partners must leave no dangling records.
    lists[0].reset();
    // Slot 0 is null after the reset, so the loop starts at 1.
    for (size_t i = 1; i < lists.size(); ++i)
        EXPECT_TRUE(LinksAgree(*lists[i]));
}

namespace
{
std::vector<int> s_Receivers;
void (*s_OnReceive)(Object* receiver) = nullptr;
void RecordReceiver(Object* receiver, int, MessageData&)
{
    // The receiver is recorded before the hook runs, so it appears in the result even when the
    // hook clears the list.
    s_Receivers.push_back(receiver->GetInstanceID());
    if (s_OnReceive != nullptr)
        s_OnReceive(receiver);
}

class UserListMessageTest : public ::testing::Test
{
protected:
    // The handler is registered before the tables are built, so that they can include it. The
    // file-level recorder and hook outlive a single test and are reset here.
    UserListMessageTest()
    {
        Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), kDidModifyMotion, &RecordReceiver, 0);
        m_Tables.Build();
        for (Object*& target : m_Targets)
            target = Object::Produce(ClassID(Transform));
        s_Receivers.clear();
        s_OnReceive = nullptr;
    }
    // Lists and nodes local to a test body are destroyed before the fixture, so the targets
    // outlive the users that refer to them.
    ~UserListMessageTest() override
    {
        for (Object* target : m_Targets)
            DestroySingleObject(target);
    }

    MessageTests::ScopedMessageTables m_Tables;
    Object* m_Targets[3] = {};
};

// The hooks are plain function pointers, which a lambda with captures cannot convert to, so the
// objects they act on are passed through these variables.
UserList* s_SendingList = nullptr;
UserListNode* s_SelfRemovingNode = nullptr;
} // namespace

TEST_F(UserListMessageTest, SendReachesEveryPartnersTargetFromTheLastEntryToTheFirst)
{
    UserList list(nullptr);
    UserListNode first(m_Targets[0]);
    UserListNode second(m_Targets[1]);
    UserList partner(m_Targets[2]);
    UserListNode noTarget(nullptr);
    list.AddUser(first);
    list.AddUser(noTarget);
    list.AddUser(second);
    list.AddUser(partner);

    // The entries are first, noTarget, second, partner. Going from index 3 down to 0 gives targets
    // 2 and 1, skips the entry without a target and ends with target 0.
    list.SendMessage(kDidModifyMotion);
    EXPECT_EQ(
        (std::vector<int>{m_Targets[2]->GetInstanceID(), m_Targets[1]->GetInstanceID(), m_Targets[0]->GetInstanceID()}),
        s_Receivers);

    // The partner list reaches this list's target (none here) and nothing else.
    s_Receivers.clear();
    partner.SendMessage(kDidModifyMotion);
    EXPECT_TRUE(s_Receivers.empty());
}

TEST_F(UserListMessageTest, ReceiversThatRemoveEntriesOrClearTheListEndTheSendSafely)
{
    UserList list(nullptr);
    UserListNode first(m_Targets[0]);
    UserListNode second(m_Targets[1]);
    UserListNode third(m_Targets[2]);
    list.AddUser(first);
    list.AddUser(second);
    list.AddUser(third);

    // The middle receiver takes its own node out; the last entry moves into its slot, which
    // was already visited, and the send goes on with the first.
    s_SelfRemovingNode = &second;
    s_OnReceive = [](Object* receiver) {
        if (s_SelfRemovingNode != nullptr && receiver == s_SelfRemovingNode->GetTarget())
            s_SelfRemovingNode->Clear();
    };
    list.SendMessage(kDidModifyMotion);
    EXPECT_EQ(
        (std::vector<int>{m_Targets[2]->GetInstanceID(), m_Targets[1]->GetInstanceID(), m_Targets[0]->GetInstanceID()}),
        s_Receivers);
    EXPECT_EQ(2u, list.GetSize());

    // The first receiver clears the whole list: nobody else is reached.
    list.AddUser(second);
    // The list was first, third after the previous send, so the re-added second is the last entry
    // and the first one to be reached.
    s_Receivers.clear();
    s_SendingList = &list;
    s_OnReceive = [](Object*) { s_SendingList->Clear(); };
    list.SendMessage(kDidModifyMotion);
    EXPECT_EQ((std::vector<int>{m_Targets[1]->GetInstanceID()}), s_Receivers);
    EXPECT_EQ(0u, list.GetSize());
    EXPECT_FALSE(first.IsInList());
    s_OnReceive = nullptr;
}

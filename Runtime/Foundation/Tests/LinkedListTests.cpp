/*
 * Checks the intrusive list by linking stack-allocated items and comparing the order read back
 * from the list with the order expected. Each item carries its own node, so linking allocates no
 * list storage, and an item can be in one list at a time: inserting it elsewhere moves it. Most
 * checks go through one helper that reads a list in both directions, so a wrong backward link
 * fails a test even when the forward order looks right.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Containers/LinkedList.h"

namespace
{
struct Item
{
    // The node is given its owner's address, which is how GetData() and the arrow operator get
    // from a node back to the item.
    explicit Item(int v) : value(v), node(this) {}
    int value;
    ListNode<Item> node;
};

typedef List<ListNode<Item>> ItemList;

std::vector<int> Values(const ItemList& list)
{
    std::vector<int> values;
    for (const ListNode<Item>& node : list)
        values.push_back(node->value);
    // Walking backwards must give the same elements in reverse.
    std::vector<int> backwards;
    // The iterator is decremented before it is dereferenced, so end() is never read and the first
    // element is still included. An empty list skips the loop.
    for (auto it = list.end(); it != list.begin();)
        backwards.insert(backwards.begin(), (*--it)->value);
    EXPECT_EQ(values, backwards);
    return values;
}
}

TEST(LinkedList, PushBackAndPushFrontLinkInOrder)
{
    Item a(1), b(2), c(3);
    ItemList list;
    EXPECT_TRUE(list.empty());
    list.push_back(a.node);
    list.push_back(b.node);
    list.push_front(c.node);
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Values(list));
    EXPECT_EQ(3u, list.size_slow());
    EXPECT_EQ(&c, list.front().GetData());
    EXPECT_EQ(&b, list.back().GetData());
    EXPECT_TRUE(a.node.IsInList());
}

TEST(LinkedList, InsertingMovesAnElementAndBeforeItselfDoesNothing)
{
    Item a(1), b(2), c(3);
    ItemList first, second;
    first.push_back(a.node);
    first.push_back(b.node);
    first.push_back(c.node);

    // Being its own insertion point must leave b linked where it was, between 1 and 3.
    b.node.InsertInList(&b.node);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(first));

    // InsertInList places the element before its argument: c leaves the tail and lands ahead of a,
    // turning 1, 2, 3 into 3, 1, 2.
    c.node.InsertInList(&a.node); // within the same list
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Values(first));

    second.push_back(a.node); // out of one list into another
    EXPECT_EQ((std::vector<int>{3, 2}), Values(first));
    EXPECT_EQ((std::vector<int>{1}), Values(second));
    second.insert(second.begin(), b.node);
    EXPECT_EQ((std::vector<int>{3}), Values(first));
    EXPECT_EQ((std::vector<int>{2, 1}), Values(second));
}

TEST(LinkedList, RemovingReportsWhetherTheElementWasLinked)
{
    Item a(1), b(2);
    ItemList list;
    list.push_back(a.node);
    list.push_back(b.node);

    EXPECT_TRUE(a.node.RemoveFromList());
    EXPECT_FALSE(a.node.IsInList());
    EXPECT_EQ(nullptr, a.node.GetNext());
    EXPECT_FALSE(a.node.RemoveFromList());
    ItemList::remove(nullptr); // a null owner is ignored
    ItemList::remove(&b.node);
    EXPECT_TRUE(list.empty());

    list.push_back(a.node);
    list.push_back(b.node);
    // erase returns an iterator to the element after the erased one, here b, so a loop can erase
    // and carry on.
    auto next = list.erase(list.begin());
    EXPECT_EQ(&b, next->GetData());
    EXPECT_EQ((std::vector<int>{2}), Values(list));
}

TEST(LinkedList, DestroyingAnElementOrAListLeavesNothingDangling)
{
    Item a(1);
    ItemList outer;
    {
        // This item dies before the list does, and its destruction has to unlink it, leaving just
        // a in outer.
        Item temporary(2);
        outer.push_back(a.node);
        outer.push_back(temporary.node);
    }
    EXPECT_EQ((std::vector<int>{1}), Values(outer));

    {
        ItemList inner;
        // This takes a out of outer, so when inner is destroyed a ends up in no list and outer is
        // empty.
        inner.push_back(a.node);
    }
    EXPECT_FALSE(a.node.IsInList());
    EXPECT_TRUE(outer.empty());

    // A copied element starts unlinked.
    outer.push_back(a.node);
    ListNode<Item> copy(a.node);
    EXPECT_FALSE(copy.IsInList());
    EXPECT_EQ(&a, copy.GetData());
}

TEST(LinkedList, AppendSwapAndClearMoveWholeLists)
{
    Item a(1), b(2), c(3);
    ItemList first, second;
    first.push_back(a.node);
    second.push_back(b.node);
    second.push_back(c.node);

    first.append(second);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(first));
    EXPECT_TRUE(second.empty());

    // Moving a out of first leaves 2, 3 there and 1 in second, so the swap has two lists of
    // different length to exchange.
    second.push_back(a.node);
    first.swap(second);
    EXPECT_EQ((std::vector<int>{1}), Values(first));
    EXPECT_EQ((std::vector<int>{2, 3}), Values(second));

    second.clear();
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(b.node.IsInList());
    EXPECT_FALSE(c.node.IsInList());
}

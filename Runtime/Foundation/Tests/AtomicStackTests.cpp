/*
 * Checks the order of single nodes and linked chains on one thread, then has four threads pop and
 * push the same nodes. The stack links nodes that the tests own, in locals or a vector, so nothing
 * here is allocated or freed per push.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Threads/AtomicStack.h"

TEST(AtomicStack, PopsInReverseOrderOfPushesAndAnswersNullWhenEmpty)
{
    AtomicStack stack;
    AtomicNode a{}, b{}, c{};
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(nullptr, stack.Pop());
    EXPECT_EQ(nullptr, stack.PopAll());

    stack.Push(&a);
    stack.Push(&b);
    stack.Push(&c);
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(&c, stack.Pop());
    EXPECT_EQ(&b, stack.Pop());
    EXPECT_EQ(&a, stack.Pop());
    EXPECT_EQ(nullptr, stack.Pop());
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(AtomicStack, PushAllPutsAChainOnTopAndPopAllTakesEverything)
{
    AtomicStack stack;
    AtomicNode bottom{}, first{}, middle{}, last{};
    stack.Push(&bottom);
    // Only the links inside the chain are set here. PushAll joins the last node to the old top,
    // which is why the chain taken below continues to bottom.
    first.Link(&middle);
    middle.Link(&last);
    stack.PushAll(&first, &last);

    AtomicNode* chain = stack.PopAll();
    EXPECT_TRUE(stack.IsEmpty());
    ASSERT_EQ(&first, chain);
    EXPECT_EQ(&middle, chain->Next());
    EXPECT_EQ(&last, chain->Next()->Next());
    EXPECT_EQ(&bottom, chain->Next()->Next()->Next());
    EXPECT_EQ(nullptr, bottom.Next());
}

TEST(AtomicStack, ConcurrentPopsAndPushesNeitherLoseNorDuplicateNodes)
{
    // Threads pop a node and push it straight back: the pattern in which a head that was
    // popped and pushed back meanwhile (ABA) would corrupt a stack without a change counter.
    const int kNodes = 16;
    const int kThreads = 4;
    const int kRounds = 20000;
    std::vector<AtomicNode> nodes(kNodes);
    AtomicStack stack;
    for (AtomicNode& node : nodes)
        stack.Push(&node);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&stack] {
            // Pushing two nodes back in the order they were popped swaps them on the stack, so a
            // node's successor keeps changing. At most 8 of the 16 nodes are held at once, so a
            // waiting thread can always get its second one.
            AtomicNode* held[2];
            for (int round = 0; round < kRounds; ++round)
            {
                int count = 0;
                while (count < 2)
                {
                    if (AtomicNode* node = stack.Pop())
                        held[count++] = node;
                }
                stack.Push(held[0]);
                stack.Push(held[1]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<AtomicNode*> popped;
    while (AtomicNode* node = stack.Pop())
        popped.push_back(node);
    ASSERT_EQ(static_cast<size_t>(kNodes), popped.size());
    // Sorting brings equal pointers together; 16 entries without an equal pair mean that each node
    // came back once.
    std::sort(popped.begin(), popped.end());
    EXPECT_EQ(popped.end(), std::adjacent_find(popped.begin(), popped.end()));
}

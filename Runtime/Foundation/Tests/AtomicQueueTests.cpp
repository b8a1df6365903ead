/*
 * Runs AtomicQueue on one thread, then with several producers and one consumer, then with several
 * of both. Numbers stored in the nodes' data words show on arrival whether an item was lost,
 * repeated or out of order. The queue keeps a node as its dummy, so the tests compare payloads and
 * not node addresses. A dequeued node belongs to the caller, which frees it or passes it on for
 * reuse.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/AtomicQueue.h"

namespace
{
// Nodes come from kMemThread one by one: the queue keeps one of them as its dummy and frees
// it with itself.
AtomicNode* NewNode(uintptr_t payload0, uintptr_t payload1 = 0)
{
    // This is raw memory with no constructor run, so the link and all three data words are set by
    // hand.
    AtomicNode* node = static_cast<AtomicNode*>(KAVRI_MALLOC(kMemThread, sizeof(AtomicNode)));
    node->_next = nullptr;
    node->data[0] = reinterpret_cast<void*>(payload0);
    node->data[1] = reinterpret_cast<void*>(payload1);
    node->data[2] = nullptr;
    return node;
}

void FreeNode(AtomicNode* node) { KAVRI_FREE(kMemThread, node); }

uintptr_t Payload(const AtomicNode* node, int word = 0) { return reinterpret_cast<uintptr_t>(node->data[word]); }
}

TEST(AtomicQueue, ReturnsPayloadsInTheOrderTheyWereEnqueuedAndNullWhenOnlyTheDummyIsLeft)
{
    AtomicQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(nullptr, queue.Dequeue());

    queue.Enqueue(NewNode(1));
    queue.Enqueue(NewNode(2));
    AtomicNode* first = NewNode(3);
    AtomicNode* middle = NewNode(4);
    AtomicNode* last = NewNode(5);
    // The chain must be linked from first to last before EnqueueAll, which is given only its two
    // ends. Its items then come out as 3, 4 and 5, between the single nodes.
    first->Link(middle);
    middle->Link(last);
    queue.EnqueueAll(first, last);
    queue.Enqueue(NewNode(6));
    EXPECT_FALSE(queue.IsEmpty());

    for (uintptr_t expected = 1; expected <= 6; ++expected)
    {
        AtomicNode* node = queue.Dequeue();
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(expected, Payload(node));
        FreeNode(node);
    }
    EXPECT_EQ(nullptr, queue.Dequeue());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(AtomicQueue, ProducersOnSeveralThreadsKeepTheirOwnOrderAndLoseNothing)
{
    const int kProducers = 4;
    const uintptr_t kItemsPerProducer = 20000;
    AtomicQueue queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back([&queue, p] {
            // Numbering starts at 1 because lastSeen starts at 0, which lets the first item pass
            // the same "previous plus one" check as the others.
            for (uintptr_t i = 1; i <= kItemsPerProducer; ++i)
                queue.Enqueue(NewNode(static_cast<uintptr_t>(p), i));
        });
    }

    std::vector<uintptr_t> lastSeen(kProducers, 0);
    size_t received = 0;
    bool inOrder = true;
    while (received < kProducers * kItemsPerProducer)
    {
        AtomicNode* node = queue.Dequeue();
        // Null only means that nothing can be taken at this moment, as producers may still be
        // running; the loop ends on the count of 80000 items.
        if (node == nullptr)
            continue;
        const uintptr_t producer = Payload(node, 0);
        const uintptr_t sequence = Payload(node, 1);
        // Order is promised per producer, not between producers. After item 7 of producer 2 its
        // next must be 8, so a gap, a repeat or a swap clears inOrder for good. The range test
        // comes first to keep the index into lastSeen valid.
        inOrder = inOrder && producer < kProducers && sequence == lastSeen[producer] + 1;
        if (producer < kProducers)
            lastSeen[producer] = sequence;
        // This thread is the only consumer, so no other one can still be reading the node when it
        // is freed.
        FreeNode(node);
        ++received;
    }
    for (std::thread& producer : producers)
        producer.join();

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(nullptr, queue.Dequeue());
}

TEST(AtomicQueue, ConcurrentConsumersReceiveEveryItemExactlyOnceWhileNodesAreRecycled)
{
    // Taken nodes go back to producers through a pool, as in the job queue. A consumer that
    // wrote into a node after losing the race for it would corrupt the item a producer has
    // put there meanwhile; nodes are freed only once every thread has stopped, since a
    // consumer may still read a node that another one has just taken.
    const int kProducers = 3;
    const int kConsumers = 3;
    const uintptr_t kItemsPerProducer = 30000;
    const size_t kTotal = kProducers * kItemsPerProducer;
    AtomicQueue queue;
    AtomicStack pool;
    std::vector<std::atomic<int>> seen(kTotal);
    std::atomic<size_t> received{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back([&queue, &pool, p] {
            for (uintptr_t i = 0; i < kItemsPerProducer; ++i)
            {
                AtomicNode* node = pool.Pop();
                if (node == nullptr)
                    node = NewNode(0);
                // Each item gets its own number from 0 to 89999: item 5 of producer 1 is 30005.
                node->SetData(0, reinterpret_cast<void*>(p * kItemsPerProducer + i));
                queue.Enqueue(node);
            }
        });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back([&] {
            while (received.load() < kTotal)
            {
                AtomicNode* node = queue.Dequeue();
                if (node == nullptr)
                    continue;
                const uintptr_t item = reinterpret_cast<uintptr_t>(node->GetData(0));
                if (item < kTotal)
                    seen[item].fetch_add(1);
                pool.Push(node);
                // Counted last, so once received reaches kTotal every item has been recorded and
                // its node is back in the pool.
                received.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nullptr, queue.Dequeue());
    while (AtomicNode* node = pool.Pop())
        FreeNode(node);

    // Counting entries equal to 1 catches both faults: a lost item leaves 0 and a repeated one
    // gives 2 or more.
    size_t exactlyOnce = 0;
    for (const std::atomic<int>& count : seen)
        exactlyOnce += count.load() == 1 ? 1 : 0;
    EXPECT_EQ(kTotal, exactlyOnce);
}

/*
 * Exercises batch accounting with 50 numbers per batch and a wanted minimum of 100: how many
 * batches are requested, which numbers come out and who owns an ID. Servers are set up with own
 * player -1 and fed through AddBatchOwner and AddServerBatch, clients with their player number and
 * ReceiveBatch.
 */
#include "Runtime/Network/ViewIDBatchAllocator.h"

#include <gtest/gtest.h>

TEST(ViewIDBatchAllocator, AsksForTheBatchesThatReachTheMinimum)
{
    struct Case
    {
        int stockBatches;
        int taken;
        int pending;
        int expected;
    };
    // Batch size 50, minimum 100: (stock in received batches minus what was taken, pending).
    const Case cases[] = {{0, 0, 0, 2}, {2, 40, 0, 1}, {2, 0, 0, 0}, {0, 0, 2, 0}, {2, 1, 0, 1}};
    for (const Case& c : cases)
    {
        ViewIDBatchAllocator allocator;
        allocator.Reset(50, 100, 0, 1);
        // Numbering starts at 1 because ReceiveBatch ignores batch 0. The case {2, 40, 0} leaves
        // 100 - 40 = 60 numbers, so one more batch of 50 is enough.
        for (int b = 1; b <= c.stockBatches; ++b)
            allocator.ReceiveBatch(uint32_t(b));
        for (int i = 0; i < c.taken; ++i)
            allocator.AllocateViewID();
        allocator.AddPendingBatches(c.pending);
        EXPECT_EQ(allocator.BatchesToRequest(), c.expected) << c.stockBatches << " " << c.taken << " " << c.pending;
    }
}

TEST(ViewIDBatchAllocator, ServerNumbersStartAtOneAndRunIntoTheNextRange)
{
    ViewIDBatchAllocator allocator;
    allocator.Reset(50, 100, 0, -1);
    allocator.AddServerBatch(allocator.AddBatchOwner(0));
    EXPECT_EQ(allocator.AllocateViewID(), NetworkViewID::Allocated(1));
    // Takes 2 to 48, which leaves 49 as the last number of batch 0.
    for (int i = 2; i < 49; ++i)
        allocator.AllocateViewID();
    EXPECT_EQ(allocator.AllocateViewID(), NetworkViewID::Allocated(49));
    EXPECT_TRUE(allocator.AllocateViewID().IsUnassigned()); // batch 0's range is used up and removed
    // The second recorded owner gets batch 1, whose numbers begin at 50.
    allocator.AddServerBatch(allocator.AddBatchOwner(0));
    EXPECT_EQ(allocator.AllocateViewID(), NetworkViewID::Allocated(50));
}

TEST(ViewIDBatchAllocator, FindsOwnersOnServersAndClients)
{
    ViewIDBatchAllocator server;
    server.Reset(50, 100, 0, -1);
    server.AddBatchOwner(0);
    server.AddBatchOwner(3);
    // 75 / 50 gives batch 1, recorded for player 3; 150 / 50 below gives batch 3, past the two
    // recorded.
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(75)), 3);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(10)), 0);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(150)), -1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Scene(4, 0)), 0);

    ViewIDBatchAllocator client;
    client.Reset(50, 100, 0, 2);
    client.ReceiveBatch(4);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(220)), 2);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(20)), 0);
    EXPECT_EQ(client.AllocateViewID(), NetworkViewID::Allocated(200));
}

TEST(ViewIDBatchAllocator, RefusesBatchesPastTheNumbersAnIDHolds)
{
    ViewIDBatchAllocator client;
    client.Reset(50, 100, 0, 2);
    // Times 50, this batch number no longer fits in 32 bits.
    client.ReceiveBatch(0xFFFFFFFFu);
    client.ReceiveBatch(0);
    EXPECT_TRUE(client.AllocateViewID().IsUnassigned());
}

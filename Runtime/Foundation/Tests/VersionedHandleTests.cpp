/*
 * Checks an allocator whose 32-bit handles hold a version in the top 8 bits and a slot index in
 * the low 24. A handle is valid only while its slot is in use with the same version, and reusing a
 * slot raises the version, so old copies stop matching. Freed slots form a last-in, first-out list
 * that is used up before a new slot is made. Slot 0 is reserved.
 */
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Foundation/Utility/VersionedHandle.h"

TEST(VersionedHandle, FirstHandleIsSlotOneVersionOneAndHandleZeroIsNeverValid)
{
    VersionedHandleAllocator allocator(kMemDefault);
    EXPECT_FALSE(allocator.IsValid(0));
    const VersionedHandle handle = allocator.Allocate();
    EXPECT_EQ(0x01000001u, handle);
    EXPECT_TRUE(allocator.IsValid(handle));
    EXPECT_FALSE(allocator.IsValid(0));
    EXPECT_FALSE(allocator.IsValid(0x00FFFFFFu)); // slot 0's own word
    // The reserved slot 0 is included in the count.
    EXPECT_EQ(2u, allocator.GetSlotCount());
}

TEST(VersionedHandle, FreedHandleGoesStaleWhenItsSlotIsReused)
{
    VersionedHandleAllocator allocator(kMemDefault);
    const VersionedHandle first = allocator.Allocate();
    allocator.Free(first);
    EXPECT_FALSE(allocator.IsValid(first));
    const VersionedHandle second = allocator.Allocate();
    // Same slot, next version: 2 in the top byte, index 1 below it.
    EXPECT_EQ(0x02000001u, second);
    EXPECT_TRUE(allocator.IsValid(second));
    EXPECT_FALSE(allocator.IsValid(first));
}

TEST(VersionedHandle, FreeListReusesTheMostRecentlyFreedSlot)
{
    VersionedHandleAllocator allocator(kMemDefault);
    const VersionedHandle a = allocator.Allocate();
    const VersionedHandle b = allocator.Allocate();
    const VersionedHandle c = allocator.Allocate();
    allocator.Free(b);
    const VersionedHandle d = allocator.Allocate();
    EXPECT_EQ(2u, VersionedHandleAllocator::GetIndex(d));
    EXPECT_EQ(2u, VersionedHandleAllocator::GetVersion(d));
    EXPECT_TRUE(allocator.IsValid(a));
    EXPECT_TRUE(allocator.IsValid(c));
    EXPECT_EQ(4u, allocator.GetSlotCount());
    // Slots 0 to 3 exist and none is free, so the next index equals the old slot count.
    EXPECT_EQ(4u, allocator.AllocateIndex()); // no free slot left: a new one
}

TEST(VersionedHandle, VersionWrapsAfter256GenerationsOfOneSlot)
{
    VersionedHandleAllocator allocator(kMemDefault);
    const VersionedHandle oldest = allocator.Allocate(); // version 1
    allocator.Free(oldest);
    VersionedHandle handle = 0;
    // These 255 rounds take the slot through versions 2 to 255 and then 0, because 256 does not
    // fit in 8 bits.
    for (int generation = 2; generation <= 256; ++generation)
    {
        handle = allocator.Allocate();
        EXPECT_FALSE(allocator.IsValid(oldest)) << generation;
        allocator.Free(handle);
    }
    EXPECT_EQ(0x00000001u, handle); // generation 256 is version 0
    // The next version is 1 again, so a handle kept for 256 generations equals the live one and
    // passes as valid.
    const VersionedHandle wrapped = allocator.Allocate();
    EXPECT_EQ(oldest, wrapped);
    EXPECT_TRUE(allocator.IsValid(oldest));
}

TEST(VersionedHandle, DoubleAndStaleFreesAreRefusedWithoutCorruptingTheFreeList)
{
    VersionedHandleAllocator allocator(kMemDefault);
    const VersionedHandle a = allocator.Allocate();
    const VersionedHandle b = allocator.Allocate();
    allocator.Free(a);
    allocator.Free(a);           // second free of the same handle
    allocator.FreeIndex(1);      // the slot is already free
    allocator.FreeIndex(0);      // the reserved slot
    allocator.FreeIndex(99);     // no such slot
    allocator.Free(0x05000002u); // right slot, wrong version
    EXPECT_TRUE(allocator.IsValid(b));

    // Had a second free gone through, both allocations would get slot 1.
    const VersionedHandle c = allocator.Allocate();
    // Slot 1 was listed once and went to c, so d needs a new slot, 3.
    const VersionedHandle d = allocator.Allocate();
    EXPECT_NE(VersionedHandleAllocator::GetIndex(c), VersionedHandleAllocator::GetIndex(d));
    EXPECT_NE(VersionedHandleAllocator::GetIndex(d), VersionedHandleAllocator::GetIndex(b));
}

TEST(VersionedHandle, FreeAllReleasesEverySlotHighestFirst)
{
    VersionedHandleAllocator allocator(kMemDefault);
    std::vector<VersionedHandle> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(allocator.Allocate());
    allocator.Free(handles[1]);
    allocator.FreeAll();
    for (VersionedHandle h : handles)
        EXPECT_FALSE(allocator.IsValid(h));

    // Every slot comes back exactly once, the highest first, before any new slot is made.
    std::vector<uint32_t> order;
    for (int i = 0; i < 5; ++i)
        order.push_back(allocator.AllocateIndex());
    // Slot 2 was freed earlier and lies at the bottom of the list; FreeAll put 1, 3, 4 and 5 on
    // top in that order, so they come off reversed.
    EXPECT_EQ((std::vector<uint32_t>{5, 4, 3, 1, 2}), order);
    EXPECT_EQ(6u, allocator.GetSlotCount());
    EXPECT_EQ(6u, allocator.AllocateIndex());
}

TEST(VersionedHandle, RunningOutOfSlotsFailsWithTheInvalidHandle)
{
    VersionedHandleAllocator allocator(kMemTempJobAlloc);
    // ASSERT stops at the first wrong index, where EXPECT could report millions of failures.
    for (uint32_t i = 1; i <= VersionedHandleAllocator::kMaxSlotIndex; ++i)
        ASSERT_EQ(i, allocator.AllocateIndex());
    EXPECT_EQ(VersionedHandleAllocator::kInvalidHandle, allocator.Allocate());
    // Version 1 of slot 0xFFFFFE: a slot taken by bare index also has a valid handle, made of its
    // version and index.
    EXPECT_TRUE(allocator.IsValid(0x01FFFFFEu));

    allocator.FreeIndex(77);
    // Running out is not final: one freed slot serves the next request. 77 is 0x4D, now at version
    // 2.
    EXPECT_EQ(0x0200004Du, allocator.Allocate());
}

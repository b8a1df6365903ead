// The texture-ID map: replacement, tombstone reuse, growth past half full and shrinking after
// removals.
#include <gtest/gtest.h>
#include <cstdint>
#include "Runtime/GfxDevice/TextureIdMap.h"

namespace
{
// Makes recognisable fake pointers. The map stores them without following them; zero is avoided
// because a null result means absent.
void* Native(uintptr_t value) { return reinterpret_cast<void*>(value); }

TEST(TextureIdMap, UpdateInsertsOrReplacesAndRemoveForgets)
{
    TextureIdHashMap map;
    map.Update(11, Native(1));
    map.Update(11, Native(2));
    EXPECT_EQ(map.Find(11), Native(2));
    EXPECT_EQ(map.GetElementCount(), 1u);
    map.Remove(11);
    EXPECT_EQ(map.Find(11), nullptr);
    map.Remove(12); // absent: nothing happens
    EXPECT_EQ(map.GetElementCount(), 0u);
}

TEST(TextureIdMap, ReinsertingARemovedKeyReusesItsTombstone)
{
    TextureIdHashMap map;
    map.Update(42, Native(1));
    map.Remove(42);
    EXPECT_EQ(map.GetTombstoneCount(), 1u);
    // The probe for 42 starts at the same bucket as before and meets the tombstone there, so the
    // count of tombstones falls back to zero.
    map.Update(42, Native(3));
    EXPECT_EQ(map.GetTombstoneCount(), 0u);
    EXPECT_EQ(map.GetElementCount(), 1u);
    EXPECT_EQ(map.Find(42), Native(3));
}

TEST(TextureIdMap, GrowsPastHalfFullAndShrinksAfterMassRemoval)
{
    TextureIdHashMap map;
    EXPECT_EQ(map.GetBucketCount(), 32u);
    for (uint32_t id = 11; id < 1011; ++id)
        map.Update(id, Native(id));
    // A table of 1024 takes 512 entries; the 513th insert doubles it to 2048, which has room for
    // 1024 and so holds all 1000.
    EXPECT_EQ(map.GetBucketCount(), 2048u);
    for (uint32_t id = 11; id < 1011; ++id)
        EXPECT_EQ(map.Find(id), Native(id));
    for (uint32_t id = 11; id < 1011; ++id)
        map.Remove(id);
    EXPECT_EQ(map.GetBucketCount(), 2048u) << "shrinking waits for the next insert";
    // With no elements left, the pending shrink halves 2048 down to 64 and stops there. The
    // rebuild also drops the tombstones.
    map.Update(5000, Native(5));
    EXPECT_LE(map.GetBucketCount(), 64u);
    EXPECT_EQ(map.GetTombstoneCount(), 0u);
    EXPECT_EQ(map.Find(5000), Native(5));
}

TEST(TextureIdMap, ChurnOfInsertsAndRemovesNeverFillsTheTableWithTombstones)
{
    // Every remove leaves a tombstone; were they not counted, a long churn would leave no empty
    // bucket to end a probe.
    TextureIdHashMap map;
    // At most one element is live, so the table stays at 32 buckets; an insert that finds 16
    // tombstones rebuilds it and starts again from none.
    for (uint32_t id = 100; id < 20100; ++id)
    {
        map.Update(id, Native(id));
        map.Remove(id);
    }
    EXPECT_EQ(map.Find(99), nullptr);
    EXPECT_EQ(map.GetElementCount(), 0u);
    EXPECT_LT(map.GetTombstoneCount(), map.GetBucketCount() / 2);
}

TEST(TextureIdMap, GlobalMapServesTheDevice)
{
    // Works without a call to Initialize, since Update creates the map on demand. The map outlives
    // the test, so the key is removed again.
    TextureIdMap::Update(77, Native(9));
    EXPECT_EQ(FindTextureIdInMap(77), Native(9));
    TextureIdMap::Remove(77);
    EXPECT_EQ(FindTextureIdInMap(77), nullptr);
}
}

/*
 * Checks the helpers that make room in a dense_hash_map and empty it, and the hash for consecutive
 * keys used with it. CountedTable pairs a table with a count of its erasures, which the helpers
 * read and set back to 0. The tests compare bucket counts before and after to tell whether deleted
 * buckets were reused or the table grew.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sparsehash/dense_hash_map>
#include "Runtime/Foundation/Containers/DenseHashMapRoom.h"
#include "Runtime/Foundation/Hash/ConsecutiveKeyHash.h"

namespace
{
struct ConsecutiveKeys
{
    // The cast keeps a negative key within 32 bits instead of sign-extending it to 64.
    size_t operator()(int32_t key) const { return HashConsecutiveKeys(uint32_t(key)); }
};
typedef google::dense_hash_map<int32_t, int32_t, ConsecutiveKeys> Table;

// A table as the loaders keep theirs: never shrinking, its erasures counted.
struct CountedTable
{
    Table table;
    // Erasures since the deleted buckets were last cleared out; it has to follow every erase on
    // the table.
    size_t erased = 0;

    CountedTable()
    {
        // dense_hash_map needs the empty key before the first insertion and the deleted key before
        // the first erasure. Neither may be stored as an entry, so the tests use keys from 0 up.
        table.set_empty_key(-1);
        table.set_deleted_key(-2);
        // A shrink factor of 0 turns shrinking off; the table may fill to half before it grows.
        table.set_resizing_parameters(0.0f, 0.5f);
    }
    void Fill(int32_t first, int32_t count)
    {
        for (int32_t key = first; key < first + count; key++)
        {
            // Room is made before each insertion, so that the helper, not the insertion itself,
            // decides between clearing out and growing.
            ReserveDenseHashMap(table, erased, 1);
            table.insert(std::make_pair(key, key * 3));
        }
    }
    void Erase(int32_t first, int32_t end, int32_t step)
    {
        // erase returns 1 for a key it found and 0 otherwise, so missing keys do not raise the
        // count.
        for (int32_t key = first; key < end; key += step)
            erased += table.erase(key);
    }
};
} // namespace

TEST(DenseHashMapRoom, FillingAndEmptyingOverAndOverKeepsTheTableItsSize)
{
    // Left to the library, the deleted buckets of the emptied rounds make it double the table
    // again and again.
    CountedTable counted;
    counted.Fill(0, 1000);
    const size_t buckets = counted.table.bucket_count();
    for (int round = 1; round <= 20; round++)
    {
        // Round 1 removes keys 0 to 999 and adds 1000 to 1999; after round 20 the live keys are
        // 20000 to 20999.
        counted.Erase((round - 1) * 1000, round * 1000, 1);
        counted.Fill(round * 1000, 1000);
        ASSERT_EQ(1000u, counted.table.size()) << "round " << round;
        EXPECT_EQ(buckets, counted.table.bucket_count()) << "round " << round;
    }
    for (int32_t key = 20000; key < 21000; key++)
    {
        Table::const_iterator found = counted.table.find(key);
        ASSERT_NE(counted.table.end(), found) << key;
        EXPECT_EQ(key * 3, found->second);
    }
}

TEST(DenseHashMapRoom, ClearingOutDeletedBucketsKeepsEveryLiveEntry)
{
    CountedTable counted;
    counted.Fill(0, 1000);
    const size_t buckets = counted.table.bucket_count();
    // Every other entry goes; the new ones then need the deleted buckets' room.
    counted.Erase(0, 1000, 2);
    // With 500 entries live, 500 more make 1000 again, which the same buckets held before.
    // Counting the 500 deleted buckets as well would make it 1500.
    ReserveDenseHashMap(counted.table, counted.erased, 500);
    EXPECT_EQ(0u, counted.erased);
    counted.Fill(5000, 500);
    EXPECT_EQ(buckets, counted.table.bucket_count());
    ASSERT_EQ(1000u, counted.table.size());
    for (int32_t key = 1; key < 1000; key += 2)
        EXPECT_EQ(key * 3, counted.table[key]) << key;
    for (int32_t key = 0; key < 1000; key += 2)
        EXPECT_EQ(counted.table.end(), counted.table.find(key)) << key;
}

TEST(DenseHashMapRoom, GrowsWhenTheLiveEntriesNeedTheRoomAndClearingKeepsTheBuckets)
{
    CountedTable counted;
    Table& table = counted.table;
    counted.Fill(0, 100);
    const size_t small = table.bucket_count();
    ReserveDenseHashMap(table, counted.erased, 10000);
    // The 100 live entries and the 10000 requested must fit under the load limit: at 0.5, 16384
    // buckets hold only 8192, so 32768 are needed.
    EXPECT_GE(size_t(float(table.bucket_count()) * table.max_load_factor()), 10100u);
    EXPECT_GT(table.bucket_count(), small);
    EXPECT_EQ(100u, table.size());

    const size_t grown = table.bucket_count();
    // One erasure makes the count nonzero, so the reset by the clearing can be seen.
    counted.Erase(5, 6, 1);
    ClearDenseHashMap(table, counted.erased);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(0u, counted.erased);
    EXPECT_EQ(grown, table.bucket_count());
}

TEST(ConsecutiveKeyHash, KeepsRunsOfEightTogetherAndSpreadsTheRuns)
{
    const size_t mask = (size_t(1) << 16) - 1;
    std::set<size_t> groupBuckets;
    for (uint64_t group = 0; group < 4096; group++)
    {
        const size_t first = HashConsecutiveKeys(group * 8) & mask;
        EXPECT_EQ(0u, first & 7) << group;
        for (uint64_t i = 1; i < 8; i++)
            EXPECT_EQ(first + i, HashConsecutiveKeys(group * 8 + i) & mask) << group;
        groupBuckets.insert(first);
    }
    // 4,096 runs over 8,192 slots of eight land about as randomly placed ones would (about
    // 3,220 distinct slots), not stacked on a few.
    EXPECT_GT(groupBuckets.size(), 3000u);
    // A hash that returned the key itself would pass all the checks above, with 4096 distinct
    // slots; this one rules out runs laid end to end.
    EXPECT_NE(HashConsecutiveKeys(8) & mask, (HashConsecutiveKeys(0) & mask) + 8);
}

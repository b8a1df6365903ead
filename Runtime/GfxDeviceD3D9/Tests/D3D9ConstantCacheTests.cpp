/*
 * Checks which register ranges the constant cache passes to its flush callback after a series of
 * writes. The tests queue values with Set, flush into a list and compare the ranges, so a flush
 * also sets the starting state for the writes that follow it.
 */
#include "Runtime/GfxDeviceD3D9/D3D9ConstantCache.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Sent
{
    int first, count;
    float firstValue;
};

std::vector<Sent> FlushAll(D3D9ConstantCache& cache)
{
    std::vector<Sent> sent;
    // Only the first float of a range is kept, enough to tell kOne from kTwo.
    cache.Flush([&](int first, const float* values, int count) { sent.push_back(Sent{first, count, values[0]}); });
    return sent;
}

const float kOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kTwo[4] = {2.0f, 2.0f, 2.0f, 2.0f};
}

TEST(D3D9ConstantCache, UnchangedRegistersAreNotSentAgain)
{
    D3D9ConstantCache cache;
    ASSERT_TRUE(cache.Set(7, kOne, 1));
    ASSERT_EQ(1u, FlushAll(cache).size());
    cache.Set(7, kOne, 1);
    EXPECT_TRUE(FlushAll(cache).empty()) << "the API holds the value already";
    cache.Set(7, kTwo, 1);
    const std::vector<Sent> changed = FlushAll(cache);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(2.0f, changed[0].firstValue);
    // Register 7 already holds kTwo, so only the invalidation can cause the next send.
    cache.Invalidate();
    cache.Set(7, kTwo, 1);
    EXPECT_EQ(1u, FlushAll(cache).size()) << "after invalidation the API's value is unknown";
}

TEST(D3D9ConstantCache, ConsecutiveWritesMergeIntoOneRange)
{
    D3D9ConstantCache cache;
    cache.Set(4, kOne, 1);
    cache.Set(5, kTwo, 1);
    cache.Set(9, kOne, 1);
    // Registers 4 and 5 merge into one range of two; 9 stays alone because 6 to 8 were not
    // written.
    cache.Set(4, kTwo, 1); // already queued: only its value changes
    const std::vector<Sent> sent = FlushAll(cache);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(4, sent[0].first);
    EXPECT_EQ(2, sent[0].count);
    EXPECT_EQ(2.0f, sent[0].firstValue) << "the latest value of a queued register is sent";
    EXPECT_EQ(9, sent[1].first);
    EXPECT_EQ(1, sent[1].count);
}

TEST(D3D9ConstantCache, WritesPastTheLastRegisterAreRefused)
{
    D3D9ConstantCache cache;
    const float matrix[16] = {};
    // 252 + 4 = 256 just fits, while 253 + 4 = 257 is one register too many.
    EXPECT_TRUE(cache.Set(252, matrix, 4));
    EXPECT_FALSE(cache.Set(253, matrix, 4));
    EXPECT_FALSE(cache.Set(-1, kOne, 1));
    EXPECT_FALSE(cache.Set(0, kOne, 0));
    const std::vector<Sent> sent = FlushAll(cache);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(252, sent[0].first);
}

// The forward loop's radix sort of (object, pass) items against a stable comparison sort by
// (high, low): keys whose differing bits fit in one word (sorted by narrowed keys), keys that
// differ in more bits than a word holds, and keys that differ nowhere or only in the extreme bits.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/RenderLoops/ForwardPassSorting.h"

namespace
{
using ForwardLoopImpl::PassSortItem;
using ForwardLoopImpl::PassSortKey;

struct KeyShape
{
    const char* name;
    uint64_t highMask; // the bits of the high word that vary (the rest as in highBase)
    uint64_t lowMask;
    uint64_t highBase;
    uint64_t lowBase;
    size_t count;
};

void PrintTo(const KeyShape& shape, std::ostream* out) { *out << shape.name; }

std::vector<PassSortItem> MakeItems(const KeyShape& shape, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::vector<PassSortItem> items(shape.count);
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Few distinct values per word, so that equal keys meet and their order is checked.
        const uint64_t pick = random() % 7;
        items[i].high = (shape.highBase & ~shape.highMask) | (random() * pick & shape.highMask);
        items[i].low = (shape.lowBase & ~shape.lowMask) | ((random() % 5) * 0x9E3779B97F4A7C15ull & shape.lowMask);
        items[i].entry = uint32_t(i);
    }
    return items;
}

class ForwardPassSortingTest : public ::testing::TestWithParam<KeyShape>
{
};

TEST_P(ForwardPassSortingTest, OrdersAsAStableSortByHighThenLow)
{
    const KeyShape& shape = GetParam();
    std::vector<PassSortItem> scratch;
    std::vector<PassSortKey> keys;
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        std::vector<PassSortItem> items = MakeItems(shape, seed);
        std::vector<PassSortItem> expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](const PassSortItem& a, const PassSortItem& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        ForwardLoopImpl::RadixSortPassItems(items, scratch, keys);
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            ASSERT_EQ(items[i].entry, expected[i].entry) << "position " << i << ", seed " << seed;
            ASSERT_EQ(items[i].high, expected[i].high);
            ASSERT_EQ(items[i].low, expected[i].low);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    KeyShapes, ForwardPassSortingTest,
    ::testing::Values(
        // Opaque runs: first-pass bit and state rank in the high word, the distance in the low
        // word's top half (64 differing bits in all), and a narrower pair.
        KeyShape{"StatesThenDistance", 0x000000008000000Full, 0xFFFFFFFF00000000ull, 0x0000000100000000ull, 0, 500},
        KeyShape{"NarrowSpans", 0x0000000000000F00ull, 0x00000000FFFF0000ull, 0x0000000100000000ull, 0xFF, 400},
        KeyShape{"DistanceOnly", 0, 0xFFFFFFFF00000000ull, 0x0000000300000002ull, 0xFFFF, 300},
        KeyShape{"WholeLowWord", 0, ~uint64_t(0), 0x42, 0, 300},
        KeyShape{"HighWordOnly", 0xFFFFFFFFFFFFFFFFull, 0, 0, 0x1234, 300},
        // More differing bits than one word holds.
        KeyShape{"WiderThanAWord", 0xFFFFFFFF00000001ull, 0xFFFFFFFF00000001ull, 0, 0, 500},
        KeyShape{"ExtremeBits", 0x8000000000000001ull, 0x8000000000000001ull, 0, 0, 200},
        KeyShape{"AllEqual", 0, 0, 0x77, 0x99, 50}, KeyShape{"Single", ~uint64_t(0), ~uint64_t(0), 0, 0, 1}),
    [](const ::testing::TestParamInfo<KeyShape>& info) { return std::string(info.param.name); });
} // namespace

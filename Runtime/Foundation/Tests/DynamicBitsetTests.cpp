/*
 * Applies the same changes to a dynamic_bitset and to a std::vector<bool>, then compares size,
 * block count, each bit and the number of set bits, so the vector supplies the expected result.
 * The resize and range tests end each step in that shared comparison, while the other two assert
 * on block pointers, block values and counts directly. Blocks are taken to be 32 bits wide
 * throughout.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_bitset.h"

namespace
{
// Compares with a plain model and checks that the bits past the size are clear.
void ExpectMatches(const std::vector<bool>& model, const dynamic_bitset& bits, const char* context)
{
    // The loop below indexes both containers by the model's size, so a size mismatch has to leave
    // the helper here. ASSERT_EQ returns from this function only; the calling test carries on.
    ASSERT_EQ(model.size(), bits.size()) << context;
    ASSERT_EQ((model.size() + 31) / 32, bits.num_blocks()) << context;
    size_t set = 0;
    for (size_t i = 0; i < model.size(); ++i)
    {
        EXPECT_EQ(model[i], bits.test(i)) << context << " bit " << i;
        set += model[i];
    }
    EXPECT_EQ(set, bits.count()) << context;
    if (model.size() % 32 != 0)
    {
        // With 37 bits the last block uses 37 % 32 = 5 of them, so shifting it right by 5 must
        // leave zero. The guard skips a full last block and also size 0, where num_blocks() - 1
        // would wrap.
        EXPECT_EQ(0u, bits.blocks()[bits.num_blocks() - 1] >> (model.size() % 32)) << context;
    }
}
}

TEST(DynamicBitset, ResizeKeepsOldBitsAndGivesNewBitsTheValue)
{
    struct Step
    {
        size_t bits;
        bool value;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"5 to 40 with ones, then 3", {{5, false}, {40, true}, {3, false}}},
        {"grow within a word", {{3, true}, {17, false}, {31, true}}},
        {"word boundaries", {{32, true}, {64, false}, {65, true}, {33, false}}},
        {"to zero and back", {{40, true}, {0, false}, {9, true}}},
    };
    for (const Case& c : cases)
    {
        dynamic_bitset bits;
        std::vector<bool> model;
        for (const Step& step : c.steps)
        {
            // A recognisable pattern in the bits that survive.
            for (size_t i = 0; i < model.size(); i += 3)
            {
                model[i] = !model[i];
                bits.flip(i);
            }
            // Growing from 5 to 40 with ones has to fill bits 5 to 31 of the existing block as
            // well as bits 32 to 39 of the new one.
            bits.resize(step.bits, step.value);
            model.resize(step.bits, step.value);
            ExpectMatches(model, bits, c.name);
        }
    }
}

TEST(DynamicBitset, ResizeToTheSameSizeOrZeroTouchesNoWords)
{
    dynamic_bitset bits(40, true);
    const uint32_t* blocks = bits.blocks();
    bits.resize(40, false); // the same size does nothing, even with another value
    EXPECT_EQ(blocks, bits.blocks());
    EXPECT_EQ(40u, bits.count());
    bits.resize(0);
    EXPECT_EQ(nullptr, bits.blocks());
    EXPECT_EQ(0u, bits.num_blocks());
}

TEST(DynamicBitset, WholeSetOperationsRespectTheSize)
{
    dynamic_bitset bits(37, false);
    bits.set_all();
    EXPECT_EQ(37u, bits.count());
    // 37 bits leave 5 for the second block, hence 0x1F even after set_all.
    EXPECT_EQ(0x1Fu, bits.blocks()[1]);
    bits.reset(36);
    bits.set(0, false);
    EXPECT_EQ(35u, bits.count());

    dynamic_bitset copy(bits);
    EXPECT_TRUE(copy == bits);
    copy.flip(10);
    EXPECT_TRUE(copy != bits);
    dynamic_bitset moved(std::move(copy));
    EXPECT_EQ(37u, moved.size());
    EXPECT_TRUE(copy.empty());

    bits.reset_all();
    EXPECT_TRUE(bits.none());
    EXPECT_TRUE(moved.any());
}

TEST(DynamicBitset, RangesSetAndFlipExactlyTheirBits)
{
    const struct
    {
        // Ranges are half-open: {5, 5} changes nothing, {31, 33} touches one bit on each side of a
        // block boundary, and {64, 100} ends in the partly used last block.
        size_t first, last;
    } ranges[] = {{0, 0}, {5, 5}, {3, 9}, {0, 32}, {31, 33}, {30, 64}, {32, 64}, {1, 99}, {64, 100}, {99, 100}};
    for (const auto& range : ranges)
    {
        // Over a pattern, so that bits outside the range show any stray write.
        dynamic_bitset setBits(100, false), flipBits(100, false);
        std::vector<bool> setModel(100), flipModel(100);
        for (size_t i = 0; i < 100; i += 3)
        {
            setBits.set(i);
            flipBits.set(i);
            setModel[i] = flipModel[i] = true;
        }
        setBits.set_range(range.first, range.last);
        flipBits.flip_range(range.first, range.last);
        for (size_t i = range.first; i < range.last; ++i)
        {
            setModel[i] = true;
            flipModel[i] = !flipModel[i];
        }
        const std::string context = std::to_string(range.first) + ".." + std::to_string(range.last);
        ExpectMatches(setModel, setBits, context.c_str());
        ExpectMatches(flipModel, flipBits, context.c_str());
    }
}

// The stored form of a value array (a controller's default parameter values): both byte orders,
// the padding after the booleans, and reading through the type tree.
#include <gtest/gtest.h>
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
// Three booleans, an integer, two floats and a position; no rotations or scales.
ValueArray* MakeDefaults(AnimationMemoryList& memory)
{
    ValueArray* values = AnimationMemoryListNew<ValueArray>(memory);
    bool* bools = AnimationMemoryListNew<bool>(memory, 3);
    bools[0] = true;
    bools[2] = true;
    values->m_BoolValues.count = 3;
    values->m_BoolValues.data.Set(bools);
    int32_t* ints = AnimationMemoryListNew<int32_t>(memory, 1);
    ints[0] = -42;
    values->m_IntValues.count = 1;
    values->m_IntValues.data.Set(ints);
    float* floats = AnimationMemoryListNew<float>(memory, 2);
    floats[0] = 0.25f;
    floats[1] = -8.5f;
    values->m_FloatValues.count = 2;
    values->m_FloatValues.data.Set(floats);
    float4* positions = AnimationMemoryListNew<float4>(memory, 1);
    positions[0] = {1, 2, 3, 0};
    values->m_PositionValues.count = 1;
    values->m_PositionValues.data.Set(positions);
    return values;
}

void ExpectDefaults(const ValueArray& values)
{
    ASSERT_EQ(values.m_BoolValues.count, 3u);
    EXPECT_TRUE(values.m_BoolValues[0]);
    EXPECT_FALSE(values.m_BoolValues[1]);
    EXPECT_TRUE(values.m_BoolValues[2]);
    ASSERT_EQ(values.m_IntValues.count, 1u);
    EXPECT_EQ(values.m_IntValues[0], -42);
    ASSERT_EQ(values.m_FloatValues.count, 2u);
    EXPECT_EQ(values.m_FloatValues[1], -8.5f);
    ASSERT_EQ(values.m_PositionValues.count, 1u);
    EXPECT_EQ(values.m_PositionValues[0].z, 3.0f);
    EXPECT_EQ(values.m_QuaternionValues.count, 0u);
    EXPECT_TRUE(values.m_QuaternionValues.data.IsNull());
    EXPECT_TRUE(values.m_ScaleValues.data.IsNull());
}

template<bool kSwap> void ExpectRoundTrip()
{
    AnimationMemoryList source;
    const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<kSwap>(*MakeDefaults(source));
    // Count and three booleans padded to 8, count and integer, count and two floats, count and
    // a position, two empty counts.
    EXPECT_EQ(bytes.size(), 8u + 8u + 12u + 20u + 8u);
    AnimationMemoryList memory;
    ValueArray read;
    BlobTransferTest::Read<kSwap>(bytes, read, memory);
    ExpectDefaults(read);
}
} // namespace

TEST(ValueArrayTransfer, RoundTripsInBothByteOrders)
{
    ExpectRoundTrip<false>();
    ExpectRoundTrip<true>();
}

TEST(ValueArrayTransfer, ReadsThroughItsTypeTree)
{
    AnimationMemoryList source;
    AnimationMemoryList memory;
    ValueArray read;
    BlobTransferTest::ReadThroughTypeTree(*MakeDefaults(source), read, memory);
    ExpectDefaults(read);
}

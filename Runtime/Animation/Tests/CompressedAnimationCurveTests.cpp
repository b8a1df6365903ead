// Compressed rotation curves: the stored items of small curves, round trips within the quantisation
// steps, the slope layouts, hostile counts, and the stored form in both byte orders.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

namespace
{
typedef KeyframeTpl<Quaternionf> QKey;

// Gives the record the same path and two different wrap modes in each test, so that pre and post
// infinity swapped with each other would show up after expansion.
QuaternionCurve RotationCurve(const std::vector<QKey>& keys)
{
    QuaternionCurve record;
    record.path = "Arm/Hand";
    record.curve.Assign(keys.data(), keys.data() + keys.size());
    record.curve.SetPreInfinityInternal(kCurveWrapPingPong);
    record.curve.SetPostInfinityInternal(kCurveWrapLoop);
    return record;
}

// The input must not be all zeros, since the components are divided by their length. Callers need
// unit quaternions because the stored form drops the largest component and rebuilds it from the
// other three.
Quaternionf Normalized(float x, float y, float z, float w)
{
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    return Quaternionf(x / length, y / length, z / length, w / length);
}

// The buffer is sized from the stored item count before unpacking. The check is an EXPECT because
// an ASSERT cannot be used in a function that returns a value.
std::vector<uint32_t> TimeItems(const CompressedAnimationCurve& compressed)
{
    std::vector<uint32_t> items(compressed.m_Times.bits.numItems);
    EXPECT_TRUE(compressed.m_Times.bits.UnpackInts(items.data()));
    return items;
}

// Each item is the step from the previous key in hundredths of a second, so 0, 0.5 and 1.25 become
// 0, 50 and 125 and are stored as 0, 50 and 75. The largest step sets the width: 75 needs 7 bits.
// A curve starting at -0.5 comes back starting at 0 with its spacing kept.
TEST(CompressedAnimationCurve, TimesAreDeltaCodedHundredthsTruncated)
{
    const Quaternionf q;
    const struct
    {
        const char* name;
        std::vector<float> times;
        std::vector<uint32_t> items;
        int bitSize;
        std::vector<float> expanded;
    } cases[] = {
        {"steps", {0.0f, 0.5f, 1.25f}, {0, 50, 75}, 7, {0.0f, 0.5f, 1.25f}},
        {"truncation", {0.019f}, {1}, 1, {0.01f}},
        {"single key at 0", {0.0f}, {0}, 0, {0.0f}},
        {"negative keys shift to 0", {-0.5f, 0.5f}, {0, 100}, 7, {0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        std::vector<QKey> keys;
        for (float t : c.times)
            keys.push_back(QKey(t, q));
        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(RotationCurve(keys));
        EXPECT_EQ(TimeItems(compressed), c.items) << c.name;
        EXPECT_EQ(compressed.m_Times.bits.bitSize, c.bitSize) << c.name;
        // With a width of 0 bits the item count alone says how many zeros to expand, so no bytes
        // are stored.
        if (c.bitSize == 0)
            EXPECT_TRUE(compressed.m_Times.bits.data.empty()) << c.name;
        QuaternionCurve expanded;
        ASSERT_TRUE(compressed.DecompressQuatCurve(expanded)) << c.name;
        ASSERT_EQ(expanded.curve.GetKeyCount(), int(c.expanded.size())) << c.name;
        for (size_t i = 0; i < c.expanded.size(); ++i)
            EXPECT_FLOAT_EQ(expanded.curve.GetKey(int(i)).time, c.expanded[i]) << c.name;
        EXPECT_EQ(expanded.path, "Arm/Hand");
        EXPECT_EQ(expanded.curve.GetPreInfinityInternal(), kCurveWrapPingPong);
        EXPECT_EQ(expanded.curve.GetPostInfinityInternal(), kCurveWrapLoop);
    }
}

TEST(CompressedAnimationCurve, RotationsAndSlopesComeBackWithinTheirSteps)
{
    std::vector<QKey> keys;
    for (int i = 0; i < 12; ++i)
    {
        // The angle moves the largest component around: it is w for key 0, x for key 2 and y for
        // key 7, so several headers are exercised, with both signs of w.
        const float a = float(i) * 0.7f;
        const Quaternionf value = Normalized(std::sin(a), std::cos(a * 1.3f), -0.4f, std::cos(a) * 2.0f);
        // The z slope runs down to -11 while the others stay within -1 to 1. All components share
        // one range, here a span of 12, which makes a step about 0.19.
        const Quaternionf slope(std::sin(a * 2.0f), 0.5f, -float(i), 1.0f);
        keys.push_back(QKey(float(i) * 0.1f, value, slope, slope));
    }
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(RotationCurve(keys));
    // In and out slopes are equal in every key, so one set of four components per key is enough;
    // each rotation takes 4 bytes.
    EXPECT_EQ(compressed.m_Slopes.bits.numItems, 12u * 4u);
    EXPECT_EQ(compressed.m_Values.bits.data.size(), 12u * 4u);
    QuaternionCurve expanded;
    ASSERT_TRUE(compressed.DecompressQuatCurve(expanded));
    const float slopeStep = compressed.m_Slopes.bits.range / 63.0f;
    for (int i = 0; i < 12; ++i)
    {
        // Components are compared directly, so a rotation returned with all signs flipped would
        // fail even though it turns the same way.
        const QKey& before = keys[size_t(i)];
        const QKey& after = expanded.curve.GetKey(i);
        for (int c = 0; c < 4; ++c)
        {
            // 9 bits for one component: a step of 2/511; the largest is rebuilt from the others.
            EXPECT_NEAR(CurveComponents(after.value)[c], CurveComponents(before.value)[c], 0.006f) << i << c;
            // Rounding to the nearest step is off by at most half a step; the extra 0.01 leaves
            // room for float error.
            EXPECT_NEAR(CurveComponents(after.inSlope)[c], CurveComponents(before.inSlope)[c], slopeStep * 0.51f);
            EXPECT_EQ(CurveComponents(after.outSlope)[c], CurveComponents(after.inSlope)[c]);
        }
    }
    // One differing out-slope component doubles the slope items and keeps them apart.
    keys[3].outSlope.z = 4.0f;
    // The same object is compressed again, so nothing of the earlier 48 slope items may remain.
    compressed.CompressQuatCurve(RotationCurve(keys));
    EXPECT_EQ(compressed.m_Slopes.bits.numItems, 12u * 8u);
    ASSERT_TRUE(compressed.DecompressQuatCurve(expanded));
    EXPECT_NEAR(expanded.curve.GetKey(3).outSlope.z, 4.0f, compressed.m_Slopes.bits.range / 63.0f);
    EXPECT_NEAR(expanded.curve.GetKey(3).inSlope.z, -3.0f, compressed.m_Slopes.bits.range / 63.0f);
}

TEST(CompressedAnimationCurve, IdentityAndEqualSlopesStoreTheirExactItems)
{
    const Quaternionf slope(0.25f, 0.25f, 0.25f, 0.25f);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(RotationCurve({QKey(0.0f, Quaternionf(), slope, slope)}));
    // Header 3 (w largest, positive), then 255 in 9 bits and 511, 511 in 10 bits.
    const uint32_t word = uint32_t(compressed.m_Values.bits.data[0]) | uint32_t(compressed.m_Values.bits.data[1]) << 8 |
                          uint32_t(compressed.m_Values.bits.data[2]) << 16 |
                          uint32_t(compressed.m_Values.bits.data[3]) << 24;
    // The word is 3 + 9 + 10 + 10 bits, hence the shifts 3, 12 and 22. Zero lies in the middle of
    // -1 to 1: half of 511 is 255.5 and half of 1023 is 511.5, both truncated.
    EXPECT_EQ(word & 7u, 3u);
    EXPECT_EQ((word >> 3) & 511u, 255u);
    EXPECT_EQ((word >> 12) & 1023u, 511u);
    EXPECT_EQ((word >> 22) & 1023u, 511u);
    // Equal slopes have no range to divide, so they take no bits and come back exactly.
    EXPECT_EQ(compressed.m_Slopes.bits.bitSize, 0);
    QuaternionCurve expanded;
    ASSERT_TRUE(compressed.DecompressQuatCurve(expanded));
    // Item 255 expands to about -0.002 and item 511 of 1023 to about -0.001, so the rebuilt w
    // falls short of 1 by only about 3e-6.
    EXPECT_NEAR(expanded.curve.GetKey(0).value.w, 1.0f, 1e-5f);
    EXPECT_NEAR(expanded.curve.GetKey(0).value.x, 0.0f, 0.004f);
    EXPECT_EQ(expanded.curve.GetKey(0).outSlope.y, 0.25f);
}

TEST(CompressedAnimationCurve, DisagreeingCountsExpandToNoKeys)
{
    CompressedAnimationCurve good;
    good.CompressQuatCurve(RotationCurve({QKey(0.0f, Quaternionf()), QKey(1.0f, Quaternionf())}));
    // The valid record has 2 times, 2 values, 8 slopes and 8 value bytes. The last case has counts
    // that agree with each other, 800 being 4 slopes for each of 200 keys, and only the byte sizes
    // give it away.
    const struct
    {
        const char* name;
        uint32_t times;
        uint32_t values;
        uint32_t slopes;
        size_t valueBytes;
    } cases[] = {
        {"more times than values", 3, 2, 8, 8},
        {"slopes for another key count", 2, 2, 12, 8},
        {"value bytes missing", 2, 2, 8, 5},
        {"times past their bytes", 200, 200, 800, 8},
    };
    for (const auto& c : cases)
    {
        CompressedAnimationCurve hostile = good;
        hostile.m_Times.bits.numItems = c.times;
        hostile.m_Values.bits.numItems = c.values;
        hostile.m_Slopes.bits.numItems = c.slopes;
        hostile.m_Values.bits.data.resize(c.valueBytes);
        // Starts with one key, so a count of 0 afterwards proves that a failed expansion clears
        // the curve.
        QuaternionCurve expanded = RotationCurve({QKey(5.0f, Quaternionf())});
        EXPECT_FALSE(hostile.DecompressQuatCurve(expanded)) << c.name;
        EXPECT_EQ(expanded.curve.GetKeyCount(), 0) << c.name;
    }
}

// The same byte order is used for writing and reading, and the expected size holds for both.
template<bool kSwap> void ExpectCompressedFormRoundTrips()
{
    CompressedAnimationCurve compressed;
    const Quaternionf slope(0.5f, -0.5f, 0.0f, 1.0f);
    compressed.CompressQuatCurve(RotationCurve(
        {QKey(0.0f, Normalized(1, 2, 3, 4), slope, slope), QKey(0.3f, Normalized(-1, 0, 2, 1), slope, slope)}));
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<kSwap>(compressed);
    // Path (4 + 8 bytes); times (count, 4 + 2 bytes + align, bit size + align); values (4 + 4 + 8);
    // slopes (count, range, start, 4 + 6 bytes + align, bit size + align); the two wrap codes.
    EXPECT_EQ(bytes.size(), 12u + 16u + 16u + 28u + 8u);
    CompressedAnimationCurve read;
    TransferTest::ReadValue<kSwap>(bytes, read);
    QuaternionCurve a;
    QuaternionCurve b;
    // The read copy is compared with the expansion of the written one, not with the source keys:
    // both expand the same items, so exact equality holds despite quantisation.
    ASSERT_TRUE(compressed.DecompressQuatCurve(a));
    ASSERT_TRUE(read.DecompressQuatCurve(b));
    ASSERT_EQ(b.curve.GetKeyCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(a.curve.GetKey(i).time, b.curve.GetKey(i).time);
        EXPECT_EQ(a.curve.GetKey(i).value.z, b.curve.GetKey(i).value.z);
        EXPECT_EQ(a.curve.GetKey(i).inSlope.x, b.curve.GetKey(i).inSlope.x);
    }
    EXPECT_EQ(b.path, "Arm/Hand");
}

TEST(CompressedAnimationCurve, StoredFormRoundTripsInBothByteOrders)
{
    ExpectCompressedFormRoundTrips<false>();
    ExpectCompressedFormRoundTrips<true>();
}
} // namespace

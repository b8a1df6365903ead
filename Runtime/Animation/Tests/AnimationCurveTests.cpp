// Curve evaluation against a reference written here from the Hermite form: wrap modes on both
// sides, stepped keys, the caches (hits, misses, invalidation), the scripting wrap numbering,
// key insertion and the stored form in both byte orders.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

namespace
{
typedef AnimationCurve::Keyframe Key;

// The spline between two keys as the textbook gives it, independent of the curve's cache.
float ReferenceHermite(const Key& a, const Key& b, float t)
{
    // Slopes are per unit of time while u runs from 0 to 1, so they are multiplied by dt below.
    // Two keys at one time would divide by zero; callers pass distinct times.
    const float dt = b.time - a.time;
    const float u = (t - a.time) / dt;
    const float h00 = 2 * u * u * u - 3 * u * u + 1;
    const float h10 = u * u * u - 2 * u * u + u;
    const float h01 = -2 * u * u * u + 3 * u * u;
    const float h11 = u * u * u - u * u;
    // For the first two keys of kWave at 0.5 this is 0 + 0.125 · 2 + 0.5 · 1 + (-0.125) · (-1) =
    // 0.875.
    return h00 * a.value + h10 * dt * a.outSlope + h01 * b.value + h11 * dt * b.inSlope;
}

// Needs at least two keys in time order. A time on an inner key takes the segment that starts
// there, and the scan stops at the last segment, so later times extrapolate it.
float ReferenceInside(const std::vector<Key>& keys, float t)
{
    size_t i = 0;
    while (i + 2 < keys.size() && t >= keys[i + 1].time)
        ++i;
    return ReferenceHermite(keys[i], keys[i + 1], t);
}

AnimationCurve CurveOf(const std::vector<Key>& keys, int pre = kCurveWrapClamp, int post = kCurveWrapClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinityInternal(pre);
    curve.SetPostInfinityInternal(post);
    return curve;
}

// The segments last 1 and 2 and the middle key's slopes differ, so a mixed-up segment length or
// slope side shows in the value. The whole curve spans 3, the period of the wrap tests.
const std::vector<Key> kWave = {Key(0.0f, 0.0f, 0.0f, 2.0f), Key(1.0f, 1.0f, -1.0f, 0.5f),
                                Key(3.0f, -2.0f, 0.0f, 0.0f)};

TEST(AnimationCurve, EvaluatesTheHermiteSplineInsideItsKeysForwardBackwardAndScattered)
{
    AnimationCurve curve = CurveOf(kWave);
    std::vector<float> times;
    // The three runs move the cached segment forward, backward and by jumps, so that stale
    // segments would be caught in each direction.
    for (float t = 0.0f; t < 3.0f; t += 0.07f)
        times.push_back(t);
    for (float t = 2.99f; t >= 0.0f; t -= 0.13f)
        times.push_back(t);
    for (float t : {2.5f, 0.1f, 1.0f, 0.0f, 2.2f, 0.9f})
        times.push_back(t);
    for (float t : times)
    {
        EXPECT_NEAR(curve.Evaluate(t), ReferenceInside(kWave, t), 1e-4f) << t;
        EXPECT_NEAR(curve.EvaluateClamp(t), ReferenceInside(kWave, t), 1e-4f) << t;
    }
    // The last key's own time is not reached by the loops above, so the end of the range is
    // checked here.
    EXPECT_FLOAT_EQ(curve.EvaluateClamp(3.0f), -2.0f);
}

struct WrapCase
{
    const char* name;
    int pre;
    int post;
    float time;
    float equivalent; // the time inside the keys whose value the curve must give
};

TEST(AnimationCurve, WrapsBeforeAndAfterItsKeysByEachCode)
{
    // With a period of 3, looping takes 4.25 to 1.25 and -5 to -5 + 6 = 1. Ping-pong repeats after
    // 6: 4 is one past the end and comes back to 2, and 6.5 is 0.5 into the next round.
    const WrapCase cases[] = {
        {"clamp after", kCurveWrapClamp, kCurveWrapClamp, 7.5f, 3.0f},
        {"clamp before", kCurveWrapClamp, kCurveWrapClamp, -4.0f, 0.0f},
        {"loop after", kCurveWrapClamp, kCurveWrapLoop, 4.25f, 1.25f},
        {"loop after, two periods", kCurveWrapClamp, kCurveWrapLoop, 8.5f, 2.5f},
        {"loop before", kCurveWrapLoop, kCurveWrapClamp, -0.5f, 2.5f},
        {"loop before, far", kCurveWrapLoop, kCurveWrapClamp, -5.0f, 1.0f},
        {"ping-pong after, going back", kCurveWrapClamp, kCurveWrapPingPong, 4.0f, 2.0f},
        {"ping-pong after, forward again", kCurveWrapClamp, kCurveWrapPingPong, 6.5f, 0.5f},
        {"ping-pong before", kCurveWrapPingPong, kCurveWrapClamp, -0.5f, 0.5f},
        {"ping-pong before, far", kCurveWrapPingPong, kCurveWrapClamp, -4.0f, 2.0f},
        {"unknown code repeats", kCurveWrapClamp, 7, 3.75f, 0.75f},
    };
    for (const WrapCase& c : cases)
    {
        AnimationCurve curve = CurveOf(kWave, c.pre, c.post);
        const float expected = c.equivalent >= 3.0f ? -2.0f : ReferenceInside(kWave, c.equivalent);
        EXPECT_NEAR(curve.Evaluate(c.time), expected, 2e-4f) << c.name;
        // Twice: the second answer may come from the cache.
        EXPECT_NEAR(curve.Evaluate(c.time), expected, 2e-4f) << c.name;
        // EvaluateClamp ignores the codes.
        const float clamped = c.time < 0.0f ? 0.0f : -2.0f;
        // All the case times lie outside 0 to 3, so clamping gives either the first key's 0 or the
        // last key's -2.
        EXPECT_FLOAT_EQ(curve.EvaluateClamp(c.time), clamped) << c.name;
    }
}

TEST(AnimationCurve, LoopedTimesOfOneRepetitionAreAnsweredByTheShiftedSegment)
{
    AnimationCurve curve = CurveOf(kWave, kCurveWrapClamp, kCurveWrapLoop);
    curve.Evaluate(4.2f);
    // Time 4.2 is 1.2 within the keys, in the segment from 1 to 3. The cache holds that segment
    // moved by one period, 4 to 6, so 5.5 is answered from it without wrapping again.
    EXPECT_FLOAT_EQ(curve.m_Cache.time, 4.0f);
    EXPECT_FLOAT_EQ(curve.m_Cache.timeEnd, 6.0f);
    EXPECT_NEAR(curve.Evaluate(5.5f), ReferenceInside(kWave, 2.5f), 1e-4f);
    EXPECT_EQ(curve.m_Cache.index, 1);
}

TEST(AnimationCurve, StepsHoldTheLeftValuePerComponentAndWholeForRotations)
{
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope on either side of a segment makes it a step: the first has it on its left
    // key, the second on its right key. Both hold the left value until the next key's time.
    AnimationCurve steps =
        CurveOf({Key(0.0f, 1.0f, 0.0f, inf), Key(1.0f, 5.0f, 0.0f, 0.0f), Key(2.0f, 3.0f, inf, 0.0f)});
    EXPECT_FLOAT_EQ(steps.Evaluate(0.9f), 1.0f);
    EXPECT_FLOAT_EQ(steps.Evaluate(1.5f), 5.0f);
    EXPECT_FLOAT_EQ(steps.Evaluate(2.0f), 3.0f);

    typedef KeyframeTpl<Vector3f> VKey;
    AnimationCurveVec3 vectors;
    const VKey vkeys[] = {VKey(0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(inf, 0, 0)),
                          VKey(1.0f, Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0))};
    vectors.Assign(vkeys, vkeys + 2);
    const Vector3f mid = vectors.Evaluate(0.5f);
    // Just x has an infinite slope, so x holds 0 while y still follows the spline to 0.5.
    EXPECT_FLOAT_EQ(mid.x, 0.0f);
    EXPECT_FLOAT_EQ(mid.y, 0.5f);

    typedef KeyframeTpl<Quaternionf> QKey;
    AnimationCurveQuat rotations;
    const Quaternionf zero(0, 0, 0, 0);
    const QKey qkeys[] = {QKey(0.0f, Quaternionf(0, 0, 0, 1), zero, Quaternionf(0, 0, inf, 0)),
                          QKey(1.0f, Quaternionf(1, 0, 0, 0), zero, zero)};
    rotations.Assign(qkeys, qkeys + 2);
    // One infinite component is enough to hold the entire rotation; blending the others alone
    // would not give a meaningful rotation.
    const Quaternionf held = rotations.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(held.x, 0.0f);
    EXPECT_FLOAT_EQ(held.w, 1.0f);
    // The uncached evaluation (ping-pong) follows the same rule.
    rotations.SetPostInfinityInternal(kCurveWrapPingPong);
    // Time 1.5 is reflected to 0.5, inside the held segment.
    EXPECT_FLOAT_EQ(rotations.Evaluate(1.5f).w, 1.0f);
}

TEST(AnimationCurve, EditsAndWrapChangesDropTheCaches)
{
    AnimationCurve curve = CurveOf(kWave);
    EXPECT_NEAR(curve.Evaluate(0.5f), ReferenceInside(kWave, 0.5f), 1e-5f);
    curve.GetKey(0).value = 10.0f; // a direct write: the cache still answers until invalidated
    EXPECT_NEAR(curve.Evaluate(0.5f), ReferenceInside(kWave, 0.5f), 1e-5f);
    curve.InvalidateCache();
    std::vector<Key> changed = kWave;
    changed[0].value = 10.0f;
    EXPECT_NEAR(curve.Evaluate(0.5f), ReferenceInside(changed, 0.5f), 1e-5f);

    EXPECT_EQ(curve.AddKey(Key(0.5f, 0.0f)), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.0f);
    // A key at an existing time is refused with -1 and leaves the curve as it was, so the count
    // stays at 4.
    EXPECT_EQ(curve.AddKey(Key(0.5f, 7.0f)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 4);
    // The second index is exclusive: this removes just the key inserted at index 1.
    curve.RemoveKeys(1, 2);
    EXPECT_NEAR(curve.Evaluate(0.5f), ReferenceInside(changed, 0.5f), 1e-5f);
    curve.SetPostInfinity(kScriptWrapLoop);
    EXPECT_NEAR(curve.Evaluate(3.5f), ReferenceInside(changed, 0.5f), 1e-4f);
}

TEST(AnimationCurve, DegenerateCurvesGiveDefinedValues)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(1.0f), 0.0f);
    EXPECT_EQ(empty.GetRange().first, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(empty.IsValid());
    AnimationCurveQuat emptyRotation;
    // An empty rotation curve gives all zeros, not the identity, so callers must not use the
    // result as a rotation.
    EXPECT_EQ(emptyRotation.Evaluate(0.0f).w, 0.0f);

    // A single key has no length to wrap by, so its value is the answer at all times, even with
    // looping codes.
    AnimationCurve single = CurveOf({Key(2.0f, 4.0f)}, kCurveWrapLoop, kCurveWrapPingPong);
    for (float t : {-10.0f, 2.0f, 9.0f})
        EXPECT_EQ(single.Evaluate(t), 4.0f);

    // Keys at one time (a hostile or sloppy source) and NaN times: no crash, finite or NaN, never
    // outside the keys' memory.
    AnimationCurve same = CurveOf({Key(1.0f, 1.0f), Key(1.0f, 2.0f)}, kCurveWrapLoop, kCurveWrapLoop);
    same.Evaluate(5.0f);
    same.Evaluate(-5.0f);
    same.Evaluate(std::numeric_limits<float>::quiet_NaN());
    // The last time minus the first is 1 - 2 = -1, so wrapping meets a negative period here.
    AnimationCurve unordered = CurveOf({Key(2.0f, 1.0f), Key(0.0f, 2.0f), Key(1.0f, 0.0f)}, kCurveWrapPingPong, 7);
    for (float t : {-3.0f, 0.5f, 1.5f, 4.0f})
        unordered.Evaluate(t);
}

TEST(AnimationCurve, ScriptWrapModesMapToTheStoredCodesAndBack)
{
    // Scripting numbers and stored codes differ, and several numbers share the clamp code: 1 and 0
    // are stored as clamp and read back as 8, so the mapping does not restore them.
    struct
    {
        int set;
        int32_t stored;
        int readBack;
    } const cases[] = {{2, kCurveWrapLoop, 2},
                       {4, kCurveWrapPingPong, 4},
                       {8, kCurveWrapClamp, 8},
                       {1, kCurveWrapClamp, 8},
                       {0, kCurveWrapClamp, 8}};
    for (const auto& c : cases)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.set);
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(curve.GetPreInfinityInternal(), c.stored) << c.set;
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack) << c.set;
        EXPECT_EQ(curve.GetPreInfinity(), c.readBack) << c.set;
    }
}

TEST(AnimationCurve, FindIndexLimitsToInnerSegments)
{
    AnimationCurve curve = CurveOf({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0)});
    // Times at or beyond the outer keys give -1. A time exactly on an inner key belongs to the
    // segment before it: 1 gives 0.
    const struct
    {
        float time;
        int index;
    } cases[] = {{0.0f, -1}, {5.0f, -1}, {0.5f, 0}, {1.0f, 0}, {1.5f, 1}, {4.9f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(curve.FindIndex(c.time), c.index) << c.time;
    // The cached index is just a starting hint; 2.5 gives segment 2 whether the hint lies after or
    // before it.
    AnimationCurve::Cache cache;
    cache.index = 4;
    EXPECT_EQ(curve.FindIndex(cache, 2.5f), 2);
    cache.index = 0;
    EXPECT_EQ(curve.FindIndex(cache, 2.5f), 2);
}

TEST(AnimationCurve, ScalingTimeKeepsTheShape)
{
    AnimationCurve curve = CurveOf(kWave);
    ScaleCurveTime(curve, 2.0f);
    // Doubled times put the old 1.5 at 3. The slopes must be halved along with this, since the
    // spline multiplies them by the segment's length.
    EXPECT_NEAR(curve.Evaluate(3.0f), ReferenceInside(kWave, 1.5f), 1e-4f);
    AnimationCurve same = CurveOf(kWave);
    EXPECT_FALSE(same == curve);
    ScaleCurveTime(curve, 0.5f);
    // Factors of 2 and 0.5 are exact in binary floating point, so the curve can be compared for
    // equality here.
    EXPECT_TRUE(same == curve);
}

template<bool kSwap> void ExpectStoredFormRoundTrips()
{
    AnimationCurve curve = CurveOf(kWave, kCurveWrapLoop, kCurveWrapPingPong);
    curve.Evaluate(0.5f);
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<kSwap>(curve);
    // Four bytes of count, three keys of four floats each, and two four-byte wrap codes: 60 bytes.
    // The cache filled above adds nothing.
    ASSERT_EQ(bytes.size(), 4u + 3u * 16u + 8u);
    // The count leads, in the stream's byte order.
    EXPECT_EQ(bytes[kSwap ? 3 : 0], 3);
    AnimationCurve read = CurveOf({Key(9, 9)});
    // Fills the cache of the curve that will be overwritten; the infinite cache time expected
    // after reading shows that it was dropped.
    read.Evaluate(9.0f);
    TransferTest::ReadValue<kSwap>(bytes, read);
    EXPECT_TRUE(read == curve);
    EXPECT_EQ(read.m_Cache.time, std::numeric_limits<float>::infinity());
    EXPECT_NEAR(read.Evaluate(0.5f), ReferenceInside(kWave, 0.5f), 1e-5f);

    typedef KeyframeTpl<Quaternionf> QKey;
    AnimationCurveQuat rotations;
    const QKey qkeys[] = {QKey(0.0f, Quaternionf(0, 0, 0, 1)), QKey(1.0f, Quaternionf(0, 1, 0, 0))};
    rotations.Assign(qkeys, qkeys + 2);
    // A rotation key is a time and three quaternions, value and two slopes: 13 floats, 52 bytes.
    EXPECT_EQ(TransferTest::WriteValue<kSwap>(rotations).size(), 4u + 2u * 52u + 8u);
}

TEST(AnimationCurve, StoredFormRoundTripsInBothByteOrdersAndDropsTheCaches)
{
    ExpectStoredFormRoundTrips<false>();
    ExpectStoredFormRoundTrips<true>();
}
} // namespace

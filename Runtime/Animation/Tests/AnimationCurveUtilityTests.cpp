// Key editing: automatic tangents, moves, quaternion continuity, component merges, range cuts and
// loop frames, each checked on small curves whose right answers follow from the key values.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationCurveUtility.h"

namespace
{
typedef AnimationCurve::Keyframe Key;
typedef KeyframeTpl<Vector3f> VKey;
typedef KeyframeTpl<Quaternionf> QKey;

// Assign takes a half-open range. The lists passed in are in time order, so an index in the tests
// is also a position in the list.
AnimationCurve CurveThrough(const std::vector<Key>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

std::vector<float> TimesOf(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Key& key : curve)
        times.push_back(key.time);
    return times;
}

TEST(CurveEditing, SmoothingWeighsTheNeighbourSlopes)
{
    // With keys (0, 0), (1, 1) and (2, 0) the slopes beside key 1 are 1 and −1. Weight 0 averages
    // them to 0, weight 1 takes the left one, weight −1 the right one. An end key takes the slope
    // to its single neighbour.
    const struct
    {
        int index;
        float weight;
        float slope;
    } cases[] = {{1, 0.0f, 0.0f}, {1, 1.0f, 1.0f}, {1, -1.0f, -1.0f}, {0, 0.0f, 1.0f}, {2, 0.0f, -1.0f}};
    for (const auto& c : cases)
    {
        AnimationCurve curve = CurveThrough({Key(0, 0), Key(1, 1), Key(2, 0)});
        // Fills the evaluation cache first, so the infinity check below shows that the edit reset
        // it; a stale cache could keep giving values of the old tangents.
        curve.Evaluate(1.5f);
        SmoothTangents(curve, c.index, c.weight);
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).inSlope, c.slope) << c.index << " " << c.weight;
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).outSlope, c.slope);
        EXPECT_EQ(curve.m_Cache.time, std::numeric_limits<float>::infinity());
    }
    AnimationCurve looped = CurveThrough({Key(0, 0), Key(1, 2), Key(2, 0)});
    SmoothTangentsLooped(looped, 0, 0.0f);
    // Previous key of key 0 is key 1 (n − 2): slope (0 − 2) / (0 − 1) = 2; next: 2 / 1 = 2.
    EXPECT_FLOAT_EQ(looped.GetKey(0).inSlope, 2.0f);
}

TEST(CurveEditing, AddKeySmoothRefusesAnOccupiedTimeAndSmoothsItsNeighbours)
{
    AnimationCurve curve;
    EXPECT_EQ(AddKeySmooth(curve, 1.0f, 5.0f), 0);
    EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f);
    EXPECT_EQ(AddKeySmooth(curve, 1.0f, 7.0f), -1);
    EXPECT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).value, 5.0f);
    // Going in at time 0 moves the first key to index 1. Its slope ends as the average of (5 − 3)
    // / 1 = 2 and (3 − 5) / 1 = −2, which is 0; without smoothing the neighbour again after the
    // last key it would not be.
    EXPECT_EQ(AddKeySmooth(curve, 0.0f, 3.0f), 0);
    EXPECT_EQ(AddKeySmooth(curve, 2.0f, 3.0f), 2);
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -2.0f);
}

TEST(CurveEditing, MovingAKeyNeverLosesIt)
{
    // If another key occupies the target time, the moved key keeps its old time and index but
    // still takes the new value. Otherwise it is sorted in by time: key 0 moved past the end gets
    // index 2 and the others shift down.
    const struct
    {
        const char* name;
        std::vector<float> times;
        int index;
        float to;
        int newIndex;
        std::vector<float> expected;
    } cases[] = {
        {"onto a neighbour within tolerance", {0, 1, 2, 3}, 1, 2.000005f, 1, {0, 1, 2, 3}},
        {"inside its segment", {0, 1, 2, 3}, 1, 1.5f, 1, {0, 1.5f, 2, 3}},
        {"onto the first key", {0, 1, 2}, 1, 0.0f, 1, {0, 1, 2}},
        {"past the last key", {0, 1, 2}, 0, 5.0f, 2, {1, 2, 5}},
        {"first key onto the last", {0, 1, 2}, 0, 2.0f, 0, {0, 1, 2}},
    };
    for (const auto& c : cases)
    {
        std::vector<Key> keys;
        for (float t : c.times)
            keys.push_back(Key(t, t));
        AnimationCurve curve = CurveThrough(keys);
        EXPECT_EQ(MoveKey(curve, c.index, Key(c.to, 9.0f)), c.newIndex) << c.name;
        EXPECT_EQ(TimesOf(curve), c.expected) << c.name;
        EXPECT_EQ(curve.GetKey(c.newIndex).value, 9.0f) << c.name;
    }
}

TEST(CurveEditing, QuaternionKeysBecomeContinuousWithTheLastKey)
{
    AnimationCurveQuat curve;
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    // The middle key is the same rotation with the opposite sign. Left so, w would run 0.8, −0.8,
    // 0.8 and the curve would swing through zero; once flipped, the three keys are equal and their
    // slopes come out 0.
    const QKey keys[] = {QKey(0, q), QKey(1, Quaternionf(-q.x, -q.y, -q.z, -q.w)), QKey(2, q)};
    curve.Assign(keys, keys + 3);
    EnsureQuaternionContinuityAndRecalculateSlope(curve);
    for (const QKey& key : curve)
    {
        EXPECT_FLOAT_EQ(key.value.y, 0.6f);
        EXPECT_FLOAT_EQ(key.value.w, 0.8f);
        EXPECT_FLOAT_EQ(key.outSlope.w, 0.0f);
    }
}

TEST(CurveEditing, InterpolatedKeysLieOnTheSegmentAndClampOutsideIt)
{
    const Key lhs(0.0f, 0.0f, 0.0f, 0.0f);
    const Key rhs(2.0f, 4.0f, 0.0f, 0.0f);
    const Key mid = InterpolateKeyframe(lhs, rhs, 1.0f);
    EXPECT_FLOAT_EQ(mid.value, 2.0f);
    // The smoothstep's slope at its middle: 1.5 · (4 − 0) / 2.
    EXPECT_FLOAT_EQ(mid.inSlope, 3.0f);
    // Outside the segment the value holds at the nearer end and the slope drops to 0, yet the key
    // carries the requested time, not the clamped one.
    const Key before = InterpolateKeyframe(lhs, rhs, -1.0f);
    EXPECT_EQ(before.value, 0.0f);
    EXPECT_EQ(before.time, -1.0f);
    EXPECT_EQ(before.outSlope, 0.0f);
    const Key zeroLength = InterpolateKeyframe(lhs, Key(0.0f, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ(zeroLength.inSlope, 5729578.0f);
    AnimationCurve curve = CurveThrough({Key(0, 0), Key(1, 0), Key(3, 0)});
    // Halfway between two keys the earlier one wins: 0.5 gives the key at 0, and 2.0, between 1
    // and 3, gives the key at 1. Times beyond the ends give the first or last key.
    const struct
    {
        float time;
        int index;
    } closest[] = {{-1.0f, 0}, {0.5f, 0}, {0.6f, 1}, {2.0f, 1}, {2.1f, 2}, {9.0f, 2}};
    for (const auto& c : closest)
        EXPECT_EQ(FindClosestKeyIndex(curve, c.time), c.index) << c.time;
}

TEST(CurveEditing, ComponentsMergeIntoOneVectorCurve)
{
    AnimationCurveVec3 position;
    AnimationCurve x = CurveThrough({Key(0, 1), Key(1, 3)});
    x.SetPostInfinity(kScriptWrapLoop);
    CombineCurve(x, 0, position);
    ASSERT_EQ(position.GetKeyCount(), 2);
    EXPECT_EQ(position.GetKey(1).value.x, 3.0f);
    EXPECT_EQ(position.GetKey(1).value.y, 0.0f);
    EXPECT_EQ(position.GetPostInfinityInternal(), kCurveWrapLoop);

    // Time 0.5 is new to the vector curve, so a key is inserted there with x interpolated. The
    // single y key evaluates to 7 everywhere, so the keys at 0 and 1 get 7 too.
    AnimationCurve y = CurveThrough({Key(0.5f, 7)});
    CombineCurve(y, 1, position);
    ASSERT_EQ(position.GetKeyCount(), 3);
    EXPECT_EQ(position.GetKey(1).time, 0.5f);
    EXPECT_FLOAT_EQ(position.GetKey(1).value.x, x.Evaluate(0.5f));
    for (const VKey& key : position)
        EXPECT_EQ(key.value.y, 7.0f);
    // A key within the merge tolerance of an existing time adds none.
    CombineCurve(CurveThrough({Key(1.000001f, 2)}), 2, position);
    EXPECT_EQ(position.GetKeyCount(), 3);
}

TEST(CurveEditing, RangeCutsInterpolateTheEndsAndShiftToTheRequestedStart)
{
    // The source is the line value = time. Cutting 0.25 to 0.75 makes keys at both limits, keeps
    // the one at 0.5 and subtracts 0.25, giving 0, 0.25, 0.5. An end of 4 is pulled back to the
    // last key at 1; a range 0.0005 long is refused and leaves the target empty.
    AnimationCurve source = CurveThrough({Key(0, 0, 1, 1), Key(0.5f, 0.5f, 1, 1), Key(1, 1, 1, 1)});
    const struct
    {
        const char* name;
        float a;
        float b;
        bool cut;
        std::vector<float> times;
    } cases[] = {
        {"inside", 0.25f, 0.75f, true, {0.0f, 0.25f, 0.5f}},
        {"on keys", 0.0f, 1.0f, true, {0.0f, 0.5f, 1.0f}},
        {"reversed ends clamp to the keys", 0.5f, 4.0f, true, {0.0f, 0.5f}},
        {"wholly before", -2.0f, -1.0f, false, {}},
        {"too short", 0.3f, 0.3005f, false, {}},
    };
    for (const auto& c : cases)
    {
        AnimationCurve cut;
        EXPECT_EQ(GetCurveRange(source, cut, c.a, c.b), c.cut) << c.name;
        EXPECT_EQ(TimesOf(cut), c.times) << c.name;
        if (c.cut)
            EXPECT_FLOAT_EQ(cut.Evaluate(0.1f), source.Evaluate(c.a + 0.1f)) << c.name;
    }
    EXPECT_FALSE(GetCurveRange(AnimationCurve(), source, 0.0f, 1.0f));
}

TEST(CurveEditing, LoopFramesRepeatTheFirstKey)
{
    AnimationCurve curve = CurveThrough({Key(0, 2), Key(1, 4)});
    // The added key stands at the given time with the first key's value, 2. An empty curve has no
    // key to copy and stays empty.
    AddLoopingFrame(curve, 1.0f + 1.0f / 30.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(curve.GetKey(2).time, 1.0f + 1.0f / 30.0f);
    EXPECT_EQ(curve.GetKey(2).value, 2.0f);
    AnimationCurve empty;
    AddLoopingFrame(empty, 1.0f);
    EXPECT_EQ(empty.GetKeyCount(), 0);
}
} // namespace

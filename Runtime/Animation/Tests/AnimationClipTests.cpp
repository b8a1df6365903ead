// The clip asset: curve edits with their errors and notifications, the range, events, the stored
// form in both byte orders (plain and compressed rotations), the compiled constant, and what
// loading repairs in hostile data.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipRange.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

namespace
{
typedef AnimationCurve::Keyframe Key;
using KavriTestSupport::LogCapture;

// The clip callback is a plain function with no room for test state, so the count lives here.
// SetUp zeroes it, so each expected number counts from the start of its own test.
int s_Modifications = 0;

AnimationCurve ClipTestCurve(const std::vector<Key>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}
void CountModification(AnimationClip*, AnimationClipStateLink&) { ++s_Modifications; }

// Fixture that registers the engine classes, hands out clips through NewClip and counts their
// modifications. A reference from NewClip stays valid until TearDown, which destroys the clips, so
// a test must not destroy one itself.
class ClipAsset : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RunStaticInitializers();
        // Another suite in the same process may already have registered the classes. A missing
        // GameObject entry is taken as the sign that none has, and registration then has to come
        // before InitializeAllClasses.
        if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        {
            RegisterAnimationClasses();
            RegisterAllCoreClasses();
            Object::InitializeAllClasses();
        }
    }

    void SetUp() override
    {
        SetAnimationClipModifiedCallback(&CountModification);
        s_Modifications = 0;
    }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
        // Without this, clips changed by later suites would still reach this fixture's counter.
        SetAnimationClipModifiedCallback(nullptr);
    }

    // Legacy is the default because SetCurve refuses other clips at run time; the tests that pass
    // false need a clip that starts out non-legacy.
    AnimationClip& NewClip(bool legacy = true)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        // The load-time warnings quote this name, and the repair test searches the log for it.
        clip->SetName("Walk");
        clip->SetLegacy(legacy);
        // Recorded before it is returned, so TearDown frees the clip even when an ASSERT ends the
        // test early.
        m_Clips.push_back(clip);
        return *clip;
    }

    std::vector<AnimationClip*> m_Clips;
};

// Walks one clip through adding, merging, removing and refusing curves. The modification count is
// cumulative over the whole test, so a step inserted in the middle shifts all the later expected
// counts.
TEST_F(ClipAsset, SetCurveEditsLegacyClipsAndLogsEachRefusal)
{
    const AnimationCurve first = ClipTestCurve({Key(0, 1), Key(1, 2)});
    const AnimationCurve second = ClipTestCurve({Key(0.5f, 7)});
    const int transform = ClassID(Transform);
    LogCapture log;

    AnimationClip& animator = NewClip(false);
    animator.SetCurve("Arm", transform, ClipScriptReference(), "localPosition.x", &first);
    EXPECT_TRUE(log.Contains("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    EXPECT_TRUE(animator.GetPositionCurves().empty());

    AnimationClip& clip = NewClip();
    clip.SetCurve("Arm", -1, ClipScriptReference(), "speed", &first);
    EXPECT_TRUE(log.Contains("Can't assign curve because the type does not inherit from Component."));
    // Neither refused edit has reached the callback, and neither has creating the two clips or
    // setting their name and legacy flag.
    EXPECT_EQ(s_Modifications, 0);

    // Two curves on one component: the keys of both, x from the second everywhere.
    clip.SetCurve("Arm", transform, ClipScriptReference(), "localPosition.x", &first);
    clip.SetCurve("Arm", transform, ClipScriptReference(), "localPosition.x", &second);
    ASSERT_EQ(clip.GetPositionCurves().size(), 1u);
    const AnimationCurveVec3& merged = clip.GetPositionCurves()[0].curve;
    // The key times are the union of 0 and 1 from the first curve and 0.5 from the second. The
    // second curve has a single key, so it evaluates to 7 at all three times.
    ASSERT_EQ(merged.GetKeyCount(), 3);
    for (const KeyframeTpl<Vector3f>& key : merged)
        EXPECT_EQ(key.value.x, 7.0f);
    EXPECT_EQ(s_Modifications, 2);

    // A null curve asks for removal. The three components share one record of vector keys, so y
    // cannot go alone. The record was made under "localPosition.x", yet the "m_LocalPosition"
    // spelling finds it too.
    clip.SetCurve("Arm", transform, ClipScriptReference(), "m_LocalPosition.y", nullptr);
    EXPECT_TRUE(log.Contains("Can't remove individual position animation curve m_LocalPosition.y you must remove the "
                             "entire animation curve with m_LocalPosition."));
    EXPECT_EQ(clip.GetPositionCurves().size(), 1u);
    clip.SetCurve("Leg", transform, ClipScriptReference(), "m_LocalPosition", nullptr);
    // Still 2: the refused removal above and the removal on "Leg", which has no such curve, change
    // nothing and so do not notify.
    EXPECT_EQ(s_Modifications, 2);
    clip.SetCurve("Arm", transform, ClipScriptReference(), "m_LocalPosition", nullptr);
    EXPECT_TRUE(clip.GetPositionCurves().empty());
    EXPECT_EQ(s_Modifications, 3);

    clip.SetCurve("Hand", transform, ClipScriptReference(), "m_LocalRotation.v", &first);
    EXPECT_TRUE(log.Contains("Can't assign curve because m_LocalRotation.v is not a valid Transform property."));
    // The unknown component is logged, but a rotation record for "Hand" exists afterwards with no
    // keys, and the call counts as a modification. Code that walks the rotation curves must
    // therefore cope with an empty one.
    ASSERT_EQ(clip.GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip.GetRotationCurves()[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(s_Modifications, 4);

    // Float curves differ by any of path, attribute, class and script.
    clip.SetCurve("", 114, ClipScriptReference(10), "speed", &first);
    clip.SetCurve("", 114, ClipScriptReference(12), "speed", &first);
    clip.SetCurve("", 114, ClipScriptReference(10), "speed", &second);
    // The third call matches the first in path, attribute, class and script 10, so it replaces
    // that curve instead of adding one. Entry 0 now has the single key of the second curve, while
    // script 12 keeps its own entry.
    ASSERT_EQ(clip.GetFloatCurves().size(), 2u);
    EXPECT_EQ(clip.GetFloatCurves()[0].curve.GetKeyCount(), 1);
    // A rect transform's position is a float curve.
    clip.SetCurve("", ClassID(RectTransform), ClipScriptReference(), "m_LocalPosition.x", &first);
    EXPECT_EQ(clip.GetFloatCurves().size(), 3u);
    clip.ClearCurves();
    EXPECT_TRUE(clip.GetFloatCurves().empty());
    EXPECT_TRUE(clip.GetRotationCurves().empty());
}

// Each block uses a fresh clip with one kind of content, so the range comes from that kind alone.
TEST_F(ClipAsset, RangeCoversCurvesObjectKeysAndEvents)
{
    AnimationClip& empty = NewClip();
    empty.AwakeFromLoad(kDefaultAwakeFromLoad);
    // With nothing to measure the range falls back to one second, not to an empty or infinite
    // interval.
    EXPECT_EQ(empty.GetRange(), std::make_pair(0.0f, 1.0f));

    AnimationClip& events = NewClip();
    AnimationEvent event;
    event.time = 2.0f;
    events.AddEvent(event);
    event.time = 0.5f;
    events.AddEvent(event);
    // The events were added latest first, so the range has to come from the smallest and largest
    // times rather than from the order of the calls.
    EXPECT_EQ(events.GetRange(), std::make_pair(0.5f, 2.0f));

    AnimationClip& objects = NewClip();
    objects.SetSampleRate(30.0f);
    objects.GetPPtrCurves().emplace_back();
    // The key is pushed straight into the stored list, past the editing methods, so AwakeFromLoad
    // runs before the range is read.
    objects.GetPPtrCurves()[0].curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>()});
    objects.AwakeFromLoad(kDefaultAwakeFromLoad);
    // An object reference holds for a whole sample, so the range ends one sample after the last
    // key: 1 + 1/30 at 30 samples per second.
    EXPECT_FLOAT_EQ(objects.GetRange().second, 1.0f + 1.0f / 30.0f);

    AnimationClip& curves = NewClip();
    const AnimationCurve span = ClipTestCurve({Key(0.5f, 0), Key(2.0f, 1)});
    curves.SetCurve("", 114, ClipScriptReference(), "speed", &span);
    // The length is the end of the range, not its extent: keys from 0.5 to 2 give 2, not 1.5.
    EXPECT_EQ(curves.GetLength(), 2.0f);
}

TEST_F(ClipAsset, EventsKeepTimeOrderWithTheirGivenOrderAtEqualTimes)
{
    AnimationClip& clip = NewClip();
    auto named = [](float time, const char* name) {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        return event;
    };
    clip.AddEvent(named(1, "a"));
    clip.AddEvent(named(2, "b"));
    clip.AddEvent(named(1, "c"));
    std::string order;
    for (const AnimationEvent& event : clip.GetEvents())
        order += event.functionName;
    // AddEvent puts a new event ahead of those already at its time, so "c" lands before "a"
    // although it was added later.
    EXPECT_EQ(order, "cab");
    clip.SetEvents({named(2, "x"), named(1, "y"), named(1, "z")});
    order.clear();
    for (const AnimationEvent& event : clip.GetEvents())
        order += event.functionName;
    // SetEvents sorts the whole list and keeps the given order at equal times, unlike repeated
    // AddEvent calls: "y" stays before "z", and "x" at time 2 moves to the end.
    EXPECT_EQ(order, "yzx");
    // Three AddEvent calls and one SetEvents call, each notifying once however many events it
    // carries.
    EXPECT_EQ(s_Modifications, 4);
}

TEST(AnimationEvents, IntervalsFireEachEventOncePerCrossing)
{
    std::vector<AnimationEvent> events(4);
    const float times[] = {0.0f, 0.1f, 0.5f, 0.95f};
    for (int i = 0; i < 4; ++i)
        events[size_t(i)].time = times[i];
    // A forward interval leaves out its start unless includeFrom is set and takes in its end. When
    // the end lies before the start, playback has wrapped: 0.9 to 0.1 fires 0.95, then 0, and
    // stops short of 0.1. Equal ends fire nothing, even with includeFrom.
    const struct
    {
        float from;
        float to;
        bool includeFrom;
        // Going backward swaps the test for wrapping: 0.95 to 0.1 is a plain interval, while 0.1
        // to 0.9 runs down to 0 and goes on from the end to reach 0.95.
        bool reverse;
        // The expected times in firing order; the vectors are compared element by element, so a
        // right set in the wrong order fails.
        std::vector<float> fired;
    } cases[] = {
        {0.0f, 0.5f, false, false, {0.1f, 0.5f}},
        {0.0f, 0.5f, true, false, {0.0f, 0.1f, 0.5f}},
        {0.9f, 0.1f, false, false, {0.95f, 0.0f}}, // wrapped: 0.1 is the end, not below it
        {0.5f, 0.5f, true, false, {}},
        {0.95f, 0.1f, false, true, {0.5f, 0.1f}},
        {0.95f, 0.1f, true, true, {0.95f, 0.5f, 0.1f}},
        {0.1f, 0.9f, false, true, {0.0f, 0.95f}}, // wrapped past the start
    };
    for (const auto& c : cases)
    {
        std::vector<float> fired;
        ForEachEventInInterval(events, c.from, c.to, c.includeFrom, c.reverse,
                               [&fired](const AnimationEvent& event) { fired.push_back(event.time); });
        EXPECT_EQ(fired, c.fired) << c.from << " " << c.to << " " << c.includeFrom << " " << c.reverse;
    }
}

template<bool kSwap> void RoundTrip(AnimationClip& from, AnimationClip& to)
{
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<kSwap>(from);
    // The same byte order and field sequence must serve both directions. If reading skipped or
    // added a field or padding, it would end somewhere other than the last written byte.
    const size_t end = TransferTest::ReadValue<kSwap>(bytes, to);
    EXPECT_EQ(end, bytes.size());
    to.AwakeFromLoad(kDidLoadFromDisk);
}

// Runs the four combinations of byte order and rotation packing over a clip with rotation, scale
// and float curves, an event and non-default settings.
TEST_F(ClipAsset, StoredFormRoundTripsInBothByteOrdersPlainAndCompressed)
{
    for (bool swap : {false, true})
        for (bool compressed : {false, true})
        {
            AnimationClip& clip = NewClip();
            const AnimationCurve x = ClipTestCurve({Key(0, 0, 1, 1), Key(0.5f, 1, 0, 0), Key(1, 0.5f)});
            clip.SetCurve("Root/Arm", ClassID(Transform), ClipScriptReference(), "m_LocalRotation.w", &x);
            clip.SetCurve("Root", ClassID(Transform), ClipScriptReference(), "m_LocalScale.z", &x);
            clip.SetCurve("", 114, ClipScriptReference(), "speed", &x);
            AnimationEvent event;
            event.time = 0.25f;
            event.functionName = "Step";
            event.data = "left";
            event.intParameter = 3;
            clip.AddEvent(event);
            clip.SetSampleRate(24.0f);
            clip.SetWrapMode(2);
            clip.SetCompressed(compressed);

            // Starts non-legacy, so the legacy flag checked below can only have come from the
            // stored bytes.
            AnimationClip& read = NewClip(false);
            if (swap)
                RoundTrip<true>(clip, read);
            else
                RoundTrip<false>(clip, read);
            EXPECT_TRUE(read.IsLegacy());
            EXPECT_EQ(read.GetSampleRate(), 24.0f);
            EXPECT_EQ(read.GetWrapMode(), 2);
            ASSERT_EQ(read.GetRotationCurves().size(), 1u);
            EXPECT_EQ(read.GetRotationCurves()[0].path, "Root/Arm");
            const Quaternionf rotation = read.GetRotationCurves()[0].curve.Evaluate(0.5f);
            // Time 0.5 is a key with w = 1. Packing rounds rotations, hence the tolerance; a
            // tolerance of 0 demands the exact value from the plain form. The scale and float
            // curves below are compared exactly in both modes.
            EXPECT_NEAR(rotation.w, 1.0f, compressed ? 0.01f : 0.0f);
            EXPECT_EQ(read.GetScaleCurves()[0].curve.Evaluate(0.25f).z,
                      clip.GetScaleCurves()[0].curve.Evaluate(0.25f).z);
            ASSERT_EQ(read.GetFloatCurves().size(), 1u);
            EXPECT_TRUE(read.GetFloatCurves()[0].curve == x);
            ASSERT_EQ(read.GetEvents().size(), 1u);
            EXPECT_EQ(read.GetEvents()[0].data, "left");
            EXPECT_EQ(read.GetEvents()[0].intParameter, 3);
            // Without compiled data a default constant of stored size 0 is written: it reads back as
            // none, and the length stays the curves'.
            EXPECT_EQ(read.GetMuscleClip(), nullptr);
            EXPECT_EQ(read.GetLength(), 1.0f);
        }
}

TEST_F(ClipAsset, HostileCurvesAreRepairedWithAWarningNamingClipCurveAndField)
{
    AnimationClip& clip = NewClip();
    FloatCurve record;
    record.path = "Body";
    record.attribute = "m_Weight";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Written straight into the key array, so the bad order, the NaN time and the two keys at time
    // 1 are all still there when the clip awakes.
    record.curve.m_Curve = {Key(2, 2), Key(nan, 5), Key(0, 0), Key(1, 1), Key(1, 9)};
    clip.GetFloatCurves().push_back(record);
    AnimationEvent event;
    event.time = std::numeric_limits<float>::infinity();
    clip.SetEvents({event});
    clip.GetEvents();
    // The NaN goes into the stored event directly, past SetEvents, so that AwakeFromLoad has to
    // deal with it.
    const_cast<std::vector<AnimationEvent>&>(clip.GetEvents())[0].time = nan;
    LogCapture log;
    clip.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(log.Contains("AnimationClip 'Walk': m_FloatCurves curve 'Body' m_Weight has keys out of time order"));
    EXPECT_TRUE(log.Contains("AnimationClip 'Walk': m_Events"));
    const AnimationCurve& repaired = clip.GetFloatCurves()[0].curve;
    // The NaN key is dropped, the rest are sorted, and of the two keys at time 1 the first stored
    // wins: (0, 0), (1, 1), (2, 2). The value 9 is gone.
    ASSERT_EQ(repaired.GetKeyCount(), 3);
    EXPECT_EQ(repaired.GetKey(1).value, 1.0f);
    EXPECT_TRUE(clip.GetEvents().empty());
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.0f, 2.0f));
}

TEST_F(ClipAsset, CompressedRotationsAreSkippedUnderTheAssetWalkFlagAndWarnAboutNegativeTimes)
{
    AnimationClip& clip = NewClip();
    clip.SetCompressed(true);
    const AnimationCurve early = ClipTestCurve({Key(-0.5f, 1), Key(0.5f, 0)});
    clip.SetCurve("A", ClassID(Transform), ClipScriptReference(), "m_LocalRotation.x", &early);
    clip.SetCurve("B", ClassID(Transform), ClipScriptReference(), "m_LocalRotation.x", &early);
    LogCapture log;
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(clip);
    // Both curves start at -0.5, yet one write gives one warning.
    EXPECT_EQ(log.Count("contains negative time keys"), 1);
    AnimationClip& read = NewClip();
    TransferTest::ReadValue<false>(bytes, read);
    ASSERT_EQ(read.GetRotationCurves().size(), 2u);
    // This key was written at 0.5 and comes back at 1, its distance from the first key at -0.5, so
    // the negative start is not kept.
    EXPECT_EQ(read.GetRotationCurves()[0].curve.GetKey(1).time, 1.0f);
    AnimationClip& walked = NewClip();
    // The flag goes to the reader as well as the writer: both sides have to agree that the packed
    // rotations are absent, or the fields after them would be read from the wrong place.
    const dynamic_array<uint8_t> walkBytes = TransferTest::WriteValue<false>(clip, kUnusedAssetWalk);
    TransferTest::ReadValue<false>(walkBytes, walked, kUnusedAssetWalk);
    EXPECT_TRUE(walked.GetRotationCurves().empty());
}

TEST_F(ClipAsset, RangeCopiesCutEveryCurveAndCloseTheLoopOneSampleLater)
{
    AnimationClip& source = NewClip();
    source.SetSampleRate(30.0f);
    const AnimationCurve ramp = ClipTestCurve({Key(0, 2, 1, 1), Key(0.5f, 3, 1, 1), Key(2, 4, 1, 1)});
    source.SetCurve("Arm", ClassID(Transform), ClipScriptReference(), "m_LocalPosition.y", &ramp);
    source.SetCurve("", 114, ClipScriptReference(), "speed", &ramp);
    AnimationEvent event;
    source.AddEvent(event);
    AnimationClip& copy = NewClip();
    // The bounds are passed with the later one first; the expected keys are those of the range 0
    // to 1.
    CopyAnimationClipRange(source, copy, 1.0f, 0.0f, true);
    ASSERT_EQ(copy.GetPositionCurves().size(), 1u);
    ASSERT_EQ(copy.GetFloatCurves().size(), 1u);
    // The source has an event at its default time, so an empty list shows that the copy takes
    // curves and not events.
    EXPECT_TRUE(copy.GetEvents().empty());
    const AnimationCurve& speed = copy.GetFloatCurves()[0].curve;
    EXPECT_EQ(copy.GetFloatCurves()[0].attribute, "speed");
    // The keys at 0 and 0.5 are kept, a key is cut at 1 where the source has none, and the loop
    // flag adds a fourth at 1 + 1/30 that repeats the first value. The source key at 2 is left
    // out.
    ASSERT_EQ(speed.GetKeyCount(), 4);
    EXPECT_FLOAT_EQ(speed.GetKey(3).time, 1.0f + 1.0f / 30.0f);
    EXPECT_EQ(speed.GetKey(3).value, speed.GetKey(0).value);
    EXPECT_FLOAT_EQ(speed.GetKey(2).value, ramp.Evaluate(1.0f));
    EXPECT_EQ(speed.GetPreInfinityInternal(), kCurveWrapClamp);
    // A range wholly before the keys cuts nothing.
    AnimationClip& none = NewClip();
    CopyAnimationClipRange(source, none, -3.0f, -2.0f, false);
    // The curve is left out altogether; no record without keys is added for it.
    EXPECT_TRUE(none.GetFloatCurves().empty());
}

// Writes a small compiled constant and reads it into a block with its own memory list, then
// samples the result. The memory lists must outlive the constants, whose parts are allocated from
// them.
template<bool kSwap> void ExpectConstantRoundTrips()
{
    AnimationMemoryList memory;
    const AnimationCurve a = ClipTestCurve({Key(0, 0, 1, 1), Key(1, 2, 0, 0)});
    ClipMuscleConstant* constant = ClipMuscleConstantCreate(memory);
    // One curve of each storage kind. Sampling returns them in the order streamed, dense,
    // constant, so the 4 is expected at index 2.
    ClipCurveSources sources;
    sources.streamed = {&a};
    sources.dense = {&a};
    sources.constants = {4.0f};
    constant->m_Clip.Set(BuildClip(memory, sources));
    constant->m_StopTime = 1.0f;
    // Just entry 3 is changed; entry 4 is checked later to show that untouched entries keep their
    // -1.
    constant->m_IndexArray[3] = 2;
    constant->m_LoopTime = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        ArrayCacheWriter cacher(bytes);
        StreamedBinaryWrite<kSwap> transfer;
        transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
        TransferClipMuscleConstant(*constant, memory, transfer);
        // The writer caches its output, so the array is complete only after this call; the size
        // read below depends on it.
        transfer.GetCachedWriter().FinishWriting();
    }
    AnimationMemoryList readMemory;
    ClipMuscleConstant* read = ClipMuscleConstantCreate(readMemory);
    {
        ArrayCacheReader cacher(bytes);
        StreamedBinaryRead<kSwap> transfer;
        CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
        reader.BeginReading(&cacher, 0, bytes.size());
        TransferClipMuscleConstant(*read, readMemory, transfer);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    EXPECT_TRUE(read->m_LoopTime);
    EXPECT_FALSE(read->m_Mirror);
    EXPECT_TRUE(read->m_KeepOriginalPositionY);
    EXPECT_EQ(read->m_IndexArray[3], 2);
    EXPECT_EQ(read->m_IndexArray[4], -1);
    ASSERT_FALSE(read->m_Clip.IsNull());
    const Clip& clip = *read->m_Clip;
    EXPECT_EQ(clip.CurveCount(), 3u);
    StreamedClipCache cache;
    // The streamed part is sampled through a cache, which has to be built from the clip before
    // SampleClip is called.
    CreateStreamedClipCache(clip, readMemory, cache);
    // One slot for each of the three curves; SampleClip fills them all, so a further source needs
    // a larger array.
    float values[3];
    SampleClip(clip, cache, 0.5f, values);
    // Halfway, the curve gives 0.125 · 1 · 1 from the left slope plus 0.5 · 2 from the right
    // value, which is 1.125.
    EXPECT_NEAR(values[0], a.Evaluate(0.5f), 1e-5f);
    EXPECT_EQ(values[2], 4.0f);
}

TEST(ClipMuscleConstant, StoredFormRoundTripsInBothByteOrdersIntoAFreshBlock)
{
    ExpectConstantRoundTrips<false>();
    ExpectConstantRoundTrips<true>();
}
} // namespace

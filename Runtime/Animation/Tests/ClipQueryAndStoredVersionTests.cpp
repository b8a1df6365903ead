// What a clip tells about itself (humanoid or not, the clips it plays) and what loading makes of
// clips and constants stored by older versions: the clip kind, motion curves renamed to root
// curves, the loop-time switch and generic bindings derived from the constant's value array.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipBindingUpgrade.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

namespace
{
// The class ID that goal, muscle, root and motion curves must carry to be recognised. It shows up
// as a plain 95 in the expected binding strings further down.
constexpr int kAnimatorClassID = 95;

class ClipQueries : public testing::Test
{
protected:
    // The class registry is shared by the whole process, so the registration runs only while
    // GameObject has no type information yet. InitializeAllClasses comes last because it works on
    // the classes registered before it.
    static void SetUpTestSuite()
    {
        RunStaticInitializers();
        if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        {
            RegisterAnimationClasses();
            RegisterAllCoreClasses();
            Object::InitializeAllClasses();
        }
    }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }

    // The fixture owns the clip and destroys it in TearDown, so the reference stays valid for the
    // whole test. Clips start as legacy; a test about the kind has to reset the flag itself.
    AnimationClip& NewClip()
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetLegacy(true);
        m_Clips.push_back(clip);
        return *clip;
    }

    std::vector<AnimationClip*> m_Clips;
};

// The record gets no keys and no path: the queries and upgrades tested here go by class ID and
// attribute name.
FloatCurve CurveRecord(int classID, const char* attribute)
{
    FloatCurve record;
    record.classID = classID;
    record.attribute = attribute;
    return record;
}

// An AnimationClip of an older version: only the fields the upgrades look at; the rest reads as
// absent and keeps the clip's defaults.
struct StoredOldClip
{
    int version = 4;
    bool withAnimationType = true;
    int32_t animationType = 2;
    std::vector<FloatCurve> floatCurves;
    static const char* GetTypeString() { return "AnimationClip"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // Leaving the field out of the stored type tree, rather than storing a 0, lets a test see
        // which kind the loader assumes when none is stored.
        if (withAnimationType)
            transfer.Transfer(animationType, "m_AnimationType");
        transfer.Transfer(floatCurves, "m_FloatCurves");
    }
};

// The stored pieces of a constant of version 1, down to its value array.
struct StoredValue
{
    uint32_t id = 0, typeID = 0, type = 0, index = 0;
    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(typeID, "m_TypeID");
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(index, "m_Index");
    }
};
struct StoredValueArray
{
    std::vector<StoredValue> values;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "m_ValueArray");
    }
};
// An offset pointer is stored as its target, so the target is held by value under the name "data"
// and no offset is written.
template<class T> struct StoredPointer
{
    T data;
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(data, "data"); }
};
struct StoredClipData
{
    StoredPointer<StoredValueArray> binding;
    static const char* GetTypeString() { return "Clip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(binding, "m_Binding");
    }
};
struct StoredConstantVersion1
{
    StoredPointer<StoredClipData> clip;
    // The two flags differ, so a loop time of true after loading must have come from loopBlend.
    bool loopTime = false;
    bool loopBlend = true;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(clip, "m_Clip");
        transfer.Transfer(loopTime, "m_LoopTime");
        transfer.Transfer(loopBlend, "m_LoopBlend");
        transfer.Align();
    }
};
struct StoredClipWithOldConstant
{
    uint32_t muscleClipSize = 512;
    StoredConstantVersion1 constant;
    static const char* GetTypeString() { return "AnimationClip"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The clip itself is version 6, which the kind and root curve upgrades leave alone; just
        // the constant inside is old, so its upgrade is tested by itself.
        transfer.SetVersion(6);
        transfer.Transfer(muscleClipSize, "m_MuscleClipSize");
        transfer.Transfer(constant, "m_MuscleClip");
    }
};

// The type is given as the CRC-32 of its name. The type and index fields stay 0, since the
// expected bindings follow from the ID and the type hash.
StoredValue Value(uint32_t id, const char* typeName)
{
    StoredValue value;
    value.id = id;
    value.typeID = ComputeCRC32(typeName);
    return value;
}

// Writes path, attribute and class ID per binding in list order, so one string comparison checks
// count, order and content. customType and isPPtrCurve are left out and are not checked this way.
std::string Describe(const std::vector<ClipGenericBinding>& bindings)
{
    std::string text;
    for (const ClipGenericBinding& binding : bindings)
        text += "(" + std::to_string(binding.path) + " " + std::to_string(binding.attribute) + " " +
                std::to_string(binding.classID) + ")";
    return text;
}
} // namespace

TEST(ClipMuscleCurveTable, NamesRootGoalMuscleAndFingerCurvesInTableOrder)
{
    struct Case
    {
        const char* name;
        int index;
    };
    // Indices run in blocks: motion 0 to 6 and root 7 to 13, three translation and four rotation
    // values each; four goals of seven from 14 to 41; muscles 42 to 93; then 20 finger curves a
    // hand, left from 94 and right from 114. RightHand.Index.Spread is 114 + 4 thumb curves + 1 =
    // 119. A translation has no w, so MotionT.w is unknown.
    const Case cases[] = {
        {"MotionT.x", 0},
        {"MotionQ.w", 6},
        {"RootT.x", 7},
        {"RootQ.w", 13},
        {"LeftFootT.x", 14},
        {"LeftFootQ.w", 20},
        {"RightHandQ.w", 41},
        {"Spine Front-Back", 42},
        {"Right Hand In-Out", 93},
        {"LeftHand.Thumb.1 Stretched", 94},
        {"LeftHand.Little.3 Stretched", 113},
        {"RightHand.Index.Spread", 119},
        {"RightHand.Little.3 Stretched", 133},
        {"MotionT.w", -1},
        {"Hips", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetClipMuscleCurveIndex(ComputeCRC32(c.name)), c.index) << c.name;
        if (c.index >= 0)
            EXPECT_STREQ(GetClipMuscleCurveName(c.index), c.name);
    }
    // The last index is 133; an index on either side of the table gives null instead of reading
    // outside it.
    EXPECT_EQ(GetClipMuscleCurveName(134), nullptr);
    EXPECT_EQ(GetClipMuscleCurveName(-1), nullptr);
}

// The editable curves decide, not the compiled table: root and motion curves alone make no
// humanoid clip; one goal, muscle or finger curve on the Animator does.
TEST_F(ClipQueries, HumanMotionNeedsAGoalOrMuscleCurveOnTheAnimator)
{
    struct Case
    {
        std::vector<std::pair<int, const char*>> curves;
        bool human;
    };
    const Case cases[] = {
        {{}, false},
        {{{kAnimatorClassID, "RootT.x"}, {kAnimatorClassID, "MotionQ.w"}}, false},
        {{{kAnimatorClassID, "RootT.x"}, {kAnimatorClassID, "Spine Front-Back"}}, true},
        {{{kAnimatorClassID, "LeftFootT.x"}}, true},
        {{{kAnimatorClassID, "RightHand.Ring.Spread"}}, true},
        // The same names on another class, or unknown names on the Animator, drive no muscle.
        {{{114, "Spine Front-Back"}, {kAnimatorClassID, "Speed"}}, false},
    };
    for (const Case& c : cases)
    {
        AnimationClip& clip = NewClip();
        for (const auto& curve : c.curves)
            clip.GetFloatCurves().push_back(CurveRecord(curve.first, curve.second));
        EXPECT_EQ(clip.IsHumanMotion(), c.human) << c.curves.size();
    }
}

// Statistics count compiled bindings by kind (muscles apart from other floats, curves 3, 4, 3 or
// 1 per binding) and read the curve counts of the compiled data; without a constant (or with a
// stored size of 0) only the size is reported.
TEST_F(ClipQueries, StatisticsCountTheCompiledBindingsByKind)
{
    // The bindings are added to show that they are not counted while there is no constant. The
    // next clip has a constant, but with size 0, and its total stays 0 as well.
    AnimationClip& bare = NewClip();
    bare.GetBindingConstant().genericBindings.resize(2);
    const AnimationClipStatistics none = bare.GetStatistics();
    EXPECT_EQ(none.size, 0);
    EXPECT_EQ(none.totalCurves, 0);

    AnimationClip& unsized = NewClip();
    unsized.CreateCompiledData(0);
    unsized.GetBindingConstant().genericBindings.resize(2);
    EXPECT_EQ(unsized.GetStatistics().totalCurves, 0);

    AnimationCurve curve;
    const AnimationCurve::Keyframe key(0.0f, 1.0f, 0.0f, 0.0f);
    curve.Assign(&key, &key + 1);
    ClipCurveSources sources;
    sources.streamed = {&curve, &curve};
    sources.dense = {&curve};
    sources.constants = {1.0f, 2.0f, 3.0f};
    AnimationClip& clip = NewClip();
    // The size is a number handed in, not measured: 640 comes back unchanged. The data is built in
    // the clip's own memory, because the constant points at it for as long as the clip lives.
    clip.CreateCompiledData(640).m_Clip.Set(BuildClip(clip.GetClipMemory(), sources));
    AnimationClipStatistics counts = clip.GetStatistics();
    EXPECT_EQ(counts.size, 640);
    EXPECT_EQ(counts.streamCurves, 2);
    EXPECT_EQ(counts.denseCurves, 1);
    EXPECT_EQ(counts.constantCurves, 3);
    // The total is taken from the bindings, and there are none yet, although six compiled curves
    // exist.
    EXPECT_EQ(counts.totalCurves, 0);

    auto binding = [](uint16_t classID, uint32_t attribute, uint8_t customType, uint8_t isPPtr) {
        ClipGenericBinding made;
        made.classID = classID;
        made.attribute = attribute;
        made.customType = customType;
        made.isPPtrCurve = isPPtr;
        return made;
    };
    // Class 4 bindings are told apart by attribute, the Animator ones by customType: 8 counts as a
    // muscle, 0 as a generic float, which with the last one on class 114 makes 2. A set isPPtr
    // counts the binding as a pointer curve instead.
    clip.GetBindingConstant().genericBindings = {binding(4, kPositionTransformBinding, 0, 0),
                                                 binding(4, kRotationTransformBinding, 0, 0),
                                                 binding(4, kScaleTransformBinding, 0, 0),
                                                 binding(4, 9, 0, 0), // an unknown transform value counts nothing
                                                 binding(114, 0x51, 0, 1),
                                                 binding(kAnimatorClassID, 0x52, 8, 0),
                                                 binding(kAnimatorClassID, 0x53, 0, 0),
                                                 binding(114, 0x54, 0, 0)};
    counts = clip.GetStatistics();
    EXPECT_EQ(counts.positionCurves, 1);
    EXPECT_EQ(counts.rotationCurves, 1);
    EXPECT_EQ(counts.scaleCurves, 1);
    EXPECT_EQ(counts.pptrCurves, 1);
    EXPECT_EQ(counts.muscleCurves, 1);
    EXPECT_EQ(counts.genericCurves, 2);
    // Position, rotation and scale count as one binding each above but weigh 3, 4 and 3 curves in
    // the total, which is 14 here.
    EXPECT_EQ(counts.totalCurves, 3 + 4 + 3 + 1 + 1 + 2);
}

TEST_F(ClipQueries, AClipPlaysItselfOnly)
{
    AnimationClip& clip = NewClip();
    const dynamic_array<int> ids = clip.GetClipInstanceIDs();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], clip.GetInstanceID());
}

// Version 5 and older named the kind (1 legacy); version 4 and older drove a generic clip's root
// through the motion curves, which become root curves unless the clip is humanoid.
TEST_F(ClipQueries, OlderClipsGetTheirKindAndRootCurves)
{
    struct Case
    {
        int version;
        bool withAnimationType;
        int32_t animationType;
        bool withMuscle;
        bool legacy;
        const char* firstCurve;
    };
    // Version 4 renames the motion curves, for a legacy clip too, unless a muscle curve makes the
    // clip humanoid; versions 5 and 6 do not rename. A version 5 clip without a stored kind loads
    // as legacy.
    const Case cases[] = {
        {4, true, 2, false, false, "RootT.x"},   {4, true, 2, true, false, "MotionT.x"},
        {5, true, 2, false, false, "MotionT.x"}, {5, false, 0, false, true, "MotionT.x"},
        {4, true, 1, false, true, "RootT.x"},    {6, true, 2, false, false, "MotionT.x"},
    };
    for (const Case& c : cases)
    {
        StoredOldClip stored;
        stored.version = c.version;
        stored.withAnimationType = c.withAnimationType;
        stored.animationType = c.animationType;
        // The first two records may be renamed. The third has a motion name on another class, and
        // the fourth merely starts with a motion name, so matching by prefix would fail here.
        stored.floatCurves = {CurveRecord(kAnimatorClassID, "MotionT.x"), CurveRecord(kAnimatorClassID, "MotionQ.w"),
                              CurveRecord(114, "MotionT.y"), CurveRecord(kAnimatorClassID, "MotionT.xx")};
        if (c.withMuscle)
            stored.floatCurves.push_back(CurveRecord(kAnimatorClassID, "Jaw Close"));
        AnimationClip& clip = NewClip();
        // NewClip made it legacy; starting from false shows that a true flag was set by loading,
        // and gives version 6 a value to keep.
        clip.SetLegacy(false);
        TransferTest::ReadStoredThroughTypeTree(stored, clip);
        const std::string label = "version " + std::to_string(c.version);
        // Version 6 has no kind field: the flag keeps what the clip had.
        EXPECT_EQ(clip.IsLegacy(), c.legacy) << label;
        ASSERT_GE(clip.GetFloatCurves().size(), 4u) << label;
        EXPECT_EQ(clip.GetFloatCurves()[0].attribute, c.firstCurve) << label;
        const bool renamed = std::string(c.firstCurve) == "RootT.x";
        EXPECT_EQ(clip.GetFloatCurves()[1].attribute, renamed ? "RootQ.w" : "MotionQ.w") << label;
        // Other classes and other names keep theirs.
        EXPECT_EQ(clip.GetFloatCurves()[2].attribute, "MotionT.y") << label;
        EXPECT_EQ(clip.GetFloatCurves()[3].attribute, "MotionT.xx") << label;
    }
}

// A version-1 constant looped exactly when it blended; its value array gives the clip's
// generic bindings: a position group, then two values on the Animator.
TEST_F(ClipQueries, OlderConstantsLoopAsTheyBlendedAndGiveTheirBindings)
{
    StoredClipWithOldConstant stored;
    std::vector<StoredValue>& values = stored.constant.clip.data.binding.data.values;
    // Three position values with ID 77 join into one binding whose path is 77. The other two type
    // names are no transform parts, so each gives a binding on class 95 with path 0 and its ID,
    // 900 or 901, as the attribute.
    values = {Value(77, "PositionX"), Value(77, "PositionY"), Value(77, "PositionZ"), Value(900, "Speed"),
              Value(901, "Jaw Close")};
    AnimationClip& clip = NewClip();
    TransferTest::ReadStoredThroughTypeTree(stored, clip);
    ASSERT_NE(clip.GetMuscleClip(), nullptr);
    EXPECT_TRUE(clip.GetMuscleClip()->m_LoopTime);
    EXPECT_TRUE(clip.GetMuscleClip()->m_LoopBlend);
    EXPECT_EQ(Describe(clip.GetBindingConstant().genericBindings), "(77 1 4)(0 900 95)(0 901 95)");

    // Bindings already read stay alone.
    AnimationClip& again = NewClip();
    again.GetBindingConstant().genericBindings.resize(1);
    // The upgrade appends: the default binding, (0 0 0), stays in front. A caller that wants the
    // derived bindings alone must pass an empty list.
    UpgradeGenericBindingsFromValueArray(clip.GetMuscleClip(), again.GetBindingConstant().genericBindings);
    EXPECT_EQ(Describe(again.GetBindingConstant().genericBindings), "(0 0 0)(77 1 4)(0 900 95)(0 901 95)");
}

// Rotation and scale groups take four and three values; a group cut short at the end of the
// array still gives its binding; without curve data nothing is derived.
TEST(ClipBindingUpgrade, GroupsRotationsAndScalesAndToleratesShortArrays)
{
    AnimationMemoryList memory;
    ClipMuscleConstant* constant = ClipMuscleConstantCreate(memory);
    std::vector<ClipGenericBinding> bindings;
    UpgradeGenericBindingsFromValueArray(constant, bindings);
    UpgradeGenericBindingsFromValueArray(nullptr, bindings);
    EXPECT_TRUE(bindings.empty());

    Clip* clip = new (AnimationMemoryListAllocate(memory, sizeof(Clip), 4)) Clip();
    ValueArrayConstant* array =
        new (AnimationMemoryListAllocate(memory, sizeof(ValueArrayConstant), 4)) ValueArrayConstant();
    const char* const types[] = {"QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW",
                                 "ScaleX",      "ScaleY",      "ScaleZ",      "PositionX"};
    const uint32_t count = 8;
    ValueConstant* elements =
        static_cast<ValueConstant*>(AnimationMemoryListAllocate(memory, sizeof(ValueConstant) * count, 4));
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&elements[i]) ValueConstant();
        // Integer division gives ID 10 to the four rotation values and 11 to the scales and the
        // lone PositionX. Scale and position share an ID, so the type has to separate them into
        // two bindings.
        elements[i].m_ID = 10 + i / 4;
        elements[i].m_TypeID = ComputeCRC32(types[i]);
    }
    array->m_ValueArray.count = count;
    // Offset pointers hold a distance from their own address, so they are set in the objects that
    // stay in use, not in temporaries copied later.
    array->m_ValueArray.data.Set(elements);
    clip->m_Binding.Set(array);
    constant->m_Clip.Set(clip);
    UpgradeGenericBindingsFromValueArray(constant, bindings);
    EXPECT_EQ(Describe(bindings), "(10 2 4)(11 3 4)(11 1 4)");
    AnimationMemoryListFree(memory);
}

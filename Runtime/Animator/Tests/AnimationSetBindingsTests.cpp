// A controller's clips merged into one animation set: shared and per-clip value slots, constant
// transform bindings placed last, muscle bindings that take a curve but no value, layer masks,
// parameters driven by curves, "GravityWeight", root motion, the blend-state capacity, the
// per-Animator sampling memory, and every allocation failure leaving nothing behind; the set bound
// to a hierarchy (transforms by path, trimmed constants, defaults read, values written back).
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Bindings/AnimationSetMemory.h"
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Tests/AnimatorTestClasses.h"
#include "Runtime/Animator/Tests/BudgetAllocator.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"

namespace
{
constexpr uint16_t kAnimator = 95;
constexpr uint32_t kSpeed = 0xF10A7; // the test controller's float parameter

ClipGenericBinding Binding(uint16_t classID, uint32_t path, uint32_t attribute, uint8_t customType = 0,
                           uint8_t isPPtr = 0)
{
    ClipGenericBinding made;
    made.classID = classID;
    made.path = path;
    made.attribute = attribute;
    made.customType = customType;
    made.isPPtrCurve = isPPtr;
    return made;
}

// Clips made here; Root (with an Animation component) > Arm > Hand, and Leg, for the bound targets.
class AnimationSetBindingsTest : public LegacyAnimationTest::LegacyAnimationFixture
{
protected:
    // The animator's classes join the registration, for the suites that run after this one.
    static void SetUpTestSuite()
    {
        EnsureAnimatorTestClasses();
        LegacyAnimationFixture::SetUpTestSuite();
    }

    // A clip whose first `varying` curves are dense (each reads 0.5) and the rest constants.
    AnimationClip* NewClip(const std::vector<ClipGenericBinding>& bindings, uint32_t varying,
                           const std::vector<float>& constants)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        m_Clips.push_back(clip); // destroyed by the fixture
        const AnimationCurve::Keyframe key(0.0f, 0.5f, 0.0f, 0.0f);
        m_Curve.Assign(&key, &key + 1);
        ClipCurveSources sources;
        sources.dense.assign(varying, &m_Curve);
        sources.constants = constants;
        clip->CreateCompiledData(512).m_Clip.Set(BuildClip(clip->GetClipMemory(), sources));
        clip->GetBindingConstant().genericBindings = bindings;
        return clip;
    }

    AnimationCurve m_Curve;
};

std::vector<int> Indices(const int16_t* items, uint32_t count)
{
    return items == nullptr ? std::vector<int>() : std::vector<int>(items, items + count);
}

} // namespace

// Walk animates path 10's position (curves 0-2), the speed parameter (3), a muscle (4), a script
// float (5), path 20's position as constants (1, 2, 3) (6-8) and path 10's rotation as constants
// (9-12); run animates the script float (0), then path 20's position as constants (1, 2, z). With
// z = 3 path 20's position stays constant; with z = 4 it varies.
TEST_F(AnimationSetBindingsTest, ClipsShareValuesAndKeepTheirOwnCurves)
{
    for (float runZ : {3.0f, 4.0f})
    {
        SCOPED_TRACE(runZ);
        AnimationMemoryList memory;
        ControllerConstant& controller = *MakeTestController(memory);
        AnimationClip* walk =
            NewClip({Binding(4, 10, kPositionTransformBinding), Binding(kAnimator, 0, kSpeed),
                     Binding(kAnimator, 0, 0x3A, 8), Binding(114, 7, 0x5C), Binding(4, 20, kPositionTransformBinding),
                     Binding(4, 10, kRotationTransformBinding)},
                    6, {1, 2, 3, 0, 0, 0, 1});
        AnimationClip* run =
            NewClip({Binding(114, 7, 0x5C), Binding(4, 20, kPositionTransformBinding)}, 1, {1, 2, runZ});
        AnimationClip* clips[] = {walk, nullptr, run};
        InstanceMemoryHeapAllocator allocator(kMemAnimation);
        AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 3, allocator);
        ASSERT_NE(bindings, nullptr);
        const AnimationSet& set = *bindings->m_AnimationSet;
        const bool sameConstant = runZ == 3.0f;

        // Floats in class order (the Animator's 95 before scripts' 114); the muscle takes no value.
        ASSERT_EQ(bindings->m_FloatBindings.count, 2u);
        EXPECT_EQ(bindings->m_FloatBindings[0].attribute, kSpeed);
        EXPECT_EQ(bindings->m_FloatBindings[1].attribute, 0x5Cu);
        EXPECT_EQ(bindings->m_PPtrBindings.count, 0u);

        // Transforms: varying ones first (path 10's position; path 20's position when the clips
        // disagree), then the constants with their values.
        ASSERT_EQ(bindings->m_TransformBindings.count, 3u);
        const std::vector<float> constants(bindings->m_ConstantValues.begin(), bindings->m_ConstantValues.end());
        if (sameConstant)
        {
            EXPECT_EQ(bindings->m_VaryingTransformCount, 1u);
            EXPECT_EQ(bindings->m_TransformBindings[1].m_Path, 20u);
            EXPECT_EQ(bindings->m_TransformBindings[2].m_Type, uint32_t(kRotationTransformBinding));
            EXPECT_EQ(constants, std::vector<float>({1, 2, 3, 0, 0, 0, 1}));
        }
        else
        {
            EXPECT_EQ(bindings->m_VaryingTransformCount, 2u);
            EXPECT_EQ(constants, std::vector<float>({0, 0, 0, 1}));
        }

        // Each clip maps the shared values onto its own curves; the muscle still took curve 4.
        ASSERT_EQ(set.m_ClipCount, 3u);
        const AnimationSetClip& walkEntry = set.m_Clips[0];
        EXPECT_EQ(Indices(walkEntry.m_FloatIndices, 2), std::vector<int>({3, 5}));
        EXPECT_EQ(Indices(walkEntry.m_PositionIndices, 2), std::vector<int>({0, 6}));
        EXPECT_EQ(Indices(walkEntry.m_RotationIndices, 1), std::vector<int>({9}));
        // Sampling may stop after the last varying binding's curves.
        EXPECT_EQ(walkEntry.m_UsedCurveCount, sameConstant ? 6u : 9u);
        EXPECT_EQ(walkEntry.m_Constant->m_Clip->CurveCount(), 13u);
        const AnimationSetClip& runEntry = set.m_Clips[2];
        EXPECT_EQ(Indices(runEntry.m_FloatIndices, 2), std::vector<int>({-1, 0}));
        EXPECT_EQ(Indices(runEntry.m_PositionIndices, 2), std::vector<int>({-1, 1}));
        EXPECT_EQ(Indices(runEntry.m_RotationIndices, 1), std::vector<int>({-1}));
        EXPECT_EQ(runEntry.m_ClipIndex, 2u);
        // A clip reference that does not resolve takes part without a constant or maps.
        EXPECT_EQ(set.m_Clips[1].m_Constant, nullptr);
        EXPECT_EQ(set.m_Clips[1].m_FloatIndices, nullptr);
        EXPECT_EQ(set.m_Clips[1].m_ClipIndex, 1u);

        // The dynamic values, the parameter driven by its curve, no gravity weight, no motion.
        const ValueArrayConstant& values = *set.m_DynamicValues;
        ASSERT_EQ(values.m_ValueArray.count, 5u);
        EXPECT_EQ(values.m_ValueArray[0].m_ID, kSpeed);
        EXPECT_EQ(values.m_ValueArray[2].m_Type, uint32_t(kPositionValueType));
        EXPECT_EQ(values.m_ValueArray[2].m_ID, 10u);
        EXPECT_TRUE(ValueArrayConstantIsValid(values));
        EXPECT_EQ(std::vector<int>(set.m_ParameterCurves, set.m_ParameterCurves + set.m_ParameterCount),
                  std::vector<int>({0, -1}));
        EXPECT_EQ(set.m_GravityWeightIndex, -1);
        EXPECT_FALSE(set.m_HasRootMotion);
        EXPECT_EQ(set.m_MaxBlendStates, 2u);
        FreeAnimationSetBindings(bindings, allocator);
    }
}

// A layer's skeleton mask: bones weighing 0 lose their transform values, never the floats; the
// root (ID 0) follows any bone that weighs. Motion curves, "GravityWeight" and object references.
TEST_F(AnimationSetBindingsTest, LayerMasksGravityRootMotionAndReferences)
{
    AnimationMemoryList memory;
    ControllerConstant& controller = *MakeTestController(memory);
    // Layer 1 masks path 20 out and keeps path 30; layer 0 has no mask.
    SkeletonMask& mask = *controller.m_LayerArray[1]->m_SkeletonMask;
    mask.m_Data[0] = SkeletonMaskElement{20, 0.0f};
    AnimationClip* clip = NewClip({Binding(4, 0, kPositionTransformBinding), Binding(4, 20, kScaleTransformBinding),
                                   Binding(kAnimator, 0, ComputeCRC32("GravityWeight")), Binding(114, 5, 0x77, 0, 1)},
                                  8, {});
    clip->GetBindingConstant().pptrCurveMapping = {PPtr<Object>(41), PPtr<Object>(42)};
    ClipMuscleConstant& constant = const_cast<ClipMuscleConstant&>(*clip->GetMuscleClip());
    constant.m_IndexArray[2] = 5; // a motion curve
    AnimationClip* clips[] = {clip};
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 1, allocator);
    ASSERT_NE(bindings, nullptr);
    const AnimationSet& set = *bindings->m_AnimationSet;

    struct Expected
    {
        uint32_t layer;
        std::vector<bool> positions, scales, floats, ints;
    };
    const Expected cases[] = {{0, {true}, {true}, {true}, {true}}, {1, {false}, {false}, {true}, {false}}};
    for (const Expected& c : cases)
    {
        const ValueArrayMask& layerMask = *set.m_LayerMasks[c.layer];
        EXPECT_EQ(std::vector<bool>(layerMask.m_PositionValues.begin(), layerMask.m_PositionValues.end()), c.positions)
            << c.layer;
        EXPECT_EQ(std::vector<bool>(layerMask.m_ScaleValues.begin(), layerMask.m_ScaleValues.end()), c.scales)
            << c.layer;
        EXPECT_EQ(std::vector<bool>(layerMask.m_FloatValues.begin(), layerMask.m_FloatValues.end()), c.floats)
            << c.layer;
        EXPECT_EQ(std::vector<bool>(layerMask.m_IntValues.begin(), layerMask.m_IntValues.end()), c.ints) << c.layer;
    }
    // A weighing bone enables the root.
    mask.m_Data[0].m_Weight = 0.5f;
    ValueArrayMask& again = const_cast<ValueArrayMask&>(*set.m_LayerMasks[1]);
    BuildLayerValueMask(*set.m_DynamicValues, &mask, again);
    EXPECT_TRUE(again.m_PositionValues[0]);
    EXPECT_TRUE(again.m_ScaleValues[0]);

    EXPECT_EQ(set.m_GravityWeightIndex, 0);
    EXPECT_TRUE(set.m_HasRootMotion);
    ASSERT_EQ(bindings->m_PPtrBindings.count, 1u);
    const AnimationSetClip& entry = set.m_Clips[0];
    EXPECT_EQ(std::vector<int>(entry.m_IntegerTable, entry.m_IntegerTable + entry.m_IntegerTableCount),
              std::vector<int>({41, 42}));
    EXPECT_EQ(Indices(set.m_Clips[0].m_IntegerIndices, 1), std::vector<int>({7}));
    // The used curves reach past the last binding to the motion curve the index table names.
    EXPECT_EQ(set.m_Clips[0].m_UsedCurveCount, 8u);
    FreeAnimationSetBindings(bindings, allocator);
}

// The sampling memory: one stream position per clip with a constant, sized for the curves the
// Animator samples, and one output buffer for the largest clip.
TEST_F(AnimationSetBindingsTest, SamplingMemoryIsSizedForTheLargestClip)
{
    AnimationMemoryList memory;
    ControllerConstant& controller = *MakeTestController(memory);
    AnimationClip* small = NewClip({Binding(114, 1, 0x10)}, 1, {7});
    AnimationClip* large = NewClip({Binding(4, 1, kPositionTransformBinding), Binding(114, 1, 0x10)}, 4, {2, 2, 2});
    AnimationClip* clips[] = {small, nullptr, large};
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 3, allocator);
    ASSERT_NE(bindings, nullptr);
    for (bool skip : {false, true})
    {
        AnimationSetMemory* clipMemory = CreateAnimationSetMemory(*bindings->m_AnimationSet, skip, allocator);
        ASSERT_NE(clipMemory, nullptr);
        ASSERT_EQ(clipMemory->m_ClipCount, 3u);
        EXPECT_EQ(clipMemory->m_ClipMemories[1], nullptr);
        ASSERT_NE(clipMemory->m_ClipMemories[2], nullptr);
        EXPECT_EQ(clipMemory->m_ClipMemories[2]->m_CurveCount, skip ? 4u : 7u);
        EXPECT_EQ(clipMemory->m_ClipOutputCount, skip ? 4u : 7u) << skip;
        EXPECT_EQ(SampledCurveCount(bindings->m_AnimationSet->m_Clips[0], skip), skip ? 1u : 2u);
        DestroyAnimationSetMemory(clipMemory, allocator);
    }
    FreeAnimationSetBindings(bindings, allocator);
}

// Every allocation failure gives null and returns every block taken.
TEST_F(AnimationSetBindingsTest, AFailedAllocationLeavesNothing)
{
    AnimationMemoryList memory;
    ControllerConstant& controller = *MakeTestController(memory);
    AnimationClip* clip =
        NewClip({Binding(4, 1, kPositionTransformBinding), Binding(114, 1, 0x10), Binding(114, 2, 0x11, 0, 1)}, 4, {});
    clip->GetBindingConstant().pptrCurveMapping = {PPtr<Object>(3)};
    AnimationClip* clips[] = {clip};
    int needed = 0;
    for (int budget = 0;; ++budget)
    {
        BudgetAllocator allocator(budget);
        AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 1, allocator);
        if (bindings == nullptr)
        {
            EXPECT_EQ(allocator.Held(), 0) << budget;
            continue;
        }
        FreeAnimationSetBindings(bindings, allocator);
        EXPECT_EQ(allocator.Held(), 0);
        needed = budget;
        break;
    }
    EXPECT_GT(needed, 10);
    InstanceMemoryHeapAllocator heap(kMemAnimation);
    AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 1, heap);
    ASSERT_NE(bindings, nullptr);
    for (int budget = 0; budget < 4; ++budget) // the record, the clip memories, the clip's, the output
    {
        BudgetAllocator allocator(budget);
        AnimationSetMemory* clipMemory = CreateAnimationSetMemory(*bindings->m_AnimationSet, false, allocator);
        EXPECT_EQ(clipMemory, nullptr) << budget;
        EXPECT_EQ(allocator.Held(), 0) << budget;
    }
    FreeAnimationSetBindings(bindings, heap);
}

// The clip animates the root's and the arm's positions and the Animation component's bool; the
// hand's rotation and the arm's scale are constants, the rotation equal to the hand's, the scale
// equal to the arm's or not.
TEST_F(AnimationSetBindingsTest, BoundTargetsReadDefaultsAndWriteValuesBack)
{
    for (bool scaleDiffers : {false, true})
    {
        SCOPED_TRACE(scaleDiffers);
        AnimationMemoryList memory;
        ControllerConstant& controller = *MakeTestController(memory);
        const float scale = scaleDiffers ? 2.0f : 1.0f;
        AnimationClip* clip = NewClip({Binding(4, 0, kPositionTransformBinding),
                                       Binding(4, ComputeCRC32("Arm"), kPositionTransformBinding),
                                       Binding(ClassID(Animation), 0, ComputeCRC32("m_PlayAutomatically")),
                                       Binding(4, ComputeCRC32("Arm/Hand"), kRotationTransformBinding),
                                       Binding(4, ComputeCRC32("Arm"), kScaleTransformBinding)},
                                      7, {0, 0, 0, 1, scale, scale, scale});
        AnimationClip* clips[] = {clip};
        InstanceMemoryHeapAllocator allocator(kMemAnimation);
        AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 1, allocator);
        ASSERT_NE(bindings, nullptr);
        ASSERT_EQ(bindings->m_VaryingTransformCount, 2u);

        for (bool trim : {false, true})
        {
            root->SetLocalPosition(Vector3f(0, 0, 0));
            arm->SetLocalPosition(Vector3f(1, 2, 3));
            animation->SetPlayAutomatically(true);
            AnimatorBoundTargets* targets = BindAnimatorTargets(*bindings, *root, trim, allocator);
            ASSERT_NE(targets, nullptr);
            const bool trimmed = trim && !scaleDiffers;
            EXPECT_EQ(targets->m_Trimmed, trimmed) << trim;
            EXPECT_EQ(targets->m_Transforms.count, trimmed ? 2u : 4u) << trim;
            EXPECT_EQ(targets->m_Transforms[1].m_Transform, arm);
            EXPECT_EQ(targets->m_RootPositionIndex, 0);
            EXPECT_EQ(targets->m_RootScaleIndex, -1);
            EXPECT_EQ(targets->m_TransformChangeMask, trimmed ? 3 : 11) << trim;
            EXPECT_FALSE(HasRootTransformBinding(*targets, true));
            EXPECT_TRUE(HasRootTransformBinding(*targets, false));

            // Defaults are what the hierarchy holds.
            const ValueArray& defaults = *targets->m_DefaultValues;
            EXPECT_EQ(defaults.m_PositionValues[1].y, 2.0f);
            EXPECT_EQ(defaults.m_PositionValues[1].w, 0.0f);
            EXPECT_EQ(defaults.m_FloatValues[0], 1.0f);
            if (!trimmed)
                EXPECT_EQ(defaults.m_ScaleValues[0].w, 1.0f);

            // Values written back: the root only by the root writer, a rotation normalised.
            ValueArray* values = CreateValueArray(*bindings->m_AnimationSet->m_DynamicValues, allocator);
            values->m_PositionValues[0] = float4{5, 5, 5, 0};
            values->m_PositionValues[1] = float4{7, 8, 9, 0};
            values->m_QuaternionValues[0] = float4{0, 0, 0, 2};
            values->m_FloatValues[0] = 0.0f;
            WriteAnimatorTransforms(*targets, *values, *root);
            EXPECT_EQ(arm->GetLocalPosition().z, 9.0f);
            EXPECT_EQ(root->GetLocalPosition().x, 0.0f);
            if (!trimmed)
                EXPECT_NEAR(hand->GetLocalRotation().w, 1.0f, 1e-5f);
            WriteAnimatorRootTransform(*targets, *values, *root, true);
            EXPECT_EQ(root->GetLocalPosition().x, 0.0f);
            WriteAnimatorRootTransform(*targets, *values, *root, false);
            EXPECT_EQ(root->GetLocalPosition().x, 5.0f);
            ApplyAnimatorFloatValues(*targets, *values);
            EXPECT_FALSE(animation->GetPlayAutomatically());
            DestroyValueArray(values, allocator);
            DestroyAnimatorBoundTargets(targets, allocator);
        }
        FreeAnimationSetBindings(bindings, allocator);
    }
}

namespace
{
// The arm's position, the hand's rotation, the arm's active state and the Animation component's
// bool, bound; then objects destroyed while bound.
TEST_F(AnimationSetBindingsTest, DestroyedTargetsAreForgottenAndNeverWritten)
{
    AnimationMemoryList memory;
    ControllerConstant& controller = *MakeTestController(memory);
    AnimationClip* clip = NewClip({Binding(4, ComputeCRC32("Arm"), kPositionTransformBinding),
                                   Binding(4, ComputeCRC32("Arm/Hand"), kRotationTransformBinding),
                                   Binding(ClassID(GameObject), ComputeCRC32("Arm"), ComputeCRC32("m_IsActive")),
                                   Binding(ClassID(Animation), 0, ComputeCRC32("m_PlayAutomatically"))},
                                  9, {});
    AnimationClip* clips[] = {clip};
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 1, allocator);
    ASSERT_NE(bindings, nullptr);

    // Bound targets freed before their objects go leave no event behind on them.
    AnimatorBoundTargets* freed = BindAnimatorTargets(*bindings, *root, false, allocator);
    ASSERT_NE(freed, nullptr);
    DestroyAnimatorBoundTargets(freed, allocator);
    EXPECT_FALSE(arm->HasAnyEvent());
    EXPECT_FALSE(animation->HasAnyEvent());

    AnimatorBoundTargets* targets = BindAnimatorTargets(*bindings, *root, false, allocator);
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->m_Transforms.count, 2u);
    ASSERT_EQ(targets->m_Floats.count, 2u);
    const uint32_t active = targets->m_Floats[0].kind == kBoundGameObjectActive ? 0 : 1;
    ASSERT_EQ(targets->m_Floats[active].targetObject, &arm->GetGameObject());

    // The arm's game object goes, and the hand below it: their entries are cleared whole.
    DestroyObjectHighLevel(&arm->GetGameObject());
    arm = hand = nullptr;
    for (const BoundTransform& bound : targets->m_Transforms)
    {
        EXPECT_EQ(bound.m_Transform, nullptr);
        EXPECT_EQ(bound.m_Type, 0u);
    }
    EXPECT_EQ(targets->m_Floats[active].kind, kBoundNone);
    EXPECT_EQ(targets->m_Floats[active].targetObject, nullptr);
    EXPECT_EQ(targets->m_Floats[1 - active].targetObject, animation);

    // Writing skips what went and still reaches the rest.
    animation->SetPlayAutomatically(true);
    ValueArray* values = CreateValueArray(*bindings->m_AnimationSet->m_DynamicValues, allocator);
    values->m_PositionValues[0] = float4{7, 8, 9, 0};
    values->m_QuaternionValues[0] = float4{0, 0, 0, 1};
    WriteAnimatorTransforms(*targets, *values, *root);
    WriteAnimatorRootTransform(*targets, *values, *root, false);
    ApplyAnimatorFloatValues(*targets, *values);
    EXPECT_FALSE(animation->GetPlayAutomatically());
    DestroyValueArray(values, allocator);
    DestroyAnimatorBoundTargets(targets, allocator);
    EXPECT_FALSE(animation->HasAnyEvent());
    FreeAnimationSetBindings(bindings, allocator);
}

// A user-interface transform bound: values within the transform's epsilon are not written, the
// others are written silently and announced by the root writer.
TEST_F(AnimationSetBindingsTest, RectTransformsAreWrittenOnCompareAndAnnouncedByTheRoot)
{
    Kavri::GameObject& panelObject = CreateGameObject("Panel", "RectTransform", nullptr);
    Transform& panel = *static_cast<Transform*>(panelObject.QueryComponentTransform());
    panel.SetParent(root, Transform::kDefaultParentingOptions);
    panel.SetLocalPosition(Vector3f(1, 2, 3));
    AnimationMemoryList memory;
    ControllerConstant& controller = *MakeTestController(memory);
    AnimationClip* clip = NewClip({Binding(4, ComputeCRC32("Panel"), kPositionTransformBinding),
                                   Binding(4, ComputeCRC32("Arm"), kPositionTransformBinding)},
                                  6, {});
    AnimationClip* clips[] = {clip};
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 1, allocator);
    ASSERT_NE(bindings, nullptr);
    AnimatorBoundTargets* targets = BindAnimatorTargets(*bindings, *root, false, allocator);
    ASSERT_NE(targets, nullptr);
    EXPECT_TRUE(targets->m_HasRectTransform);
    const uint32_t slot = targets->m_Transforms[0].m_Transform == &panel ? 0 : 1;
    ValueArray* values = CreateValueArray(*bindings->m_AnimationSet->m_DynamicValues, allocator);

    struct Case
    {
        float x;
        float written;
    };
    const Case cases[] = {{1.000001f, 1.0f}, {1.5f, 1.5f}};
    for (const Case& c : cases)
    {
        values->m_PositionValues[slot] = float4{c.x, 2, 3, 0};
        WriteAnimatorTransforms(*targets, *values, *root);
        EXPECT_EQ(panel.GetLocalPosition().x, c.written) << c.x;
    }
    EXPECT_NE(static_cast<RectTransform&>(panel).GetPendingChangeMask(), 0);
    WriteAnimatorRootTransform(*targets, *values, *root, false);
    EXPECT_EQ(static_cast<RectTransform&>(panel).GetPendingChangeMask(), 0);

    DestroyValueArray(values, allocator);
    DestroyAnimatorBoundTargets(targets, allocator);
    FreeAnimationSetBindings(bindings, allocator);
}

// A user-interface transform's float fields animated: the writes land in the fields directly, so
// the transform is marked and its awakening announces them to it and the rect transform below
// (world matrices recomputed, changed flags set) and lays the child out again.
TEST_F(AnimationSetBindingsTest, AnimatedRectTransformFloatsAreAnnouncedToTheLayoutBelow)
{
    Kavri::GameObject& panelObject = CreateGameObject("Panel", "RectTransform", nullptr);
    RectTransform& panel = *static_cast<RectTransform*>(panelObject.QueryComponentTransform());
    panel.SetParent(root, Transform::kDefaultParentingOptions);
    Kavri::GameObject& labelObject = CreateGameObject("Label", "RectTransform", nullptr);
    RectTransform& label = *static_cast<RectTransform*>(labelObject.QueryComponentTransform());
    label.SetParent(&panel, Transform::kDefaultParentingOptions);
    label.SetAnchorMin(Vector2f(0.0f, 0.5f));
    label.SetAnchorMax(Vector2f(0.0f, 0.5f));
    label.SetAnchoredPosition(Vector2f(10.0f, 0.0f));

    const uint32_t panelPath = ComputeCRC32("Panel");
    const uint32_t sizeX = ComputeCRC32("m_SizeDelta.x");
    const uint32_t scaleX = ComputeCRC32("m_LocalScale.x");
    AnimationMemoryList memory;
    ControllerConstant& controller = *MakeTestController(memory);
    AnimationClip* clip = NewClip(
        {Binding(ClassID(RectTransform), panelPath, sizeX), Binding(ClassID(RectTransform), panelPath, scaleX)}, 2, {});
    AnimationClip* clips[] = {clip};
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    AnimationSetBindings* bindings = AnimationResolveBindings(controller, clips, 1, allocator);
    ASSERT_NE(bindings, nullptr);
    AnimatorBoundTargets* targets = BindAnimatorTargets(*bindings, *root, false, allocator);
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->m_Floats.count, 2u);
    ValueArray* values = CreateValueArray(*bindings->m_AnimationSet->m_DynamicValues, allocator);
    const uint32_t size = bindings->m_FloatBindings[0].attribute == sizeX ? 0 : 1;

    struct Frame
    {
        float width;
        float scale;
    };
    // The panel's size moves the label's left anchor; its scale moves the label in the world.
    const Frame frames[] = {{100.0f, 1.0f}, {300.0f, 1.0f}, {300.0f, 2.0f}, {40.0f, 0.5f}};
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(f.width);
        (void)label.GetPosition(); // the world matrices cached before the write
        panel.SetChangedFlag(false);
        label.SetChangedFlag(false);
        values->m_FloatValues[size] = f.width;
        values->m_FloatValues[1 - size] = f.scale;
        const bool moves = panel.GetSizeDelta().x != f.width || panel.GetLocalScale().x != f.scale;
        ApplyAnimatorFloatValues(*targets, *values);
        EXPECT_EQ(panel.GetSizeDelta().x, f.width);
        EXPECT_EQ(panel.GetRect().width, f.width);
        EXPECT_EQ(panel.GetAnimatedChange(), 0);
        EXPECT_EQ(panel.GetChangedFlag(), moves);
        EXPECT_EQ(label.GetChangedFlag(), moves);
        EXPECT_FLOAT_EQ(label.GetLocalPosition().x, 10.0f - f.width / 2.0f);
        EXPECT_FLOAT_EQ(label.GetPosition().x, f.scale * (10.0f - f.width / 2.0f));
    }

    DestroyValueArray(values, allocator);
    DestroyAnimatorBoundTargets(targets, allocator);
    FreeAnimationSetBindings(bindings, allocator);
}
} // namespace

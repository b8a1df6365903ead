// Humanoid clips through the layers: each slot's muscle curves read into a pose, the slots of a
// layer blended by weight, the base layer copied and later layers blended by weight under their
// body masks into the evaluated human pose, mirrored leaves, and hands a human lacks left out.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Tests/EvaluationRig.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"

namespace HumanLayersTest
{
typedef AnimationCurve::Keyframe Key;

AnimationCurve Flat(float value)
{
    const Key keys[] = {Key(0.0f, value, 0.0f, 0.0f), Key(1.0f, value, 0.0f, 0.0f)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}

constexpr int kKnee = 21;        // "Left Lower Leg Stretch"
constexpr int kArmDownUp = 36;   // "Left Arm Down-Up"
constexpr int kRightArm = 45;    // "Right Arm Down-Up"
constexpr int kMuscleCurve = 42; // humanoid curve of muscle 0
constexpr int kLeftHandCurve = 94;

// Two clips of humanoid curves: the knee, the left arm and the left thumb's first value.
void AddHumanoidClips(EvaluationRig& rig)
{
    rig.SetParameters({});
    rig.AddClip(RigClip{1.0f, true, {Flat(0.4f), Flat(0.6f), Flat(0.3f)}, {}});
    rig.AddClip(RigClip{1.0f, true, {Flat(-0.2f), Flat(-0.4f), Flat(0.9f)}, {}});
    for (ClipMuscleConstant* clip : rig.m_Clips)
    {
        clip->m_IndexArray[kMuscleCurve + kKnee] = 0;
        clip->m_IndexArray[kMuscleCurve + kArmDownUp] = 1;
        clip->m_IndexArray[kLeftHandCurve] = 2;
    }
}
} // namespace HumanLayersTest

using namespace HumanLayersTest;

TEST(HumanLayers, LayersBlendTheirClipsPosesUnderTheirMasks)
{
    struct Case
    {
        float weight;
        bool mirror;
        bool hasLeftHand;
        float knee, leftArm, rightArm, thumb;
    };
    const Case cases[] = {
        {0.0f, false, true, 0.4f, 0.6f, 0.0f, 0.3f},
        {0.5f, false, true, 0.1f, 0.1f, 0.0f, 0.6f},
        {1.0f, false, false, -0.2f, -0.4f, 0.0f, 0.3f}, // no left hand: the thumb stays the base's
        {1.0f, true, true, 0.0f, 0.0f, -0.4f, 0.0f},    // mirrored: the left side's values on the right
    };
    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.weight) + (c.mirror ? " mirrored" : "");
        HumanoidRig humanoid;
        humanoid.human.m_HasLeftHand = c.hasLeftHand;
        AvatarConstant avatar;
        avatar.m_AvatarSkeleton.Set(&humanoid.skeleton);
        avatar.m_Human.Set(&humanoid.human);

        EvaluationRig rig;
        AddHumanoidClips(rig);
        rig.AddStateMachine(1);
        rig.AddStateMachine(1);
        rig.AddState(0, 10, {0});
        rig.AddState(1, 20, {1});
        rig.AddLayer(0, 0);
        rig.AddLayer(1, 0)->m_DefaultWeight = c.weight;
        for (LayerConstant* layer : rig.m_Layers)
            layer->m_BodyMask = HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu};
        rig.Bind(false);
        HumanEvaluation* human = CreateHumanEvaluation(avatar, rig.m_Allocator);
        ASSERT_NE(human, nullptr);
        ASSERT_TRUE(CreateHumanLayerScratch(*human, rig.m_Workspace->m_BlendSlotCapacity, rig.m_Allocator));
        rig.m_Human = human;
        if (c.mirror)
            rig.m_Clips[1]->m_Mirror = true;
        rig.Step(0.25f);
        const HumanPose& pose = *human->m_EvaluatedPose;
        EXPECT_NEAR(pose.m_DoFArray[kKnee], c.mirror ? 0.0f : c.knee, 1e-5f) << label;
        EXPECT_NEAR(pose.m_DoFArray[kArmDownUp], c.leftArm, 1e-5f) << label;
        EXPECT_NEAR(pose.m_DoFArray[kRightArm], c.rightArm, 1e-5f) << label;
        EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[0], c.thumb, 1e-5f) << label;
        rig.m_Human = nullptr;
        DestroyHumanEvaluation(human, rig.m_Allocator);
    }
}

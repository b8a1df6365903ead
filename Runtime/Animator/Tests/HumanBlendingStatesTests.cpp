// A humanoid layer blending two poses: a transition between two states, an interrupted
// transition's frozen pose fading out against the new destination, a 1D blend tree's two
// leaves, an empty state holding the layer's last pose, and the mass-centre pose that only layers masking the root
// reach. Each clip holds one muscle, the body's height and turn, and the left foot goal's x constant; the expected
// poses are blended in the test from those values and the blend weight.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/HumanLayerBlend.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Tests/EvaluationRig.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace HumanBlendingStatesTest
{
typedef AnimationCurve::Keyframe Key;

enum Parameter : uint32_t
{
    kStart = 1,
    kInterrupt,
    kBlendX,
};

constexpr int kKneeStretch = 21; // "Left Lower Leg Stretch"

AnimationCurve Constant(float value)
{
    const Key keys[] = {Key(0.0f, value, 0.0f, 0.0f), Key(1.0f, value, 0.0f, 0.0f)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}

// What one clip holds: the knee muscle, the body's height, its turn about +Y (radians) and the
// left foot goal's x.
struct ClipPose
{
    float knee, height, turn, footX;
};

float4 Turn(float angle) { return float4{0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)}; }

// The pose expected from poses blended by weight: values linearly, the rotation normalised.
struct Expected
{
    float knee = 0.0f, height = 0.0f, footX = 0.0f;
    float4 turn{};
};

// The pose's goals stand where the body carries them: the foot's x turned with the body about +Y.
Expected Of(const ClipPose& p) { return Expected{p.knee, p.height, std::cos(p.turn) * p.footX, Turn(p.turn)}; }

Expected Blend(const Expected& a, const Expected& b, float w)
{
    Expected out;
    out.knee = a.knee + (b.knee - a.knee) * w;
    out.height = a.height + (b.height - a.height) * w;
    out.footX = a.footX + (b.footX - a.footX) * w;
    const float4 q{a.turn.x * (1 - w) + b.turn.x * w, a.turn.y * (1 - w) + b.turn.y * w,
                   a.turn.z * (1 - w) + b.turn.z * w, a.turn.w * (1 - w) + b.turn.w * w};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    out.turn = float4{q.x / length, q.y / length, q.z / length, q.w / length};
    return out;
}

void ExpectPose(const HumanPose& pose, const Expected& e, const std::string& label)
{
    EXPECT_NEAR(pose.m_DoFArray[kKneeStretch], e.knee, 1e-4f) << label;
    EXPECT_NEAR(pose.m_RootX.t.y, e.height, 1e-4f) << label;
    EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.x, e.footX, 1e-4f) << label;
    // The sign of a rotation is free.
    const float dot = pose.m_RootX.q.x * e.turn.x + pose.m_RootX.q.y * e.turn.y + pose.m_RootX.q.z * e.turn.z +
                      pose.m_RootX.q.w * e.turn.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << label;
}

const ClipPose kA{0.4f, 1.0f, 0.0f, -0.1f};
const ClipPose kB{-0.2f, 0.8f, 1.2f, 0.3f};
const ClipPose kC{0.9f, 1.1f, -0.6f, 0.05f};

// A humanoid evaluation over an evaluation rig with one clip per ClipPose (slots 0, 1, 2).
struct HumanBlendRig
{
    HumanoidRig humanoid;
    AvatarConstant avatar;
    EvaluationRig rig;
    HumanEvaluation* human = nullptr;

    HumanBlendRig()
    {
        avatar.m_AvatarSkeleton.Set(&humanoid.skeleton);
        avatar.m_Human.Set(&humanoid.human);
        rig.SetParameters({{kStart, kBoolValueType}, {kInterrupt, kBoolValueType}, {kBlendX, kFloatValueType}});
        for (const ClipPose& p : {kA, kB, kC})
        {
            const float4 q = Turn(p.turn);
            rig.AddClip(RigClip{1.0f,
                                true,
                                {Constant(p.knee), Constant(p.height), Constant(q.y), Constant(q.w), Constant(p.footX)},
                                {}});
            ClipMuscleConstant& clip = *rig.m_Clips.back();
            clip.m_IndexArray[42 + kKneeStretch] = 0;
            clip.m_IndexArray[8] = 1;  // root translation y
            clip.m_IndexArray[11] = 2; // root rotation y
            clip.m_IndexArray[13] = 3; // root rotation w
            clip.m_IndexArray[14] = 4; // left foot goal translation x
            // The body's height and turn stay in the pose rather than moving the root.
            clip.m_LoopBlendPositionY = clip.m_LoopBlendOrientation = true;
        }
    }
    // After the states, transitions and layers are added.
    void Bind()
    {
        for (LayerConstant* layer : rig.m_Layers)
            if (layer->m_BodyMask.word0 == 0 && layer->m_BodyMask.word1 == 0)
                layer->m_BodyMask = HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu};
        rig.Bind(false);
        human = CreateHumanEvaluation(avatar, rig.m_Allocator);
        ASSERT_NE(human, nullptr);
        ASSERT_TRUE(CreateHumanLayerScratch(*human, rig.m_Workspace->m_BlendSlotCapacity, rig.m_Allocator));
        ASSERT_TRUE(CreateHumanBlendingStates(*human, uint32_t(rig.m_Layers.size()), rig.m_Allocator));
        rig.m_Human = human;
    }
    ~HumanBlendRig()
    {
        rig.m_Human = nullptr;
        DestroyHumanEvaluation(human, rig.m_Allocator);
    }
    const HumanPose& Pose() const { return *human->m_EvaluatedPose; }
};

ConditionConstant If(uint32_t parameter) { return ConditionConstant{kConditionIf, parameter, 0.0f, 0.0f}; }

TEST(HumanBlendingStates, TransitionsBlendAndInterruptedTransitionsFadeTheirFrozenPoseOut)
{
    HumanBlendRig h;
    h.rig.AddStateMachine(1);
    h.rig.AddState(0, 10, {0});
    h.rig.AddState(0, 20, {1});
    h.rig.AddState(0, 30, {2});
    TransitionConstant* toB = h.rig.AddTransition(0, 0, 1, {If(kStart)});
    toB->m_TransitionDuration = 1.0f;
    toB->m_InterruptionSource = kInterruptionSource;
    h.rig.AddTransition(0, kNoControllerIndex, 2, {If(kInterrupt)})->m_TransitionDuration = 1.0f;
    h.rig.AddLayer(0, 0);
    h.Bind();
    h.rig.Step(0.25f);
    ExpectPose(h.Pose(), Of(kA), "first state");
    // The clips animate the left foot's goal, not the right one's.
    EXPECT_TRUE(h.human->m_FootGoalsAnimated[0]);
    EXPECT_FALSE(h.human->m_FootGoalsAnimated[1]);
    h.rig.SetBool(kStart, true);
    h.rig.Step(0.25f);
    h.rig.SetBool(kStart, false);
    h.rig.Step(0.25f);
    const float b = h.rig.MachineOutput().m_BlendFactor;
    ASSERT_FLOAT_EQ(b, 0.25f);
    const Expected frozen = Blend(Of(kA), Of(kB), b);
    ExpectPose(h.Pose(), frozen, "transition");

    h.rig.SetBool(kInterrupt, true);
    h.rig.Step(0.25f);
    h.rig.SetBool(kInterrupt, false);
    ASSERT_TRUE(h.rig.Machine().m_InInterruptedTransition);
    ExpectPose(h.Pose(), frozen, "interrupted");
    for (int frame = 1; frame <= 2; ++frame)
    {
        h.rig.Step(0.25f);
        const float fade = h.rig.MachineOutput().m_BlendFactor;
        EXPECT_FLOAT_EQ(fade, 0.25f * float(frame));
        ExpectPose(h.Pose(), Blend(frozen, Of(kC), fade), "fading out " + std::to_string(frame));
    }
}

TEST(HumanBlendingStates, AnEmptyStateHoldsTheLayersLastPose)
{
    HumanBlendRig h;
    h.rig.AddStateMachine(1);
    h.rig.AddState(0, 10, {1});
    h.rig.AddState(0, 20, {kNoSlot})->m_WriteDefaultValues = false;
    h.rig.AddTransition(0, 0, 1, {If(kStart)})->m_TransitionDuration = 0.5f;
    h.rig.AddLayer(0, 0);
    h.Bind();
    h.rig.Step(0.25f);
    h.rig.SetBool(kStart, true);
    for (int frame = 0; frame < 4; ++frame)
    {
        h.rig.Step(0.25f);
        h.rig.SetBool(kStart, false);
        ExpectPose(h.Pose(), Of(kB), "frame " + std::to_string(frame));
    }
    EXPECT_EQ(h.rig.Machine().m_CurrentStateIndex, 1u);
}

TEST(HumanBlendingStates, OnlyLayersMaskingTheRootMoveTheMassCenterPose)
{
    for (bool root : {false, true})
    {
        HumanBlendRig h;
        h.rig.AddStateMachine(1);
        h.rig.AddStateMachine(1);
        h.rig.AddState(0, 10, {0});
        h.rig.AddState(1, 20, {2});
        h.rig.AddLayer(0, 0);
        LayerConstant* upper = h.rig.AddLayer(1, 0);
        upper->m_DefaultWeight = 0.5f;
        upper->m_BodyMask = HumanPoseMask{root ? 0xFFFFFFFFu : 0xFFFFFFFEu, 0xFFFFFFFFu};
        h.Bind();
        h.rig.Step(0.25f);
        const Expected both = Blend(Of(kA), Of(kC), 0.5f);
        const std::string label = root ? "root masked" : "root left out";
        EXPECT_NEAR(h.Pose().m_DoFArray[kKneeStretch], both.knee, 1e-4f) << label;
        EXPECT_NEAR(h.Pose().m_RootX.t.y, root ? both.height : kA.height, 1e-4f) << label;
        const HumanPose& massCenter = *h.human->m_MassCenterPose;
        EXPECT_NEAR(massCenter.m_DoFArray[kKneeStretch], root ? both.knee : kA.knee, 1e-4f) << label;
        EXPECT_NEAR(massCenter.m_RootX.t.y, root ? both.height : kA.height, 1e-4f) << label;
    }
}
// The state's one tree replaced by a 1D tree on kBlendX (thresholds 0 and 1) over the clips of
// slots 0 and 1.
void MakeBlendTreeState(EvaluationRig& rig, StateConstant& state)
{
    using BlobTransferTest::Fill;
    using BlobTransferTest::Point;
    AnimationMemoryList& memory = rig.m_Constants;
    auto node = [&](uint32_t clip) {
        BlendTreeNodeConstant* made = NewRecord<BlendTreeNodeConstant>(memory);
        made->m_ClipID = clip;
        made->m_Duration = clip == kNoBlendTreeID ? 0.0f : 1.0f;
        made->m_Blend1dData.Set(NewRecord<Blend1dDataConstant>(memory));
        made->m_Blend2dData.Set(NewRecord<Blend2dDataConstant>(memory));
        made->m_BlendDirectData.Set(NewRecord<BlendDirectDataConstant>(memory));
        return made;
    };
    const uint32_t first = state.m_LeafInfoArray[0].m_IDArray[0]; // slot 0's clip ID
    BlendTreeNodeConstant* root = node(kNoBlendTreeID);
    root->m_BlendEventID = kBlendX;
    Fill(root->m_ChildIndices, {1u, 2u}, memory);
    Fill(root->m_Blend1dData->m_ChildThresholdArray, {0.0f, 1.0f}, memory);
    BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(memory);
    Point(tree->m_NodeArray, {root, node(first), node(first + 1)}, memory);
    state.m_BlendTreeConstantArray[0].Set(tree);
    Fill(state.m_LeafInfoArray[0].m_IDArray, {first, first + 1}, memory);
}

TEST(HumanBlendingStates, ABlendTreeBlendsItsLeavesPoses)
{
    HumanBlendRig h;
    h.rig.AddStateMachine(1);
    MakeBlendTreeState(h.rig, *h.rig.AddState(0, 10, {0}));
    h.rig.AddLayer(0, 0);
    h.Bind();
    for (const float x : {0.0f, 0.3f, 1.0f})
    {
        h.rig.SetFloat(kBlendX, x);
        h.rig.Step(0.25f);
        ExpectPose(h.Pose(), Blend(Of(kA), Of(kB), x), "blend " + std::to_string(x));
    }
}
TEST(HumanBlendingStates, ABaseLayerWithoutClipsClearsThePoses)
{
    HumanBlendRig h;
    h.rig.AddStateMachine(1);
    h.rig.AddState(0, 10, {kNoSlot});
    h.rig.AddLayer(0, 0);
    h.Bind();
    h.rig.Step(0.25f);
    for (const HumanPose* pose : {h.human->m_EvaluatedPose, h.human->m_MassCenterPose})
    {
        EXPECT_EQ(pose->m_RootX.t.y, 0.0f);
        EXPECT_EQ(pose->m_RootX.q.w, 1.0f);
        EXPECT_EQ(pose->m_DoFArray[kKneeStretch], 0.0f);
    }
}
} // namespace HumanBlendingStatesTest

// What scripts do with an Animator's controller: parameters by hash with their result codes
// (type, missing, unbound, driven by a curve), damping, triggers consumed by the transition they
// fire, Play and CrossFade with their errors, layers, and the state, transition and clip queries
// against the values the rig's clips and the transition's weight give.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using AnimatorControl = AnimatorRigTest;
using KavriTestSupport::LogCapture;

uint32_t Hash(const char* name) { return AnimatorStringToHash(name); }
constexpr float kFromStart = -std::numeric_limits<float>::infinity();
} // namespace

TEST_F(AnimatorControl, ParameterCallsAnswerWithTheirResultCodes)
{
    Play();
    enum Kind
    {
        kFloat,
        kBool,
        kInteger
    };
    struct Case
    {
        Kind kind;
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {kFloat, "Speed", kParameterDone},
        {kFloat, "Count", kParameterTypeMismatch},
        {kFloat, "Missing", kParameterNotFound},
        {kFloat, "Blend", kParameterControlledByCurve},
        {kBool, "Go", kParameterDone},
        {kBool, "Jump", kParameterDone}, // a trigger is a bool
        {kBool, "Speed", kParameterTypeMismatch},
        {kInteger, "Count", kParameterDone},
        {kInteger, "Go", kParameterTypeMismatch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const uint32_t id = Hash(c.name);
        float f = 0.0f;
        bool b = false;
        int32_t i = 0;
        switch (c.kind)
        {
            case kFloat:
                EXPECT_EQ(SetAnimatorFloat(*animator, id, 3.5f), c.expected);
                GetAnimatorFloat(*animator, id, f);
                EXPECT_EQ(f, c.expected == kParameterDone ? 3.5f : 0.0f);
                break;
            case kBool:
                EXPECT_EQ(SetAnimatorBool(*animator, id, true), c.expected);
                GetAnimatorBool(*animator, id, b);
                EXPECT_EQ(b, c.expected == kParameterDone);
                break;
            case kInteger:
                EXPECT_EQ(SetAnimatorInteger(*animator, id, 42), c.expected);
                GetAnimatorInteger(*animator, id, i);
                EXPECT_EQ(i, c.expected == kParameterDone ? 42 : 0);
                break;
        }
        // Parameter calls never log.
        EXPECT_EQ(log.GetText(), "");
    }
    EXPECT_EQ(IsAnimatorParameterControlledByCurve(*animator, Hash("Blend")), kParameterControlledByCurve);
    EXPECT_EQ(IsAnimatorParameterControlledByCurve(*animator, Hash("Speed")), kParameterDone);
    EXPECT_EQ(IsAnimatorParameterControlledByCurve(*animator, Hash("Missing")), kParameterNotFound);

    // Damping from the value set above towards 1 over half a second with a damp time of 0.5.
    ASSERT_EQ(SetAnimatorFloatDamped(*animator, Hash("Speed"), 1.0f, 0.5f, 0.5f), kParameterDone);
    float damped = 0.0f;
    GetAnimatorFloat(*animator, Hash("Speed"), damped);
    EXPECT_FLOAT_EQ(damped, 3.5f + (1.0f - 3.5f) * 0.5f / (0.5f + 0.5f));

    // A parameter driven by a curve reads the evaluated value.
    Frame({animator}, 0.1f);
    float blend = 0.0f;
    EXPECT_EQ(GetAnimatorFloat(*animator, Hash("Blend"), blend), kParameterDone);
    EXPECT_FLOAT_EQ(blend, 0.25f);

    // Unbound, every call answers 3 and reads neutral values.
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    int32_t count = -1;
    EXPECT_EQ(SetAnimatorFloat(*animator, Hash("Speed"), 1.0f), kParameterNotBound);
    EXPECT_EQ(GetAnimatorInteger(*animator, Hash("Count"), count), kParameterNotBound);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(IsAnimatorParameterControlledByCurve(*animator, Hash("Blend")), kParameterNotBound);
}

// Idle to Walk while "Go" is set: during the transition the Arm's x is Idle's value and Walk's
// blended by the transition's weight, the queries name both states and the transition, and the
// clips carry the weights; once done, Walk alone plays. The trigger "Jump" brings Idle back and
// is used up.
TEST_F(AnimatorControl, TransitionsBlendAndTheQueriesFollowThem)
{
    Play();
    Frame({animator}, 0.25f);
    AnimatorStateInfo state;
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, state));
    EXPECT_EQ(state.m_Name, Hash("Idle"));
    EXPECT_EQ(state.m_FullPath, Hash("Base.Idle"));
    EXPECT_EQ(state.m_Tag, Hash("Tagged"));
    EXPECT_EQ(state.m_Loop, 1);
    EXPECT_FLOAT_EQ(state.m_NormalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(state.m_Length, 1.0f);
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(GetAnimatorStateInfo(*animator, 0, kNextState, state));
    EXPECT_EQ(state.m_Name, 0u);
    EXPECT_FALSE(GetAnimatorTransitionInfo(*animator, 0, transition));
    EXPECT_FALSE(IsAnimatorInTransition(*animator, 0));

    // The transition starts in the frame that sees "Go" and moves on from the next.
    SetAnimatorBool(*animator, Hash("Go"), true);
    Frame({animator}, 0.1f);
    Frame({animator}, 0.1f);
    ASSERT_TRUE(IsAnimatorInTransition(*animator, 0));
    ASSERT_TRUE(GetAnimatorTransitionInfo(*animator, 0, transition));
    EXPECT_EQ(transition.m_Name, Hash("Idle -> Walk"));
    EXPECT_EQ(transition.m_FullPath, Hash("Base.Idle -> Base.Walk"));
    EXPECT_FALSE(transition.m_AnyState);
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kNextState, state));
    EXPECT_EQ(state.m_Name, Hash("Walk"));
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, state));
    const float idleTime = state.m_NormalizedTime;
    EXPECT_FLOAT_EQ(idleTime, 0.45f);
    const float w = transition.m_NormalizedTime;
    EXPECT_GT(w, 0.0f);
    EXPECT_LT(w, 1.0f);
    EXPECT_NEAR(arm->GetLocalPosition().x, (1.0f - w) * IdleCurves::ArmX(idleTime) + w * WalkCurves::kArmX, 1e-4f);
    const std::vector<AnimatorClipInfo> current = GetAnimatorClipInfo(*animator, 0, false);
    const std::vector<AnimatorClipInfo> next = GetAnimatorClipInfo(*animator, 0, true);
    ASSERT_EQ(current.size(), 1u);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(current[0].m_ClipInstanceID, controller->GetClips()[0].GetInstanceID());
    EXPECT_EQ(next[0].m_ClipInstanceID, controller->GetClips()[1].GetInstanceID());
    EXPECT_NEAR(current[0].m_Weight, 1.0f - w, 1e-6f);
    EXPECT_NEAR(next[0].m_Weight, w, 1e-6f);

    SetAnimatorBool(*animator, Hash("Go"), false);
    Frame({animator}, 0.5f);
    Frame({animator}, 0.1f);
    EXPECT_FALSE(IsAnimatorInTransition(*animator, 0));
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, state));
    EXPECT_EQ(state.m_Name, Hash("Walk"));
    EXPECT_NEAR(arm->GetLocalPosition().x, WalkCurves::kArmX, 1e-5f);
    EXPECT_NEAR(hand->GetLocalScale().x, WalkCurves::kHandScale, 1e-5f);

    SetAnimatorBool(*animator, Hash("Jump"), true);
    Frame({animator}, 0.1f);
    bool jump = true;
    GetAnimatorBool(*animator, Hash("Jump"), jump);
    EXPECT_FALSE(jump);
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, state));
    EXPECT_EQ(state.m_Name, Hash("Idle"));
}

// Play jumps at the next evaluation; a state that already plays is not restarted from its
// start; unknown states, layers outside the controller and synchronised layers are refused with
// their messages.
TEST_F(AnimatorControl, PlayAndCrossFadeStartStatesOrSayWhyNot)
{
    Play();
    Frame({animator}, 0.25f);
    AnimatorGotoState(*animator, -1, Hash("Walk"), 0.5f, 0.0f, 0.0f);
    Frame({animator}, 0.0f);
    AnimatorStateInfo state;
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, state));
    EXPECT_EQ(state.m_Name, Hash("Walk"));
    EXPECT_FLOAT_EQ(state.m_NormalizedTime, 0.5f);

    AnimatorGotoState(*animator, 0, Hash("Base.Walk"), kFromStart, 0.0f, 0.0f);
    Frame({animator}, 0.25f);
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, state));
    EXPECT_FLOAT_EQ(state.m_NormalizedTime, 0.75f);

    AnimatorGotoState(*animator, 0, Hash("Idle"), 0.0f, 0.25f, 0.0f);
    Frame({animator}, 0.1f);
    AnimatorTransitionInfo transition;
    ASSERT_TRUE(GetAnimatorTransitionInfo(*animator, 0, transition));
    EXPECT_TRUE(transition.m_AnyState);
    EXPECT_EQ(transition.m_Name, 0u);

    struct Case
    {
        int layer;
        uint32_t state;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        {-1, Hash("Nowhere"), {"Animator.GotoState: State could not be found", "Invalid Layer Index"}},
        {2, Hash("Idle"), {"Invalid Layer Index"}},
        {1, Hash("Idle"), {"Calling Animator.GotoState on Synchronize layer"}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        AnimatorGotoState(*animator, c.layer, c.state, 0.0f, 0.0f, 0.0f);
        for (const char* message : c.messages)
            EXPECT_EQ(log.Count(message), 1) << c.layer << " " << message;
    }
    EXPECT_TRUE(AnimatorHasState(*animator, 0, Hash("Walk")));
    EXPECT_TRUE(AnimatorHasState(*animator, 1, Hash("Base.Idle")));
    EXPECT_FALSE(AnimatorHasState(*animator, 0, Hash("Nowhere")));
}

TEST_F(AnimatorControl, LayersByIndexAndName)
{
    // Unbound: no layers, the base layer weighs 1.
    EXPECT_EQ(GetAnimatorLayerCount(*animator), 0);
    EXPECT_EQ(GetAnimatorLayerWeight(*animator, 0), 1.0f);
    EXPECT_EQ(GetAnimatorLayerWeight(*animator, 1), 0.0f);
    EXPECT_EQ(GetAnimatorLayerIndex(*animator, "Base"), -1);

    Play();
    EXPECT_EQ(GetAnimatorLayerCount(*animator), 2);
    EXPECT_EQ(GetAnimatorLayerName(*animator, 1), "Upper");
    EXPECT_EQ(GetAnimatorLayerIndex(*animator, "Upper"), 1);
    EXPECT_EQ(GetAnimatorLayerIndex(*animator, "Lower"), -1);
    SetAnimatorLayerWeight(*animator, 1, 0.75f);
    EXPECT_EQ(GetAnimatorLayerWeight(*animator, 1), 0.75f);
    EXPECT_EQ(ResolveAnimatorHash(*animator, Hash("Idle")), "Idle");
    LogCapture log;
    EXPECT_EQ(GetAnimatorLayerName(*animator, 5), "");
    SetAnimatorLayerWeight(*animator, -1, 1.0f);
    EXPECT_EQ(log.Count("Invalid Layer Index"), 2);
}

// Hostile values: NaN parameters and huge delta times evaluate without harm.
TEST_F(AnimatorControl, HostileValuesEvaluateWithoutHarm)
{
    Play();
    EXPECT_EQ(SetAnimatorFloat(*animator, Hash("Speed"), std::nanf("")), kParameterDone);
    SetAnimatorLayerWeight(*animator, 1, std::nanf(""));
    AnimatorGotoState(*animator, 0, Hash("Walk"), std::nanf(""), std::nanf(""), std::nanf(""));
    for (float step : {0.1f, 1e30f, std::nanf("")})
        Frame({animator}, step);
    EXPECT_TRUE(animator->IsInitialized());
}

// Target matching: the window a request opens on looping and non-looping states, requests that
// are ignored, and a body part steered onto its target by the window's end, frame by frame.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Evaluation/TargetMatching.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace TargetMatchingTest
{
TargetMatchLayer Layer(float time, bool loop, bool inTransition = false)
{
    TargetMatchLayer layer;
    layer.m_HasLayer = true;
    layer.m_Time = time;
    layer.m_Loop = loop;
    layer.m_InTransition = inTransition;
    layer.m_NameID = 77;
    layer.m_Duration = 1.0f;
    return layer;
}
} // namespace TargetMatchingTest

using namespace TargetMatchingTest;

TEST(TargetMatching, RequestsOpenTheirWindowInTheStatesCycle)
{
    struct Case
    {
        float time;
        bool loop;
        bool started;
        float startAbs, endAbs;
    };
    const Case cases[] = {
        {1.6f, true, true, 2.2f, 2.5f},  // this cycle's window has passed: the next one
        {1.3f, true, true, 1.3f, 1.5f},  // inside the window: at once
        {0.3f, false, true, 0.3f, 0.5f}, // inside, not looping
        {0.7f, false, false, 0, 0},      // passed, not looping: no match
        {0.1f, true, true, 0.2f, 0.5f},  // before the window
    };
    for (const Case& c : cases)
    {
        TargetMatch match;
        int32_t index = -1;
        float time = 1.0f;
        const bool started = StartTargetMatch(match, Layer(c.time, c.loop), float4{1, 2, 3, 0}, float4{}, 3,
                                              float4{1, 1, 1, 0}, 1.0f, 0.2f, 0.5f, index, time);
        EXPECT_EQ(started, c.started) << c.time;
        EXPECT_EQ(IsMatchingTarget(match), c.started) << c.time;
        if (!c.started)
            continue;
        EXPECT_NEAR(match.m_StartTime, c.startAbs, 1e-5f) << c.time;
        EXPECT_NEAR(time, c.endAbs, 1e-5f) << c.time;
        EXPECT_EQ(index, 3);
        EXPECT_EQ(match.m_Rotation.w, 1.0f); // a zero rotation matches the identity
        EXPECT_EQ(match.m_StateID, 77);
    }
    // Ignored in a transition, and while another match runs.
    TargetMatch match;
    int32_t index = -1;
    float time = 1.0f;
    EXPECT_FALSE(
        StartTargetMatch(match, Layer(0.1f, true, true), float4{}, float4{}, 0, float4{}, 0, 0.2f, 0.5f, index, time));
    EXPECT_TRUE(
        StartTargetMatch(match, Layer(0.1f, true), float4{}, float4{}, 0, float4{}, 0, 0.2f, 0.5f, index, time));
    EXPECT_FALSE(
        StartTargetMatch(match, Layer(0.1f, true), float4{}, float4{}, 4, float4{}, 0, 0.2f, 0.5f, index, time));
    EXPECT_EQ(index, 0);
}

TEST(TargetMatching, TheHandReachesTheTargetAtTheWindowsEnd)
{
    struct Case
    {
        float scale;
        float4 velocity; // the clip's own root motion
    };
    for (const Case& c : {Case{1.0f, {0, 0, 0, 0}}, Case{1.7f, {0.3f, 0, 1.0f, 0}}})
    {
        AvatarMemory memory;
        memory.m_AvatarX.t = {2, 0, -1, 0};
        memory.m_AvatarX.q = {0, std::sin(0.3f), 0, std::cos(0.3f)};
        HumanPose ikPose;
        // The right hand's place relative to the root, as the clip gives it (scaled to the avatar).
        MotionOutput motion;
        const float4 handPublic{0, std::sin(0.2f), 0, std::cos(0.2f)};
        xform hand;
        hand.t = float4{0.3f, 1.2f, 0.4f, 0} * c.scale;
        hand.q = NormalizeFast(QuaternionMul(handPublic, QuaternionConjugate(HumanGoalAxisRotation(3))));

        TargetMatch match;
        int32_t targetIndex = -1;
        float targetTime = 0.0f;
        const float4 targetPosition{3.0f, 1.5f, 1.0f, 0};
        const float4 targetRotation{0, std::sin(0.6f), 0, std::cos(0.6f)};
        TargetMatchLayer layer = Layer(0.05f, false);
        ASSERT_TRUE(StartTargetMatch(match, layer, targetPosition, targetRotation, 5, float4{1, 1, 1, 0}, 1.0f, 0.1f,
                                     0.6f, targetIndex, targetTime));
        const float dt = 0.05f;
        int frames = 0;
        while (IsMatchingTarget(match) && frames < 100)
        {
            motion.m_DeltaTime = dt;
            motion.m_Velocity = c.velocity;
            motion.m_AngularVelocity = float4{};
            motion.m_TargetX = hand;
            TargetMatchingStep(match, layer, memory, motion, ikPose, targetIndex, targetTime, dt, c.scale);
            ApplyRootMotionToAvatarX(motion, c.scale, memory);
            layer.m_Time += dt; // the step reads the state's time before the frame's advance
            ++frames;
        }
        EXPECT_FALSE(IsMatchingTarget(match));
        EXPECT_NEAR(layer.m_Time, 0.6f, 1e-4f); // finished exactly at the window's end
        const xform world = XformMul(memory.m_AvatarX, hand);
        EXPECT_NEAR(world.t.x, targetPosition.x, 2e-3f) << c.scale;
        EXPECT_NEAR(world.t.y, targetPosition.y, 2e-3f) << c.scale;
        EXPECT_NEAR(world.t.z, targetPosition.z, 2e-3f) << c.scale;
        const float4 reached = NormalizeFast(QuaternionMul(world.q, HumanGoalAxisRotation(3)));
        EXPECT_NEAR(std::fabs(Dot4(reached, targetRotation)), 1.0f, 1e-3f) << c.scale;
    }
}

TEST(TargetMatching, ALeftStateCompletesTheMatchAtOnce)
{
    AvatarMemory memory;
    HumanPose ikPose;
    ikPose.m_RootX.t = {0, 1, 0, 0}; // the body
    MotionOutput motion;
    motion.m_DeltaTime = 0.1f;
    TargetMatch match;
    int32_t index = -1;
    float time = 0.0f;
    TargetMatchLayer layer = Layer(0.3f, true);
    ASSERT_TRUE(StartTargetMatch(match, layer, float4{0, 1, 2, 0}, float4{}, 1, float4{1, 1, 1, 0}, 0, 0.2f, 0.9f,
                                 index, time));
    layer.m_NameID = 78; // another state
    TargetMatchingStep(match, layer, memory, motion, ikPose, index, time, 0.1f, 1.0f);
    EXPECT_FALSE(IsMatchingTarget(match));
    ApplyRootMotionToAvatarX(motion, 1.0f, memory);
    EXPECT_NEAR(memory.m_AvatarX.t.z, 2.0f, 1e-4f); // the body moved onto the target in one step
    EXPECT_NEAR(memory.m_AvatarX.t.y, 0.0f, 1e-4f);
}

// A humanoid clip's pose read from its curve buffer and from its start values: every kind of
// humanoid curve at its place, the defaults of absent curves and of positions past the source,
// rotations normalised, and the fields the curves do not animate left alone.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/ClipHumanPose.h"

TEST(ClipHumanPose, CurvesLandOnTheirPoseFields)
{
    ClipMuscleConstant clip;
    // Curve k at buffer position k + 1; the root rotation's w and goal 1's y are absent; the
    // right little finger's last value points past the buffer.
    std::vector<float> buffer(kClipMuscleCurveCount + 1);
    for (int k = 0; k < kClipMuscleCurveCount; ++k)
    {
        clip.m_IndexArray[k] = k + 1;
        buffer[size_t(k + 1)] = 0.01f * float(k);
    }
    clip.m_IndexArray[13] = -1;
    clip.m_IndexArray[22] = -1;
    clip.m_IndexArray[133] = 500;
    HumanPose pose;
    pose.m_GoalArray[2].m_WeightT = 0.75f;
    pose.m_LookAtWeight.x = 0.5f;
    HumanPoseFromCurves(clip, buffer.data(), uint32_t(buffer.size()), pose);

    struct Case
    {
        const char* what;
        float got, expected;
    };
    // The root rotation (0.10, 0.11, 0.12) with w 1 (absent), normalised.
    const float rootNorm = std::sqrt(0.10f * 0.10f + 0.11f * 0.11f + 0.12f * 0.12f + 1.0f);
    const Case cases[] = {
        {"root x", pose.m_RootX.t.x, 0.07f},
        {"root z", pose.m_RootX.t.z, 0.09f},
        {"root rotation x", pose.m_RootX.q.x, 0.10f / rootNorm},
        {"root rotation w", pose.m_RootX.q.w, 1.0f / rootNorm},
        {"left foot x", pose.m_GoalArray[0].m_X.t.x, 0.14f},
        {"right foot y (absent)", pose.m_GoalArray[1].m_X.t.y, 0.0f},
        {"right hand z", pose.m_GoalArray[3].m_X.t.z, 0.37f},
        {"first muscle", pose.m_DoFArray[0], 0.42f},
        {"last muscle", pose.m_DoFArray[51], 0.93f},
        {"left thumb", pose.m_LeftHandPose.m_DoFArray[0], 0.94f},
        {"right hand first", pose.m_RightHandPose.m_DoFArray[0], 1.14f},
        {"right little last (past the buffer)", pose.m_RightHandPose.m_DoFArray[19], 0.0f},
        {"goal weight kept", pose.m_GoalArray[2].m_WeightT, 0.75f},
        {"look-at kept", pose.m_LookAtWeight.x, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-4f) << c.what;
    const float4& goalRotation = pose.m_GoalArray[2].m_X.q;
    EXPECT_NEAR(goalRotation.x * goalRotation.x + goalRotation.y * goalRotation.y + goalRotation.z * goalRotation.z +
                    goalRotation.w * goalRotation.w,
                1.0f, 1e-4f);

    // The start values of the deltas give the reference pose the same way.
    AnimationMemoryList memory;
    std::vector<ValueDelta> deltas(3);
    deltas[2].m_Start = 0.6f;
    deltas[2].m_Stop = -1.0f;
    ClipMuscleConstant reference;
    FillBlobArray(reference.m_ValueArrayDelta, deltas, memory);
    reference.m_IndexArray[42 + 21] = 2; // the left knee
    reference.m_IndexArray[42 + 22] = 7; // past the deltas
    HumanPose start;
    HumanPoseFromReference(reference, start);
    EXPECT_EQ(start.m_DoFArray[21], 0.6f);
    EXPECT_EQ(start.m_DoFArray[22], 0.0f);
    EXPECT_EQ(start.m_RootX.q.w, 1.0f);
}
